import QtQuick 2.15

// Makes new objects on request (parented to nothing: the caller deletes them).
Item {
    Component {
        id: template
        Item {
            property int n: 0
            property int doubled: 2 * n
            property int pings: 0
            signal ping()
            onPing: pings += 1
        }
    }
    function make(n) { return template.createObject(null, {n: n}) }
}
