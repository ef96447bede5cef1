import QtQuick 2.15

Row {
    width: 200; height: 100
    Image { objectName: "plain"; source: "image://frames/plain"; width: 50; height: 50 }
    Image { objectName: "sized"; source: "image://frames/sized"; sourceSize: Qt.size(64, 32); width: 50; height: 50 }
    Image { objectName: "async"; source: "image://frames/async"; asynchronous: true; width: 50; height: 50 }
}
