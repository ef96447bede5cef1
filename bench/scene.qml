import QtQuick 2.15

// The scene every backend loads: the values, the function and the signal the workloads use.
Rectangle {
    width: 640; height: 480
    color: "gray"
    property int count: 7
    property point spot: Qt.point(1.5, 2.5)
    property rect area: Qt.rect(1, 2, 3, 4)
    property var held
    signal ping(int value)
    function add(a, b) { return a + b }
    function pingMany(n) { for (var i = 0; i < n; ++i) ping(i) }
}
