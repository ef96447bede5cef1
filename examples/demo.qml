import QtQuick 2.15
import QtQuick.Controls 2.15
import vela 1.0
import vela.plot 1.0

Rectangle {
    width: 680; height: 420
    color: "#202428"
    property real speed: 1.0
    property string caption: "vela"
    signal clicked()

    Row {
        x: 10; y: 10; spacing: 20
        ImageView { objectName: "live"; width: 320; height: 240; smooth: true }
        Rectangle {
            width: 320; height: 240
            color: "white"
            PlotView { objectName: "plot"; anchors.fill: parent; axes: false
                       xMin: 0; xMax: 320; yMin: -1.5; yMax: 1.5 }
            Text { objectName: "plotCaption"; x: 10; y: 6; font.pixelSize: 13 }
        }
    }
    Row {
        x: 10; y: 262; spacing: 8
        Repeater {
            model: 8
            Image { source: "image://thumbs/" + index; width: 48; height: 48 }
        }
    }
    Row {
        x: 10; y: 330; spacing: 12
        Label { text: "speed"; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        Slider { objectName: "slider"; from: 0; to: 3; value: 1 }
        Button { objectName: "reset"; text: "Reset" }
        TextField { objectName: "field"; placeholderText: "caption"; width: 160 }
    }
    Label { objectName: "status"; x: 10; y: 385; color: "#c0c8d0"; text: "" }
}
