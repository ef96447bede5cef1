"""vela.ArrayModel behind a TableView and a ListView over a million rows, under both render loops."""
import pytest

from support.models import qml, run_steps
from support.scenes import RENDER_LOOPS


@pytest.mark.parametrize("loop", RENDER_LOOPS)
def test_a_million_rows_show_scroll_and_repaint(loop):
    report = run_steps(f"""
        table = np.zeros(1_000_000, dtype=[("x", "f8"), ("y", "f8"), ("label", "U8")])
        table["x"] = np.arange(1_000_000) % 200
        table["y"] = np.arange(1_000_000) * 0.5
        table["label"] = "p"
        model = vela.ArrayModel(table)
        view, root = load({qml("points.qml")!r}, show=True, points=model)

        def look(name):
            def step():
                shot = view.grab_window()
                report[name] = {{"cells": root.table.cells()[:4], "list": root.list.texts()[:2],
                                 "red": [int(shot[10 + 20 * k, 50, 2]) for k in range(3)]}}
            return step

        def update():
            new_rows = np.zeros(10, dtype=table.dtype)
            new_rows["x"] = 100
            new_rows["label"] = "new"
            model.update(slice(0, 10), new_rows)

        def scroll():
            root.table.contentY = 20 * 999_990
            root.list.positionViewAtIndex(999_990, 0)

        steps(look("start"), update, look("updated"), scroll, look("scrolled"))
    """, loop)
    assert report["start"] == {"cells": [[0, 0, "0"], [0, 1, "0"], [0, 2, "p"], [1, 0, "1"]],
                               "list": [[0, "p:0,0"], [1, "p:1,0.5"]], "red": [0, 1, 2]}
    assert report["updated"] == {"cells": [[0, 0, "100"], [0, 1, "0"], [0, 2, "new"], [1, 0, "100"]],
                                 "list": [[0, "new:100,0"], [1, "new:100,0"]], "red": [100, 100, 100]}
    scrolled = report["scrolled"]
    assert scrolled["cells"][0][:2] == [999_990, 0] and scrolled["cells"][0][2] == str(999_990 % 200)
    assert scrolled["red"] == [999_990 % 200 + k for k in range(3)]
    assert scrolled["list"][0] == [999_990, f"p:{999_990 % 200},{999_990 * 0.5:g}"]


def test_columns_of_a_plain_array_are_roles_c0_and_on():
    report = run_steps(f"""
        array = np.arange(6, dtype=np.int16).reshape(3, 2)
        model = vela.ArrayModel(array)
        view, root = load({qml("columns.qml")!r}, show=True, points=model)
        steps(lambda: report.update(texts=root.texts()), lambda: model.append([[7, 8]]),
              lambda: report.update(appended=root.texts()))
    """)
    assert report == {"texts": ["0 1", "2 3", "4 5"], "appended": ["0 1", "2 3", "4 5", "7 8"]}
