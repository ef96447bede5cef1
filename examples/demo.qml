import QtQuick 2.15
import vela 1.0

Rectangle {
    width: 660; height: 280
    color: "#202428"
    signal clicked()
    Row {
        x: 10; y: 20; spacing: 20
        ImageView { objectName: "live"; width: 320; height: 240; smooth: true }
        CanvasView { objectName: "plot"; width: 300; height: 240 }
    }
    MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
}
