"""Attribute access goes through the QObject type's own slots; it must answer exactly as Python's
protocol with the bound __getattr__ and __setattr__ does."""
import pytest

import vela_
from support.scenes import load


def protocol_getattr(obj, name):
    try:
        return object.__getattribute__(obj, name)
    except AttributeError:
        return vela_.QObject.__getattr__(obj, name)


def outcome(fn, *args):
    try:
        value = fn(*args)
    except Exception as error:  # noqa: BLE001 - the exception is the outcome compared
        return type(error), str(error)
    if isinstance(value, (vela_.types.Method, vela_.types.Signal)):
        return type(value), None
    if hasattr(value, "tolist"):
        return value.tolist()
    return value


@pytest.mark.parametrize("name", [
    "intValue", "at", "anything", "target", "text", "child", "deep", "add", "ping", "noArgs", "missing",
    "onPing", "parent", "meta_object", "__class__", "__dict__", "__len__", "", "ünïcode",
])
def test_getattr_answers_as_the_protocol(scene, name):
    root = scene("types.qml")[1]
    assert outcome(getattr, root, name) == outcome(protocol_getattr, root, name)


@pytest.mark.parametrize("name, value", [
    ("intValue", 7), ("intValue", "x"), ("width", 10.0), ("missing", 1), ("target", None), ("things", []),
    ("onPing", 1), ("parent", None), ("meta_object", 1), ("text", 3),
])
def test_setattr_answers_as_the_bound_method(scene, name, value):
    direct, bound = (scene("types.qml")[1] for _ in range(2))
    first = outcome(setattr, direct, name, value)
    second = outcome(vela_.QObject.__setattr__, bound, name, value)
    assert first == second
    for probe in ("intValue", "width", "text"):
        assert getattr(direct, probe) == getattr(bound, probe)


def test_deleted_object_and_deletion():
    parent, child = vela_.QObject(), vela_.QObject()
    vela_.QObject.parent.fset(child, parent)  # assignment by name goes to Qt
    assert outcome(delattr, child, "objectName") == (AttributeError, "'vela_.QObject' object has no attribute 'objectName'")
    del parent
    for name in ("objectName", "missing"):
        assert outcome(getattr, child, name) == outcome(protocol_getattr, child, name) == \
            (RuntimeError, "QObject: the Qt object has been deleted")
    assert outcome(setattr, child, "objectName", "x") == outcome(vela_.QObject.__setattr__, child, "objectName", "x")


@pytest.mark.parametrize("qml, path", [("types.qml", []), ("revisions.qml", ["label"]), ("revisions.qml", [])])
def test_every_property_reads_as_qml_reads_it(scene, qml, path):
    import vela_test
    obj = scene(qml)[1]
    for name in path:
        obj = getattr(obj, name)
    names = obj.meta_object().properties()
    assert len(names) > 10
    for name in names:
        if vela_test.qml_is_property(obj, name):
            assert outcome(getattr, obj, name) == outcome(vela_test.qml_read, obj, name), name
        else:  # not a property for QML: the lookup goes on to children, methods and signals
            assert outcome(getattr, obj, name) == outcome(protocol_getattr, obj, name), name


@pytest.mark.parametrize("name", ["at.x", "area.width", "target.width", "anchors.margins"])
def test_property_paths_read_as_qml_reads_them(scene, name):
    root = scene("types.qml")[1]
    import vela_test
    assert vela_test.qml_is_property(root, name)
    assert outcome(getattr, root, name) == outcome(vela_test.qml_read, root, name)


@pytest.mark.parametrize("qml, path", [("types.qml", []), ("revisions.qml", ["label"]), ("revisions.qml", ["model"])])
def test_names_the_meta_object_has_no_property_of_are_none_for_qml(scene, qml, path):
    # The lookup asks QML only about the names of meta-properties and about paths.
    import vela_test
    obj = scene(qml)[1]
    for name in path:
        obj = getattr(obj, name)
    meta = obj.meta_object()
    names = {signature.split("(")[0] for signature in meta.methods() + meta.signals()}
    names |= {"child", "deep", "onPing", "onWidthChanged", "missing", "Component", "x.y"}
    names -= set(meta.properties())
    assert len(names) > 20
    for name in sorted(names):
        assert not vela_test.qml_is_property(obj, name), name


@pytest.mark.parametrize("name, args, kwargs", [
    ("add", (1, 2), {}), ("add", (1,), {}), ("add", (1, 2), {"x": 1}), ("nothing", (), {}),
    ("emitPing", (3,), {}), ("ping", (4,), {}), ("ping", ("x",), {}), ("noArgs", (), {}), ("noArgs", (1,), {}),
])
def test_calls_answer_as_the_bound_call(scene, name, args, kwargs):
    root = scene("types.qml")[1]
    received = []
    connection = root.ping.connect(received.append)
    member = getattr(root, name)
    direct = outcome(lambda: member(*args, **kwargs))
    bound = outcome(lambda: member.__call__(*args, **kwargs))
    connection.disconnect()
    assert direct == bound
    assert received[:len(received) // 2] == received[len(received) // 2:]


def test_calls_on_a_deleted_object():
    view, root = load("types.qml")  # not the fixture's, which would keep the view
    add, ping = root.add, root.ping
    del view, root
    for member in (add, ping):
        assert outcome(member, 1) == outcome(member.__call__, 1)
        assert outcome(member, 1)[0] is RuntimeError
