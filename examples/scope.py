"""A live signal scope: a worker thread appends samples as a device would deliver them, and the
plot scrolls, keeping the newest quarter second."""
import sys
import threading
import time

import numpy as np

import vela
import vela.plot
from _run import qml_file, root_of, run

RATE = 10_000  # samples per second

app = vela.QGuiApplication(sys.argv[:1])
view = vela.QQuickView(qml_file("scope.qml"))
root = root_of(view)
trace = vela.plot.line(root.plot, np.zeros(0, np.float32), color="#2060d0", width=1.5, max_length=RATE // 4)
stop = threading.Event()


def acquire():
    t = 0
    while not stop.is_set():
        n = RATE // 50                                     # a block every 20 ms
        phase = 2 * np.pi * 7 * (t + np.arange(n)) / RATE
        trace.append((np.sin(phase) + 0.3 * np.sin(5 * phase)).astype(np.float32))   # any thread
        t += n
        time.sleep(0.02)


worker = threading.Thread(target=acquire)
worker.start()
view.show()
code = run(app)
stop.set()
worker.join()
print("samples shown:", len(trace))
sys.exit(code)
