"""Property writes from Python: plain properties are written through the meta-object, the others
through QML; both convert, remove bindings and run change handlers as QML's own writes do."""
import pytest

SCENE = """
import QtQuick 2.15

Item {
    id: root
    property int source: 1
    property int boundInt: source * 2
    property real boundReal: source / 2
    property bool boundBool: source > 1
    property string boundText: "n" + source
    property alias aliased: inner.value
    property int plainInt: 0
    property url link: "http://example.com"
    property var anything: 1
    property list<QtObject> things
    property int changes: 0
    onPlainIntChanged: changes += 1

    Item { id: inner; objectName: "inner"; property int value: root.source + 10 }
    Rectangle { objectName: "box"; width: root.source * 3 }
    Text { objectName: "label"; horizontalAlignment: Text.AlignLeft }
}
"""


@pytest.mark.parametrize("target, name, value, follows", [
    (lambda r: r, "boundInt", 5, lambda s: s * 2),
    (lambda r: r, "boundReal", 5.5, lambda s: s / 2),
    (lambda r: r, "boundBool", False, lambda s: s > 1),
    (lambda r: r, "boundText", "written", lambda s: "n%d" % s),
    (lambda r: r.box, "width", 7.0, lambda s: s * 3.0),  # a Qt class's own property
])
def test_a_write_removes_the_binding(scene, target, name, value, follows):
    root = scene(SCENE)[1]
    root.source = 2
    assert getattr(target(root), name) == follows(2)  # bound until written
    setattr(target(root), name, value)
    root.source = 3
    assert getattr(target(root), name) == value


def test_a_write_to_an_alias_removes_its_target_binding(scene):
    root = scene(SCENE)[1]
    root.source = 2
    assert root.aliased == 12
    root.aliased = 5
    root.source = 3
    assert root.aliased == 5 and root.inner.value == 5


@pytest.mark.parametrize("value, expected", [(3.9, 3), (-3.9, -3), (True, 1), (7, 7)])
def test_int_property_takes_numbers_converted(scene, value, expected):
    root = scene(SCENE)[1]
    root.plainInt = value
    assert root.plainInt == expected and type(root.plainInt) is int


@pytest.mark.parametrize("value, message", [
    (2 ** 31, "Python int too large to convert to C int"),
    (-2 ** 31 - 1, "Python int too large to convert to C int"),
    (1e20, "int too big to convert"),
])
def test_int_property_refuses_what_does_not_fit(scene, value, message):
    root = scene(SCENE)[1]
    root.plainInt = 4
    with pytest.raises(OverflowError, match=message) as info:
        root.plainInt = value
    assert info.value.__notes__ == ["while writing property 'plainInt' (int) of QQuickItem: got %s" % type(value).__name__]
    assert root.plainInt == 4


def test_url_property_keeps_a_relative_path(scene):
    root = scene(SCENE)[1]
    root.link = "relative/x.png"
    assert root.link == "relative/x.png"


@pytest.mark.parametrize("value, expected", [(2, 2), (4.0, 4)])
def test_enum_property_takes_numbers(scene, value, expected):
    label = scene(SCENE)[1].label
    label.horizontalAlignment = value
    assert label.horizontalAlignment == expected


def test_var_and_list_properties(scene):
    root = scene(SCENE)[1]
    held = {"k": [1, 2]}
    root.anything = held
    assert root.anything is held
    with pytest.raises(AttributeError, match="Cannot assign property of type QQmlListProperty"):
        root.things = []


def test_change_handlers_run_once_per_change(scene):
    root = scene(SCENE)[1]
    seen = []
    root.plainIntChanged.connect(lambda: seen.append(root.plainInt))
    root.plainInt = 5
    root.plainInt = 5
    root.plainInt = 6
    assert root.changes == 2 and seen == [5, 6]


def test_change_handler_errors_reach_the_writer(scene):
    root = scene(SCENE)[1]

    def refuse():
        raise KeyError("refused")

    root.plainIntChanged.connect(refuse)
    with pytest.raises(KeyError, match="refused"):
        root.plainInt = 8
    assert root.plainInt == 8
