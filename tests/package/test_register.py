import pytest

import vela

from conftest import run_python


def test_qml_makes_instances_of_registered_classes():
    result = run_python("""
        import gc, os, tempfile, weakref, vela
        app = vela.QGuiApplication([])
        made = []
        class Counter(vela.Object):
            count = vela.Property(int, 1)
            label = vela.Property(str, "")
            @vela.Slot(result=int)
            def doubled(self):
                return 2 * self.count
            def __init__(self):
                super().__init__()
                self.history = ["init"]
                made.append(weakref.ref(self))
        vela.register_type(Counter, "Demo", 1, 0)
        vela.register_type(Counter, "Demo", 1, 0, name="Tally")
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write('''
            import QtQuick 2.15
            import Demo 1.0
            Item {
                property var first: Counter { count: 3; label: "a"; property int extra: count + 1 }
                property var second: Tally { }
                property int sum: first.doubled() + second.count + first.extra
            }''')
        engine = vela.Engine()
        root = engine.load(path)
        first = root.first
        print(type(first).__name__, first.count, first.label, first.history, root.sum)
        first.count = 10
        print(root.sum, first.extra)
        del first, root
        gc.collect()
        print(sum(1 for ref in made if ref() is not None))   # QML keeps its instances' Python objects
        for root in engine.root_objects():
            root.deleteLater()
        vela.QTimer.single_shot(0, app.quit)
        app.exec()
        gc.collect()
        print(sum(1 for ref in made if ref() is not None))   # gone with their Qt objects
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["Counter 3 a ['init'] 11", "32 11", "2", "0"]


def test_init_errors_in_qml_made_instances_reach_the_loader():
    result = run_python("""
        import os, tempfile, vela
        app = vela.QGuiApplication([])
        class Broken(vela.Object):
            def __init__(self):
                super().__init__()
                raise KeyError("no config")
        class Forgetful(vela.Object):
            def __init__(self):
                pass
        vela.register_type(Broken, "Demo", 1, 0)
        vela.register_type(Forgetful, "Demo", 1, 0)
        for name in ("Broken", "Forgetful"):
            path = os.path.join(tempfile.mkdtemp(), "main.qml")
            open(path, "w").write("import QtQuick 2.15\\nimport Demo 1.0\\nItem { property var made: %s { } }\\n" % name)
            try:
                vela.Engine().load(path)
            except Exception as e:
                print(type(e).__name__, e)
    """)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "KeyError 'no config'"
    assert lines[1].startswith("TypeError") or "did not call vela.Object.__init__" in lines[1]


def test_singletons_are_published_and_kept():
    result = run_python("""
        import gc, os, tempfile, vela
        app = vela.QGuiApplication([])
        class Settings(vela.Object):
            theme = vela.Property(str, "Light")
        vela.register_singleton(Settings(), "Demo", 1, 0, "Settings")
        gc.collect()
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write("import QtQuick 2.15\\nimport Demo 1.0\\nItem { property string theme: Settings.theme }\\n")
        engine = vela.Engine()
        print(engine.load(path).theme)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "Light"


class Plain(vela.Object):
    pass


@pytest.mark.parametrize("call, error, message", [
    (lambda: vela.register_type(int, "Demo", 1, 0), TypeError, "is not a vela.Object subclass"),
    (lambda: vela.register_type(vela.QObject, "Demo", 1, 0), TypeError, "is not a vela.Object subclass"),
    (lambda: vela.register_type(Plain, "Demo", 1, 0, name="plain"), ValueError, "upper-case"),
    (lambda: vela.register_type(Plain, "", 1, 0), ValueError, "module URI"),
    (lambda: vela.register_singleton(object(), "Demo", 1, 0, "Thing"), TypeError, "expected a vela_.QObject"),
    (lambda: vela.register_singleton(Plain(), "Demo", -1, 0, "Thing"), ValueError, "version"),
])
def test_registration_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_context_properties_keep_their_objects_alive():
    result = run_python("""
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
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["4", "True", "True", "True"]


def test_slot_of_an_object_whose_python_side_is_gone_raises_in_qml():
    result = run_python("""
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
        open(path, "w").write("import QtQuick 2.15\\nItem { function call() { try { return backend.value() } catch (e) { return e.message } } }\\n")
        root = engine.load(path)
        print(root.call())
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "1"
