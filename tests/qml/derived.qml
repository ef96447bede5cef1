import QtQuick 2.15

Greeter {
    function greet(name) { return "derived " + name }
    function greet2(a) { return "derived one" }
}
