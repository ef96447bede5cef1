"""Values crossing by their Qt type in method calls and signal delivery: bool, int, double, QString
and a QVariant holding one cross without a QVariant of their own, and must come out as the
conversions by type id give them."""
import pytest

SCENE = """
import QtQuick 2.15

Item {
    signal typed(bool b, int i, real r, string s, var v)
    function echo(v) { return v }
}
"""


@pytest.mark.parametrize("value", [True, False, 3, -2 ** 31, 2.5, "wörld", "", [1, "x"], {"k": 1.5}])
def test_qml_function_results_keep_their_kind(scene, value):
    result = scene(SCENE)[1].echo(value)
    assert result == value and type(result) is type(value)


@pytest.mark.parametrize("args, expected", [
    ((True, 3, 2.5, "x", 7), (True, 3, 2.5, "x", 7)),
    ((1, 3.9, 2, "5", "v"), (True, 3, 2.0, "5", "v")),
    ((0, -7, -0.5, "", 1.5), (False, -7, -0.5, "", 1.5)),
])
def test_signal_arguments_arrive_converted_to_their_types(scene, args, expected):
    root = scene(SCENE)[1]
    got = []
    root.typed.connect(lambda *received: got.append(received))
    root.typed(*args)
    assert got == [expected]
    assert [type(value) for value in got[0]] == [type(value) for value in expected]
