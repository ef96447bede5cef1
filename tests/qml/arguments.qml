import QtQuick 2.15

// What QML sees of the application: its argument vector and name.
Rectangle {
    width: 100; height: 50
    color: "#0080ff"
    property string arguments: JSON.stringify(Qt.application.arguments)
    property string name: Qt.application.name
}
