"""A worker thread feeds the UI: QTimer.single_shot from the thread runs on the UI thread."""
import sys
import threading
import time

import vela_
from _run import qml_file, root_of, run

app = vela_.QGuiApplication(sys.argv[:1])
view = vela_.QQuickView(qml_file("worker.qml"))
root = root_of(view)


def work():
    for step in range(1, 6):
        time.sleep(0.02)                                   # the UI keeps running meanwhile
        vela_.QTimer.single_shot(0, lambda step=step: setattr(root, "done", step))


threading.Thread(target=work, daemon=True).start()
view.show()
code = run(app)
print("steps shown:", root.done)
sys.exit(code)
