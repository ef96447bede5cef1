import QtQuick 2.15
import QtQuick.Controls 2.15

Item {
    width: 300; height: 200
    ComboBox { objectName: "combo"; model: ["apple", "banana", "cherry"] }
    Slider { objectName: "slider"; y: 50; width: 200; from: 0; to: 10 }
    TabBar {
        objectName: "tabs"; y: 100
        TabButton { objectName: "first"; text: "one" }
        TabButton { objectName: "second"; text: "two" }
    }
    Rectangle { objectName: "box"; x: 250; y: 150; width: 20; height: 20 }
}
