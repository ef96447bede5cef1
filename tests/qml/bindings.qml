import QtQuick 2.15
import vela 1.0

// Bindings on each notifying property of the vela items: each follows its item's change signal.
Item {
    width: 200; height: 100
    ImageView { id: live; objectName: "live"; width: 100; height: 100 }
    CanvasView { id: plot; objectName: "plot"; x: 100; width: 100; height: 100 }
    property var seenImage: live.image
    property size seenImageSize: live.imageSize
    property bool seenSmooth: live.smooth
    property var seenPainter: plot.painter
}
