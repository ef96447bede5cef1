import QtQuick 2.0

// An old import: properties added in later revisions of Text are not part of this scene's QML.
Item {
    width: 100; height: 50
    Text { objectName: "label"; text: "x" }
    ListModel { objectName: "model"; ListElement { name: "a" } }
}
