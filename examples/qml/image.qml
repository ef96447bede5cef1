import QtQuick 2.15
import vela 1.0
ImageView { width: 320; height: 240; smooth: true }
