"""The workloads and their timing code, run in one process for one backend.

    python3 bench/workloads.py BACKEND [WORKLOAD ...]

prints one JSON object: workload name -> measured value (seconds per operation, unless the
name says otherwise). compare.py runs this for every backend and pools the results.

Every workload checks what each backend did (values read and returned, signals delivered,
painters run, pixels shown) and raises instead of reporting the time of wrong work. With
BENCH_QUICK=1 in the environment every workload runs once, briefly: to see the checks pass.
"""
import json
import os
import statistics
import sys
import tempfile
import threading
import time
import timeit

import numpy as np

from backends import BACKENDS

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "scene.qml")
QUICK = os.environ.get("BENCH_QUICK") == "1"
FRAME_SIZE = (1920, 1080)


class WrongResult(RuntimeError):
    pass


def expect(got, expected, what):
    if got != expected:
        raise WrongResult("%s: got %r, expected %r" % (what, got, expected))


def per_op(statement, namespace, number, repeat=7):
    """Median seconds per execution of statement over repeat runs of number executions."""
    if QUICK:
        number, repeat = min(number, 100), 1
    timer = timeit.Timer(statement, globals=namespace)
    return statistics.median(timer.repeat(repeat, number)) / number


def per_call(function, repeat=15, check=None):
    """Median seconds of one call; check, when given, sees every result, outside the timing."""
    times = []
    for _ in range(1 if QUICK else repeat):
        start = time.perf_counter()
        result = function()
        times.append(time.perf_counter() - start)
        if check is not None:
            check(result)
    return statistics.median(times)


def write_qml(text):
    handle, path = tempfile.mkstemp(suffix=".qml")
    with os.fdopen(handle, "w") as f:
        f.write("import QtQuick 2.15\n" + text)
    return path


# The event loop is left with the application's exit, never its quit: Qt 6's quit also closes the
# windows, which the workloads go on using.
def spin(backend, msec):
    backend.single_shot(msec, backend.app.exit)
    backend.exec()


def micro(backend):
    view, root = backend.load(SCENE)
    namespace = backend.namespace(root)

    def value(expression):
        return backend.plain(eval(expression, namespace))

    def geometry():
        # the timed statement's own expressions, as one tuple
        return [value(e.strip()) for e in backend.read_geometry.split(";")]

    result = {}
    expect(value(backend.read_int), 7, "read_int")
    result["read_int"] = per_op(backend.read_int, namespace, 20000)
    expect(value(backend.read_int), 7, "read_int after timing")
    result["write_int"] = per_op(backend.write_int, namespace, 20000)
    expect(value(backend.read_int), 5, "the value read after write_int")
    expect(geometry(), [[1.5, 2.5], [1, 2, 3, 4]], "read_geometry")
    result["read_geometry"] = per_op(backend.read_geometry, namespace, 20000)
    expect(geometry(), [[1.5, 2.5], [1, 2, 3, 4]], "read_geometry after timing")
    expect(value(backend.call_add), 3, "call_add")
    result["call_add"] = per_op(backend.call_add, namespace, 20000)
    expect(value(backend.call_add), 3, "call_add after timing")
    return result


def signal_delivery(backend):
    view, root = backend.load(SCENE)
    count = 1000 if QUICK else 100_000
    delivered = []
    backend.hold(root, None, [delivered.append])

    def emit():
        del delivered[:]
        backend.emit_pings(root, count)
        return delivered

    def check(values):
        expect(len(values), count, "pings delivered")
        expect((values[0], values[-1], sum(values)), (0, count - 1, count * (count - 1) // 2), "ping values")
    return {"signal_delivery": per_call(emit, repeat=5, check=check) / count}


def images(backend):
    array = np.random.randint(0, 255, (1080, 1920, 4), dtype=np.uint8)
    image = backend.to_image(array)
    back = backend.to_array(image)
    expect(np.array_equal(back, array), True, "array -> image -> array")

    def same_image(made):
        expect(np.array_equal(backend.to_array(made), array), True, "array_to_image")

    def same_array(made):
        expect(made.shape == array.shape and np.array_equal(made, array), True, "image_to_array")
    return {
        "numpy_copy": per_call(array.copy, repeat=31, check=same_array),
        "array_to_image": per_call(lambda: backend.to_image(array), repeat=31, check=same_image),
        "image_to_array": per_call(lambda: backend.to_array(image), repeat=31, check=same_array),
    }


def polygon(backend):
    points = np.random.rand(100_000 if QUICK else 1_000_000, 2) * 600
    make = backend.polygon_maker(len(points))

    def same_points(made):
        expect(backend.polygon_points(made, [0, len(points) // 2, len(points) - 1]),
               points[[0, len(points) // 2, len(points) - 1]].tolist(), "array_to_polygon")
    result = {"array_to_polygon": per_call(lambda: make(points), repeat=15, check=same_points)}
    painted = []
    view, repaint = backend.polyline_scene(write_qml(backend.polyline_qml % (640, 480)), points, painted)
    view.show()
    spin(backend, 300)  # until the window is exposed

    def paint():
        before = len(painted)
        repaint()
        pixels = backend.grab_pixels(view)
        return len(painted) - before, pixels

    def check(outcome):
        paints, pixels = outcome
        expect(paints >= 1, True, "a paint ran for the repaint")
        expect(painted[-1], len(points), "points drawn by the painter")
        inked = (pixels[:480, :600, :3] < 128).all(axis=-1).mean()  # black polyline over the white window
        expect(inked > 0.5, True, "the polyline covers the window (inked fraction %.2f)" % inked)
    paint()
    result["polyline_paint"] = per_call(paint, repeat=3, check=check)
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
    spin(backend, int(seconds * 1000))  # also when QUICK: a busy machine can take a second to the first frames
    view.frameSwapped.disconnect()
    expect(len(swaps) >= 5, True, "frames swapped (%d)" % len(swaps))
    swaps = swaps[len(swaps) // 10:]  # leave out the start, when the window appears
    return (swaps[-1] - swaps[0]) / (len(swaps) - 1)


def check_frame_shown(backend, view, frame, what):
    """The window shows the frame last asked for (once its rendering is done)."""
    spin(backend, 200)  # no new frame is asked for: the last one reaches the window
    pixels = backend.grab_pixels(view)
    rows, columns = slice(0, None, 97), slice(0, None, 89)
    expect(np.array_equal(pixels[rows, columns, 2::-1], frame[rows, columns]), True, what)


def streaming(backend):
    width, height = FRAME_SIZE
    frames = [np.random.randint(0, 255, (height, width, 3), dtype=np.uint8) for _ in range(4)]
    result = {}
    for key, scene in (("frame", backend.frame_scene), ("frame_provider", backend.provider_frame_scene)):
        view, show = scene(write_qml((backend.frame_qml if key == "frame" else backend.provider_qml)
                                     % (width, height)))
        shown = [0]

        def next_frame():
            shown[0] += 1
            show(frames[shown[0] % len(frames)])
        result[key] = frame_rate(backend, view, next_frame)
        check_frame_shown(backend, view, frames[shown[0] % len(frames)], "%s: the last frame on screen" % key)
        view.hide()
    empty, _ = backend.load(write_qml("Rectangle { width: %d; height: %d; color: 'gray' }\n" % FRAME_SIZE))
    result["empty_frame"] = frame_rate(backend, empty, empty.update)
    return result


def exec_until(backend, done):
    """Runs the event loop until done() answers true, asked every millisecond."""
    def exit_when_done():
        if done():
            backend.app.exit()
        else:
            backend.single_shot(1, exit_when_done)
    backend.single_shot(1, exit_when_done)
    backend.exec()


BACKEND_QML = """Item {
    property int seen: backend.count
    property int heard: 0
    property int reported: 0
    property string note
    Connections {
        target: backend
        function onProgress(n) { heard = n }
        function onReport(n, text) { reported = n; note = text }
    }
    function callMany(n) { var s = 0; for (var i = 0; i < n; ++i) s += backend.twice(i); return s }
    function writeMany(n) { for (var i = 1; i <= n; ++i) backend.count = i; return backend.count }
}
"""


def python_backend(backend):
    """QML using a Python object: a binding following its property as Python changes it, QML
    calling its slot, QML writing its property, Python emitting its signal of an int and a str to a
    QML handler, a worker thread emitting its signal to a QML handler; each per operation."""
    view, root, obj, call = backend.backend_scene(write_qml(BACKEND_QML))
    count = 1000 if QUICK else 20000
    namespace = backend.namespace(root)
    base = [0]

    def follow():
        base[0] += count
        for value in range(base[0] + 1, base[0] + count + 1):
            obj.count = value
        return eval(backend.read_seen, namespace)

    def followed(seen):
        expect(seen, base[0] + count, "the binding's value after Python's writes")

    def check_calls(total):
        expect(total, count * (count - 1), "sum of the slot's results")

    def check_writes(result):
        expect((result, obj.count, eval(backend.read_seen, namespace)), (count, count, count),
               "the property QML wrote, read back by QML, Python and the binding")

    reported = [0]

    def reports():
        emit = backend.emitter(obj, "report")
        first, reported[0] = reported[0] + 1, reported[0] + count
        for n in range(first, reported[0] + 1):
            emit(n, "row")
        return eval(backend.read_report, namespace)

    def handled(report):
        expect(report, (reported[0], "row"), "the last report the QML handler heard")

    emitted = [0]

    def from_worker():
        first, emitted[0] = emitted[0] + 1, emitted[0] + count

        def work():
            emit = backend.emitter(obj)
            for n in range(first, emitted[0] + 1):
                emit(n)

        worker = threading.Thread(target=work)
        worker.start()
        exec_until(backend, lambda: eval(backend.read_heard, namespace) == emitted[0])
        worker.join()
        return eval(backend.read_heard, namespace)

    def heard(last):
        expect(last, emitted[0], "the last emission the QML handler heard")
    return {
        "binding_follow": per_call(follow, repeat=5, check=followed) / count,
        "qml_calls_slot": per_call(lambda: call("callMany", count), repeat=5, check=check_calls) / count,
        "qml_writes_property": per_call(lambda: call("writeMany", count), repeat=5, check=check_writes) / count,
        "python_signal": per_call(reports, repeat=5, check=handled) / count,
        "worker_signal": per_call(from_worker, repeat=5, check=heard) / count,
    }


WORKER_QML = """Item {
    property int seen: backend.count
    property int ticks: 0
    Timer { id: ticker; interval: 16; repeat: true; running: true; onTriggered: ticks += 1 }
    function restartTicks(unused) { ticks = 0; ticker.restart(); return 0 }
}
"""
TICK_SECONDS = 1.5
TICK_INTERVAL = 0.016
# Seconds past the loop's end: a worker that starves the loop stops by itself after the first, so
# that a starved loop ends too; a loop that returns after the second is a wrong result.
WORKER_GIVES_UP = 1.5
ABSURDLY_LATE = 5.0


def ticks_kept(backend, call, read_ticks, work):
    """Runs the event loop for TICK_SECONDS, ended by a single shot, while work(keep_going) runs on
    a worker thread; answers the share of the Timer's expected ticks and how long exec lasted."""
    stopping = threading.Event()
    give_up = time.perf_counter() + TICK_SECONDS + WORKER_GIVES_UP
    worker = threading.Thread(target=work, args=(lambda: not stopping.is_set() and time.perf_counter() < give_up,))
    call("restartTicks", 0)
    backend.single_shot(int(TICK_SECONDS * 1000), backend.app.exit)
    start = time.perf_counter()
    worker.start()
    backend.exec()
    seconds = time.perf_counter() - start
    ticks = read_ticks()
    stopping.set()
    worker.join()
    late = seconds - TICK_SECONDS
    expect(late < ABSURDLY_LATE, True, "exec returned within %g s of its end (%.2f s late)" % (ABSURDLY_LATE, late))
    return ticks / (seconds / TICK_INTERVAL), seconds


def worker_threads(backend):
    """A Python worker thread writing a Python property a QML binding follows, or emitting a Python
    signal to a Python callable connected on the UI thread: per write or emission until the UI has
    seen the last, and the share of a QML Timer's ticks the UI keeps while the worker does either as
    fast as it can."""
    view, root, obj, call = backend.backend_scene(write_qml(WORKER_QML))
    namespace = backend.namespace(root)
    count = 1000 if QUICK else 20000
    delivered = []
    obj.progress.connect(delivered.append)
    written, emitted = [0], [0]  # the worker's last write and emission

    def seen():
        return eval(backend.read_seen, namespace)

    def ticks():
        return eval(backend.read_ticks, namespace)

    def check_written(values):
        expect(values, (written[0], written[0]), "the worker's last write, seen by the binding and read by Python")

    def check_delivered(values):
        n = emitted[0]
        expect((len(values), values[-1] if values else None, sum(values)), (n, n, n * (n + 1) // 2),
               "the emissions the Python callable saw")

    def emissions():
        del delivered[:]
        emitted[0] = count

        def work():
            emit = backend.emitter(obj)
            for n in range(1, count + 1):
                emit(n)
        worker = threading.Thread(target=work)
        worker.start()
        exec_until(backend, lambda: len(delivered) == count)
        worker.join()
        return delivered

    def writes():
        first, written[0] = written[0] + 1, written[0] + count

        def work():
            for n in range(first, written[0] + 1):
                obj.count = n
        worker = threading.Thread(target=work)
        worker.start()
        exec_until(backend, lambda: seen() == written[0])
        worker.join()
        return seen(), obj.count

    result = {
        "worker_signal_python": per_call(emissions, repeat=5, check=check_delivered) / count,
        "worker_property_write": per_call(writes, repeat=5, check=check_written) / count,
    }

    def idle(keep_going):
        pass

    def write_on(keep_going):
        n = written[0]
        while keep_going():
            n += 1
            obj.count = n
        written[0] = n

    def emit_on(keep_going):
        emit, n = backend.emitter(obj), 0
        while keep_going():
            n += 1
            emit(n)
        emitted[0] = n

    def written_reached_ui():
        exec_until(backend, lambda: seen() == written[0])
        check_written((seen(), obj.count))

    def emitted_reached_ui():
        exec_until(backend, lambda: len(delivered) == emitted[0])
        check_delivered(delivered)

    for key, work, reached_ui in (("idle", idle, lambda: None), ("worker_writes", write_on, written_reached_ui),
                                  ("worker_emits", emit_on, emitted_reached_ui)):
        runs = []
        for _ in range(1 if QUICK else 3):
            del delivered[:]
            runs.append(ticks_kept(backend, call, ticks, work))
            reached_ui()  # all the worker queued, before the next run
        result["ticks_" + key] = statistics.median(fraction for fraction, seconds in runs)
        result["exec_" + key] = statistics.median(seconds for fraction, seconds in runs)
    return result


MODEL_ROWS = 1_000_000
MODELS_QML = """import QtQuick.Controls 2.15
Item {
    width: 300; height: 600
    ListView {
        id: list
        anchors.fill: parent
        model: rows
        delegate: Text { height: 20; text: model.name + " " + model.size }
    }
    ComboBox { id: combo; visible: false; model: rows; textRole: "name" }
    Timer { id: later; interval: 0; property int count: 0; onTriggered: { scrollOn(count); Qt.quit() } }
    function listCount(unused) { return list.count }
    function topRow(unused) {
        var item = list.itemAt(0, list.contentY)
        return Math.round(list.contentY / 20) + ":" + (item ? item.text : "")
    }
    // Scrolls on through n rows not shown before, a screen at a time, as fast as layout goes.
    function scrollOn(n) {
        var end = list.contentY + n * 20
        for (var y = list.contentY + 300; y <= end; y += 300) { list.contentY = y; list.forceLayout() }
        return topRow(0)
    }
    function scrollOnLater(n) { later.count = n; later.start(); return 0 }
    function readCells(n) {
        var total = 0
        for (var i = 0; i < n; ++i) total += rows.data(rows.index(i % 1000, 0), Qt.UserRole + 1)
        return total
    }
    // The view's C++ reads the name of every row up to the one it finds.
    function findRow(row) { return combo.find("file" + row + ".png") }
}
"""


def model_rows(count):
    return [{"name": "file%d.png" % i, "size": i} for i in range(count)]


def until_first_frame(backend, view):
    """Runs the event loop until the shown view has presented its first frame."""
    waiting = [True]

    def swapped():
        if waiting:
            waiting.clear()
            backend.app.exit()
    view.frameSwapped.connect(swapped)
    backend.exec()


class BusyPython(threading.Thread):
    """A Python thread computing until stopped; rounds counts its rounds of work."""

    def __init__(self):
        super().__init__()
        self.rounds = 0
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.is_set():
            sum(range(1000))
            self.rounds += 1

    def __enter__(self):
        self.start()
        while not self.rounds:
            time.sleep(0.001)
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.join()


def models(backend):
    """vela's ListModel of dict rows and ArrayModel of a structured array against a Python
    QAbstractListModel of each (the peers' idiomatic way), behind a ListView and a hidden ComboBox."""
    count = 20_000 if QUICK else MODEL_ROWS
    rows = model_rows(count)
    array = np.zeros(count, [("name", "U16"), ("size", "i8")])
    array["name"] = [row["name"] for row in rows]
    array["size"] = np.arange(count)
    path = write_qml(MODELS_QML)
    scroll, reads, found, busy, appended = (300, 1000, 1000, 20, 300) if QUICK else (10_000, 100_000, 99_999, 100, 10_000)
    result = {}

    def at_top(text):
        row = int(text.split(":")[0])
        expect(text, "%d:file%d.png %d" % (row, row, row), "the row at the top of the list")

    warm_up = backend.model_scene(path, backend.list_model(rows[:10]))  # QML compiled, caches filled
    until_first_frame(backend, warm_up[0])
    del warm_up
    for kind, make, source in (("list", backend.list_model, rows), ("array", backend.array_model, array)):
        times = []
        for _ in range(1 if QUICK else 5):
            start = time.perf_counter()
            model = make(source)
            times.append(time.perf_counter() - start)
            del model
        result[kind + "_build"] = statistics.median(times)
        model = make(source)

        scenes = []  # each is released in the check, outside the timing

        def first_screen():
            scenes.append(backend.model_scene(path, model))
            until_first_frame(backend, scenes[-1][0])

        def shown(_):
            view, root, call = scenes.pop()
            expect((call("listCount", 0), call("topRow", 0)), (count, "0:file0.png 0"), "the first screen")
        result[kind + "_first_screen"] = per_call(first_screen, repeat=5, check=shown)
        view, root, call = backend.model_scene(path, model)
        result[kind + "_scroll"] = per_call(lambda: call("scrollOn", scroll), repeat=5, check=at_top) / scroll
        result[kind + "_read_qml"] = per_call(lambda: call("readCells", reads), repeat=5, check=lambda total: expect(
            int(total), sum(i % 1000 for i in range(reads)), "the sum of the sizes read")) / reads
        result[kind + "_read_view"] = per_call(lambda: call("findRow", found), repeat=5, check=lambda row: expect(
            int(row), found, "the row the ComboBox found")) / (found + 1)

        def scroll_while_python_computes():
            with BusyPython():
                call("scrollOnLater", busy)
                backend.exec()  # until the scene has scrolled and quits
            return call("topRow", 0)
        result[kind + "_scroll_busy"] = per_call(scroll_while_python_computes, repeat=3, check=at_top) / busy
        del view, root, call, model

    def appending():
        small = backend.list_model(rows[:10])
        view, root, call = backend.model_scene(path, small)
        start = time.perf_counter()
        for row in rows[10:10 + appended]:
            small.append(row)
        elapsed = time.perf_counter() - start
        expect((call("listCount", 0), call("topRow", 0)), (10 + appended, "0:file0.png 0"), "the list after appending")
        return elapsed
    result["list_append"] = statistics.median(appending() for _ in range(1 if QUICK else 5)) / appended
    os.unlink(path)
    return result


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


class Held:
    """One Python object holding many: every binding keeps it as a single reference."""

    def __init__(self, items):
        self.items = items


def memory(backend):
    """Resident size of the scene, then with 1,000 connected callables and a Python object holding
    1,000 more, given to a QML `var` property."""
    view, root = backend.load(SCENE)
    before = resident_bytes()
    calls = []
    held = Held([object() for _ in range(1000)])
    callables = [(lambda value, i=i: calls.append(i)) for i in range(1000)]
    backend.hold(root, held, callables)
    grown = resident_bytes() - before
    expect(backend.read_held(root) is held, True, "the held object read back")
    backend.emit_pings(root, 1)
    expect(sorted(calls), list(range(1000)), "one ping delivered to every connected callable")
    return {"rss_scene": before, "rss_held": grown}


def startup(backend):
    view, root = backend.load(SCENE)
    expect(root is not None, True, "the scene loaded")
    return {}


WORKLOADS = {"micro": micro, "signal": signal_delivery, "images": images, "polygon": polygon,
             "streaming": streaming, "memory": memory, "python_backend": python_backend, "models": models,
             "worker_threads": worker_threads,
             "startup": startup}


def main(argv):
    backend = BACKENDS[argv[1]]()
    result = {}
    for name in argv[2:] or [n for n in WORKLOADS if n != "startup"]:
        result.update(WORKLOADS[name](backend))
    print(json.dumps(result))


if __name__ == "__main__":
    main(sys.argv)
