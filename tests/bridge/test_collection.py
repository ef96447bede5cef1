"""Cycles through Qt: Python objects whose methods Qt objects hold are freed by the garbage collector."""
import gc
import textwrap

import numpy as np
import pytest

import vela_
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

class Node(vela_.QObject):
    def __init__(self):
        super().__init__()
        self.objectNameChanged.connect(self.renamed)

    def renamed(self, name):
        pass

def spin():
    vela_.QTimer.single_shot(1, app.quit)
    app.exec()

def rss_mib():
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:")) / 1024
""" % qml_path("pictures.qml")


def run_with_windows(code, timeout=60):
    """Runs code in a fresh interpreter after the definitions above."""
    return run_python(WINDOWS + textwrap.dedent(code), timeout=timeout)


@pytest.mark.parametrize("make", [
    'Window(["connection"])', 'Window(["painter"])', 'Window(["provider"])', 'Window(["timer"])',
    'Window(["connection", "painter", "provider", "timer"])', "Node()",
])
def test_unreachable_objects_holding_their_own_methods_are_collected(make):
    result = run_with_windows("""
        def lifetimes(n):
            refs = []
            for _ in range(n):
                made = %s
                spin()
                refs.append(weakref.ref(made))
                del made
                gc.collect()
            return sum(r() is not None for r in refs)

        print(lifetimes(10))
        start = rss_mib()
        print(lifetimes(50))
        print(rss_mib() - start < 50)  # a shown window that stays costs megabytes
    """ % make, timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["0", "0", "True"]


@pytest.mark.parametrize("ending, expected", [
    ("gc.collect()\ndel app\ngc.collect()", "0"),
    ("gc.disable()\nmake()\ndel app", "0"),          # deleting the views releases the windows
    ("gc.disable()\nmake()\ndel app\ngc.enable()\ngc.collect()", "0"),
    ("worker = threading.Thread(target=gc.collect)\nworker.start()\nworker.join()\ngc.collect()", "0"),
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


def test_unreachable_application_holding_its_own_methods_is_collected():
    result = run_with_windows("""
        class Main:
            def __init__(self):
                self.app = app
                self.app.aboutToQuit.connect(self.quitting)
                self.window = Window(["connection", "painter"])
            def quitting(self):
                pass
        main = weakref.ref(Main())
        del app
        gc.collect()
        print(main() is None)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "True"


def test_reachable_objects_keep_what_their_scene_holds():
    class Holder:
        def __init__(self):
            self.view = vela_.QQuickView(qml_path("pictures.qml"))
            self.calls = []
            self.plot = self.view.root_object().plot
            self.plot.callbackChanged.connect(self.changed)
            self.plot.painter = self.paint

        def changed(self):
            self.calls.append("changed")

        def paint(self, p):
            pass

    holder = Holder()
    gc.collect()
    assert holder.calls == ["changed"]
    holder.plot.painter = holder.plot.painter
    assert holder.calls == ["changed", "changed"]
    assert holder.plot.painter == holder.paint


def test_the_owning_wrapper_reports_the_callables_its_tree_holds():
    view = vela_.QQuickView(qml_path("pictures.qml"))
    root = view.root_object()

    def paint(p):
        pass

    def changed():
        pass

    def provide(image_id, size):
        return np.zeros((2, 2), np.uint8), (2, 2)

    view.engine().add_image_provider("p", provide)
    root.plot.painter = paint
    root.plot.callbackChanged.connect(changed)
    held = [paint, changed, provide]
    assert all(any(f is r for r in gc.get_referents(view)) for f in held)
    for unowned in (root, root.plot, view.engine()):
        assert not any(f is r for f in held for r in gc.get_referents(unowned))


def test_each_held_callable_is_reported_once():
    parent, child = vela_.QObject(), vela_.QObject()
    vela_.QObject.parent.fset(child, parent)

    def on_parent(name):
        pass

    def on_child(name):
        pass

    parent.objectNameChanged.connect(on_parent)
    child.objectNameChanged.connect(on_child)
    assert gc.get_referents(parent) == [vela_.QObject, on_parent]
    assert gc.get_referents(child) == [vela_.QObject, on_child]
