import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    width: 160
    height: 120
    visible: true
    title: "window"
    Rectangle { anchors.fill: parent; color: "green" }
}
