import QtQuick 2.15

Item {
    function greet(name) { return "base " + name }
    function greet2(a, b) { return "base two" }
    function kept() { return "base" }
}
