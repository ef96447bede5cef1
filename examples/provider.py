"""An image provider: QML Image elements with image://tiles/... sources are answered by Python."""
import sys

import numpy as np

import vela_
from _run import qml_file, run


def tile(image_id, requested_size):
    # requested_size is None, or an int32 array (width, height) when the Image sets sourceSize
    n = int(image_id)
    image = np.zeros((64, 64, 3), np.uint8)
    image[..., n % 3] = 255
    return image, (64, 64)


app = vela_.QGuiApplication(sys.argv[:1])
view = vela_.QQuickView()
view.engine().add_image_provider("tiles", tile)
view.source = qml_file("provider.qml")
view.show()
sys.exit(run(app))
