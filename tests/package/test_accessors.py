import pytest

import vela


class Gauge(vela.Object):
    labelEdited = vela.Signal()

    def __init__(self):
        super().__init__()
        self._value = 0
        self._label = "gauge"
        self.setter_calls = []

    @vela.Property(int)
    def value(self):
        return self._value

    @value.setter
    def value(self, v):
        self.setter_calls.append(v)
        self._value = max(0, min(100, v))
        self.doubleChanged()  # a property computed from this one: its notify is the code's to emit

    @vela.Property(str, notify="labelEdited")
    def label(self):
        return self._label

    @label.setter
    def label(self, text):
        self._label = text.strip()

    @vela.Property(int)
    def double(self):
        return 2 * self._value


class Faulty(vela.Object):
    def __init__(self):
        super().__init__()
        self.answer = 1  # what the getter answers, or raises when it is an exception

    @vela.Property(int)
    def reading(self):
        if isinstance(self.answer, Exception):
            raise self.answer
        return self.answer

    @reading.setter
    def reading(self, v):
        raise ValueError("refused %d" % v)


SCENE = """
import QtQuick 2.15
Item {
    property int seenValue: gauge.value
    property int seenDouble: gauge.double
    property string seenLabel: gauge.label
    function write(name, value) { gauge[name] = value }
    function tryRead() { try { return "read " + faulty.reading } catch (e) { return "caught " + e.name + ": " + e.message } }
    function tryWrite(v) { try { faulty.reading = v; return "written" } catch (e) { return "caught " + e.name + ": " + e.message } }
}
"""


def in_scene(scene):
    """A new Gauge and a new Faulty, and the root of SCENE, which sees them."""
    gauge, faulty = Gauge(), Faulty()
    return gauge, faulty, scene(SCENE, engine=True, gauge=gauge, faulty=faulty)[1]


# Python reads what the setter made of its write; QML shows what it wrote until told otherwise, so a
# write from QML that the setter clamps to the value it was is announced too.
@pytest.mark.parametrize("write, announced", [("python", [100, 50, 0]), ("qml", [100, 100, 50, 0])])
def test_writes_go_through_the_setter_and_bindings_see_its_result(scene, write, announced):
    gauge, _, root = in_scene(scene)
    changes = []
    gauge.valueChanged.connect(lambda: changes.append(gauge.value))
    for value in (150, 200, 50, -5):
        if write == "python":
            gauge.value = value
        else:
            root.write("value", value)
    assert gauge.setter_calls == [150, 200, 50, -5]
    assert changes == announced  # 200 clamps to the 100 it was
    assert (gauge.value, root.seenValue) == (0, 0)
    gauge.value = 21
    assert (root.seenValue, root.seenDouble) == (21, 42)  # the notify the setter emits itself


def test_a_named_notify_signal_takes_the_place_of_the_implied_one(scene):
    gauge, _, root = in_scene(scene)
    signals = gauge.meta_object().signals()
    assert "labelEdited()" in signals and "labelChanged()" not in signals
    assert {"valueChanged()", "doubleChanged()"} <= set(signals)
    edits = []
    gauge.labelEdited.connect(lambda: edits.append(gauge.label))
    gauge.label = "  dial "
    root.write("label", "dial")  # the same value once stripped
    root.write("label", " knob")
    assert edits == ["dial", "knob"] and root.seenLabel == "knob"


def test_without_a_setter_the_property_is_read_only(scene, capfd):
    gauge, _, root = in_scene(scene)
    with pytest.raises(AttributeError, match="^property 'double' of Gauge has no setter$"):
        gauge.double = 4
    assert gauge.set_property("double", 4) is False
    root.write("double", 4)
    assert "read-only property" in capfd.readouterr().err
    assert gauge.double == 0 and gauge.property("double") == 0


def test_errors_of_the_getter_and_setter_reach_python(scene):
    _, faulty, root = in_scene(scene)  # in an engine, read through Qt too
    assert root.tryRead() == "read 1"  # JavaScript has seen the object: it belongs to the engine now
    faulty.answer = LookupError("no reading")
    with pytest.raises(LookupError, match="no reading"):
        faulty.reading
    with pytest.raises(LookupError, match="no reading"):
        faulty.property("reading")
    faulty.answer = 1
    changes = []
    faulty.readingChanged.connect(lambda: changes.append(True))
    with pytest.raises(ValueError, match="refused 5"):
        faulty.reading = 5
    assert changes == []


def test_errors_of_the_getter_and_setter_become_javascript_errors(scene, capfd):
    _, faulty, root = in_scene(scene)
    assert root.tryRead() == "read 1"
    faulty.answer = LookupError("no reading")
    assert root.tryRead() == "caught LookupError: no reading"
    assert root.tryWrite(5) == "caught LookupError: no reading"  # a write asks the getter first
    faulty.answer = 1
    assert root.tryWrite(5) == "caught ValueError: refused 5"
    err = capfd.readouterr().err
    assert 'raise ValueError("refused %d" % v)' in err and "raise self.answer" in err


def test_a_getter_answer_of_another_type_raises_naming_the_property(scene, capfd):
    _, faulty, root = in_scene(scene)
    faulty.answer = "seven"
    with pytest.raises((TypeError, ValueError)) as info:
        faulty.reading
    note = "while reading property 'reading' (int) of Faulty: its getter answered str"
    assert note in info.value.__notes__
    assert root.tryRead().startswith("caught ")
    assert note in capfd.readouterr().err


class Node(vela.Object):
    pass


class Computed(vela.Object):
    def __init__(self, answer):
        super().__init__()
        self.answer = answer

    @vela.Property("QPointF")
    def point(self):
        return self.answer

    @vela.Property(object)
    def anything(self):
        return self.answer

    @vela.Property(Node)
    def node(self):
        return self.answer


@pytest.mark.parametrize("name, answer, python, qml", [
    ("point", (1.5, 2), (1.5, 2.0), "1.5,2"),
    ("anything", [1, {"a": "b"}], [1, {"a": "b"}], '[1,{"a":"b"}]'),
    ("node", None, None, "null"),
])
def test_computed_values_of_each_kind_reach_python_and_qml(scene, name, answer, python, qml):
    computed = Computed(answer)
    root = scene("""
        import QtQuick 2.15
        Item { function show(name) { var v = computed[name]; return name === "point" ? v.x + "," + v.y : JSON.stringify(v) } }
    """, engine=True, computed=computed)[1]
    value = getattr(computed, name)
    assert (tuple(value) if name == "point" else value) == python
    assert root.show(name) == qml


def test_an_object_answer_is_the_instance_itself(scene):
    node = Node()
    computed = Computed(node)
    root = scene("import QtQuick 2.15\nItem { function same(n) { return computed.node === n } }\n",
                 engine=True, computed=computed, node=node)[1]
    assert computed.node is node and root.same(node)
    computed.answer = Computed(None)
    with pytest.raises(TypeError, match="expected Node or None"):
        computed.node


@pytest.mark.parametrize("body, message", [
    ("@vela.Property(int, 0)\n    def x(self): pass", "takes no default"),
    ("@vela.Property(int, readonly=True)\n    def x(self): pass\n    @x.setter\n    def x(self, v): pass",
     "a readonly property takes no setter"),
    ("@vela.Property(int)\n    def x(self): pass\n    @x.setter\n    def set_x(self, v): pass", "name the setter x, as its getter, not set_x"),
    ("x = vela.Property(int)\n    @x.setter\n    def x(self, v): pass", "the property has no getter"),
    ("@vela.Property(int, notify='moved')\n    def x(self): pass", "notify names no vela.Signal of this class: moved"),
    ("moved = vela.Signal(int)\n    x = vela.Property(int, notify='moved')", "its notify signal moved takes no arguments"),
    ("x = vela.Property(int, notify=1)", "notify is the name of a vela.Signal"),
])
def test_bad_accessor_declarations_raise_type_errors(body, message):
    with pytest.raises(TypeError) as info:
        exec("class Bad(vela.Object):\n    " + body, {"vela": vela})
    assert message in str(info.value)


def test_accessors_are_given_before_the_class_is_made():
    with pytest.raises(TypeError, match="before the class is made"):
        Gauge.value.setter(lambda self, v: None)


def test_the_plain_form_takes_a_named_notify_signal_too():
    class Counter(vela.Object):
        bumped = vela.Signal()
        count = vela.Property(int, 0, notify="bumped")

    counter = Counter()
    bumps = []
    counter.bumped.connect(lambda: bumps.append(counter.count))
    counter.count = 2
    counter.count = 2
    assert bumps == [2] and "countChanged()" not in counter.meta_object().signals()
