import enum

import pytest

import vela


class Counter(vela.Object):
    class Color(enum.IntEnum):
        Red = 0
        Green = 1
        Blue = 5
        Azure = 5  # an alias

    class Size(enum.Enum):
        Small = 1
        Large = 2

    class Mood(enum.Enum):  # not of ints: no enumeration
        Happy = "happy"

    color = vela.Property(Color)
    size = vela.Property(Size, Size.Large)
    picked = vela.Signal(Color, arguments=["color"])

    @vela.Slot(Color, result=Color)
    def brighter(self, color):
        self.given = color
        return Counter.Color.Blue


class Derived(Counter):
    other = vela.Property(Counter.Color, Counter.Color.Green)


vela.register_type(Counter, "Enums", 1, 0)
vela.register_type(Derived, "Enums", 1, 0)

SCENE = """
import QtQuick 2.15
import Enums 1.0
Item {
    id: root
    property int color: counter.color
    property int size: counter.size
    property var heard
    property string caught
    Connections { target: counter; function onPicked(color) { root.heard = color } }
    function read(expression) { return eval(expression) }
    function write(name, value) { try { counter[name] = value } catch (e) { root.caught = e.name + ": " + e.message } }
    function call(value) { try { return counter.brighter(value) } catch (e) { root.caught = e.name + ": " + e.message } }
}
"""


def counter_in_scene(scene, cls=Counter):
    counter = cls()
    return counter, scene(SCENE, engine=True, counter=counter)[1]


@pytest.mark.parametrize("expression, value", [
    ("Counter.Red", 0), ("Counter.Blue", 5), ("Counter.Azure", 5), ("Counter.Color.Green", 1),
    ("Counter.Large", 2), ("Counter.Size.Small", 1), ("Derived.Blue", 5), ("Derived.Color.Green", 1),
    ("typeof Counter.Happy", "undefined"), ("counter.color", 0), ("counter.size", 2),
])
def test_qml_reads_enumeration_values(scene, expression, value):
    assert counter_in_scene(scene)[1].read(expression) == value


def test_python_reads_members_and_qml_numbers_both_ways(scene):
    counter, root = counter_in_scene(scene)
    assert counter.color is Counter.Color.Red and counter.size is Counter.Size.Large
    changes = []
    counter.colorChanged.connect(lambda: changes.append(counter.color))
    counter.color = Counter.Color.Blue
    assert root.color == 5
    counter.color = 1  # the int of a member
    assert counter.color is Counter.Color.Green and root.color == 1
    root.write("color", root.read("Counter.Blue"))
    root.write("color", root.read("Counter.Azure"))  # the same value again changes nothing
    assert counter.color is Counter.Color.Blue and root.color == 5
    root.write("size", root.read("Counter.Small"))
    assert counter.size is Counter.Size.Small and root.size == 1
    assert changes == [Counter.Color.Blue, Counter.Color.Green, Counter.Color.Blue]
    assert counter.property("color") is Counter.Color.Blue


@pytest.mark.parametrize("value, error, message", [
    (7, ValueError, "Counter.Color has no member of value 7; its members are Red=0, Green=1, Blue=5, Azure=5"),
    (2 ** 40, ValueError, "Counter.Color has no member of value 1099511627776"),
    ("Red", TypeError, "expected a member of Counter.Color or its int, got str"),
    (True, TypeError, "expected a member of Counter.Color or its int, got bool"),
    (Counter.Size.Small, TypeError, "expected a member of Counter.Color or its int, got Size"),
])
def test_values_outside_the_enumeration_raise_in_python(scene, value, error, message):
    counter, root = counter_in_scene(scene)
    with pytest.raises(error) as info:
        counter.color = value
    assert message in str(info.value)
    assert "while writing property 'color' (Counter::Color) of Counter: got" in info.value.__notes__[0]
    assert counter.color is Counter.Color.Red and root.color == 0


def test_values_outside_the_enumeration_are_javascript_errors_in_qml(scene, capfd):
    counter, root = counter_in_scene(scene)
    root.write("color", 7)
    assert root.caught == ("ValueError: Counter.color: Counter.Color has no member of value 7; "
                           "its members are Red=0, Green=1, Blue=5, Azure=5")
    assert counter.color is Counter.Color.Red and root.color == 0
    root.call(3)
    assert root.caught == "ValueError: Counter.Color has no member of value 3; its members are Red=0, Green=1, Blue=5, Azure=5"
    assert "ValueError: Counter.color: Counter.Color has no member of value 7" in capfd.readouterr().err


def test_slots_and_signals_take_members_in_python_and_numbers_in_qml(scene):
    counter, root = counter_in_scene(scene)
    assert root.call(root.read("Counter.Green")) == 5
    assert counter.given is Counter.Color.Green
    heard = []
    counter.picked.connect(heard.append)
    counter.picked(Counter.Color.Blue)
    assert root.heard == 5 and heard == [Counter.Color.Blue]
    with pytest.raises(ValueError, match="has no member of value 9"):
        counter.picked(9)


def test_subclasses_use_the_enumerations_of_their_bases(scene):
    derived, root = counter_in_scene(scene, Derived)
    assert derived.other is Counter.Color.Green
    assert root.read("counter.other") == 1 and root.read("counter.color") == 0


class Outside(enum.IntEnum):
    One = 1


@pytest.mark.parametrize("body, message", [
    ("x = vela.Property(Counter.Mood)", "Counter.Mood: an enumeration has members of int values"),
    ("class Far(enum.IntEnum):\n        Big = 2 ** 40\n    x = vela.Property(Far)", "an enumeration has members of int values"),
    ("x = vela.Property(Outside)", "Outside: declare the enumeration in the body of a vela.Object class"),
    ("x = vela.Property(enum.IntFlag('Bits', 'A B'))", "Bits: enum.Flag classes are not enumerations vela converts"),
    ("s = vela.Signal(Counter.Mood)", "Counter.Mood: an enumeration has members of int values"),
    ("Color = Counter.Color", "the enumeration Counter.Color belongs to Counter already"),
])
def test_bad_enumerations_raise_type_errors(body, message):
    with pytest.raises(TypeError) as info:
        exec("class Bad(vela.Object):\n    " + body, {"vela": vela, "enum": enum, "Counter": Counter, "Outside": Outside})
    assert message in str(info.value)


def test_members_are_typed_by_enumerations_of_their_class_or_bases():
    with pytest.raises(TypeError, match="Counter::Color is an enumeration of another class"):
        class Other(vela.Object):
            color = vela.Property(Counter.Color)
