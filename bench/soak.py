"""Soak: many deliveries, property round trips, image assignments, provider requests, paints,
single shots posted from a worker thread, and many windows whose methods are connected to their
own scenes.

Prints resident memory after each phase's warm-up and at its end, and checks that the reference
counts of the Python objects involved are back where they started and that every window was freed.
Run with scripts/soak.sh.
"""
import gc
import os
import sys
import tempfile
import threading
import weakref

import numpy as np

import vela_

SCENE = """
import QtQuick 2.15
import vela 1.0
Item {
    width: 200; height: 100
    property int value: 0
    signal ping(int v)
    function emitMany(n) { for (var i = 0; i < n; ++i) ping(i) }
    ImageView { objectName: "live"; width: 100; height: 100 }
    CanvasView { objectName: "plot"; x: 100; width: 100; height: 100 }
    Image { objectName: "picture"; x: 0; width: 10; height: 10; cache: false }
}
"""


def rss_mib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def spin(app, ms):
    vela_.QTimer.single_shot(ms, app.quit)
    app.exec()


def phase(name, total, step, run):
    run(step)
    warm = rss_mib()
    for _ in range(total // step - 1):
        run(step)
    end = rss_mib()
    print("%-34s %8d  warm %7.1f MiB  end %7.1f MiB  growth %5.1f MiB" % (name, total, warm, end, end - warm))
    return end - warm


class Window:
    """A window whose own methods its scene holds: a connection, the painter, the image provider.
    Only the garbage collector can free it."""

    def __init__(self, path):
        self.view = vela_.QQuickView()
        self.view.engine().add_image_provider("own", self.provide)
        self.view.source = path
        root = self.view.root_object()
        root.ping.connect(self.on_ping)
        root.plot.painter = self.paint
        root.picture.source = "image://own/0"
        self.view.show()

    def on_ping(self, v):
        pass

    def paint(self, p):
        pass

    def provide(self, image_id, size):
        return np.zeros((4, 4), np.uint8), (4, 4)


def main():
    app = vela_.QGuiApplication(sys.argv[:1])
    path = os.path.join(tempfile.mkdtemp(), "soak.qml")
    with open(path, "w") as f:
        f.write(SCENE)
    view = vela_.QQuickView()
    frames = [np.random.randint(0, 255, (64, 64, 3), np.uint8) for _ in range(2)]
    provided = {"n": 0}

    def provide(image_id, size):
        provided["n"] += 1
        return frames[0], (64, 64)

    view.engine().add_image_provider("soak", provide)
    view.source = path
    view.show()
    root = view.root_object()
    received = [0]

    def on_ping(v):
        received[0] += 1

    painted = [0]

    def paint(p):
        painted[0] += 1
        p.draw_polyline(np.array([[0.0, 0.0], [99.0, 99.0]]))

    shots = [0]

    def shot():
        shots[0] += 1

    watched = [on_ping, paint, provide, shot, frames[0], frames[1]]
    # the engine's reference to the provider goes with the view
    before = [sys.getrefcount(o) - (o is provide) for o in watched]
    connection = root.ping.connect(on_ping)

    def deliveries(n):
        root.emitMany(n)

    def properties(n):
        for i in range(n):
            root.value = i
            assert root.value == i

    def images(n):
        for i in range(n):
            root.live.image = frames[i % 2]
            if i % 50 == 0:
                spin(app, 1)

    def requests(n):
        start = provided["n"]
        for i in range(n):
            root.picture.source = "image://soak/%d" % (provided["n"] + i)
        spin(app, 1)
        assert provided["n"] - start == n

    def paints(n):
        for i in range(n):
            count = painted[0]
            root.plot.painter = paint
            for _ in range(100):
                spin(app, 1)
                if painted[0] > count:
                    break

    def cross_thread_shots(n):
        start = shots[0]
        worker = threading.Thread(target=lambda: [vela_.QTimer.single_shot(0, shot) for _ in range(n)])
        worker.start()
        while worker.is_alive() or shots[0] - start < n:
            spin(app, 1)
        worker.join()

    windows = []

    def window_lifetimes(n):
        for _ in range(n):
            window = Window(path)
            window.view.root_object().emitMany(1)
            spin(app, 1)
            windows.append(weakref.ref(window))
            del window
            gc.collect()

    growth = [
        phase("signal deliveries", 100_000, 10_000, deliveries),
        phase("property writes and reads", 100_000, 10_000, properties),
        phase("ImageView assignments", 10_000, 1_000, images),
        phase("image provider requests", 10_000, 1_000, requests),
        phase("canvas paints", 10_000, 1_000, paints),
        phase("single shots from a worker thread", 100_000, 10_000, cross_thread_shots),
        phase("self-connected windows", 1_000, 100, window_lifetimes),
    ]
    windows_alive = sum(w() is not None for w in windows)
    connection.disconnect()
    root.plot.painter = print
    del view, root
    gc.collect()
    after = [sys.getrefcount(o) for o in watched]
    print("deliveries %d, paints %d, requests %d, shots %d" % (received[0], painted[0], provided["n"], shots[0]))
    print("reference counts before %s after %s" % (before, after))
    print("windows alive after collection %d of %d" % (windows_alive, len(windows)))
    sys.exit(0 if after == before and max(growth) < 50 and windows_alive == 0 else 1)


if __name__ == "__main__":
    main()
