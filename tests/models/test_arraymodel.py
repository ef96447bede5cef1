"""vela.ArrayModel over numpy arrays: cells as QML reads them, the changes it announces, and
arrays it refuses."""

import numpy as np
import pytest

import vela
from support.models import USER_ROLE, Recorder, errors_from_another_thread, run_steps

DISPLAY = 0


@pytest.mark.parametrize("dtype, value, expected", [
    ("?", True, True),
    ("i1", -5, -5), ("i2", -300, -300), ("i4", -70000, -70000), ("i8", -2**40, -2**40),
    ("u1", 200, 200), ("u2", 60000, 60000), ("u4", 2**31 + 5, 2**31 + 5), ("u8", 2**40, 2**40),
    (">i4", -70000, -70000), (">u8", 2**40, 2**40),
    ("f2", 0.5, 0.5), ("f4", 1.25, 1.25), ("f8", -1e300, -1e300), (">f8", 2.5, 2.5), ("g", 0.75, 0.75),
    ("U8", "héllo", "héllo"), ("U3", "abc", "abc"), (">U4", "ab", "ab"), ("S4", b"ab", "ab"), ("S2", b"xy", "xy"),
])
def test_each_dtype_reads_as_its_value(dtype, value, expected):
    array = np.zeros(3, dtype=[("pad", "u1"), ("v", dtype)])  # packed: the field is unaligned
    array["v"][1] = value
    recorder = Recorder(vela.ArrayModel(array))
    assert recorder.read(1, 1, DISPLAY) == expected
    assert recorder.read(1, 0, USER_ROLE + 1) == expected
    assert recorder.read(0, 1, DISPLAY) == np.zeros(1, dtype)[0].item() or recorder.read(0, 1, DISPLAY) == ""


@pytest.mark.parametrize("array, columns, counts", [
    (np.zeros(4, dtype=[("x", "f8"), ("y", "f8"), ("label", "U8")]), ["x", "y", "label"], [4, 3]),
    (np.zeros((5, 3)), ["0", "1", "2"], [5, 3]),
    (np.zeros(6, np.int32), ["0"], [6, 1]),
    (np.zeros((0, 2)), ["0", "1"], [0, 2]),
    (np.zeros((8, 3))[::2, ::-1], ["0", "1", "2"], [4, 3]),
])
def test_columns_are_fields_or_indexes(array, columns, counts):
    model = vela.ArrayModel(array)
    assert model.columns == columns and len(model) == counts[0]
    assert Recorder(model).root.counts() == counts
    assert model.array is array  # held, not copied


HORIZONTAL, VERTICAL = 1, 2  # Qt.Orientation


@pytest.mark.parametrize("section, orientation, expected", [
    (0, HORIZONTAL, "x"), (2, HORIZONTAL, "label"), (3, HORIZONTAL, None),
    (0, VERTICAL, 0), (3, VERTICAL, 3), (-1, VERTICAL, None),
])
def test_headers_name_the_columns_and_number_the_rows(section, orientation, expected):
    # What a HorizontalHeaderView and a VerticalHeaderView show.
    recorder = Recorder(vela.ArrayModel(np.zeros(4, dtype=[("x", "f8"), ("y", "f8"), ("label", "U8")])))
    assert recorder.header(section, orientation) == expected


def test_plain_arrays_read_by_column_and_by_role():
    array = np.arange(12.0)[::-1].reshape(4, 3)[:, ::-1]  # negative strides both ways
    recorder = Recorder(vela.ArrayModel(array))
    for row in range(4):
        for column in range(3):
            assert recorder.read(row, column, DISPLAY) == array[row, column]
            assert recorder.read(row, 0, USER_ROLE + column) == array[row, column]
    assert recorder.root.kind(4, 0, DISPLAY) == "undefined" and recorder.root.kind(0, 3, DISPLAY) == "undefined"


@pytest.mark.parametrize("array, error, message", [
    (np.zeros(3, dtype=[("a", "f8"), ("z", "c16")]), TypeError, "field 'z' has dtype complex128"),
    (np.zeros(3, dtype=[("when", "M8[s]")]), TypeError, r"field 'when' has dtype datetime64\[s\]"),
    (np.zeros(3, dtype=[("o", object)]), TypeError, "field 'o' has dtype object"),
    (np.zeros(3, dtype=[("pair", "f8", (2,))]), TypeError, r"field 'pair' has dtype \('<f8', \(2,\)\)"),
    (np.zeros(3, dtype=[("inner", [("a", "i4")])]), TypeError, "field 'inner' has dtype"),
    (np.zeros(3, "m8[s]"), TypeError, r"the array has dtype timedelta64\[s\]"),
    (np.zeros(3, "V4"), TypeError, r"the array has dtype \|V4"),
    (np.zeros((2, 2, 2)), ValueError, "1-D or 2-D array, got 3 dimensions"),
    (np.zeros((2, 2), dtype=[("a", "i4")]), ValueError, "1-D structured array, got 2 dimensions"),
    (np.float64(1.0), TypeError, "expected a numpy array, not numpy.float64"),
    ([1, 2, 3], TypeError, "expected a numpy array, not list"),
    (np.broadcast_to(np.float32(0), (10_000_000, 2)).T, ValueError,
     r"at most 65536 columns, the array of shape \(2, 10000000\) has 10000000; rows are the first axis"),
])
def test_arrays_it_cannot_show_are_refused(array, error, message):
    with pytest.raises(error, match=message):
        vela.ArrayModel(array)


def points(n, start=0):
    array = np.zeros(n, dtype=[("x", "f8"), ("y", "f8"), ("label", "U8")])
    array["x"] = np.arange(start, start + n)
    array["label"] = [f"p{i}" for i in range(start, start + n)]
    return array


# (rows at the start, the change, the signals it sends, the x column afterwards)
CHANGES = [
    (5, lambda m: m.update(2, (9, 0, "z")), [["changed", 2, 0, 2, 2, []]], [0, 1, 9, 3, 4]),
    (5, lambda m: m.update(-1, (9, 0, "z")), [["changed", 4, 0, 4, 2, []]], [0, 1, 2, 3, 9]),
    (5, lambda m: m.update(np.int64(0), (9, 0, "z")), [["changed", 0, 0, 0, 2, []]], [9, 1, 2, 3, 4]),
    (5, lambda m: m.update(slice(0, 2), points(2, 7)), [["changed", 0, 0, 1, 2, []]], [7, 8, 2, 3, 4]),
    (5, lambda m: m.update(slice(None, None, -2), points(3, 7)), [["changed", 0, 0, 4, 2, []]], [9, 1, 8, 3, 7]),
    (5, lambda m: m.update(slice(9, 12), points(0)), [], [0, 1, 2, 3, 4]),
    (5, lambda m: m.set_array(points(3, 10)), [["removed", 3, 4], ["changed", 0, 0, 2, 2, []]], [10, 11, 12]),
    (3, lambda m: m.set_array(points(5, 10)), [["inserted", 3, 4], ["changed", 0, 0, 2, 2, []]],
     [10, 11, 12, 13, 14]),
    (3, lambda m: m.set_array(points(3, 10)), [["changed", 0, 0, 2, 2, []]], [10, 11, 12]),
    (0, lambda m: m.set_array(points(2)), [["inserted", 0, 1]], [0, 1]),
    (3, lambda m: m.append(points(2, 3)), [["inserted", 3, 4], ["changed", 0, 0, 2, 2, []]], [0, 1, 2, 3, 4]),
    (3, lambda m: m.append((7, 0, "one")), [["inserted", 3, 3], ["changed", 0, 0, 2, 2, []]], [0, 1, 2, 7]),
    (3, lambda m: (m.array.__setitem__("x", 5), m.refresh()), [["changed", 0, 0, 2, 2, []]], [5, 5, 5]),
]


@pytest.mark.parametrize("size, change, signals, xs", CHANGES)
def test_changes_are_announced_and_shown(size, change, signals, xs):
    model = vela.ArrayModel(points(size))
    recorder = Recorder(model)
    change(model)
    assert recorder.take() == signals
    assert model.array["x"].tolist() == xs
    assert [recorder.read(row, 0, USER_ROLE) for row in range(len(xs))] == xs


def test_update_writes_into_the_array_it_was_given():
    array = points(4)
    model = vela.ArrayModel(array)
    model.update(slice(1, 3), points(2, 20))
    assert array["x"].tolist() == [0, 20, 21, 3] and model.array is array


@pytest.mark.parametrize("change, error, message", [
    (lambda m: m.update(5, (1, 1, "a")), IndexError, "index 5 out of range for 5 rows"),
    (lambda m: m.update(-6, (1, 1, "a")), IndexError, "index -6 out of range"),
    (lambda m: m.update("x", 1), TypeError, "an int or a slice, not str"),
    (lambda m: m.update(True, 1), TypeError, "not bool"),
    (lambda m: m.update(slice(0, 2), "no"), ValueError, ""),
    (lambda m: m.set_array(np.zeros(3, dtype=[("x", "f8")])), ValueError, "other columns"),
    (lambda m: m.set_array(np.zeros((3, 3))), ValueError, "other columns"),
    (lambda m: m.set_array([1, 2]), TypeError, "expected a numpy array, not list"),
    (lambda m: m.append(np.zeros(2, dtype=[("q", "c16")])), TypeError, ""),
])
def test_misuse_raises_and_announces_nothing(change, error, message):
    model = vela.ArrayModel(points(5))
    recorder = Recorder(model)
    with pytest.raises(error, match=message):
        change(model)
    assert recorder.take() == [] and model.array["x"].tolist() == [0, 1, 2, 3, 4]


def test_a_read_only_array_refuses_updates():
    array = points(2)
    array.flags.writeable = False
    with pytest.raises(ValueError, match="read-only"):
        vela.ArrayModel(array).update(0, (1, 1, "a"))


def test_calls_from_another_thread_raise_runtime_error():
    model = vela.ArrayModel(points(3))
    errors = errors_from_another_thread(lambda: model.update(0, (1, 1, "a")), model.refresh, lambda: len(model))
    assert len(errors) == 3 and all("another thread" in e for e in errors)


@pytest.mark.parametrize("reshape", [
    "array.resize(2, refcheck=False)",
    "array.resize(50000, refcheck=False)",
    "array.shape = (2, 2)",
    "array.dtype = np.int64",
])
def test_an_array_changed_under_the_model_is_not_read_until_refreshed(reshape):
    # Run apart: a wrong read of freed memory is what the sanitizer pass would stop on.
    report = run_steps(f"""
        from support.models import Recorder
        array = np.arange(4.0)
        model = vela.ArrayModel(array)
        recorder = Recorder(model)
        {reshape}
        report["stale"] = [recorder.root.kind(row, 0, 0) for row in range(4)]
        try:
            model.refresh()
            report["refreshed"] = [len(model), recorder.read(1, 0, 0)]
        except ValueError as error:
            report["refreshed"] = str(error)
        steps()
    """)
    assert report["stale"] == ["undefined"] * 4
    if "shape" in reshape:
        assert "other columns" in report["refreshed"]
    elif "dtype" in reshape:
        assert report["refreshed"] == [4, 4607182418800017408]  # the bits of 1.0
    else:
        assert report["refreshed"][0] == int(reshape.split("(")[1].split(",")[0]) and report["refreshed"][1] == 1.0
