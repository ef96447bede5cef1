"""Signals from Qt Quick Controls 2 to Python, and property writes back."""
import sys

import vela_
from _run import qml_file, root_of, run


app = vela_.QGuiApplication(sys.argv[:1])
view = vela_.QQuickView(qml_file("controls.qml"))
root = root_of(view)
root.slider.moved.connect(lambda: setattr(root.label, "text", "slider: %.0f" % root.slider.value))
root.button.clicked.connect(lambda: setattr(root.slider, "value", 0))
root.field.textEdited.connect(lambda: setattr(root.label, "text", root.field.text.upper()))
root.slider.value = 42
view.show()
sys.exit(run(app))
