import QtQuick 2.15
import vela.plot 1.0

Rectangle {
    width: 640; height: 360
    color: "white"
    PlotView {
        id: plot
        objectName: "plot"
        anchors.fill: parent
        // The trace at the pointer's x, read again as the trace scrolls under it.
        property var reading: null
        function read() {
            reading = pointer.containsMouse ? nearest(pointer.mouseX, pointer.mouseY, {mode: "x"}) : null
        }
        onRangeChanged: read()
        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton // dragging still pans
            onPositionChanged: plot.read()
            onContainsMouseChanged: plot.read()
        }
        Rectangle {
            visible: plot.reading !== null
            x: visible ? plot.reading.pixel.x - 4 : 0
            y: visible ? plot.reading.pixel.y - 4 : 0
            width: 8; height: 8; radius: 4
            color: "transparent"; border.color: "#d04020"; border.width: 2
        }
    }
    Text { x: 72; y: 14; text: "channel 1"; color: "#2060d0" }
    Text {
        objectName: "readout"
        anchors.right: parent.right; anchors.rightMargin: 24; y: 14
        color: "#d04020"
        text: plot.reading ? "sample %1: %2".arg(plot.reading.x).arg(plot.reading.y.toFixed(3)) : ""
    }
}
