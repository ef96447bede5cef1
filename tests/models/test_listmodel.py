"""vela.ListModel as a Python sequence, and the Qt model signals each change sends."""

import numpy as np
import pytest

import vela
from support.models import USER_ROLE, Recorder, errors_from_another_thread, qml
from support.process import run_python

N, T = USER_ROLE, USER_ROLE + 1  # the roles n and t


def row(i, t=None):
    return {"n": i, "t": f"t{i}" if t is None else t}


def moved(rows, src, dst, count=1):
    block = rows[src:src + count]
    del rows[src:src + count]
    rows[dst:dst] = block


# (rows at the start, the change, the signals it sends). The change runs on the model and on a list.
CASES = [
    (3, lambda s: s.append(row(9)), [["inserted", 3, 3]]),
    (3, lambda s: s.extend([row(8), row(9)]), [["inserted", 3, 4]]),
    (3, lambda s: s.extend(iter([])), []),
    (3, lambda s: s.insert(1, row(9)), [["inserted", 1, 1]]),
    (3, lambda s: s.insert(-1, row(9)), [["inserted", 2, 2]]),
    (3, lambda s: s.insert(100, row(9)), [["inserted", 3, 3]]),
    (3, lambda s: s.insert(-100, row(9)), [["inserted", 0, 0]]),
    (3, lambda s: s.insert(np.int64(1), row(9)), [["inserted", 1, 1]]),
    (3, lambda s: s.__setitem__(1, row(9)), [["changed", 1, 0, 1, 0, [N, T]]]),
    (3, lambda s: s.__setitem__(-1, row(2, "new")), [["changed", 2, 0, 2, 0, [T]]]),
    (3, lambda s: s.__setitem__(1, row(1)), []),
    (3, lambda s: s.__setitem__(slice(0, 2), [row(0), row(8), row(9)]),
     [["changed", 1, 0, 1, 0, [N, T]], ["inserted", 2, 2]]),
    (3, lambda s: s.__setitem__(slice(0, 3), [row(7)]), [["changed", 0, 0, 0, 0, [N, T]], ["removed", 1, 2]]),
    (3, lambda s: s.__setitem__(slice(1, 1), [row(7)]), [["inserted", 1, 1]]),
    (5, lambda s: s.__setitem__(slice(None, None, 2), [row(7), row(2), row(9)]),
     [["changed", 0, 0, 0, 0, [N, T]], ["changed", 4, 0, 4, 0, [N, T]]]),
    (3, lambda s: s.__delitem__(1), [["removed", 1, 1]]),
    (3, lambda s: s.__delitem__(-1), [["removed", 2, 2]]),
    (3, lambda s: s.__delitem__(np.int8(-2)), [["removed", 1, 1]]),
    (3, lambda s: s.__delitem__(slice(0, 2)), [["removed", 0, 1]]),
    (5, lambda s: s.__delitem__(slice(None, None, 2)), [["removed", 4, 4], ["removed", 2, 2], ["removed", 0, 0]]),
    (5, lambda s: s.__delitem__(slice(None, None, -1)), [["removed", 0, 4]]),
    (5, lambda s: s.__delitem__(slice(4, 1, -1)), [["removed", 2, 4]]),
    (3, lambda s: s.__delitem__(slice(5, 9)), []),
    (3, lambda s: s.pop(), [["removed", 2, 2]]),
    (3, lambda s: s.pop(0), [["removed", 0, 0]]),
    (3, lambda s: s.clear(), [["removed", 0, 2]]),
    (0, lambda s: s.clear(), []),
    (3, lambda s: s.set(1, "n", 5) if isinstance(s, vela.ListModel) else s[1].update(n=5), [["changed", 1, 0, 1, 0, [N]]]),
    (3, lambda s: s.set(-1, "t", "t2") if isinstance(s, vela.ListModel) else None, []),
    (3, lambda s: s.move(0, 2) if isinstance(s, vela.ListModel) else moved(s, 0, 2), [["moved", 0, 0, 3]]),
    (3, lambda s: s.move(2, 0) if isinstance(s, vela.ListModel) else moved(s, 2, 0), [["moved", 2, 2, 0]]),
    (5, lambda s: s.move(0, 1, count=2) if isinstance(s, vela.ListModel) else moved(s, 0, 1, 2), [["moved", 0, 1, 3]]),
    (5, lambda s: s.move(3, 0, 2) if isinstance(s, vela.ListModel) else moved(s, 3, 0, 2), [["moved", 3, 4, 0]]),
    (3, lambda s: s.move(1, 1) if isinstance(s, vela.ListModel) else None, []),
    (3, lambda s: s.move(0, 3, 0) if isinstance(s, vela.ListModel) else None, []),
]


@pytest.mark.parametrize("size, change, signals", CASES)
def test_changes_match_a_list_and_send_the_minimal_signals(size, change, signals):
    reference = [row(i) for i in range(size)]
    model = vela.ListModel(reference)
    recorder = Recorder(model)
    change(model)
    change(reference)
    assert recorder.take() == signals
    assert len(model) == len(reference) and model[:] == reference and list(model) == reference
    assert [recorder.read(i, 0, N) for i in range(len(model))] == [r["n"] for r in reference]


def test_reads_index_and_slice_as_a_list_does():
    rows = [row(i) for i in range(6)]
    model = vela.ListModel(rows)
    assert model[0] == rows[0] and model[-1] == rows[-1]
    for key in (slice(1, 4), slice(None, None, -2), slice(10, 20), slice(-3, None)):
        assert model[key] == rows[key], key
    assert model[0] is not model[0]  # a new dict each time: changing it leaves the model alone
    model[0]["n"] = 99
    assert model[0]["n"] == 0


@pytest.mark.parametrize("args, roles, first", [
    (([{"name": "a", "size": 1}],), ["name", "size"], {"name": "a", "size": 1}),
    (([{"name": "a"}], ["name", "size"]), ["name", "size"], {"name": "a", "size": None}),
    ((), [], None),
])
def test_roles_come_from_the_argument_or_the_first_row(args, roles, first):
    model = vela.ListModel(*args)
    assert model.roles == roles
    assert (model[0] if len(model) else None) == first


def test_a_bulk_row_with_a_key_that_is_not_a_role_raises_when_read():
    model = vela.ListModel([{"name": "a"}, {"name": "b", "extra": 1}], roles=("name",))
    assert model[0] == {"name": "a"}
    with pytest.raises(ValueError, match=r"^ListModel row 1: 'extra' is not a role; the roles are \['name'\]$"):
        model[1]


def test_an_empty_model_takes_its_roles_from_the_first_row_added():
    model = vela.ListModel()
    model.append({"name": "a", "size": 2})
    model.append({"size": 3})
    assert model.roles == ["name", "size"] and model[:] == [{"name": "a", "size": 2}, {"name": None, "size": 3}]


@pytest.mark.parametrize("value, qml_kind, back", [
    (1, "number", 1),
    (2.5, "number", 2.5),
    ("text", "string", "text"),
    (True, "boolean", True),
    (None, "object", None),
    ([1, "a", [2]], "object", [1, "a", [2]]),
    ((1, 2), "object", [1, 2]),
    ({"k": [1, {"x": None}]}, "object", {"k": [1, {"x": None}]}),
])
def test_values_reach_qml_as_javascript_values_and_come_back(value, qml_kind, back):
    model = vela.ListModel([{"v": value}])
    recorder = Recorder(model)
    assert recorder.root.kind(0, 0, USER_ROLE) == qml_kind
    assert model[0] == {"v": back}


def test_a_missing_role_is_undefined_in_qml():
    model = vela.ListModel([{"a": 1}], roles=["a", "b"])
    assert Recorder(model).root.kind(0, 0, USER_ROLE + 1) == "undefined"


@pytest.mark.parametrize("change, error, message", [
    (lambda m: m[3], IndexError, "index out of range"),
    (lambda m: m[-4], IndexError, "index out of range"),
    (lambda m: m.__setitem__(3, row(0)), IndexError, "assignment index out of range"),
    (lambda m: m.__delitem__(-4), IndexError, "assignment index out of range"),
    (lambda m: m.pop(3), IndexError, "pop index out of range"),
    (lambda m: m.set(3, "n", 1), IndexError, "index out of range"),
    (lambda m: m.set(0, "size", 1), KeyError, "no role 'size'"),
    (lambda m: m.move(0, 3), IndexError, "destination 3 is outside 0 to 2"),
    (lambda m: m.move(2, 0, 2), IndexError, "rows 2 to 3"),
    (lambda m: m.move(-1, 0), IndexError, "rows -1 to -1"),
    (lambda m: m.move(0, 0, -1), ValueError, "count must not be negative"),
    (lambda m: m.__setitem__(slice(None, None, 2), [row(0)]), ValueError, "extended slice of size 2"),
    (lambda m: m.append(3), TypeError, "row 3 must be a dict, not int"),
    (lambda m: m.extend([row(5), "x"]), TypeError, "row 4 must be a dict, not str"),
    (lambda m: m.insert(0, None), TypeError, "row 0 must be a dict"),
    (lambda m: m.__setitem__(0, [1]), TypeError, "row 0 must be a dict, not list"),
    (lambda m: m.append({"n": {1: 2}}), TypeError, "dict keys must be str"),
    (lambda m: m.__getitem__("a"), TypeError, "'str' object cannot be interpreted as an integer"),
    (lambda m: m[2**70], IndexError, "cannot fit 'int' into an index-sized integer"),
    (lambda m: m.pop(-2**70), IndexError, "cannot fit 'int' into an index-sized integer"),
    (lambda m: m.insert(2**70, row(0)), OverflowError, "cannot fit 'int' into an index-sized integer"),
    (lambda m: m.append({"n": 1, "tt": "x"}), ValueError,
     r"^ListModel row 3: 'tt' is not a role; the roles are \['n', 't'\]$"),
    (lambda m: m.__setitem__(1, {"nn": 1}), ValueError, "row 1: 'nn' is not a role"),
    (lambda m: m.insert(0, {1: 1}), ValueError, "row 0: 1 is not a role"),
])
def test_misuse_raises_and_leaves_the_rows_as_they_were(change, error, message):
    model = vela.ListModel([row(i) for i in range(3)])
    recorder = Recorder(model)
    with pytest.raises(error, match=message):
        change(model)
    assert model[:] == [row(i) for i in range(3)] and recorder.take() == []


def test_pop_from_an_empty_model():
    with pytest.raises(IndexError, match="pop from empty ListModel"):
        vela.ListModel().pop()


@pytest.mark.parametrize("args, error, message", [
    (([{"a": 1}, 5],), TypeError, "row 1 must be a dict, not int"),
    (([], ["a", "a"]), ValueError, "role 'a' is named twice"),
    (([], [1]), TypeError, "role names must be str, not int"),
    (([{1: 2}],), TypeError, "role names must be str, not int"),
    ((5,), TypeError, "not iterable"),
])
def test_bad_construction_raises(args, error, message):
    with pytest.raises(error, match=message):
        vela.ListModel(*args)


def test_changes_from_another_thread_raise_runtime_error():
    model = vela.ListModel([row(0)])
    errors = errors_from_another_thread(lambda: model.append(row(1)), lambda: model[0], lambda: len(model))
    assert len(errors) == 3 and all("another thread" in e for e in errors)
    assert model[:] == [row(0)]


def test_changing_rows_while_a_change_is_announced_raises(scene):
    model = vela.ListModel([row(0)])
    seen = []

    class Meddler(vela.Object):
        @vela.Slot()
        def meddle(self):
            try:
                model.append(row(5))
            except RuntimeError as error:
                seen.append(str(error))

    recorder = Recorder(model)
    # the scene's handler calls back into Python through the meddler's slot
    scene(qml("meddling.qml"), engine=True, subject=model, meddler=Meddler())
    model.append(row(1))
    assert seen and "while a change of them is being announced" in seen[0]
    assert model[:] == [row(0), row(1)] and recorder.take() == [["inserted", 1, 1]]


def test_single_rows_are_read_at_once():
    reused = row(0)
    model = vela.ListModel()
    for i in range(3):
        reused["n"] = i
        model.append(reused)
    model.insert(0, reused)
    assert [r["n"] for r in model] == [2, 0, 1, 2]


def test_rows_given_in_bulk_are_read_when_first_read():
    bad = {"n": {1: 2}, "t": "x"}
    model = vela.ListModel([row(0), bad, row(2)])  # no error yet: row 1 has not been read
    recorder = Recorder(model)
    assert model[0] == row(0) and recorder.read(2, 0, N) == 2
    for read in (lambda: model[1], lambda: recorder.read(1, 0, T), lambda: model.set(1, "t", "y")):
        with pytest.raises(TypeError, match="dict keys must be str") as error:
            read()
        assert "in ListModel row 1, role n" in error.value.__notes__
    model.extend([bad])
    with pytest.raises(TypeError, match="dict keys must be str"):
        model[1:2] = [bad]  # replaced rows are read before anything changes
    recorder.take()
    model[1] = row(1)  # a row that cannot be read is replaced in every role
    assert recorder.take() == [["changed", 1, 0, 1, 0, [N, T]]]
    del model[3]
    assert model[:] == [row(0), row(1), row(2)]


def test_a_delegate_write_to_a_row_that_does_not_convert_is_refused():
    result = run_python("""
        import vela, vela_
        from support.models import Recorder, USER_ROLE
        app = vela_.QGuiApplication([])
        model = vela.ListModel([{"n": {1: 2}, "t": "x"}, {"n": 1, "t": "y"}])
        recorder = Recorder(model)
        try:
            recorder.root.write(0, USER_ROLE + 1, "z")
        except TypeError as error:
            print("REFUSED", error)
        print("WRITTEN", recorder.root.write(1, USER_ROLE + 1, "z"), model[1], recorder.take())
    """)
    assert "REFUSED vela.js: dict keys must be str" in result.stdout, result.stdout + result.stderr
    assert "WRITTEN True {'n': 1, 't': 'z'} [['changed', 1, 0, 1, 0, [257]]]" in result.stdout, result.stderr


# Python code run while the model converts or releases a row reads and changes it: each case runs in
# a fresh interpreter, as a fault here would crash.
_MEDDLING_CODE = """
import numpy as np
import vela, vela_
from support.models import Recorder, USER_ROLE
app = vela_.QGuiApplication([])

class Meddling(np.ndarray):  # converting it empties the model
    def tolist(self):
        model.clear()
        return [7]

class Emptying:  # releasing it empties the model
    def __del__(self):
        model.clear()

model = vela.ListModel([{"v": np.arange(2).view(Meddling)}, {"v": 1}, {"v": Emptying()}, {"v": 3}])
recorder = Recorder(model)
try:
    outcome = repr(%s)
except Exception as error:
    outcome = type(error).__name__ + ": " + str(error)
print("RESULT", outcome, len(model), recorder.take())
"""
_CHANGED = "RuntimeError: ListModel: the rows changed in the middle of a change of them, by Python code it ran"


_CLEARED = [["removed", 0, 3]]


@pytest.mark.parametrize("statement, outcome, signals", [
    ("model[0]['v'] == [7]", "True", _CLEARED),
    ("recorder.read(0, 0, USER_ROLE) == [7]", "True", _CLEARED),
    ("model[:]", _CHANGED, _CLEARED),
    ("model.set(1, 'v', np.arange(2).view(Meddling))", _CHANGED, _CLEARED),
    ("model.__setitem__(1, {'v': np.arange(2).view(Meddling)})", _CHANGED, _CLEARED),
    ("model.insert(3, {'v': np.arange(2).view(Meddling)})", _CHANGED, _CLEARED),
    ("model.__delitem__(slice(None, None, 2))", _CHANGED, [["removed", 2, 2], ["removed", 0, 2]]),
])
def test_python_code_run_by_the_model_changing_it(statement, outcome, signals):
    result = run_python(_MEDDLING_CODE % statement)
    assert f"RESULT {outcome} 0 {signals}" in result.stdout, result.stdout + result.stderr


def test_values_released_by_a_change_see_the_model_consistent():
    result = run_python("""
        import vela, vela_
        app = vela_.QGuiApplication([])
        seen = []

        class Watcher:
            def __del__(self):
                seen.append([len(model), model[:]])

        model = vela.ListModel([{"v": Watcher()}, {"v": Watcher()}, {"v": 1}, {"v": 2}])
        model[0]  # one row read, one not: both hold their watcher
        del model[0:2]
        model[0] = {"v": Watcher()}
        model.set(0, "v", 3)
        print("RESULT", seen)
    """)
    assert "RESULT " + str([[2, [{"v": 1}, {"v": 2}]]] * 2 + [[2, [{"v": 3}, {"v": 2}]]]) in result.stdout, \
        result.stdout + result.stderr
