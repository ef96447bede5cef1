import QtQuick 2.15
Rectangle {
    width: 320; height: 120
    property string name: "world"
    property int size: 24
    Text { objectName: "label"; anchors.centerIn: parent; text: "Hello, " + name + "!"; font.pixelSize: size }
}
