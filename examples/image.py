"""numpy images in an ImageView: assign an array, the item shows it stretched over its size."""
import sys

import numpy as np

import vela_
from _run import qml_file, root_of, run

app = vela_.QGuiApplication(sys.argv[:1])
view = vela_.QQuickView()
view.source = qml_file("image.qml")
item = root_of(view)
y, x = np.mgrid[0:120, 0:160]
phase = [0.0]


def animate():
    phase[0] += 0.2
    gray = (127 + 127 * np.sin(x / 10.0 + phase[0]) * np.cos(y / 10.0)).astype(np.uint8)
    item.image = gray                      # (h, w) uint8: a gray image
    vela_.QTimer.single_shot(30, animate)


animate()
view.show()
sys.exit(run(app))
