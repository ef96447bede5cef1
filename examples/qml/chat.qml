import QtQuick 2.15
import QtQuick.Controls 2.15

ApplicationWindow {
    width: 420; height: 300
    visible: true
    title: "chat: " + client.status

    ListView {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top; margins: 8 }
        clip: true
        spacing: 4
        model: messages
        delegate: Text {
            width: ListView.view.width
            horizontalAlignment: mine ? Text.AlignRight : Text.AlignLeft
            text: line
            font.pixelSize: 16
            color: mine ? "#205080" : "#206020"
        }
        onCountChanged: positionViewAtEnd()
    }
    Row {
        id: bar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        spacing: 8
        TextField {
            id: field
            width: parent.width - send.width - parent.spacing
            placeholderText: "a message"
            onAccepted: if (send.enabled) send.clicked()
        }
        Button {
            id: send
            text: "Send"
            enabled: client.status === "online" && field.text.length > 0
            onClicked: { client.send(field.text); field.text = "" }
        }
    }
}
