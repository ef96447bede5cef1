import QtQuick 2.15
import QtQuick.Controls 2.15
Column {
    spacing: 8; padding: 8
    Slider { objectName: "slider"; from: 0; to: 100 }
    Button { objectName: "button"; text: "Reset" }
    TextField { objectName: "field"; placeholderText: "type here" }
    Label { objectName: "label"; text: "-" }
}
