import collections.abc
import datetime
import pathlib

import numpy as np
import pytest

import vela

from support.colours import BLUE, RED
from support.process import output_lines, report
from support.scenes import RENDER_LOOPS

ITEM = "import QtQuick 2.15\nItem { objectName: 'loaded' }\n"


@pytest.mark.parametrize("as_source", [str, pathlib.Path, lambda p: "file://" + str(p), lambda p: vela.QUrl("file://" + str(p))])
def test_load_answers_the_root_and_adds_it(tmp_path, as_source):
    path = tmp_path / "item.qml"
    path.write_text(ITEM)
    engine = vela.Engine()
    first = engine.load(as_source(path))
    second = engine.load(as_source(path))
    assert first.objectName == "loaded" and second is not first
    assert engine.root_objects() == [first, second]


def test_relative_paths_load_from_the_working_folder(tmp_path, monkeypatch):
    (tmp_path / "item.qml").write_text(ITEM)
    monkeypatch.chdir(tmp_path)
    assert vela.Engine().load("item.qml").objectName == "loaded"


@pytest.mark.parametrize("qml, expected", [
    ("import QtQuick 2.15\nItem {\n    width: \n}\n", r"bad\.qml:4:1: Expected token"),
    ("import QtQuick 2.15\nItem {\n  Rectangl { }\n}\n", r"bad\.qml:3:3: Rectangl is not a type"),
    ("import NoSuchModule 1.0\nItem {}\n", r"bad\.qml:1:1: module \"NoSuchModule\" is not installed"),
])
def test_load_errors_raise_qml_error_with_every_error(tmp_path, qml, expected):
    path = tmp_path / "bad.qml"
    path.write_text(qml)
    engine = vela.Engine()
    with pytest.raises(vela.QmlError) as info:
        engine.load(str(path))
    assert len(info.value.errors) >= 1
    assert info.value.errors[0].startswith(str(path) + ":")
    import re
    assert re.search(expected, info.value.errors[0]), info.value.errors
    assert info.value.errors[0] in str(info.value)
    assert engine.root_objects() == []


def test_a_failed_load_after_a_good_one_raises(tmp_path):
    (tmp_path / "good.qml").write_text(ITEM)
    (tmp_path / "bad.qml").write_text("import NoSuchModule 1.0\nItem {}\n")
    engine = vela.Engine()
    first = engine.load(str(tmp_path / "good.qml"))
    with pytest.raises(vela.QmlError):
        engine.load(str(tmp_path / "bad.qml"))
    assert engine.root_objects() == [first]


def test_missing_file_raises(tmp_path):
    with pytest.raises(vela.QmlError) as info:
        vela.Engine().load(str(tmp_path / "none.qml"))
    assert "none.qml" in info.value.errors[0]


def test_engine_is_a_qml_engine():
    engine = vela.Engine()
    assert isinstance(engine, vela.QQmlEngine)
    engine.add_import_path("/tmp")
    engine.add_image_provider("colors", lambda image_id, size: (np.zeros((2, 2, 4), np.uint8), (2, 2)))


def test_context_is_a_mapping(scene):
    engine, root = scene("import QtQuick 2.15\nItem { property var seen: typeof answer === 'undefined' ? 'none' : answer }\n",
                         engine=True, answer=42)
    context = engine.context
    assert root.seen == 42
    assert context["answer"] == 42 and "answer" in context and len(context) == 1
    context["answer"] = [1, 2]
    assert root.seen == [1, 2]
    context.update(other="x")
    assert sorted(context) == ["answer", "other"] and context.get("missing", 5) == 5
    del context["answer"]
    assert "answer" not in context and root.seen == "none"
    assert 5 not in context
    with pytest.raises(KeyError, match="needs a name"):
        context[""] = 1
    with pytest.raises(KeyError):
        context["answer"]
    with pytest.raises(KeyError):
        del context["nothing"]
    assert vela.context(engine)["other"] == "x"


def test_context_has_the_methods_of_a_mutable_mapping(scene):
    engine, root = scene("import QtQuick 2.15\nItem { property var seen: typeof b === 'undefined' ? 'none' : b }\n",
                         engine=True, a=1, b=2)
    context = engine.context
    keys = context.keys()
    assert isinstance(context, collections.abc.MutableMapping) and context == {"a": 1, "b": 2} != {"a": 1}
    assert list(context.items()) == [("a", 1), ("b", 2)] and list(context.values()) == [1, 2]
    assert context.setdefault("c", 3) == 3 and context.setdefault("c", 4) == 3 and list(keys) == ["a", "b", "c"]
    assert context.pop("b") == 2 and root.seen == "none" and context.pop("b", None) is None
    context.update([("b", "x")], d=4)
    assert root.seen == "x" and context.popitem() == ("a", 1) and dict(context) == {"b": "x", "c": 3, "d": 4}
    context.clear()
    assert len(context) == 0 and root.seen == "none"


@pytest.mark.parametrize("misuse, error, message", [
    (lambda c: c.pop("missing"), KeyError, "missing"),
    (lambda c: c.popitem(), KeyError, "the context has no properties"),
    (lambda c: c.update({}, {}), TypeError, "Context.update expected at most 1 argument, got 2"),
    (lambda c: c.update({1: 2}), TypeError, "a property name is a str, not int"),
    (lambda c: c.update([1]), TypeError, "cannot convert dictionary update sequence element"),
    (lambda c: hash(c), TypeError, "unhashable type"),
])
def test_context_misuse_raises(misuse, error, message):
    engine = vela.Engine()
    with pytest.raises(error, match=message):
        misuse(engine.context)


def test_a_context_keeps_its_engine_while_a_write_drops_it():
    # Reading the list's length runs Python code that drops the only reference to the engine.
    assert output_lines("""
        import gc, weakref, vela
        app = vela.QGuiApplication([])
        engine = vela.Engine()
        gone = weakref.ref(engine)
        context = vela.context(engine)  # which does not keep the engine, as engine.context does
        class Dropping(list):
            def __len__(self):
                global engine
                engine = None
                gc.collect()
                return 0
        context["x"] = Dropping()
        print(gone() is None)
        try:
            context["y"] = 1
        except RuntimeError as e:
            print(e)
    """) == ["True", "Context: the Qt object has been deleted"]


def test_context_needs_an_engine():
    with pytest.raises(TypeError, match="expected an engine, got None"):
        vela.context(None)


def test_context_of_a_view_engine(scene):
    view, _ = scene("types.qml", greeting="hello")
    assert vela.context(view.engine())["greeting"] == "hello"


def test_python_lists_reach_controls_as_models(scene):
    root = scene("""
        import QtQuick 2.15
        import QtQuick.Controls 2.15
        Item {
            property alias combo: combo
            ComboBox { id: combo; model: themes }
            function total(values) { var s = 0; for (var i = 0; i < values.length; ++i) s += values[i]; return s }
        }
    """, engine=True, themes=["Light", "Dark"])[1]
    assert root.combo.count == 2 and root.combo.currentText == "Light"
    root.combo.model = vela.js(["a", "b", "c"])
    assert root.combo.count == 3
    assert root.total(vela.js([1, 2, 3.5])) == 6.5


@pytest.mark.parametrize("value, expected", [
    ([1, "a", None, True], [1, "a", None, True]),
    ((1, (2, 3)), [1, [2, 3]]),
    ({"a": {"b": [1]}}, {"a": {"b": [1]}}),
    (np.array([1.5, 2.5]), [1.5, 2.5]),
    (np.arange(3, dtype=np.int16), [0, 1, 2]),
    (np.array([True, False]), [True, False]),
    ([np.float32(1.5), np.int64(2)], [1.5, 2]),
    (datetime.datetime(2024, 5, 6, 7, 8, 9), datetime.datetime(2024, 5, 6, 7, 8, 9)),
])
def test_js_values_cross_deeply(scene, value, expected):
    root = scene("import QtQuick 2.15\nItem { property var held; function kind() { return Array.isArray(held) ? 'array' : typeof held } }\n",
                 engine=True)[1]
    root.held = vela.js(value)
    assert root.held == expected
    assert root.kind() == ("array" if isinstance(expected, list) else "object")


@pytest.mark.parametrize("value, error, message", [
    ({1: "a"}, TypeError, "dict keys must be str, not int"),
    ([{"ok": 1}, {2: 2}], TypeError, "dict keys must be str"),
])
def test_js_refuses_what_javascript_cannot_hold(value, error, message):
    with pytest.raises(error, match=message):
        vela.js(value)


def test_js_refuses_a_list_that_holds_itself():
    looped = [1]
    looped.append(looped)
    with pytest.raises(ValueError, match="nested more than"):
        vela.js(looped)


# (a program, the lines it prints)
PROGRAMS = [
    pytest.param("""
        import vela
        from support.scenes import load
        app = vela.QGuiApplication([])
        engine, root = load("window.qml", engine=True)
        vela.QTimer.single_shot(300, app.exit)
        app.exec()
        print(root.meta_object().class_name, root.visible, root.width, root.title)
    """, ["QQuickWindowQmlImpl True 160 window"], id="window_roots_load_and_show"),
    pytest.param("import vela\ntry:\n    vela.Engine()\nexcept RuntimeError as e:\n    print(e)\n",
                 ["Engine: create the QGuiApplication first"], id="engine_needs_a_gui_application"),
]


@pytest.mark.parametrize("code, lines", PROGRAMS)
def test_program_prints(code, lines):
    assert output_lines(code) == lines


GRAB = """
    import json, tempfile, vela
    from support.process import REPORT
    app = vela.QGuiApplication([])
    engine = vela.Engine()
    for qml in ("import QtQuick 2.15\\nItem {}\\n",
                'import QtQuick 2.15\\nimport QtQuick.Window 2.15\\n'
                'Window { width: 64; height: 48; visible: true; color: "red"\\n'
                '         Rectangle { x: 32; width: 32; height: 48; color: "blue" } }\\n'):
        with tempfile.NamedTemporaryFile("w", suffix=".qml", delete=False) as file:
            file.write(qml)
        engine.load(file.name)
    found = {}
    def attempt(name, index):
        try:
            engine.grab_window(index)
        except Exception as e:
            found[name] = [type(e).__name__, str(e)]
    attempt("unexposed", 1)
    attempt("item", 0)
    attempt("beyond", 2)
    vela.QTimer.single_shot(300, app.exit)
    app.exec()
    image = engine.grab_window(1)
    found.update(shape=list(image.shape), dtype=str(image.dtype), left=image[24, 16].tolist(),
                 right=image[24, 48].tolist(), last=engine.grab_window(-1).tolist() == image.tolist())
    print(REPORT + json.dumps(found))
"""


@pytest.mark.parametrize("loop", RENDER_LOOPS)
def test_windows_an_engine_loads_are_grabbed_as_arrays(loop):
    found = report(output_lines(GRAB, env={"QSG_RENDER_LOOP": loop}))
    assert found.pop("unexposed") == ["RuntimeError", "Engine: a shown window can be grabbed once it is exposed"]
    assert found.pop("item") == ["TypeError", "Engine.grab_window: root object 0 is no window but a QQuickItem"]
    assert found.pop("beyond") == ["IndexError", "Engine.grab_window: no root object 2 among 2"]
    assert found == {"shape": [48, 64, 4], "dtype": "uint8", "left": RED, "right": BLUE, "last": True}
