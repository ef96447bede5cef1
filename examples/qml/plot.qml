import QtQuick 2.15
import vela 1.0
CanvasView { width: 400; height: 300 }
