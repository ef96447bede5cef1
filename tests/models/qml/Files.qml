import QtQuick 2.15
import QtQuick.Controls 2.15

// The files of the context property "files" in a ListView, and in a ComboBox by their names.
Item {
    width: 240; height: 200
    property alias list: list
    property alias combo: combo
    property int created: 0

    ListView {
        id: list
        objectName: "list"
        width: 240; height: 160
        model: files
        delegate: Rectangle {
            property int serial: -1
            property alias text: label.text
            width: 240; height: 20
            color: typeof model.color === "string" ? model.color : "white"
            Text { id: label; text: name + " " + size }
            Component.onCompleted: serial = created++
            function write(value) { model.size = value }
            function writeList() { model.size = [1, {k: "v"}] }
        }
        function texts() {
            var out = []
            for (var i = 0; i < count; ++i) { var item = itemAtIndex(i); out.push(item ? item.text : null) }
            return out
        }
        function serials() {
            var out = []
            for (var i = 0; i < count; ++i) { var item = itemAtIndex(i); out.push(item ? item.serial : -1) }
            return out
        }
    }
    ComboBox { id: combo; y: 160; width: 240; height: 40; model: files; textRole: "name" }
}
