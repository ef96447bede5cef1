import datetime

import numpy as np
import pytest

import vela_test as t

JSVALUE = t.type_id("QJSValue")
LIST, MAP = 9, 8  # QVariantList, QVariantMap


@pytest.mark.parametrize("script, expected", [
    ("null", None),
    ("3", 3.0),
    ("true", True),
    ("'x'", "x"),
    ("[1, 'x', true]", [1.0, "x", True]),
    ("({a: 1, b: [1, 'x', true]})", {"a": 1.0, "b": [1.0, "x", True]}),
    ("new Date(2020, 0, 2, 3, 4, 5, 6)", datetime.datetime(2020, 1, 2, 3, 4, 5, 6000)),
])
def test_javascript_values(script, expected):
    result = t.to_python(JSVALUE, t.js(script))
    assert result == expected and type(result) is type(expected)


def test_javascript_dict_keeps_iterator_order():
    assert list(t.to_python(JSVALUE, t.js("({b: 1, a: 2})"))) == ["b", "a"]


@pytest.mark.parametrize("script, message", [
    ("undefined", "Unsupported QJSValue"),
    ("(function() { var o = {}; o.self = o; return o; })()", "Cannot convert a JavaScript value that contains itself"),
    ("(function() { var a = []; a.push(a); return a; })()", "Cannot convert a JavaScript value that contains itself"),
    ("new Date(NaN)", "An invalid date and time has no datetime.datetime"),
])
def test_javascript_errors(script, message):
    with pytest.raises(ValueError) as info:
        t.to_python(JSVALUE, t.js(script))
    assert str(info.value) == message


def test_javascript_shared_values_are_not_cycles():
    assert t.to_python(JSVALUE, t.js("(function() { var o = {x: 1}; return [o, o]; })()")) == [{"x": 1.0}] * 2


@pytest.mark.parametrize("type_id, value, expected", [
    (LIST, [1, "a", None, True, 2.5], [1, "a", None, True, 2.5]),
    (LIST, (1, (2, {"k": datetime.datetime(2024, 5, 6)})), [1, [2, {"k": datetime.datetime(2024, 5, 6)}]]),
    (LIST, np.arange(3, dtype=np.int16), [0, 1, 2]),
    (LIST, [np.float32(1.5), np.array([True])], [1.5, [True]]),
    (LIST, t.to_variant(LIST, [1, [2]]), [1, [2]]),  # a Variant holding a list
    (LIST, [2**64, -2**70, 2**63 - 1], [float(2**64), float(-2**70), 2**63 - 1]),  # JavaScript numbers
    (MAP, {"b": {"c": [1]}, "a": None}, {"a": None, "b": {"c": [1]}}),
    (MAP, t.to_variant(MAP, {"a": 1}), {"a": 1}),
])
def test_lists_and_maps_by_type_id(type_id, value, expected):
    v = t.to_variant(type_id, value)
    assert t.type_of(v) == type_id
    assert repr(t.to_python(type_id, v)) == repr(expected)  # item types included


@pytest.mark.parametrize("script, type_id, expected", [
    ("[1.5, 'x', null, [true, {}]]", LIST, [1.5, "x", None, [True, {}]]),
    ("({b: {c: ['x']}, a: 'y'})", MAP, {"a": "y", "b": {"c": ["x"]}}),
])
def test_javascript_lists_and_maps_by_type_id(script, type_id, expected):
    v = t.js_variant(script)
    assert t.type_of(v) == type_id
    assert repr(t.to_python(type_id, v)) == repr(expected)


@pytest.mark.parametrize("type_id, value, error, message", [
    (LIST, {"a": 1}, TypeError, "expected a list, a tuple or a 1-D numeric array, not dict"),
    (LIST, "ab", TypeError, "expected a list, a tuple or a 1-D numeric array, not str"),
    (LIST, np.zeros((2, 2)), TypeError, "expected a list, a tuple or a 1-D numeric array, not numpy.ndarray"),
    (MAP, [("a", 1)], TypeError, "expected a dict, not list"),
    (MAP, {1: 2}, TypeError, "vela.js: dict keys must be str, not int"),
    (LIST, [10**400], OverflowError, "int too large to convert to float"),
])
def test_lists_and_maps_by_type_id_errors(type_id, value, error, message):
    with pytest.raises(error) as info:
        t.to_variant(type_id, value)
    assert str(info.value) == message


LIMIT = 256


def nested_list(depth, leaf=1):
    for _ in range(depth):
        leaf = [leaf]
    return leaf


def nested_map(depth):
    leaf = 1
    for _ in range(depth):
        leaf = {"a": leaf}
    return leaf


def nested_script(depth, wrap):
    return "(function() { var v = 1; for (var i = 0; i < %d; ++i) v = %s; return v; })()" % (depth, wrap)


@pytest.mark.parametrize("convert, expected", [
    (lambda d: t.to_python(LIST, t.to_variant(LIST, nested_list(d))), nested_list),
    (lambda d: t.to_python(MAP, t.to_variant(MAP, nested_map(d))), nested_map),
    (lambda d: t.to_python(LIST, t.js_variant(nested_script(d, "[v]"))), nested_list),
    (lambda d: t.to_python(MAP, t.js_variant(nested_script(d, "({a: v})"))), nested_map),
    (lambda d: t.to_python(JSVALUE, t.js(nested_script(d, "[v]"))), nested_list),
    # lists holding a JavaScript array: the levels of both count
    (lambda d: t.to_python(LIST, t.to_variant(LIST, nested_list(d - 100, t.js(nested_script(100, "[v]"))))),
     nested_list),
], ids=["python-list", "python-dict", "qt-list", "qt-map", "javascript", "qt-list-of-javascript"])
def test_one_nesting_limit_both_ways(convert, expected):
    with pytest.raises(ValueError) as info:
        convert(LIMIT + 1)
    assert str(info.value) == f"JavaScript value nested more than {LIMIT} levels deep"
    assert convert(LIMIT) == expected(LIMIT)
