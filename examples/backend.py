"""QML calls Python: an ApplicationWindow whose controls bind to, write and call a Python backend."""
import sys

import vela
from _run import qml_file, run


class Tally(vela.Object):
    """Adds up the amounts the window sends and keeps their history."""

    total = vela.Property(int, 0)                          # the window binds to it
    step = vela.Property(int, 5)                           # the spin box writes it
    status = vela.Property(str, "nothing yet", readonly=True)
    history = vela.Property(object, [])                    # a JavaScript array in QML
    limit_reached = vela.Signal(int, arguments=["total"])

    def __init__(self, limit):
        super().__init__()
        self.limit = limit

    @vela.Slot(result=int)
    def add(self):
        if self.total + self.step > self.limit:
            self.limit_reached(self.total)
            raise ValueError("the total may not pass %d" % self.limit)
        self.total += self.step
        self.history = self.history + [self.step]
        self.status = "%d additions" % len(self.history)
        return self.total

    @vela.Slot()
    def reset(self):
        self.total, self.history, self.status = 0, [], "reset"


app = vela.QGuiApplication(sys.argv[:1])
engine = vela.Engine()
tally = Tally(limit=20)
engine.context["tally"] = tally
engine.context["colors"] = {"accent": "#2a7ab0", "warning": "#b03a2a"}   # a JavaScript object
window = engine.load(qml_file("backend.qml"))
sys.exit(run(app))
