"""A vela.Object's signals and properties used from worker threads; everything else refuses them."""
import textwrap

import pytest

from support.process import output_lines, report, run_python, successful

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


def test_property_writes_from_a_worker_apply_in_order_on_the_objects_thread():
    found = run_case("""
        COUNT = 2000
        notified, torn, errors = [], [], []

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
                text = job.text
                if text and (len(text) != 1000 or len(set(text)) != 1):
                    torn.append(text)
            write_wrong()
            job.done()
        job.done.connect(app.exit)
        worker = in_worker(work)
        app.exec()
        worker.join()
        write_wrong()  # on the object's thread, for comparison
        print("REPORT " + json.dumps({
            "notified": notified == [(i, True) for i in range(1, COUNT + 1)], "torn": torn, "errors": errors,
            "qml": [root.seenValue, root.seenData], "python": [job.value, job.text[:3], job.data]}))
    """)
    assert found["notified"] is True
    assert found["torn"] == []
    # raised in the worker at the write, as it is on the object's thread
    in_worker, on_own_thread = found["errors"]
    assert in_worker == on_own_thread
    assert in_worker[0] == "ValueError" and "property 'value'" in in_worker[2][0]
    assert found["qml"] == [2000, [2000] * 3]
    assert found["python"] == [2000, "aaa", [2000] * 3]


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
    "a Signal fetched on the main thread": "main_signal(1)",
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
