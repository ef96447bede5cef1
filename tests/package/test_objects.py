import sys

import pytest

import vela

from support.process import output_lines, run_python, successful


class Backend(vela.Object):
    count = vela.Property(int, 0)
    ratio = vela.Property(float, 0.5)
    flag = vela.Property(bool, False)
    name = vela.Property(str, "idle")
    status = vela.Property(str, "ready", readonly=True)
    data = vela.Property(object, None)
    point = vela.Property("QPointF")
    finished = vela.Signal(str, int, arguments=["label", "n"])

    def __init__(self):
        super().__init__()
        self.calls = []

    @vela.Slot(int, result=int)
    def twice(self, n):
        self.calls.append(n)
        return 2 * n

    @vela.Slot(object, result=object)
    def echo(self, value):
        return value

    @vela.Slot(int)
    def fail(self, n):
        raise ValueError("bad size %d" % n)

    @vela.Slot(int)
    def quiet(self, n):
        raise LookupError

    @vela.Slot()
    def leave(self):
        raise SystemExit(3)

    def plain(self):
        return "plain"


SCENE = """
import QtQuick 2.15
Item {
    id: root
    property int seenCount: backend.count
    property real seenRatio: backend.ratio
    property bool seenFlag: backend.flag
    property string seenName: backend.name
    property string seenStatus: backend.status
    property var seenData: backend.data
    property point seenPoint: backend.point
    property string heard: ""
    property string caught: ""
    Connections { target: backend; function onFinished(label, n) { root.heard = label + n } }
    function write(name, value) { backend[name] = value }
    function call(n) { return backend.twice(n) }
    function echoLength(v) { return backend.echo(v).length }
    function sum() { var s = 0; for (var i = 0; i < backend.data.length; ++i) s += backend.data[i]; return s }
    function tryFail(name) { try { backend[name](3) } catch (e) { root.caught = e.name + ": " + e.message } }
    function tryLeave() { try { backend.leave() } catch (e) { return "caught " + e.name + ": " + e.message } return "returned" }
}
"""


def backend_in_scene(scene):
    """A new Backend, and the root of SCENE, which sees it."""
    backend = Backend()
    return backend, scene(SCENE, engine=True, backend=backend)[1]


@pytest.mark.parametrize("name, seen, value, expected", [
    ("count", "seenCount", 7, 7),
    ("ratio", "seenRatio", 2.25, 2.25),
    ("flag", "seenFlag", True, True),
    ("name", "seenName", "busy", "busy"),
    ("status", "seenStatus", "done", "done"),
    ("point", "seenPoint", (1.5, -2.0), (1.5, -2.0)),
])
def test_bindings_follow_properties_python_writes(scene, name, seen, value, expected):
    backend, root = backend_in_scene(scene)
    setattr(backend, name, value)
    as_python = (lambda v: tuple(v)) if name == "point" else (lambda v: v)
    assert as_python(getattr(backend, name)) == expected
    assert as_python(getattr(root, seen)) == expected


def test_lists_and_dicts_reach_qml_as_arrays_and_objects(scene):
    backend, root = backend_in_scene(scene)
    backend.data = [1, 2, 3.5]
    assert root.sum() == 6.5
    assert root.seenData == [1, 2, 3.5]
    backend.data = {"a": [1, {"b": "c"}]}
    assert root.seenData == {"a": [1, {"b": "c"}]}
    # Python reads back the very object it wrote
    value = {"k": 1}
    backend.data = value
    assert backend.data is value


@pytest.mark.parametrize("name, value, expected", [
    ("count", 12, 12), ("ratio", 0.25, 0.25), ("flag", True, True), ("name", "from qml", "from qml"),
    ("data", [1, "two"], [1, "two"]),
])
def test_qml_writes_properties(scene, name, value, expected):
    backend, root = backend_in_scene(scene)
    changes = []
    getattr(backend, name + "Changed").connect(lambda: changes.append(getattr(backend, name)))
    root.write(name, value)
    root.write(name, value)  # the same value again changes nothing
    assert getattr(backend, name) == expected
    assert changes == [expected]


def test_notify_only_when_the_value_changes(scene):
    backend = backend_in_scene(scene)[0]
    counts, datas = [], []
    backend.countChanged.connect(lambda: counts.append(backend.count))
    backend.dataChanged.connect(lambda: datas.append(backend.data))
    for value in (1, 1, 2, 2, 1):
        backend.count = value
    for value in ([1], [1], [2]):
        backend.data = value
    assert counts == [1, 2, 1]
    assert datas == [[1], [2]]
    # Equal values of another type are changes: JavaScript tells 1 from true.
    for value in (1, True, True, 1.0):
        backend.data = value
    assert [repr(data) for data in datas[2:]] == ["1", "True", "1.0"]


def test_errors_of_handlers_reach_the_python_write():
    backend = Backend()

    def refuse():
        raise ValueError("refused")

    backend.countChanged.connect(refuse)
    with pytest.raises(ValueError, match="refused"):
        backend.count = 5
    assert backend.count == 5


def test_readonly_property_is_not_writable_from_qml(scene, capfd):
    backend, root = backend_in_scene(scene)
    assert backend.set_property("status", "x") is False
    root.write("status", "x")
    assert backend.status == "ready"
    assert "read-only property" in capfd.readouterr().err


def test_qml_calls_slots_and_gets_results(scene):
    backend, root = backend_in_scene(scene)
    assert root.call(21) == 42
    assert backend.calls == [21]
    assert root.echoLength(["a", "b", "c"]) == 3


# The Error's name is the Python type, its message the Python message (shown as name: message).
@pytest.mark.parametrize("slot, message, line", [
    ("fail", "ValueError: bad size 3", 'raise ValueError("bad size %d" % n)'),
    ("quiet", "LookupError: ", "raise LookupError"),
])
def test_exception_in_slot_becomes_a_javascript_error(scene, capfd, slot, message, line):
    backend, root = backend_in_scene(scene)
    root.tryFail(slot)
    assert root.caught == message
    err = capfd.readouterr().err
    assert "Traceback" in err and line in err
    assert root.call(2) == 4  # the object goes on working


def test_system_exit_in_a_slot_is_no_javascript_error(scene):
    root = backend_in_scene(scene)[1]
    with pytest.raises(SystemExit) as info:
        root.tryLeave()
    assert info.value.code == 3


def test_signals_reach_qml_handlers_and_python(scene):
    backend, root = backend_in_scene(scene)
    heard = []
    backend.finished.connect(lambda label, n: heard.append((label, n)))
    backend.finished("done", 3)
    assert root.heard == "done3"
    assert heard == [("done", 3)]


def test_an_object_is_a_qobject_and_a_python_object(scene):
    backend = backend_in_scene(scene)[0]
    meta = backend.meta_object()
    assert meta.class_name == "Backend"
    assert meta.super_class.class_name == "Object"
    assert {"count", "status", "data"} <= set(meta.properties())
    assert "finished(QString,int)" in meta.signals() and "countChanged()" in meta.signals()
    assert "twice(int)" in meta.methods()
    assert backend.property("count") == 0 and backend.set_property("count", 4) and backend.count == 4
    backend.objectName = "named"
    assert backend.property("objectName") == "named" and "objectName" not in vars(backend)
    backend.extra = [1]
    assert backend.extra == [1] and vars(backend)["extra"] == [1]
    del backend.extra
    assert "extra" not in vars(backend)
    with pytest.raises(AttributeError, match="cannot be deleted"):
        del backend.count
    assert backend.plain() == "plain" and backend.twice(3) == 6
    assert isinstance(backend, vela.QObject)
    child = vela.QObject()
    child.objectName = "kid"
    vela.QObject.parent.fset(child, backend)
    assert backend.find_children("kid", True) == [child]
    assert backend.kid is child


@pytest.mark.parametrize("use", [
    lambda: Backend.count.__get__(Node(), Node),
    lambda: Backend.count.__set__(Node(), 1),
    lambda: Backend.finished.__get__(Node(), Node),
])
def test_members_used_on_objects_of_another_class_raise(use):
    with pytest.raises(TypeError, match="a member of Backend used on Node"):
        use()


@pytest.mark.parametrize("name, value, message", [
    ("count", "seven", "while writing property 'count' (int) of Backend: got str"),
    ("point", "nope", "while writing property 'point' (QPointF) of Backend: got str"),
])
def test_wrong_python_values_raise_with_a_note(scene, name, value, message):
    backend = backend_in_scene(scene)[0]
    before = getattr(backend, name)
    with pytest.raises((TypeError, ValueError)) as info:
        setattr(backend, name, value)
    assert message in "\n".join(getattr(info.value, "__notes__", []))
    assert repr(getattr(backend, name)) == repr(before)


def test_wrong_value_written_from_qml_leaves_the_property(scene, capfd):
    backend = Backend()
    backend.count = 3
    root = scene("""
        import QtQuick 2.15
        Item { property bool done: false
               Component.onCompleted: { try { backend.count = "x" } catch (e) { console.log("refused:", e.name + ": " + e.message) } done = true } }
    """, engine=True, backend=backend)[1]
    assert root.done and backend.count == 3
    assert "refused:" in capfd.readouterr().err


class Node(vela.Object):
    other = vela.Property(Backend)
    label = vela.Property(str, "node")


class Derived(Backend):
    extra = vela.Property(int, 5)
    poked = vela.Signal()

    @vela.Slot(result=str)
    def describe(self):
        return "%s:%d:%d" % (self.name, self.count, self.extra)


def test_object_properties_hold_instances_of_their_class(scene):
    node, backend = Node(), Backend()
    root = scene("""
        import QtQuick 2.15
        Item { property int otherCount: node.other ? node.other.count : -1
               function setOther(value) { node.other = value } }
    """, engine=True, node=node)[1]
    assert root.otherCount == -1
    node.other = backend
    backend.count = 8
    assert root.otherCount == 8 and node.other is backend
    with pytest.raises(TypeError):
        node.other = Node()
    node.other = None
    assert root.otherCount == -1
    changes = []
    node.otherChanged.connect(lambda: changes.append(node.other))
    root.setOther(backend)
    root.setOther(backend)  # the same object again changes nothing
    assert changes == [backend] and root.otherCount == 8
    parent = vela.QObject()
    held = Backend()
    vela.QObject.parent.fset(held, parent)
    node.other = held
    del parent  # deletes the Qt object of held, which Python still holds
    assert node.other is None


def test_subclasses_add_members_and_keep_their_bases(scene):
    derived = Derived()
    root = scene("""
        import QtQuick 2.15
        Item { property string text: derived.describe(); property int sum: derived.count + derived.extra + derived.twice(1)
               property int extra: derived.extra }
    """, engine=True, derived=derived)[1]
    assert root.text == "idle:0:5" and root.sum == 7
    derived.count = 10
    assert root.sum == 17
    assert derived.meta_object().super_class.class_name == "Backend"
    # the subclass's own members, from Python
    changes, pokes = [], []
    derived.extraChanged.connect(lambda: changes.append(derived.extra))
    derived.poked.connect(lambda: pokes.append("poked"))
    assert derived.extra == 5
    derived.extra = 6
    derived.poked()
    assert (root.extra, derived.count, changes, pokes) == (6, 10, [6], ["poked"])


@pytest.mark.parametrize("body, message", [
    ("x = vela.Property(list)", "unsupported type"),
    ("x = vela.Property('NoSuchType')", "not a Qt value type"),
    ("x = vela.Property('void')", "'void' is not a Qt value type that vela converts"),
    ("x = vela.Property('QJSValue')", "'QJSValue' is not a Qt value type that vela converts"),
    ("s = vela.Signal('void')", "'void' is not a Qt value type that vela converts"),
    ("x = vela.Property(Backend, Backend())", "default of an object property is None"),
    ("s = vela.Signal(dict)", "unsupported type"),
    ("s = vela.Signal(int, arguments=['a', 'b'])", "one argument name per type"),
    ("x = vela.Property('QObject*')", "not a Qt value type"),
    ("x = vela.Property(int); xChanged = vela.Signal()", "more than one signal or slot is named xChanged"),
])
def test_bad_declarations_raise_type_errors(body, message):
    # The declaration or the class statement raises.
    with pytest.raises(TypeError) as info:
        exec("class Bad(vela.Object):\n    " + body, {"vela": vela, "Backend": Backend})
    assert message in str(info.value)


def test_each_instance_starts_with_its_own_copy_of_a_mutable_default():
    class Lists(vela.Object):
        items = vela.Property(object, [[1]])
        table = vela.Property(object, {"k": [1]})
        pair = vela.Property(object, (1, 2))

    a, b = Lists(), Lists()
    a.items.append(2)
    a.items[0].append(2)
    a.table["k"].append(2)
    assert b.items == [[1]] and b.table == {"k": [1]}
    assert a.pair is b.pair
    # property() reads what QML reads: the JavaScript form, lists for tuples
    assert b.property("items") == [[1]] and b.property("table") == {"k": [1]} and b.property("pair") == [1, 2]


@pytest.mark.parametrize("declare", [lambda: vela.Property(list), lambda: vela.Signal(int, dict)])
def test_unknown_types_fail_where_declared(declare):
    with pytest.raises(TypeError, match="unsupported type"):
        declare()


def test_a_class_derives_from_one_line_of_vela_classes():
    with pytest.raises(TypeError, match="one line of vela.Object classes only"):
        class Both(Backend, Node):
            pass


def test_classes_of_one_name_get_qt_names_of_their_own():
    def define():
        class Twin(vela.Object):
            pass
        return Twin

    first, second = (define()().meta_object().class_name for _ in range(2))
    assert second == first + "_2"


def test_defaults_reach_qml_and_any_type_holds_python_objects():
    # A value kept as the wrong type would crash QML's read of it: a fresh interpreter.
    lines = output_lines("""
        import vela
        from support.scenes import load
        app = vela.QGuiApplication([])
        class Defaults(vela.Object):
            items = vela.Property(object, [1, "a"])
            anything = vela.Property("QVariant", {"k": [2]})
        defaults = Defaults()
        engine, root = load("import QtQuick 2.15\\nItem { property var items: defaults.items; property var anything: defaults.anything }\\n",
                            engine=True, defaults=defaults)
        print(root.items == [1, "a"], root.anything == {"k": [2]})
        value = {"k": 3}
        defaults.anything = value
        print(root.anything == {"k": 3}, defaults.anything is value)
    """)
    assert lines == ["True True", "True True"]


def test_default_is_converted_where_declared():
    with pytest.raises(ValueError) as info:
        class Bad(vela.Object):
            x = vela.Property(int, "one")
    assert "in the property Bad.x" in info.value.__notes__


def test_one_declaration_belongs_to_one_class():
    shared = vela.Property(int)

    class First(vela.Object):
        x = shared

    with pytest.raises(TypeError, match="already belongs"):
        class Second(vela.Object):
            y = shared


def test_property_values_hold_references_and_release_them():
    backend = Backend()
    value = object()
    before = sys.getrefcount(value)
    backend.data = value
    assert sys.getrefcount(value) > before  # held for Python and for QML
    backend.data = None
    assert sys.getrefcount(value) == before
    backend.data = [value, {"k": value}]
    del backend
    assert sys.getrefcount(value) == before


def test_a_change_handler_writing_its_property_back_meets_a_javascript_error(tmp_path):
    scene = tmp_path / "loop.qml"
    scene.write_text("import QtQuick 2.15\nItem { Connections { target: counter; "
                     "function onCountChanged() { counter.count = counter.count + 1 } } }\n")
    result = successful(run_python(f"""
        import vela
        app = vela.QGuiApplication([])
        class Counter(vela.Object):
            count = vela.Property(int, 0)
        counter = Counter()
        engine = vela.Engine()
        vela.context(engine)["counter"] = counter
        engine.load({str(scene)!r})
        counter.count = 1
        print(counter.count)
    """))
    assert result.stdout.split() == ["101"]
    assert "Error: Counter.count: change handlers wrote the property back more than 100 levels deep" in result.stderr
