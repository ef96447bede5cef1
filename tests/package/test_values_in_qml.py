"""Values as QML's JavaScript sees them: signal arguments, object properties QML writes, slot
results of every kind, and models QML is handed while Python holds them."""
import pytest

import vela

from support.process import output_lines
from support.qt import QT6


class Other(vela.Object):
    pass


class Source(vela.Object):
    data = vela.Property(object, None)
    sent = vela.Signal(object, arguments=["value"])

    @vela.Slot(result=float)
    def ratio(self):
        return 2.5

    @vela.Slot(result=bool)
    def ready(self):
        return True

    @vela.Slot(result=str)
    def name(self):
        return "vela"

    @vela.Slot(result="QPointF")
    def point(self):
        return (1.5, -2.0)

    @vela.Slot(result="QColor")
    def colour(self):
        return "#ff0080"

    @vela.Slot(result="QVariantList")
    def words(self):
        return ["a", 2]

    @vela.Slot(result="QRectF")
    def rect(self):
        return (1, 2, 3, 4)

    @vela.Slot(result="QSizeF")
    def size(self):
        return (3.0, 4.5)

    @vela.Slot(int, float, bool, str, result=str)
    def arguments(self, *values):
        return repr(values)

    @vela.Slot(result=int)
    def huge(self):
        return 2 ** 40

    @vela.Slot(result=Other)
    def stranger(self):
        return Source()

    @vela.Slot(result=str)
    def nothing(self):
        return None


SCENE = """
import QtQuick 2.15
Item {
    property var heard: null
    property string kind: ""
    Connections {
        target: backend
        function onSent(value) {
            heard = value
            kind = Array.isArray(value) ? "array:" + value.length : typeof value + ":" + Object.keys(value).join(",")
        }
    }
    function write(value) { backend.data = value }
    // The result of a call written in JavaScript, or the message of its error
    function attempt(call) { try { return "returned " + eval("backend." + call) } catch (e) { return e.name + ": " + e.message } }
    // The result's JavaScript type, and the result or its fields named in a comma-separated list
    function describe(name, fields) {
        var v = backend[name]()
        return typeof v + " " + JSON.stringify(fields ? fields.split(",").map(function (f) { return v[f] }) : v)
    }
}
"""


@pytest.fixture
def source_in_qml(scene):
    source = Source()
    _, root = scene(SCENE, engine=True, backend=source)
    return source, root


@pytest.mark.parametrize("value, kind", [
    ([1, "two", 3.5], "array:3"),
    ({"a": 1, "b": [2]}, "object:a,b"),
    ([[1], {"k": "v"}], "array:2"),
])
def test_lists_and_dicts_sent_by_a_signal_arrive_as_arrays_and_objects(source_in_qml, value, kind):
    source, root = source_in_qml
    source.sent(value)
    assert root.kind == kind
    assert root.heard == value


@pytest.mark.parametrize("value", [[1, "two"], {"a": [1, {"b": None}]}, "text", 4.5])
def test_an_object_property_qml_writes_is_what_python_reads(source_in_qml, value):
    source, root = source_in_qml
    root.write(value)
    assert source.data == value


def test_equal_values_of_another_type_qml_writes_are_changes(source_in_qml):
    source, root = source_in_qml
    seen = []
    source.dataChanged.connect(lambda: seen.append(repr(source.data)))
    for value in (1, True, True, 1):
        root.write(value)
    assert seen == ["1", "True", "1"]


@pytest.mark.parametrize("call, seen", [
    ("arguments(3, 2.5, true, 'x')", "returned (3, 2.5, True, 'x')"),
    ("arguments(-1, 0, false, '')", "returned (-1, 0.0, False, '')"),
    ("huge()", "OverflowError"),
    ("stranger()", "TypeError: expected Other or None"),
    ("nothing()", "TypeError: expected str, not NoneType"),
])
def test_slot_arguments_and_results_cross_or_raise_in_qml(source_in_qml, call, seen):
    _, root = source_in_qml
    assert root.attempt(call).startswith(seen)


@pytest.mark.parametrize("slot, fields, seen", [
    ("ratio", "", "number 2.5"),
    ("ready", "", "boolean true"),
    ("name", "", 'string "vela"'),
    ("point", "x,y", "object [1.5,-2]"),
    # Qt 6 keeps a colour's components in 16 bits and answers them as floats
    ("colour", "r,g,b", "object [1,0,0.501960813999176]" if QT6 else "object [1,0,0.5019607843137255]"),
    ("words", "", 'object ["a",2]'),
    ("size", "width,height", "object [3,4.5]"),
    ("rect", "x,y,width,height", "object [1,2,3,4]"),
])
def test_slot_results_reach_qml_with_their_type(source_in_qml, slot, fields, seen):
    _, root = source_in_qml
    assert root.describe(slot, fields) == seen


def test_a_model_and_an_object_handed_to_qml_survive_its_garbage_collection():
    lines = output_lines("""
        import os, tempfile, vela
        app = vela.QGuiApplication([])

        class Book(vela.Object):
            pages = vela.Property(int, 7)

        class Shelf(vela.Object):
            def __init__(self):
                super().__init__()
                self.rows = vela.ListModel([{"name": "a"}, {"name": "b"}])
                self.book = Book()

            @vela.Slot(result=object)
            def model(self):
                return self.rows

            @vela.Slot(result=Book)
            def first(self):
                return self.book

        qml = '''
        import QtQuick 2.15
        Item {
            function touch() { for (var i = 0; i < 3; ++i) shelf.model().rowCount() + shelf.first().pages }
            function collect() { gc() }
            function count() { return shelf.model().rowCount() }
        }
        '''
        path = os.path.join(tempfile.mkdtemp(), "scene.qml")
        with open(path, "w") as f:
            f.write(qml)
        shelf = Shelf()
        engine = vela.Engine()
        engine.context["shelf"] = shelf
        root = engine.load(path)
        root.touch()  # wrappers QML makes and drops
        root.collect()
        # Objects QML collects are deleted once the event loop runs.
        vela.QTimer.single_shot(0, app.exit)
        app.exec()
        shelf.rows.append({"name": "c"})
        print(len(shelf.rows), root.count(), shelf.book.pages)
    """)
    assert lines == ["3 3 7"]
