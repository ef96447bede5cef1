import QtQuick 2.15

// Names given at more than one depth, the deeper object first in the order of the tree.
Item {
    Item {
        objectName: "first"
        Item { objectName: "shared"; property int depth: 2 }
        Item {
            objectName: "inner"
            Item { Item { objectName: "nested"; property int depth: 4 } }
            Item { objectName: "nested"; property int depth: 3 }
        }
    }
    Item { objectName: "shared"; property int depth: 1 }
}
