"""vela.ListModel behind real views under Xvfb: delegates follow the rows, QML writes reach
Python, and the model works through every way QML is given values."""
import pytest

from support.colours import BLUE, GREEN, RED, WHITE
from support.models import qml, run_steps
from support.scenes import RENDER_LOOPS

LOOPS = RENDER_LOOPS


@pytest.mark.parametrize("loop", LOOPS)
def test_the_list_view_follows_every_change_and_keeps_its_delegates(loop):
    report = run_steps(f"""
        rows = vela.ListModel([{{"name": "a.png", "size": 120}}, {{"name": "b.png", "size": 64}}])
        view, root = load({qml("Files.qml")!r}, show=True, files=rows)

        def look(name):
            def step():
                report[name] = [root.list.texts(), root.list.serials(), root.combo.currentText]
            return step

        steps(look("start"),
              lambda: rows.append({{"name": "c.png", "size": 7}}), look("append"),
              lambda: rows.__setitem__(0, {{"name": "z.png", "size": 1}}), look("set row"),
              lambda: rows.__delitem__(1), look("delete"),
              lambda: rows.set(0, "size", 2), look("set"),
              lambda: rows.insert(0, {{"name": "y.png"}}), look("insert"),
              lambda: rows.move(0, 2), look("move"),
              lambda: rows.clear(), look("clear"))
    """, loop)
    assert report == {
        "start": [["a.png 120", "b.png 64"], [0, 1], "a.png"],
        "append": [["a.png 120", "b.png 64", "c.png 7"], [0, 1, 2], "a.png"],
        "set row": [["z.png 1", "b.png 64", "c.png 7"], [0, 1, 2], "z.png"],
        "delete": [["z.png 1", "c.png 7"], [0, 2], "z.png"],
        "set": [["z.png 2", "c.png 7"], [0, 2], "z.png"],
        "insert": [["y.png undefined", "z.png 2", "c.png 7"], [3, 0, 2], "y.png"],
        "move": [["z.png 2", "c.png 7", "y.png undefined"], [0, 2, 3], "z.png"],
        "clear": [[], [], ""],
    }


@pytest.mark.parametrize("loop", LOOPS)
def test_rows_are_painted_and_the_scroll_position_is_kept(loop):
    report = run_steps(f"""
        colors = ["#ff0000", "#00ff00", "#0000ff"]
        rows = vela.ListModel([{{"name": str(i), "size": i, "color": colors[i % 3]}} for i in range(100)])
        view, root = load({qml("Files.qml")!r}, show=True, files=rows)

        def scroll():
            root.list.positionViewAtIndex(50, 0)  # ListView.Beginning

        def look(name):
            def step():
                shot = view.grab_window()
                report[name] = [root.list.contentY, [shot[10 + 20 * k, 200].tolist() for k in range(3)]]
            return step

        steps(scroll, look("scrolled"),
              lambda: rows.extend([{{"name": "x", "size": 0, "color": "#000000"}}] * 10), look("appended"),
              lambda: rows.set(50, "color", "#ffffff"), look("recoloured"))
    """, loop)
    y = report["scrolled"][0]
    assert y == 1000.0
    assert report["scrolled"] == [y, [BLUE, RED, GREEN]]  # rows 50, 51, 52
    assert report["appended"] == report["scrolled"]
    assert report["recoloured"] == [y, [WHITE, RED, GREEN]]


@pytest.mark.parametrize("loop", LOOPS)
def test_a_delegate_writing_a_role_changes_the_row_and_tells_python(loop):
    report = run_steps(f"""
        rows = vela.ListModel([{{"name": "a", "size": 1}}, {{"name": "b", "size": 2}}])
        heard = []
        rows.changed.connect(lambda row, role: heard.append([row, role, rows[row][role]]))
        engine, root = load({qml("window.qml")!r}, engine=True, files=rows)

        def write():
            root.list.itemAtIndex(1).write(3)
            root.list.itemAtIndex(0).writeList()

        def look():
            report["rows"] = rows[:]
            report["heard"] = heard
            report["texts"] = root.list.texts()

        steps(write, look)
    """, loop)
    assert report == {
        "rows": [{"name": "a", "size": [1, {"k": "v"}]}, {"name": "b", "size": 3}],
        "heard": [[1, "size", 3], [0, "size", [1, {"k": "v"}]]],
        "texts": ["a 1,[object Object]", "b 3"],
    }


def test_the_snippet_runs_with_an_application_engine():
    report = run_steps(f"""
        engine = vela.Engine()
        rows = vela.ListModel([{{"name": "a.png", "size": 120}}, {{"name": "b.png", "size": 64}}])
        engine.context["files"] = rows
        root = engine.load({qml("window.qml")!r})

        def change():
            rows.append({{"name": "c.png", "size": 7}})
            rows[0] = {{"name": "z.png", "size": 1}}; del rows[1]; rows.set(0, "size", 2)

        steps(change, lambda: report.update(texts=root.list.texts(), combo=root.combo.count))
    """)
    assert report == {"texts": ["z.png 2", "c.png 7"], "combo": 2}


def test_a_model_in_a_python_object_property_feeds_a_view():
    report = run_steps(f"""
        class Library(vela.Object):
            files = vela.Property(object)

        library = Library()
        library.files = vela.ListModel([{{"name": "a", "size": 1}}])
        vela.register_singleton(library, "Library", 1, 0, "Library")
        engine, root = load({qml("library.qml")!r}, engine=True)

        def swap():
            library.files = vela.ListModel([{{"name": "b", "size": 2}}, {{"name": "c", "size": 3}}])

        steps(lambda: report.update(first=root.texts()), swap, lambda: report.update(second=root.texts()),
              lambda: library.files.append({{"name": "d", "size": 4}}), lambda: report.update(third=root.texts()))
    """)
    assert report == {"first": ["a 1"], "second": ["b 2", "c 3"], "third": ["b 2", "c 3", "d 4"]}
