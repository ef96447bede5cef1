import datetime
import os

import numpy as np
import pytest

import vela_
import vela_test as t
from support.process import in_scene, output_lines
from support.qt import QT6
from support.scenes import qml_path


@pytest.mark.parametrize("name, expected", [
    ("intValue", 1), ("realValue", 1.5), ("doubleValue", 2.5), ("text", "hello"),
    ("link", "http://example.com"), ("width", 200.0),
])
def test_read_scalar_properties(scene, name, expected):
    root = scene("types.qml")[1]
    value = getattr(root, name)
    assert value == expected and type(value) is type(expected)


@pytest.mark.parametrize("name, dtype, expected", [
    ("at", np.float64, [1, 2]), ("extent", np.float64, [3, 4]), ("area", np.float64, [1, 2, 3, 4]),
    ("tint", np.float64, [1, 0, 0, 1]), ("v2", np.float32, [1, 2]), ("v3", np.float32, [1, 2, 3]),
    ("v4", np.float32, [1, 2, 3, 4]), ("turn", np.float32, [1, 0, 0, 0]),
])
def test_read_array_properties(scene, name, dtype, expected):
    root = scene("types.qml")[1]
    value = getattr(root, name)
    assert value.dtype == dtype and value.tolist() == expected


def test_read_other_properties(scene):
    root = scene("types.qml")[1]
    assert root.when == datetime.datetime(2020, 1, 2, 3, 4, 5)
    assert root.m4.shape == (4, 4)
    assert root.anything == [1.0, "x", True]
    assert isinstance(root.target, vela_.QQuickItem)
    assert root.property("target") is root.target


@pytest.mark.parametrize("name, value, expected", [
    ("intValue", 7, 7), ("intValue", 3.9, 3), ("realValue", 2, 2.0), ("text", "wörld", "wörld"),
    ("link", "file:///tmp/x", "file:///tmp/x"), ("when", datetime.datetime(2021, 5, 6, 7, 8, 9),
                                                datetime.datetime(2021, 5, 6, 7, 8, 9)),
])
def test_write_scalar_properties(scene, name, value, expected):
    root = scene("types.qml")[1]
    setattr(root, name, value)
    assert getattr(root, name) == expected


@pytest.mark.parametrize("name, value", [
    ("at", (5, 6)), ("extent", (7, 8)), ("area", (1, 1, 2, 2)), ("tint", (0, 1, 0, 1)),
    ("v2", (3, 4)), ("v3", (3, 4, 5)), ("v4", (3, 4, 5, 6)), ("turn", (0, 1, 0, 0)),
])
def test_write_array_properties(scene, name, value):
    root = scene("types.qml")[1]
    setattr(root, name, value)
    assert getattr(root, name).tolist() == list(value)


def test_write_matrix_and_var(scene):
    root = scene("types.qml")[1]
    m = np.arange(16, dtype=np.float32).reshape(4, 4)
    root.m4 = m
    assert (root.m4 == m.T).all()
    held = {"k": [1, 2]}
    root.anything = held
    assert root.anything is held


@pytest.mark.parametrize("name, value, error, message", [
    ("intValue", None, ValueError, "Not a numeric type."),
    ("at", 5, ValueError, "Cannot extract values from object."),
    ("tint", "nocolour", ValueError, "Invalid color name: nocolour"),
    ("text", 5, TypeError, None),
    ("target", None, AttributeError, "Cannot assign property of type QObject"),
    ("things", [], AttributeError, "Cannot assign property of type QQmlListProperty"),
    ("foo", 1, AttributeError, "foo"),
])
def test_write_errors_leave_the_value(scene, name, value, error, message):
    root = scene("types.qml")[1]
    keeps = name in ("intValue", "text")
    before = root.property(name) if keeps else None
    with pytest.raises(error) as info:
        setattr(root, name, value)
    if message is not None:
        assert str(info.value) == message
    if keeps:
        assert root.property(name) == before


@pytest.mark.parametrize("name", ["intValue\0x", "width\0x", "child\0x", "add\0x", "ping\0x", "\0"])
def test_names_with_a_zero_character_name_nothing(scene, name):
    root = scene("types.qml")[1]
    with pytest.raises(AttributeError) as info:
        getattr(root, name)
    assert str(info.value) == name
    with pytest.raises(AttributeError) as info:
        setattr(root, name, 9)
    assert str(info.value) == name
    assert root.set_property(name, 9) is False
    assert root.property(name) is None
    assert root.intValue == 1 and root.width == 200


@pytest.mark.parametrize("name, value, error, note", [
    ("intValue", "abc", ValueError, "while writing property 'intValue' (int) of QQuickItem 'root': got str"),
    ("text", 42, TypeError, "while writing property 'text' (QString) of QQuickItem 'root': got int"),
    ("at", None, ValueError, "while writing property 'at' (QPointF) of QQuickItem 'root': got NoneType"),
    ("target", 1, AttributeError, "while writing property 'target' (QQuickItem*) of QQuickItem 'root': got int"),
    ("things", [], AttributeError,
     "while writing property 'things' (QQmlListProperty<QObject>) of QQuickItem 'root': got list"),
])
def test_failed_write_says_where(scene, name, value, error, note):
    root = scene("types.qml")[1]
    root.objectName = "root"
    with pytest.raises(error) as info:
        setattr(root, name, value)
    assert info.value.__notes__ == [note]


@pytest.mark.parametrize("target, described", [
    (lambda r: r, "QQuickItem"),  # declares properties in QML: its Qt class, without a name
    (lambda r: r.deep, "QQuickRectangle 'deep'"),
])
def test_failed_write_names_the_qt_class(scene, target, described):
    root = scene("types.qml")[1]
    with pytest.raises(ValueError) as info:
        target(root).width = "wide"
    assert info.value.__notes__ == ["while writing property 'width' (double) of %s: got str" % described]


@pytest.mark.parametrize("name, close", [
    ("intValu", "intValue"),    # a property
    ("chlid", "child"),         # a child, found by objectName
    ("emitPng", "emitPing"),    # a method
    ("pnig", "ping"),           # a signal
    ("zzzz", None),
])
def test_a_wrong_name_is_the_message_and_a_note_tells_the_close_ones(scene, name, close):
    root = scene("types.qml")[1]
    with pytest.raises(AttributeError) as info:
        getattr(root, name)
    assert str(info.value) == name
    (note,) = info.value.__notes__
    assert note.startswith("QQuickItem has no property, child, method or signal of that name")
    assert (close in note.split("; close: ")[1].split(", ")) if close else "close:" not in note


def test_signal_handler_names_are_accepted_silently(scene):
    root = scene("types.qml")[1]
    root.onPing = 5
    root.onWidthChanged = None
    # nothing was stored or replaced: the names stay unreadable and QML's own handler still runs
    for name in ("onPing", "onWidthChanged"):
        with pytest.raises(AttributeError, match="^%s$" % name):
            getattr(root, name)
    got = []
    root.widthChanged.connect(lambda: got.append(root.width))
    root.ping(1)
    root.width = 33
    assert root.counter == 1 and got == [33.0]


def test_lookup_order(scene):
    root = scene("types.qml")[1]
    # a property wins over a child of the same objectName
    assert root.text == "hello"
    assert root.child.meta_object().class_name == "QQuickItem"
    assert root.child is root.find_children("child", False)[0]
    assert type(root.deep) is vela_.QObject  # a Rectangle: not a registered class
    assert type(root.add) is vela_.types.Method
    assert type(root.ping) is vela_.types.Signal
    assert type(root.destroyed) is vela_.types.Signal
    with pytest.raises(AttributeError, match="^nothing_here$"):
        root.nothing_here
    for name in ("ad", "addd", "destroye", "deleteLate"):  # names match whole, not as prefixes
        with pytest.raises(AttributeError, match="^%s$" % name):
            getattr(root, name)


def test_methods_and_signals_looked_up_are_released():
    # each lookup makes a new member object; what it holds goes with it (300,000 kept would be
    # tens of megabytes; the sanitizer pass would otherwise keep the freed memory aside)
    assert output_lines(in_scene("types.qml", """
        def rss_mib():
            with open("/proc/self/status") as f:
                return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:")) / 1024
        for _ in range(1000):
            root.add, root.ping
        start = rss_mib()
        for _ in range(300000):
            root.add, root.ping
        print(root.add(1, 2), rss_mib() - start < 8)
    """), env={"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"}) == ["3 True"]


def test_children_are_found_direct_children_first(scene):
    root = scene("lookup.qml")[1]
    # a depth-first search would meet the deeper object of each name first
    assert root.shared.depth == 1
    assert root.first.shared.depth == 2
    assert root.first.nested.depth == 3
    assert [c.depth for c in root.find_children("shared", True)] == [2, 1]  # in tree order


@pytest.mark.parametrize("call, expected", [
    (lambda r: r.greet("x"), "derived x"),  # same parameters: the derived function hides the base one
    (lambda r: r.greet2(1), "derived one"),
    (lambda r: r.greet2(1, 2), "base two"),  # other parameters: both remain
    (lambda r: r.kept(), "base"),
])
def test_derived_qml_functions_hide_base_ones(scene, call, expected):
    assert call(scene("derived.qml")[1]) == expected


@pytest.mark.parametrize("wrapper, expected", [
    (lambda view, root: root, "<vela_.QQuickItem QQuickItem 'root' at 0x%x>"),
    (lambda view, root: root.deep, "<vela_.QObject QQuickRectangle 'deep' at 0x%x>"),
    (lambda view, root: view, "<vela_.QQuickView QQuickView at 0x%x>"),
    (lambda view, root: type("Sub", (vela_.QObject,), {})(), "<test_wrappers.Sub QObject at 0x%x>"),
])
def test_repr(scene, wrapper, expected):
    view, root = scene("types.qml")
    root.objectName = "root"
    obj = wrapper(view, root)
    assert repr(obj) == expected % id(obj)


def test_find_children(scene):
    root = scene("types.qml")[1]
    assert len(root.find_children("child", False)) == 1
    deep = root.find_children("child", True)
    assert len(deep) == 2 and deep[0] is root.child
    assert root.find_children("deep", False) == []
    assert len(root.find_children("deep", True)) == 1


def test_parent(scene):
    root = scene("types.qml")[1]
    assert root.child.parent is root
    assert root.child.property("parent") is root
    plain = vela_.QObject()
    # Assignment goes to Qt, as for any other name: a plain object has no Qt property "parent", an
    # item's is object-typed. The class's setter is reached through its fset.
    with pytest.raises(AttributeError, match="^parent$"):
        plain.parent = root
    with pytest.raises(AttributeError, match="^Cannot assign property of type QObject$"):
        root.child.parent = None
    assert plain.parent is None and root.child.parent is root
    type(plain).parent.fset(plain, root)
    assert plain.parent is root
    type(plain).parent.fset(plain, None)
    assert plain.parent is None


def test_no_python_attributes():
    plain = vela_.QObject()
    with pytest.raises(AttributeError, match="^foo$"):
        plain.foo = 1


def test_property_and_set_property(scene):
    root = scene("types.qml")[1]
    assert root.property("intValue") == 1
    assert root.set_property("intValue", 12) is True
    assert root.intValue == 12
    assert root.set_property("tint", vela_.QColor("blue")) is True
    assert root.tint.tolist() == [0, 0, 1, 1]
    assert root.set_property("anything", vela_.QObject()) is True
    assert root.set_property("dynamicThing", [1]) is False
    with pytest.raises(TypeError):
        root.property(None)


def test_set_property_converts_held_objects_through_qt(scene):
    root = scene("types.qml")[1]
    assert root.set_property("at", (7, 8)) is True
    assert root.at.tolist() == [7, 8]


def test_meta_object(scene):
    root = scene("types.qml")[1]
    meta = root.meta_object()
    assert meta.class_name.startswith("QQuickItem_QML")
    assert "intValue" in meta.properties()
    assert "add(QVariant,QVariant)" in meta.methods()
    assert "ping(int)" in meta.signals()
    methods = meta.methods()
    assert methods.index("deleteLater()") < methods.index("add(QVariant,QVariant)")
    q = meta
    while q.super_class is not None:
        q = q.super_class
    assert q.class_name == "QObject"
    assert q.super_class is None


def test_view_basics(scene):
    view, root = scene("types.qml")
    assert view.root_object() is root
    assert view.source.endswith("types.qml")
    size = view.size()
    assert size.dtype == np.int32 and size.shape == (2,)
    assert isinstance(view.engine(), vela_.QQmlEngine)
    assert vela_.QQuickView().root_object() is None


def test_relative_source(monkeypatch):
    monkeypatch.chdir(qml_path(""))
    a = vela_.QQuickView("types.qml")
    b = vela_.QQuickView()
    b.source = "types.qml"
    assert a.source == b.source == "types.qml"
    assert b.root_object().intValue == 1


@pytest.mark.parametrize("name, errors", [
    ("broken.qml", [":2:8: Expected a qualified name id"]),
    ("missing.qml", [": No such file or directory"]),
    ("types.qml", []),
])
def test_load_errors(scene, name, errors):
    view, root = scene(name)
    assert view.errors() == ["file://" + qml_path(name) + error for error in errors]
    assert (root is None) == bool(errors)
    view.source = qml_path("types.qml")
    assert view.errors() == []


def test_style():
    assert isinstance(vela_.QQuickStyle.available_styles(), list)
    assert isinstance(vela_.QQuickStyle.name(), str)
    with pytest.raises(TypeError, match="No constructor defined!$"):
        vela_.QQuickStyle()
    with pytest.raises(TypeError, match="No constructor defined!$"):
        vela_.QQuickPaintedItem()


def test_signatures():
    assert vela_.QObject.__getattr__.__doc__.startswith("__getattr__(self: vela_.QObject, arg0: QString)")
    assert "arg1: QVariant" in vela_.QObject.set_property.__doc__
    assert "-> QVariant" in vela_.QObject.property.__doc__
    assert "arg0: QUrl" in vela_.QQuickView.__init__.__doc__
    assert "root_object(self: vela_.QQuickView) -> QQuickItem" in vela_.QQuickView.root_object.__doc__
    assert vela_.QQuickStyle.available_styles.__doc__.startswith("available_styles() -> QStringList")


def test_native_object_properties():
    obj = t.make_test_object()
    obj.shortValue = 2**16 + 5
    assert obj.shortValue == 5
    obj.ucharValue = 300
    assert obj.ucharValue == 44
    obj.ulonglongValue = 2**64 - 1
    assert obj.ulonglongValue == 2**64 - 1
    if not QT6:  # Qt 6 has no QMatrix
        obj.matrix = [[1, 2, 5], [3, 4, 7]]
        assert obj.matrix.tolist() == [[1, 2, 5], [3, 4, 7]]
    obj.transform = [[1, 2, 0.25], [3, 4, 0.5], [5, 7, 1]]
    assert obj.transform.tolist() == [[1, 2, 0.25], [3, 4, 0.5], [5, 7, 1]]
    obj.polygonF = np.zeros((3, 2))
    assert obj.polygonF.shape == (3, 2)
    obj.image = np.zeros((4, 5, 3), np.uint8)
    assert obj.image.shape == (4, 5, 3)
    obj.bytes = b"\0ab"
    assert obj.bytes == b"\0ab"
    obj.points = [[1, 2], [3, 4]]
    assert obj.points.dtype == np.int32 and obj.points.tolist() == [[1, 2], [3, 4]]
    obj.vectors3D = [[1, 2, 3]]
    assert obj.vectors3D.dtype == np.float32
    with pytest.raises(ValueError, match="^Unsupported type$"):
        obj.stringList = ["a"]
    with pytest.raises(ValueError, match="^Unsupported type$"):
        obj.stringList


def test_object_pointer_property(scene):
    root = scene("types.qml")[1]
    obj = t.make_test_object()
    with pytest.raises(AttributeError, match="^Cannot assign property of type QObject$"):
        obj.item = root.child
    assert obj.set_property("item", root.child) is True
    assert obj.item is root.child
    assert obj.set_property("item", None) is False  # None travels as a held Python object


def test_wrapper_used_from_another_thread_raises(scene):
    root = scene("types.qml")[1]
    import threading
    errors = []

    def work():
        try:
            root.width
        except RuntimeError as e:
            errors.append(str(e))

    thread = threading.Thread(target=work)
    thread.start()
    thread.join()
    assert errors == ["QQuickItem.width: used on another thread than the object's; from a worker thread, reach the UI "
                      "through QTimer.single_shot or the signals and properties of a vela.Object"]


