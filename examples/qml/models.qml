import QtQuick 2.15
import QtQuick.Controls 2.15

// Files from a vela.ListModel on the left, a million points from a vela.ArrayModel on the right.
Item {
    width: 640; height: 400
    property alias fileList: fileList
    property alias table: table

    ListView {
        id: fileList
        width: 200; height: parent.height
        model: files
        delegate: ItemDelegate {
            width: ListView.view.width
            text: model.name + "  " + model.size + " kB"
            onClicked: model.size = model.size + 1   // the row changes; Python hears of it
        }
    }
    HorizontalHeaderView {
        id: header
        x: 210; width: parent.width - 210
        syncView: table
    }
    TableView {
        id: table
        x: 210; y: header.height
        width: parent.width - 210; height: parent.height - header.height
        clip: true
        columnSpacing: 1; rowSpacing: 1
        model: points
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            implicitWidth: 140; implicitHeight: 24
            color: row % 2 ? "#f0f0f0" : "white"
            Text { anchors.centerIn: parent; text: display }
        }
    }
}
