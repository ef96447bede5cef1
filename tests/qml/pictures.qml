import QtQuick 2.15
import vela 1.0

Rectangle {
    width: 200; height: 100
    color: "white"
    ImageView { objectName: "live"; x: 0; y: 0; width: 100; height: 100 }
    CanvasView { id: plot; objectName: "plot"; x: 100; y: 0; width: 100; height: 100 }
    property var held
    Timer { objectName: "assign"; interval: 1; onTriggered: plot.painter = held }
}
