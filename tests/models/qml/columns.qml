import QtQuick 2.15

// A ListView of a 2-D array's columns by their roles.
ListView {
    width: 100; height: 200
    model: points
    delegate: Text { height: 20; text: c0 + " " + c1 }
    function texts() {
        var out = []
        for (var i = 0; i < count; ++i) { var item = itemAtIndex(i); out.push(item ? item.text : null) }
        return out
    }
}
