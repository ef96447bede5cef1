"""Hello: read and write QML properties; QML bindings follow the values Python writes."""
import sys

import vela_
from _run import qml_file, root_of, run


app = vela_.QGuiApplication(sys.argv[:1])
view = vela_.QQuickView(qml_file("hello.qml"))
root = root_of(view)
root.name = "vela"          # the binding of the label's text follows
root.size = 32
print(root.label.text)      # Hello, vela!
view.show()
sys.exit(run(app))
