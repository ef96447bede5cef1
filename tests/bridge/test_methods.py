import numpy as np
import pytest

import vela_
import vela_test as t


def test_qml_functions_take_and_return_variants(scene):
    root = scene("types.qml")[1]
    assert root.add(2, 3) == 5.0
    assert root.add("a", "b") == "ab"
    assert root.nothing() is None
    assert root.store([1, 2]) == "object"
    assert root.store(vela_.QPointF((1, 2))) == "object"
    assert root.received.tolist() == [1.0, 2.0]
    assert root.store(2**40) == "number"


@pytest.mark.parametrize("call, expected", [
    (lambda o: o.over(5), "over(int 5)"),
    (lambda o: o.over(2.5), "over(int 2)"),
    (lambda o: o.pick("x"), "pick(QString x)"),
    (lambda o: o.reset(), "reset"),
    (lambda o: o.takeTyped(2**16 + 1, (1.5, 2), "red"), "takeTyped 1 1.5,2 #ffff0000"),
])
def test_overloads_and_typed_arguments(call, expected):
    obj = t.make_test_object()
    assert call(obj) is None
    assert obj.lastCall == expected


def test_first_acceptable_overload_wins_even_if_the_value_does_not_fit():
    obj = t.make_test_object()
    with pytest.raises(ValueError, match="^Not a numeric type.$"):
        obj.over("text")
    assert obj.lastCall == ""


def test_results():
    obj = t.make_test_object()
    assert obj.echo([1]) == [1]
    assert obj.sum(1, 2.5) == 3.5


@pytest.mark.parametrize("name, expected", [("intResult", 1), ("pointResult", [1.5, -2.0])])
def test_results_of_declared_types(name, expected):
    obj = t.make_test_object()
    result = getattr(obj, name)()
    assert np.asarray(result).tolist() == expected and obj.lastCall == name
    assert type(result) is (int if name == "intResult" else np.ndarray)


@pytest.mark.parametrize("name", ["listResult", "opaqueResult"])
def test_result_of_a_type_that_does_not_convert_raises_after_the_call(name):
    obj = t.make_test_object()
    with pytest.raises(ValueError, match="^Unsupported type$"):
        getattr(obj, name)()
    assert obj.lastCall == name


def test_call_that_qt_refuses_raises_and_runs_nothing():
    obj = t.make_test_object()
    with pytest.raises(RuntimeError, match=r"^Qt refused to call eleven\(int(,int){10}\)$"):
        obj.eleven(*range(11))  # Qt calls methods of at most ten parameters
    assert obj.lastCall == ""


@pytest.mark.parametrize("call, expected", [
    (lambda r: r.combo.find("banana"), 1),
    (lambda r: r.combo.find("nothing"), -1),
    (lambda r: r.combo.textAt(2), "cherry"),
    (lambda r: r.slider.valueAt(0.5), 5.0),
    (lambda r: r.contains((1, 1)), True),
    (lambda r: r.contains((400, 1)), False),
    (lambda r: r.childAt(255, 155) is r.box, True),
    (lambda r: r.childAt(299, 1), None),
])
def test_controls_methods_of_declared_types(scene, call, expected):
    controls = scene("controls.qml")[1]
    result = call(controls)
    assert result == expected and type(result) is type(expected)


def test_controls_method_returning_an_item(scene):
    controls = scene("controls.qml")[1]
    first = controls.tabs.first
    assert controls.tabs.count == 2
    assert controls.tabs.takeItem(0) is first
    assert controls.tabs.count == 1


@pytest.mark.parametrize("call, message", [
    (lambda o: o.reset(1), "Invalid arguments for methods."),
    (lambda o: o.echo(), "Invalid arguments for methods."),
    (lambda o: o.echo(1, key=2), "Keyword arguments not supported."),
    (lambda o: o.reset(key=2), "Keyword arguments not supported."),
    (lambda o: o.over(1, key=2), "Keyword arguments not supported."),
    (lambda o: o.over(1, 2, key=2), "Invalid arguments for methods."),
    (lambda o: o.changed(1), "Invalid number of arguments."),
    (lambda o: o.changed(key=1), "Keyword arguments not supported."),
])
def test_call_errors(call, message):
    obj = t.make_test_object()
    with pytest.raises(ValueError) as info:
        call(obj)
    assert str(info.value) == message


@pytest.mark.parametrize("call, note", [
    (lambda o: o.over("text"), "while calling void over(int) of TestObject 'test' with (str)"),
    (lambda o: o.over(1, 2), "while calling over of TestObject 'test' with (int, int): tried void over(int), void over(QString)"),
    (lambda o: o.echo(1, key=2), "while calling QVariant echo(QVariant) of TestObject 'test' with (int)"),
    (lambda o: o.listResult(), "while calling QStringList listResult() of TestObject 'test' with ()"),
    (lambda o: o.eleven(*range(11)),
     "while calling void eleven(int,int,int,int,int,int,int,int,int,int,int) of TestObject 'test' with "
     "(int, int, int, int, int, int, int, int, int, int, int)"),
    (lambda o: o.typed(1, 2, (1, 2), 3.0), "while emitting typed(short,QString,QPointF,double) of TestObject 'test' "
                                           "with (int, int, tuple, float)"),
    (lambda o: o.changed(1), "while emitting changed() of TestObject 'test' with (int)"),
])
def test_failed_call_says_where(call, note):
    obj = t.make_test_object()
    obj.objectName = "test"
    with pytest.raises(Exception) as info:
        call(obj)
    assert info.value.__notes__ == [note]


def test_object_argument_of_another_class_is_refused(scene):
    root = scene("types.qml")[1]
    obj = t.make_test_object()
    obj.takeItem(root.child)
    assert obj.item is root.child
    with pytest.raises(ValueError, match="^Object is not a QQuickItem$"):
        obj.takeItem(vela_.QObject())
    obj.takeItem(None)
    assert obj.item is None


def test_the_views_own_slots(scene):
    view = scene("types.qml")[0]
    view.setTitle("Title")  # the view's own Qt slot
    assert view.title == "Title"
