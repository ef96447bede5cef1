"""Cycles through Qt: Python objects whose methods Qt objects hold are freed by the garbage collector."""
import gc
import textwrap
import weakref

import numpy as np
import pytest

import vela
import vela_
from support.process import output_lines
from support.scenes import load

WINDOWS = """
import gc, sys, threading, weakref, numpy as np, vela_
from support.scenes import load
app = vela_.QGuiApplication()

class Window:
    def __init__(self, holds):
        self.view, root = load("pictures.qml", providers={"own": self.provide} if "provider" in holds else None)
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
    vela_.QTimer.single_shot(1, app.exit)
    app.exec()

def rss_mib():
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:")) / 1024
"""


def lines_with_windows(code, timeout=60):
    """The lines code prints, run in a fresh interpreter after the definitions above."""
    return output_lines(WINDOWS + textwrap.dedent(code), timeout=timeout)


@pytest.mark.parametrize("make", [
    'Window(["connection"])', 'Window(["painter"])', 'Window(["provider"])', 'Window(["timer"])',
    'Window(["connection", "painter", "provider", "timer"])', "Node()",
])
def test_unreachable_objects_holding_their_own_methods_are_collected(make):
    assert lines_with_windows("""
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
    """ % make, timeout=120) == ["0", "0", "True"]


@pytest.mark.parametrize("ending, lines", [
    ("gc.collect()\ndel app\ngc.collect()", ["0"]),
    ("gc.disable()\nmake()\ndel app", ["0"]),          # deleting the views releases the windows
    ("gc.disable()\nmake()\ndel app\ngc.enable()\ngc.collect()", ["0"]),
    ("worker = threading.Thread(target=gc.collect)\nworker.start()\nworker.join()\ngc.collect()", ["0"]),
    ("del app\nsys.exit(0)", []),                    # what is left goes at interpreter exit
    ("sys.exit(0)", []),
])
def test_teardown_in_any_order_deletes_each_object_once(ending, lines):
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
    assert lines_with_windows(made + ending + "\nprint(sum(r() is not None for r in refs))\n") == lines


def test_unreachable_application_holding_its_own_methods_is_collected():
    assert lines_with_windows("""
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
    """) == ["True"]


def test_reachable_objects_keep_what_their_scene_holds():
    class Holder:  # the only owner of its view, as an application's window object is
        def __init__(self):
            self.view, root = load("pictures.qml")
            self.calls = []
            self.plot = root.plot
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


def test_the_owning_wrapper_reports_the_callables_its_tree_holds(scene):
    view, root = scene("pictures.qml")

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


class Cyclic(vela.Object):
    data = vela.Property(object, None)


def test_unreachable_cycles_through_properties_are_collected():
    holder = Cyclic()
    holder.data = [holder]
    watch = weakref.ref(holder)
    del holder
    gc.collect()
    assert watch() is None


@pytest.mark.parametrize("base", ["vela_.QObject", "vela.Object", "vela_.Variant"])
def test_a_collection_while_an_instance_is_being_made_passes_it_by(base):
    # The first instance of a Python subclass is tracked by the collector before pybind11 gives it
    # its layout, and pybind11 allocates in between: with a threshold of 1 a collection runs there.
    lines = output_lines(f"""
        import gc, vela, vela_
        app = vela_.QGuiApplication()
        gc.set_threshold(1)
        class Subclass({base}):
            pass
        print(type(Subclass()).__name__)
    """)
    assert lines == ["Subclass"]


# (a program, the lines it prints)
PROGRAMS = [
    pytest.param("""
        import gc, os, tempfile, weakref, vela
        app = vela.QGuiApplication([])
        class Backend(vela.Object):
            count = vela.Property(int, 4)
        engine = vela.Engine()
        engine.context["backend"] = Backend()
        watch = weakref.ref(engine.context["backend"])
        gc.collect()
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write("import QtQuick 2.15\\nItem { property int seen: backend.count }\\n")
        root = engine.load(path)
        print(root.seen, watch() is not None)
        del engine.context["backend"]
        gc.collect()
        print(watch() is None)
        engine.context["backend"] = Backend()
        watch = weakref.ref(engine.context["backend"])
        del engine, root
        gc.collect()
        print(watch() is None)
    """, ["4 True", "True", "True"], id="context_properties_keep_their_objects_alive"),
    pytest.param("""
        import gc, os, tempfile, vela
        app = vela.QGuiApplication([])
        class Backend(vela.Object):
            @vela.Slot(result=int)
            def value(self):
                return 1
        backend = Backend()
        engine = vela.Engine()
        vela.QObject.parent.fset(backend, engine)   # Qt keeps the object, Python lets go of it
        engine.context["backend"] = backend
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write("import QtQuick 2.15\\nItem { function call() { try { return backend.value() } catch (e) { return e.name + ': ' + e.message } } }\\n")
        root = engine.load(path)
        print(root.call())
    """, ["1"], id="slot_of_an_object_whose_python_side_is_gone_raises_in_qml"),
]


@pytest.mark.parametrize("code, lines", PROGRAMS)
def test_program_prints(code, lines):
    assert output_lines(code) == lines
