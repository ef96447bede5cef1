"""Speed of the conversions that carry bulk data, next to numpy's own copy of the same bytes.

Run with scripts/bench.sh (it builds first and runs under Xvfb).
"""
import statistics
import sys
import time

import numpy as np

import vela_


def best_seconds(fn, repeat=15):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def copy_bandwidth(nbytes, fn):
    return nbytes / best_seconds(fn) / 1e9


def images():
    print("%-28s %10s %10s %8s" % ("image 1920x1080", "vela_ GB/s", "numpy GB/s", "ratio"))
    for channels in (4, 3):
        array = np.random.randint(0, 255, (1080, 1920, channels), dtype=np.uint8)
        numpy_copy = copy_bandwidth(array.nbytes, lambda: array.copy())
        to_image = copy_bandwidth(array.nbytes, lambda: vela_.QImage(array))
        variant = vela_.QImage(array)
        to_array = copy_bandwidth(array.nbytes, variant.get)
        for name, value in (("array -> QImage", to_image), ("QImage -> array", to_array)):
            print("%-28s %10.2f %10.2f %8.2f" % ("%s (%d ch)" % (name, channels), value, numpy_copy,
                                                 value / numpy_copy))


def polyline():
    points = np.random.rand(1_000_000, 2) * 100
    numpy_copy = best_seconds(lambda: points.copy())
    polygon = best_seconds(lambda: vela_.QPolygonF(points))
    print("%-28s %10.2f ms  numpy copy %6.2f ms  ratio %.2f" % ("polygon of 1e6 points", polygon * 1e3,
                                                                 numpy_copy * 1e3, polygon / numpy_copy))
    try:
        import vela_test
    except ImportError:
        return
    seconds = best_seconds(lambda: vela_test.paint_image(200, 200, lambda p: p.draw_polyline(points)), repeat=3)
    print("%-28s %10.2f ms" % ("draw_polyline 1e6 points", seconds * 1e3))


def frame_rate(app, qml, on_frame, seconds=3.0):
    """Frames the view rendered per second while on_frame(view) asks for the next one after each."""
    view = vela_.QQuickView()
    view.source = qml
    view.show()
    state = {"frames": 0, "start": None}

    def swapped():
        if state["start"] is None:
            state["start"] = time.perf_counter()
        else:
            state["frames"] += 1
        on_frame(view)

    view.frameSwapped.connect(swapped)
    vela_.QTimer.single_shot(int(seconds * 1000), app.quit)
    on_frame(view)
    app.exec()
    rate = state["frames"] / (time.perf_counter() - state["start"])
    view.frameSwapped.disconnect()
    return rate


def streaming(app):
    import os
    import tempfile
    folder = tempfile.mkdtemp()
    stream = os.path.join(folder, "stream.qml")
    with open(stream, "w") as f:
        f.write("import QtQuick 2.15\nimport vela 1.0\nImageView { width: 1920; height: 1080 }\n")
    empty = os.path.join(folder, "empty.qml")
    with open(empty, "w") as f:
        f.write("import QtQuick 2.15\nRectangle { width: 1920; height: 1080; color: 'gray' }\n")
    frames = [np.random.randint(0, 255, (1080, 1920, 3), dtype=np.uint8) for _ in range(4)]
    count = [0]

    def next_image(view):
        count[0] += 1
        view.root_object().image = frames[count[0] % len(frames)]

    streamed = frame_rate(app, stream, next_image)
    idle = frame_rate(app, empty, lambda view: view.update())
    print("%-28s %10.1f frames/s   empty full-window frame %6.1f frames/s   ratio %.2f"
          % ("ImageView 1920x1080 RGB", streamed, idle, streamed / idle))


if __name__ == "__main__":
    app = vela_.QGuiApplication(sys.argv[:1])
    images()
    polyline()
    streaming(app)
