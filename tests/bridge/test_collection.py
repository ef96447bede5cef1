"""Objects whose methods Qt objects hold: deleted once in any order of teardown."""
import textwrap

import pytest

from conftest import qml_path, run_python

WINDOWS = """
import gc, sys, threading, weakref, numpy as np, vela_
app = vela_.QGuiApplication()

class Window:
    def __init__(self, holds):
        self.view = vela_.QQuickView()
        if "provider" in holds:
            self.view.engine().add_image_provider("own", self.provide)
        self.view.source = %r
        root = self.view.root_object()
        if "connection" in holds:
            root.heldChanged.connect(self.changed)
        if "painter" in holds:
            root.plot.painter = self.paint
        if "timer" in holds:
            self.timer = vela_.QTimer()
            self.timer.timeout.connect(self.changed)
        self.view.show()

    def changed(self):
        pass

    def paint(self, p):
        pass

    def provide(self, image_id, size):
        return np.zeros((2, 2), np.uint8), (2, 2)

def spin():
    vela_.QTimer.single_shot(1, app.quit)
    app.exec()
""" % qml_path("pictures.qml")


def run_with_windows(code, timeout=60):
    """Runs code in a fresh interpreter after the definitions above."""
    return run_python(WINDOWS + textwrap.dedent(code), timeout=timeout)


@pytest.mark.parametrize("ending, expected", [
    ("gc.disable()\nmake()\ndel app", "0"),          # deleting the views releases the windows
    ("gc.disable()\nmake()\ndel app\ngc.enable()\ngc.collect()", "0"),
    ("del app\nsys.exit(0)", ""),                    # what is left goes at interpreter exit
    ("sys.exit(0)", ""),
])
def test_teardown_in_any_order_deletes_each_object_once(ending, expected):
    made = textwrap.dedent("""
        refs = []
        def make():
            for _ in range(5):
                window = Window(["connection"])
                refs.append(weakref.ref(window))
                del window
            spin()
        make()
    """)
    result = run_with_windows(made + ending + "\nprint(sum(r() is not None for r in refs))\n")
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == expected
