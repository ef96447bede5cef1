import QtQuick 2.15
import QtQuick.Window 2.15

// The window of the tests of interactive use: filled with its property fill.
Window {
    width: 64
    height: 48
    visible: true
    property alias fill: box.color
    function quitApp() { Qt.quit() }
    function fadeTo(colour) { fade.to = colour; fade.start() }
    Rectangle { id: box; anchors.fill: parent; color: "blue" }
    ColorAnimation { id: fade; target: box; property: "color"; duration: 300 }
}
