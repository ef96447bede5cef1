"""A vela.Object's signals and properties used from worker threads; everything else refuses them."""
import textwrap

import pytest

from support.process import output_lines, report, run_python, start, successful
from support.scenes import RENDER_LOOPS

# A fresh interpreter with an application, a Job class and a scene of an engine that sees job.
PROLOGUE = """
import json, threading, vela, vela_
from support.scenes import load
app = vela_.QGuiApplication(["threads"])
main = threading.get_ident()

class Job(vela.Object):
    progress = vela.Signal(int, arguments=["step"])
    value = vela.Property(int, 0)
    text = vela.Property(str, "")
    data = vela.Property(object, None)
    done = vela.Signal()

job = Job()
engine, root = load('''
import QtQuick 2.15
Item {
    property int last: -1
    property int arrived: 0
    property int misses: 0
    property int shown: last
    property int seenValue: job.value
    property var seenData: job.data
    Connections {
        target: job
        function onProgress(step) { if (step !== last + 1) misses += 1; last = step; arrived += 1 }
    }
}''', engine=True, job=job)

def in_worker(work):
    worker = threading.Thread(target=work)
    worker.start()
    return worker
"""


def run_case(code, timeout=120):
    return report(output_lines(PROLOGUE + textwrap.dedent(code), timeout=timeout))


def test_a_worker_flood_of_emissions_arrives_once_in_order_in_qml_and_python():
    found = run_case("""
        COUNT = 100_000
        seen, threads = [], set()
        job.progress.connect(lambda step: (seen.append(step), threads.add(threading.get_ident())))
        job.done.connect(app.exit)

        def work():
            for i in range(COUNT):
                job.progress(i)
            job.done()
        worker = in_worker(work)
        app.exec()
        worker.join()
        print("REPORT " + json.dumps({
            "python in order": seen == list(range(COUNT)), "python threads": [t == main for t in threads],
            "qml": [root.arrived, root.misses, root.last, root.shown]}))
    """, timeout=300)
    assert found == {"python in order": True, "python threads": [True],
                     "qml": [100_000, 0, 99_999, 99_999]}


def test_property_writes_from_a_worker_are_stored_at_once_and_notified_on_the_objects_thread():
    found = run_case("""
        COUNT = 2000
        notified, torn, errors, own = [], [], [], []

        def write_wrong():
            try:
                job.value = "not a number"
            except Exception as error:
                errors.append([type(error).__name__, str(error), error.__notes__])
        job.valueChanged.connect(lambda: notified.append((job.value, threading.get_ident() == main)))

        def work():
            for i in range(1, COUNT + 1):
                job.value = i
                job.text = "ab"[i % 2] * 1000
                job.data = [i] * 3
                own.append(job.value == i and job.data == [i] * 3)
                text = job.text
                if len(text) != 1000 or len(set(text)) != 1:
                    torn.append(text)
            # back to a value stored before: the last write is what everyone reads
            job.text, job.text = "x", "ab"[COUNT % 2] * 1000
            write_wrong()
            job.done()
        job.done.connect(app.exit)
        worker = in_worker(work)
        app.exec()
        worker.join()
        write_wrong()  # on the object's thread, for comparison
        values = [value for value, _ in notified]
        print("REPORT " + json.dumps({
            "own writes read": all(own), "torn": torn, "errors": errors,
            "notified": [values == sorted(values), values[-1], len(values) <= COUNT,
                         all(on_main for _, on_main in notified)],
            "qml": [root.seenValue, root.seenData], "python": [job.value, job.text[:3], job.data]}))
    """)
    assert found["own writes read"] is True
    assert found["torn"] == []
    # coalesced: increasing, on the object's thread, the last one with the last value
    assert found["notified"] == [True, 2000, True, True]
    # raised in the worker at the write, as it is on the object's thread
    in_worker, on_own_thread = found["errors"]
    assert in_worker == on_own_thread
    assert in_worker[0] == "ValueError" and "property 'value'" in in_worker[2][0]
    assert found["qml"] == [2000, [2000] * 3]
    assert found["python"] == [2000, "aaa", [2000] * 3]


def test_read_modify_write_is_exact_in_one_worker_and_with_a_lock_across_workers():
    found = run_case("""
        lock = threading.Lock()

        def alone():
            for _ in range(10_000):
                job.value += 1

        def shared():
            for _ in range(5_000):
                with lock:
                    job.value += 1
        in_worker(alone).join()
        alone_total = job.value
        for worker in [in_worker(shared) for _ in range(2)]:
            worker.join()
        vela_.QTimer.single_shot(0, app.exit)
        app.exec()
        print("REPORT " + json.dumps([alone_total, job.value, root.seenValue]))
    """)
    assert found == [10_000, 20_000, 20_000]


# What a worker does in a tight loop until told to stop, while a window renders.
PRODUCERS = {
    "writes a property": "job.value = i",
    "emits to a Python handler": "job.progress(i)",
    "emits to a QML handler": "qml_signal(i)",
}

BUSY_WINDOW = '''
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 200; height: 100; visible: true
    property int ticks: 0
    property int shown: job.value
    property int heard: 0
    Connections { target: job; function onQuiet(i) { heard = i } }
    Timer { interval: 16; repeat: true; running: true; onTriggered: ticks += 1 }
    Rectangle { width: ticks % 200; height: 50; color: "steelblue" }
}'''


@pytest.mark.parametrize("render_loop", RENDER_LOOPS)
@pytest.mark.parametrize("producer", PRODUCERS)
def test_a_worker_in_a_tight_loop_leaves_the_ui_its_timer_ticks(producer, render_loop):
    """A 16 ms QML timer keeps most of its ticks and exec returns on time (a starved loop kept
    under a tenth of them), while what the worker sends arrives on the UI thread."""
    code = """
        import json, threading, time, vela, vela_
        from support.scenes import load
        app = vela_.QGuiApplication(["threads"])
        main = threading.get_ident()

        class Job(vela.Object):
            value = vela.Property(int, 0)
            progress = vela.Signal(int)
            quiet = vela.Signal(int)
        job = Job()
        heard = [0, True]
        job.progress.connect(lambda i: heard.__setitem__(slice(None), [i, threading.get_ident() == main]))
        engine, root = load(%r, engine=True, job=job)
        qml_signal = job.quiet
        stop = threading.Event()

        def work():
            i = 0
            while not stop.is_set():
                i += 1
                %s
        worker = threading.Thread(target=work)
        SECONDS = 1.5
        vela_.QTimer.single_shot(int(SECONDS * 1000), app.exit)
        start = time.monotonic()
        worker.start()
        app.exec()
        late = time.monotonic() - start - SECONDS
        stop.set()
        worker.join()
        print("REPORT " + json.dumps({"ticks": root.ticks / (SECONDS / 0.016), "late": late,
                                      "arrived": max(root.shown, root.heard, heard[0]), "on main": heard[1]}))
    """ % (BUSY_WINDOW, PRODUCERS[producer])
    found = report(output_lines(code, env={"QSG_RENDER_LOOP": render_loop}))
    assert found["ticks"] > 0.3, found
    assert found["late"] < 0.5, found
    assert found["arrived"] > 1000 and found["on main"], found


def test_what_a_worker_emits_is_the_value_at_the_emission_on_the_ui_thread():
    """The worker reuses its buffers at once; QML's handler (through a slot it calls) and a Python
    handler get what was emitted, on the UI thread."""
    found = run_case("""
        import numpy

        class Log(vela.Object):
            def __init__(self):
                super().__init__()
                self.entries = []

            @vela.Slot(object)
            def add(self, value):
                self.entries.append([value, threading.get_ident() == main])

        class Sender(vela.Object):
            sent = vela.Signal(object, arguments=["value"])
            sentThing = vela.Signal(object, arguments=["value"])

        class Thing(vela.Object):
            name = vela.Property(str, "thing")
        sender, qml_log, python_log = Sender(), Log(), Log()
        sender.sent.connect(python_log.add)
        sender.sentThing.connect(lambda value: python_log.add(type(value[0]).__name__))
        watcher, _ = load('''
        import QtQuick 2.15
        Item {
            Connections { target: sender; function onSent(value) { log.add(value) } }
            Connections { target: sender; function onSentThing(value) { log.add(value[0].name) } }
        }''', engine=True, sender=sender, log=qml_log)

        def work():
            items, array, table = [0, 1, 2, 3, 4], numpy.arange(5.0), {"k": [1, 2]}
            for value in (items, array, table):
                sender.sent(value)
            sender.sentThing([Thing()])  # the only reference to it is the emitted value
            items[:] = [-1] * 5
            array[:] = -1
            table["k"].append(3)
            job.done()
        job.done.connect(app.exit)
        worker = in_worker(work)
        app.exec()
        worker.join()
        print("REPORT " + json.dumps({"qml": qml_log.entries, "python": python_log.entries}))
    """)
    sent = [[[0, 1, 2, 3, 4], True], [[0.0, 1.0, 2.0, 3.0, 4.0], True], [{"k": [1, 2]}, True]]
    assert found == {"qml": sent + [["thing", True]], "python": sent + [["Thing", True]]}


# Objects QML makes are destroyed by their Loader, over and over, while a worker talks to the
# latest with an argument whose conversion runs Python code that lets the interpreter lock go.
LOADED = PROLOGUE + """
import time

class Slow:
    def __float__(self):
        time.sleep(0)
        return 1.0

    def __eq__(self, other):
        time.sleep(0)
        return False

    def __del__(self):
        time.sleep(0)

made = []

class Victim(vela.Object):
    hit = vela.Signal(float)
    level = vela.Property(float, 0.0)
    data = vela.Property(object, None)

    def __init__(self):
        super().__init__()
        made.append(self)
vela.register_type(Victim, "Victims", 1, 0)
holder, top = load('''
import QtQuick 2.15
import Victims 1.0
Item {
    Loader { id: loader; sourceComponent: Component { Victim { objectName: "victim"; onHit: {} } } }
    Timer { interval: 2; repeat: true; running: true; onTriggered: loader.active = !loader.active }
}''', engine=True)
touch = {"emits": lambda victim: victim.hit(Slow()),
         "writes": lambda victim: setattr(victim, "level", Slow()),
         # comparing with the stored value, and letting go of it, run Python code too
         "writes an object": lambda victim: setattr(victim, "data", Slow())}[ACTION]
"""


@pytest.mark.parametrize("action", ["emits", "writes", "writes an object"])
def test_a_worker_gets_runtime_error_when_the_object_goes_meanwhile(action):
    found = report(output_lines(LOADED.replace("ACTION", repr(action)) + """
failures, stop = set(), threading.Event()

def work():
    while not stop.is_set():
        try:
            touch(made[-1])
        except RuntimeError as error:
            failures.add(str(error).split(":")[0])
worker = in_worker(work)
vela_.QTimer.single_shot(1500, app.exit)
app.exec()
stop.set()
worker.join()
print("REPORT " + json.dumps([len(made) > 20, sorted(failures)]))
"""))
    assert found == [True, ["Victim"]], found


@pytest.mark.parametrize("action", ["emits", "writes"])
def test_a_daemon_worker_still_talking_as_the_program_ends_crashes_nothing(action):
    script = LOADED.replace("ACTION", repr(action)) + """
def work():
    while True:
        try:
            touch(made[-1])
            job.progress(1)
            job.data = [1, 2]
        except RuntimeError:
            pass
threading.Thread(target=work, daemon=True).start()
vela_.QTimer.single_shot(50, app.exit)
app.exec()
print("REPORT true")
"""
    runs = [start(["-c", script]) for _ in range(6)]
    for run in runs:
        out, err = run.communicate(timeout=120)
        assert run.returncode == 0 and report(out.splitlines()) is True, err


def test_a_worker_sets_plain_attributes_and_emits_a_signal_looked_up_elsewhere():
    found = run_case("""
        emit = job.progress  # looked up on the UI thread, emitted in the worker

        def work():
            job.result = 42
            emit(7)
            job.done()
        job.done.connect(app.exit)
        worker = in_worker(work)
        app.exec()
        worker.join()
        print("REPORT " + json.dumps([job.result, root.last]))
    """)
    assert found == [42, 7]


def test_qml_and_a_worker_writing_and_reading_at_once_never_see_a_torn_value():
    """QML writes while a worker reads, and the other way round: each read is one whole write."""
    found = run_case("""
        class Shared(vela.Object):
            text = vela.Property(str, "")
            size = vela.Property("QSizeF")
            box = vela.Property("QRectF")
        shared, stop = Shared(), threading.Event()
        _, scene = load('''
        import QtQuick 2.15
        Item {
            property int rounds: 0
            property int torn: 0
            Timer {
                interval: 1; repeat: true; running: true
                onTriggered: {
                    rounds += 1
                    shared.text = (rounds % 2 ? "a" : "b").repeat(200 + rounds % 50)
                    shared.size = Qt.size(rounds, rounds)
                    // one read: each access to a field of shared.box would read it anew
                    var box = ("" + shared.box).match(/[0-9.]+/g)
                    if (box.length !== 4 || box.some(function (n) { return n !== box[0] })) torn += 1
                }
            }
        }''', engine=True, shared=shared)
        torn = []

        def work():
            i = 0
            while not stop.is_set():
                i += 1
                shared.box = (i, i, i, i)
                text, size = shared.text, shared.size
                if len(set(text)) > 1 or size[0] != size[1]:
                    torn.append([text[:5], list(size)])
        worker = in_worker(work)
        vela_.QTimer.single_shot(1000, app.exit)
        app.exec()
        stop.set()
        worker.join()
        print("REPORT " + json.dumps({"rounds": scene.rounds > 50, "torn in QML": scene.torn, "torn": torn[:3]}))
    """)
    assert found == {"rounds": True, "torn in QML": 0, "torn": []}


def test_setter_of_a_computed_property_written_from_a_worker_runs_on_the_objects_thread():
    found = run_case("""
        class Gauge(vela.Object):
            def __init__(self):
                super().__init__()
                self._level = 0
                self.calls = []

            @vela.Property(int)
            def level(self):
                return self._level

            @level.setter
            def level(self, value):
                self.calls.append((value, threading.get_ident() == main))
                self._level = min(value, 50)

        gauge = Gauge()
        notified = []
        gauge.levelChanged.connect(lambda: notified.append(gauge.level))

        def work():
            for i in range(1, 101):
                gauge.level = i
            job.done()
        job.done.connect(app.exit)
        worker = in_worker(work)
        app.exec()
        worker.join()
        print("REPORT " + json.dumps({"calls": gauge.calls == [(i, True) for i in range(1, 101)],
                                      "notified": notified, "level": gauge.level}))
    """)
    assert found == {"calls": True, "notified": list(range(1, 51)), "level": 50}


def test_errors_of_posted_emissions_and_writes_go_to_the_excepthook():
    result = successful(run_python(PROLOGUE + """
def fail(step):
    raise ValueError("handler failed at %d" % step)
job.progress.connect(fail)
job.valueChanged.connect(lambda: 1 / 0)
job.done.connect(app.exit)

def work():
    job.progress(3)
    job.value = 5
    job.done()
in_worker(work).join()
app.exec()
print("REPORT " + json.dumps([root.last, job.value]))
"""))
    assert report(result.stdout.splitlines()) == [3, 5]
    assert "ValueError: handler failed at 3" in result.stderr
    assert "ZeroDivisionError" in result.stderr


@pytest.mark.parametrize("ending", [
    "del lone\nvela_.QTimer.single_shot(50, app.exit)\napp.exec()",  # the object goes first
    "",  # the interpreter exits with the events pending
])
def test_pending_emissions_and_writes_of_a_deleted_object_crash_nothing(ending):
    found = run_case("""
        lone = Job()
        lone.progress.connect(print)

        def work():
            for target in (lone, job):
                for i in range(1000):
                    target.progress(i)
                    target.data = {"step": [i]}
        in_worker(work).join()
        %s
        print("REPORT true")
    """ % ending.replace("\n", "\n        "))
    assert found is True


REFUSALS = {
    "scene object": "root.objectName",
    "a method of a scene object": "method()",
    "a signal of a scene object": "signal()",
    "ListModel": "len(rows)",
    "Engine": "engine.root_objects()",
    "Context": "context['job']",
    "the context of an engine": "engine.context",
    "a new Engine": "vela.Engine()",
    "a signal connected from a worker": "job.progress.connect(print)",
    "a signal fetched on the main thread, connected from a worker": "main_signal.connect(print)",
}


@pytest.fixture(scope="module")
def refusals():
    return run_case("""
        rows = vela.ListModel([{"a": 1}])
        context = vela.context(engine)
        method, signal, main_signal = root.deleteLater, root.lastChanged, job.progress
        found = {}

        def work():
            for name, statement in %r.items():
                try:
                    eval(statement)
                    found[name] = "allowed"
                except RuntimeError as error:
                    found[name] = str(error)
        in_worker(work).join()
        print("REPORT " + json.dumps(found))
    """ % REFUSALS)


@pytest.mark.parametrize("name", REFUSALS)
def test_everything_else_refuses_worker_threads(refusals, name):
    assert "thread" in refusals[name]
