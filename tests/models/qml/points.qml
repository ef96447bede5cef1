import QtQuick 2.15

// The context property "points" in a TableView (cells shaded by x) and in a ListView (by roles).
Item {
    width: 400; height: 200
    property alias table: table
    property alias list: list

    TableView {
        id: table
        width: 300; height: 200
        clip: true
        model: points
        delegate: Rectangle {
            implicitWidth: 100; implicitHeight: 20
            property int r: row
            property int c: column
            property string text: String(display)
            color: column === 0 ? Qt.rgba(display / 255, 0, 0, 1) : "white"
        }
        function cells() {
            var out = []
            for (var i = 0; i < contentItem.children.length; ++i) {
                var item = contentItem.children[i]
                if (item.r !== undefined && item.y + item.height > contentY && item.y < contentY + height)  // on screen
                    out.push([item.r, item.c, item.text])
            }
            out.sort(function (a, b) { return a[0] - b[0] || a[1] - b[1] })
            return out
        }
    }
    ListView {
        id: list
        x: 300; width: 100; height: 200
        model: points
        delegate: Text { height: 20; text: model.label + ":" + model.x + "," + model.y }  // x and y alone are the Text's own
        function texts() {
            var out = []
            for (var i = 0; i < count; ++i) { var item = itemAtIndex(i); if (item) out.push([i, item.text]) }
            return out
        }
    }
}
