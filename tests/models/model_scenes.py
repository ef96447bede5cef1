"""Helpers of the model tests: a recorder of a model's signals (in this process), and scenes with
real views run in a fresh interpreter, stepped by timers."""
import json
import os
import textwrap
import threading

from conftest import run_python

HERE = os.path.dirname(os.path.abspath(__file__))
USER_ROLE = 256


def qml(name):
    return os.path.join(HERE, "qml", name)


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
        import vela

        self.engine = vela.Engine()
        self.engine.context["subject"] = model
        self.root = self.engine.load(qml("recorder.qml"))

    def take(self):
        return [[int(x) if isinstance(x, float) else [int(r) for r in x] if isinstance(x, list) else x
                 for x in entry] for entry in self.root.take()]

    def read(self, row, column=0, role=0):
        return self.root.read(row, column, role)

    def header(self, section, orientation):
        return self.root.header(section, orientation)


# Runs the code with app made, then the steps it passes to steps(...) one per timer tick; each
# fills report, which the result carries.
PRELUDE = """
import json, sys
import numpy as np
import vela, vela_
app = vela_.QGuiApplication([])
report = {}

# A shown view of the QML file, its root context given context first; the view and its root.
def show(path, **context):
    view = vela_.QQuickView()
    vela.context(view.engine()).update(context)
    view.source = path
    view.show()
    return view, view.root_object()

def steps(*functions, pause=150):
    queue = list(functions)
    def tick():
        if queue:
            queue.pop(0)()
            vela_.QTimer.single_shot(pause, tick)
        else:
            print("REPORT " + json.dumps(report))
            app.quit()
    vela_.QTimer.single_shot(pause, tick)
    sys.exit(app.exec())
"""


def run_steps(code, loop="basic", timeout=120):
    """Runs code after PRELUDE under the render loop; its report, or the failure's output."""
    result = run_python(PRELUDE + textwrap.dedent(code), env={"QSG_RENDER_LOOP": loop, "QML_DIR": HERE + "/qml"},
                        timeout=timeout)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Traceback" not in result.stderr, result.stderr
    lines = [line for line in result.stdout.splitlines() if line.startswith("REPORT ")]
    assert lines, result.stdout + result.stderr
    return json.loads(lines[-1][len("REPORT "):])
