import pytest

import vela

from support.process import output_lines


# (a program, the lines it prints)
PROGRAMS = [
    pytest.param("""
        import gc, os, tempfile, weakref, vela
        app = vela.QGuiApplication([])
        made = []
        class Counter(vela.Object):
            count = vela.Property(int, 1)
            label = vela.Property(str, "")
            finished = vela.Signal(str, arguments=["word"])
            @vela.Slot(result=int)
            def doubled(self):
                return 2 * self.count
            def __init__(self):
                super().__init__()
                self.history = ["init"]
                made.append(weakref.ref(self))
        vela.register_type(Counter, "Demo", 1, 0)
        vela.register_type(Counter, "Demo", 1, 0, name="Tally")
        class Label(vela.Object):
            text = vela.Property(str, "text")
        vela.register_type(Label, "Demo", 1, 0)
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write('''
            import QtQuick 2.15
            import Demo 1.0
            Item {
                id: top
                property string heard: ""
                property var first: Counter { count: 3; label: "a"; property int extra: count + 1; onFinished: top.heard = word }
                property var second: Tally { }
                property var third: Label { }
                property int sum: first.doubled() + second.count + first.extra
            }''')
        engine = vela.Engine()
        root = engine.load(path)
        first = root.first
        print(type(first).__name__, first.count, first.label, first.history, root.sum)
        first.finished("hi")
        print(type(root.third).__name__, root.third.text, root.heard)
        first.count = 10
        print(root.sum, first.extra)
        del first, root
        gc.collect()
        print(sum(1 for ref in made if ref() is not None))   # QML keeps its instances' Python objects
        for root in engine.root_objects():
            root.deleteLater()
        vela.QTimer.single_shot(0, app.exit)
        app.exec()
        gc.collect()
        print(sum(1 for ref in made if ref() is not None))   # gone with their Qt objects
    """, ["Counter 3 a ['init'] 11", "Label text hi", "32 11", "2", "0"], id="qml_makes_instances_of_registered_classes"),
    pytest.param("""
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
        try:
            vela.Engine().load(path)
        except RuntimeError as e:
            print(e)
        del engine
        gc.collect()
        third = vela.Engine()  # once the first engine is gone
        print(third.load(path).theme)
    """, ["Light", "vela.register_singleton: the instance registered as Demo.Settings serves one engine at a time; "
          "register its class or a factory to give each engine its own", "Light"],
        id="singleton_instances_are_published_to_one_engine_at_a_time_and_kept"),
    pytest.param("""
        import gc, os, tempfile, vela
        app = vela.QGuiApplication([])
        class Settings(vela.Object):
            theme = vela.Property(str, "Light")
        made = []
        def factory():
            made.append(Settings())
            return made[-1]
        vela.register_singleton(Settings, "Demo", 1, 0, "Settings")
        vela.register_singleton(factory, "Demo", 1, 0, "Made")
        vela.register_singleton(lambda: 5, "Demo", 1, 0, "Broken")
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write("import QtQuick 2.15\\nimport Demo 1.0\\nItem { property var s: Settings; property var m: Made }\\n")
        engines = [vela.Engine(), vela.Engine()]
        first, second = (engine.load(path) for engine in engines)
        first.s.theme = "Dark"
        print(first.s.theme, second.s.theme, type(second.s).__name__, len(made), first.m is made[0])
        open(path, "w").write("import QtQuick 2.15\\nimport Demo 1.0\\nItem { property var b: Broken }\\n")
        try:
            vela.Engine().load(path)
        except TypeError as e:
            print(e)
    """, ["Dark Light Settings 2 True",
          "vela.register_singleton: the factory of Demo.Broken returned int, not a vela_.QObject"],
        id="singleton_classes_and_factories_give_each_engine_its_own"),
    pytest.param("""
        import os, tempfile, vela
        app = vela.QGuiApplication([])
        class Outer(vela.Object):
            n = vela.Property(int, 0)
            def __init__(self, inner=True):
                other = Outer(False) if inner else None  # made before the base __init__
                super().__init__()
                self.other = other
        class Forgetful(Outer):
            def __init__(self):
                self.n = 1
        class Idle(Outer):
            def __init__(self):
                pass
        vela.register_type(Outer, "Demo", 1, 0)
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write("import QtQuick 2.15\\nimport Demo 1.0\\nItem { property var made: Outer { n: 3 } }\\n")
        engine = vela.Engine()
        made = engine.load(path).made
        print(made.n, made.other.n, made.other is not made)
        for forgetful in (Forgetful, Idle):
            try:
                forgetful()
            except TypeError as e:
                print(e)
    """, ["3 0 True", "Forgetful: the object is used before its base __init__ ran; call super().__init__() first in "
          "Forgetful.__init__", "Idle: its __init__ did not call vela.Object.__init__; call super().__init__() first in "
          "Idle.__init__"], id="each_instance_gets_its_own_object_and_a_forgotten_base_init_is_named"),
    pytest.param("""
        import os, tempfile, vela
        app = vela.QGuiApplication([])
        class Helper(vela.Object):
            tag = vela.Property(str, "helper")
        class Maker(vela.Object):
            count = vela.Property(int, 1)
            def __init__(self):
                helper = Helper()   # made while QML's object waits for the base's __init__
                super().__init__()
                self.helper = helper
        vela.register_type(Maker, "Demo", 1, 0)
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write("import QtQuick 2.15\\nimport Demo 1.0\\nItem { property var made: Maker { count: 3 } }\\n")
        engine = vela.Engine()
        made = engine.load(path).made
        print(type(made).__name__, made.count, made.helper.tag, made.helper.meta_object().class_name)
    """, ["Maker 3 helper Helper"], id="objects_made_in_an_init_qml_calls_are_their_own"),
    pytest.param("""
        import os, tempfile, vela
        app = vela.QGuiApplication([])
        class Counter(vela.Object):
            count = vela.Property(int, 0)
            bumped = vela.Signal(int, arguments=["n"])
        vela.register_type(Counter, "Elements", 1, 0)
        path = os.path.join(tempfile.mkdtemp(), "main.qml")
        open(path, "w").write('''
            import QtQuick 2.15
            import Elements 1.0
            Item {
                id: root
                property int last: -1
                property alias aliased: counter.count
                Counter { id: counter; objectName: "counter" }
                Connections { target: counter; function onBumped(n) { root.last = n } }
                Counter { id: bound; objectName: "bound" }
                Binding { target: bound; property: "count"; value: root.last * 2 }
                Loader { objectName: "loader"; sourceComponent: Component { Item { Counter { objectName: "loaded"; count: 7 } } } }
                property int made: 0
                Repeater { model: 3; delegate: Item { property var made: Counter { count: index + 1 }
                                                      Component.onCompleted: root.made += made.count } }
            }
        ''')
        engine = vela.Engine()
        root = engine.load(path)
        counter = root.counter
        counter.bumped(5)
        root.aliased = 4
        print(root.last, root.bound.count, counter.count, root.loaded.count, type(root.loaded).__name__, root.made)
    """, ["5 10 4 7 Counter 6"], id="registered_types_under_qml_elements"),
    pytest.param("""
        import vela
        app = vela.QGuiApplication([])
        classes = [type("Class%d" % i, (vela.Object,), {}) for i in range(257)]
        for cls in classes[:256]:
            vela.register_type(cls, "Many", 1, 0)
        try:
            vela.register_type(classes[256], "Many", 1, 0)
        except RuntimeError as e:
            print(e)
    """, ["vela.register_type: at most 256 classes can be registered"], id="registered_classes_are_limited"),
]


@pytest.mark.parametrize("code, lines", PROGRAMS)
def test_program_prints(code, lines):
    assert output_lines(code) == lines


def test_init_errors_in_qml_made_instances_reach_the_loader():
    lines = output_lines("""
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
    assert lines[0] == "KeyError 'no config'"
    assert lines[1] == "TypeError Forgetful made in QML: its __init__ did not call vela.Object.__init__"


class Plain(vela.Object):
    pass


@pytest.mark.parametrize("call, error, message", [
    (lambda: vela.register_type(int, "Demo", 1, 0), TypeError, "is not a vela.Object subclass"),
    (lambda: vela.register_type(vela.QObject, "Demo", 1, 0), TypeError, "is not a vela.Object subclass"),
    (lambda: vela.register_type(Plain, "Demo", 1, 0, name="plain"), ValueError, "upper-case"),
    (lambda: vela.register_type(Plain, "", 1, 0), ValueError, "module URI"),
    (lambda: vela.register_type(Plain, "Demo", 1, -1), ValueError, "version"),
    (lambda: vela.register_singleton(object(), "Demo", 1, 0, "Thing"), TypeError, "expected a vela_.QObject"),
    (lambda: vela.register_singleton(Plain(), "Demo", -1, 0, "Thing"), ValueError, "version"),
])
def test_registration_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize("register", [
    lambda: vela.register_type(Plain, "QtQuick", 2, 0),
    lambda: vela.register_singleton(Plain(), "QtQuick", 2, 0, "Plain"),
])
def test_types_qml_refuses_raise(scene, register):
    scene("import QtQuick 2.15\nItem {}\n", engine=True)  # QtQuick protects its module
    with pytest.raises(RuntimeError, match="QML refused Plain in QtQuick"):
        register()
