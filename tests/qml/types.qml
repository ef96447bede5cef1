import QtQuick 2.15

Item {
    id: root
    width: 200; height: 100
    property int intValue: 1
    property real realValue: 1.5
    property double doubleValue: 2.5
    property string text: "hello"
    property url link: "http://example.com"
    property date when: new Date(2020, 0, 2, 3, 4, 5)
    property point at: Qt.point(1, 2)
    property size extent: Qt.size(3, 4)
    property rect area: Qt.rect(1, 2, 3, 4)
    property color tint: "red"
    property vector2d v2: Qt.vector2d(1, 2)
    property vector3d v3: Qt.vector3d(1, 2, 3)
    property vector4d v4: Qt.vector4d(1, 2, 3, 4)
    property quaternion turn: Qt.quaternion(1, 0, 0, 0)
    property matrix4x4 m4: Qt.matrix4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    property var anything: [1, "x", true]
    property Item target: child
    property list<QtObject> things
    property int counter: 0
    property var received
    property int connectedCount: 0

    signal ping(int value)
    signal noArgs()
    signal withVariant(var value)

    function add(a, b) { return a + b }
    function nothing() { return null }
    function emitPing(v) { ping(v); return v }
    function store(v) { received = v; return typeof v }

    onPing: counter += 1
    Component.onCompleted: ping.connect(function() { connectedCount += 1 })

    Item {
        id: child
        objectName: "child"
        Rectangle { objectName: "deep"; width: 5; height: 5 }
    }
    Item { objectName: "text" }
    Timer { objectName: "timer"; interval: 1; repeat: false; onTriggered: root.emitPing(42) }
    Item { objectName: "second"; Item { objectName: "child" } }
}
