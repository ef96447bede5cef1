import QtQuick 2.15
import QtQuick.Window 2.15

// The files scene in a window of its own, for an application engine.
Window {
    width: 240; height: 200
    visible: true
    property alias list: scene.list
    property alias combo: scene.combo
    Files { id: scene }
}
