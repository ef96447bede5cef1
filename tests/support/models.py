"""Helpers of the model tests: a recorder of a model's signals as QML sees them, calls from another
thread, and scenes with real views stepped by timers in a fresh interpreter."""
import os
import textwrap
import threading

from support.process import report, run_python, successful
from support.scenes import load

QML = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "models", "qml")
USER_ROLE = 256


def qml(name):
    """The file of tests/models/qml named name."""
    return os.path.join(QML, name)


def errors_from_another_thread(*operations):
    """The RuntimeError messages of the operations, each run on a thread of its own making."""
    errors = []

    def run():
        for operation in operations:
            try:
                operation()
            except RuntimeError as error:
                errors.append(str(error))

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    return errors


class Recorder:
    """The model signals QML sees, and cells read as QML reads them."""

    def __init__(self, model):
        self.engine, self.root = load(qml("recorder.qml"), engine=True, subject=model)

    def take(self):
        return [[int(x) if isinstance(x, float) else [int(r) for r in x] if isinstance(x, list) else x
                 for x in entry] for entry in self.root.take()]

    def read(self, row, column=0, role=0):
        return self.root.read(row, column, role)

    def header(self, section, orientation):
        return self.root.header(section, orientation)


# Code run first in a fresh interpreter, where the test's code then passes steps(...) the functions
# to run one per timer tick; each fills report, which the last line hands back (see process.report).
STEPS = """
import json, sys
import numpy as np
import vela, vela_
from support.process import REPORT
from support.scenes import load
app = vela_.QGuiApplication([])
report = {}

def steps(*functions, pause=150):
    queue = list(functions)
    def tick():
        if queue:
            queue.pop(0)()
            vela_.QTimer.single_shot(pause, tick)
        else:
            print(REPORT + json.dumps(report))
            app.exit()
    vela_.QTimer.single_shot(pause, tick)
    sys.exit(app.exec())
"""


def run_steps(code, loop="basic"):
    """The report of code run after STEPS under the scene-graph render loop; nothing may raise."""
    result = successful(run_python(STEPS + textwrap.dedent(code), env={"QSG_RENDER_LOOP": loop}, timeout=120))
    assert "Traceback" not in result.stderr, result.stderr
    return report(result.stdout.splitlines())
