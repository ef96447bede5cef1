import QtQuick 2.15
import vela.plot 1.0

Rectangle {
    width: 640; height: 360
    color: "white"
    PlotView { objectName: "plot"; anchors.fill: parent }
    Text { x: 72; y: 14; text: "channel 1"; color: "#2060d0" }
}
