import QtQuick 2.15
import QtQuick.Controls 2.15

ApplicationWindow {
    id: window
    width: 320
    height: 240
    visible: true
    title: "Tally"
    property alias addButton: addButton
    property alias message: message
    property alias historyView: historyView

    header: ToolBar {
        background: Rectangle { color: colors.accent }
        Label { anchors.centerIn: parent; text: tally.status; color: "white" }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        Row {
            spacing: 4
            SpinBox { id: spin; from: 1; to: 10; value: tally.step; onValueModified: tally.step = value }
            Button {
                id: addButton
                text: "Add"
                onClicked: {
                    try {
                        message.text = "total " + tally.add()
                    } catch (error) {
                        message.text = error.message
                    }
                }
            }
            Button { text: "Reset"; onClicked: tally.reset() }
        }
        Label { id: message; text: "total " + tally.total }
        ListView {
            id: historyView
            width: parent.width
            height: 100
            model: tally.history
            delegate: Label { text: "+" + modelData }
        }
    }

    Connections {
        target: tally
        function onLimit_reached(total) { message.color = colors.warning }
    }
}
