"""The workloads and their timing code, run in one process for one backend.

    python3 bench/workloads.py BACKEND [WORKLOAD ...]

prints one JSON object: workload name -> measured value (seconds per operation, unless the
name says otherwise). compare.py runs this for every backend and pools the results.
"""
import json
import os
import statistics
import sys
import tempfile
import time
import timeit

import numpy as np

from backends import BACKENDS

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "scene.qml")
FRAME_SIZE = (1920, 1080)


def per_op(statement, namespace, number, repeat=7):
    """Median seconds per execution of statement over repeat runs of number executions."""
    timer = timeit.Timer(statement, globals=namespace)
    return statistics.median(timer.repeat(repeat, number)) / number


def per_call(function, repeat=15):
    """Median seconds of one call."""
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def write_qml(text):
    handle, path = tempfile.mkstemp(suffix=".qml")
    with os.fdopen(handle, "w") as f:
        f.write("import QtQuick 2.15\n" + text)
    return path


def micro(backend):
    view, root = backend.load(SCENE)
    namespace = backend.namespace(root)
    result = {}
    for name in ("read_int", "write_int", "read_geometry", "call_add"):
        result[name] = per_op(getattr(backend, name), namespace, 20000)
    assert eval(backend.read_int, namespace) == 5, "the write did not reach the scene"
    return result


def signal_delivery(backend):
    view, root = backend.load(SCENE)

    def on_ping(value):
        pass
    backend.hold(root, [], [on_ping])
    count = 100_000
    return {"signal_delivery": per_call(lambda: backend.emit_pings(root, count), repeat=5) / count}


def images(backend):
    array = np.random.randint(0, 255, (1080, 1920, 4), dtype=np.uint8)
    image = backend.to_image(array)
    back = backend.to_array(image)
    assert np.array_equal(back, array), "round trip changed the image"
    return {
        "numpy_copy": per_call(array.copy, repeat=31),
        "array_to_image": per_call(lambda: backend.to_image(array), repeat=31),
        "image_to_array": per_call(lambda: backend.to_array(image), repeat=31),
    }


def polygon(backend):
    points = np.random.rand(1_000_000, 2) * 600
    make = backend.polygon_maker(len(points))
    result = {"array_to_polygon": per_call(lambda: make(points), repeat=15)}
    view, repaint = backend.polyline_scene(write_qml(backend.polyline_qml % (640, 480)), points)
    view.show()
    backend.single_shot(300, backend.app.quit)  # until the window is exposed
    backend.exec()

    def paint():
        repaint()
        backend.grab(view)
    paint()
    result["polyline_paint"] = per_call(paint, repeat=3)
    return result


def frame_rate(backend, view, next_frame, seconds=3.0):
    """Seconds per frame while next_frame() asks for a new frame after each swap."""
    swaps = []

    def swapped():
        swaps.append(time.perf_counter())
        next_frame()
    view.frameSwapped.connect(swapped)
    view.show()
    next_frame()
    backend.single_shot(int(seconds * 1000), backend.app.quit)
    backend.exec()
    view.frameSwapped.disconnect()
    view.hide()
    swaps = swaps[len(swaps) // 10:]  # leave out the start, when the window appears
    return (swaps[-1] - swaps[0]) / (len(swaps) - 1)


def streaming(backend):
    width, height = FRAME_SIZE
    frames = [np.random.randint(0, 255, (height, width, 3), dtype=np.uint8) for _ in range(4)]
    view, show = backend.frame_scene(write_qml(backend.frame_qml % (width, height)))
    shown = [0]

    def next_frame():
        shown[0] += 1
        show(frames[shown[0] % len(frames)])
    streamed = frame_rate(backend, view, next_frame)
    empty, _ = backend.load(write_qml("Rectangle { width: %d; height: %d; color: 'gray' }\n" % FRAME_SIZE))
    return {"frame": streamed, "empty_frame": frame_rate(backend, empty, empty.update)}


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def memory(backend):
    """Resident size of the scene, then with 1,000 connected callables and 1,000 held objects."""
    view, root = backend.load(SCENE)
    before = resident_bytes()
    objects = [object() for _ in range(1000)]
    callables = [(lambda value, i=i: i) for i in range(1000)]
    backend.hold(root, objects, callables)
    return {"rss_scene": before, "rss_held": resident_bytes() - before}


def startup(backend):
    backend.load(SCENE)
    return {}


WORKLOADS = {"micro": micro, "signal": signal_delivery, "images": images, "polygon": polygon,
             "streaming": streaming, "memory": memory, "startup": startup}


def main(argv):
    backend = BACKENDS[argv[1]]()
    result = {}
    for name in argv[2:] or [n for n in WORKLOADS if n != "startup"]:
        result.update(WORKLOADS[name](backend))
    print(json.dumps(result))


if __name__ == "__main__":
    main(sys.argv)
