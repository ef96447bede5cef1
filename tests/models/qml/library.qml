import QtQuick 2.15
import QtQuick.Window 2.15
import Library 1.0

// A ListView whose model is a Python object's property.
Window {
    width: 200; height: 200
    visible: true
    ListView {
        id: list
        anchors.fill: parent
        model: Library.files
        delegate: Text { height: 20; text: name + " " + size }
    }
    function texts() {
        var out = []
        for (var i = 0; i < list.count; ++i) { var item = list.itemAtIndex(i); out.push(item ? item.text : null) }
        return out
    }
}
