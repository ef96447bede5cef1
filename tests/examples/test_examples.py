import os
import textwrap

import numpy as np

from support.colours import BLUE, GREEN, RED
from support import process
from support.process import report, run_python, successful

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")

# Runs an example as a script, with the loop of _run.run replaced by one that grabs the example's
# view twice, runs the given statements in the example's own namespace (they fill `report`) and
# quits. The grabs go to an .npy file, the report to the last line of the output.
DRIVER = """
import json, runpy, sys
import numpy as np
sys.path.insert(0, {examples!r})
import _run
import vela_
from support.process import REPORT

def run(app):
    scope = sys._getframe(1).f_globals
    shots = []
    def finish():
        shots.append(scope["view"].grab_window().copy())
        scope["report"] = {{}}
        exec({statements!r}, scope)
        np.save({shots!r}, np.stack(shots))
        print(REPORT + json.dumps(scope["report"]))
        app.exit()
    vela_.QTimer.single_shot(500, lambda: shots.append(scope["view"].grab_window().copy()))
    vela_.QTimer.single_shot(800, finish)
    return app.exec()

_run.run = run
sys.argv = [{path!r}]
runpy.run_path({path!r}, run_name="__main__")
"""


def run(name, tmp_path, statements=""):
    """The output of the example, its two grabs and its report."""
    path = os.path.join(EXAMPLES, name)
    shots = str(tmp_path / "shots.npy")
    code = DRIVER.format(examples=EXAMPLES, statements=textwrap.dedent(statements), shots=shots, path=path)
    result = successful(run_python(code, timeout=120, cwd=EXAMPLES))
    assert "Traceback" not in result.stderr, result.stderr
    return result.stdout, np.load(shots), report(result.stdout.splitlines())


def test_hello_binds_the_label_to_the_written_name(tmp_path):
    out, shots, report = run("hello.py", tmp_path, "report['text'] = root.label.text")
    assert "Hello, vela!" in out and report == {"text": "Hello, vela!"}
    ink = np.argwhere(shots[-1][..., 0] < 128)
    assert len(ink) > 100 and 60 < ink[:, 1].mean() < 260  # the big label, centred


def test_image_streams_gray_frames(tmp_path):
    _, shots, report = run("image.py", tmp_path, "report['size'] = item.imageSize.tolist()")
    assert report == {"size": [160, 120]}
    first, last = shots.astype(int)
    assert last.shape == (240, 320, 4)
    assert (last[..., 0] == last[..., 1]).all() and (last[..., 1] == last[..., 2]).all()  # gray
    assert last[..., 0].std() > 40 and last[..., 0].max() > 200 and last[..., 0].min() < 50  # the pattern
    assert np.abs(first - last).mean() > 5  # the frames change


def test_plot_paints_the_sine_and_its_caption(tmp_path):
    _, shots, _ = run("plot.py", tmp_path)
    a = shots[-1].astype(int)
    assert a.shape == (300, 400, 4)
    line = (a[..., 0] > 150) & (a[..., 2] < 120)  # the pen (0.1, 0.3, 0.8), BGRA
    for x in (15, 100, 200, 290, 380):
        rows = np.flatnonzero(line[:, x])
        assert len(rows) and abs(rows.mean() - (150 + 100 * np.sin((x + 0.5) / 30.0))) < 3, (x, rows)
    assert line.sum() < 0.05 * line.size and (a[280:, :, :3] == 255).all()  # a thin line on white
    caption = (a[..., :3] < 100).all(axis=-1)
    assert caption[5:22, 8:60].sum() > 20 and caption.sum() == caption[5:22, 8:60].sum()


def test_provider_fills_the_row_with_tiles(tmp_path):
    _, shots, _ = run("provider.py", tmp_path)
    a = shots[-1]
    assert a.shape == (64, 384, 4)
    assert [a[32, 32 + 64 * n].tolist() for n in range(6)] == [RED, GREEN, BLUE] * 2
    assert (a[:, :64] == RED).all()  # each tile fills its 64 × 64 cell


def test_controls_are_wired_to_python(tmp_path):
    _, shots, report = run("controls.py", tmp_path, """
        report["start"] = [root.slider.value, root.label.text]
        root.slider.moved()                 # what dragging the handle emits
        report["moved"] = root.label.text
        root.field.text = "abc"
        root.field.textEdited()
        report["edited"] = root.label.text
        root.button.clicked()
        report["reset"] = root.slider.value
    """)
    assert report == {"start": [42.0, "-"], "moved": "slider: 42", "edited": "ABC", "reset": 0.0}
    assert len(np.unique(shots[-1].reshape(-1, 4), axis=0)) > 10  # the controls are drawn


def test_worker_steps_reach_the_ui(tmp_path):
    out, _, report = run("worker.py", tmp_path, "report['text'] = root.text")
    assert "steps shown: 5" in out and report == {"text": "done: 5"}


def test_backend_window_calls_binds_and_writes_python():
    result = successful(run_python(f"""
        import runpy, sys
        sys.path.insert(0, {EXAMPLES!r})
        import _run, vela_
        def run(app):
            scope = sys._getframe(1).f_globals
            window, tally = scope["window"], scope["tally"]
            def press():
                for _ in range(5):
                    window.addButton.clicked()
                print(tally.total, tally.history, tally.status, "|", window.message.text, "|",
                      window.historyView.count, [round(c * 255) for c in window.message.color])
                app.exit()
            vela_.QTimer.single_shot(300, press)
            return app.exec()
        _run.run = run
        sys.argv = ["backend.py"]
        runpy.run_path("backend.py", run_name="__main__")
    """, timeout=120, cwd=EXAMPLES))
    assert result.stdout.splitlines() == ["20 [5, 5, 5, 5] 4 additions | the total may not pass 20 | 4 "
                                          "[176, 58, 42, 255]"]  # the warning colour, set by the QML handler of the Python signal
    assert "raise ValueError" in result.stderr  # the traceback is printed


def test_models_show_files_and_a_million_points(tmp_path):
    out, shots, report = run("models.py", tmp_path, """
        report["files"] = [root.fileList.itemAtIndex(i).text for i in range(root.fileList.count)]
        report["rows"] = [root.table.rows, root.table.columns]
        root.fileList.itemAtIndex(1).clicked()
    """)
    assert report == {"files": ["a.png  120 kB", "b.png  64 kB", "c.png  7 kB"], "rows": [1_000_000, 3]}
    assert "b.png: size is now 65" in out
    a = shots[-1].astype(int)
    assert a.shape == (400, 640, 4)
    ink = (a[:, 210:, :3] < 100).all(axis=-1)
    assert ink[40:, :].sum() > 200  # the table's numbers and labels


def test_scope_scrolls_as_the_worker_appends(tmp_path):
    out, shots, report = run("scope.py", tmp_path, """
        import vela_test
        report['x'] = [root.plot.xMin, root.plot.xMax]
        vela_test.mouse(root.plot, "hover", 320, 100)
        report['readout'] = root.readout.text
        hit = root.plot.nearest(320, 100, mode="x")
        report['hit'] = "sample %d: %.3f" % (hit.x, hit.y)
    """)
    assert report["readout"] == report["hit"]  # the hover readout, read along x
    x_min, x_max = report["x"]
    assert "samples shown: 2500" in out and x_max - x_min == 2499 and x_min > 0  # it has scrolled
    first, last = shots.astype(int)
    trace = (last[..., 0] > 150) & (last[..., 2] < 100)  # the trace's blue, BGRA
    assert trace[:, 80:620].any(axis=0).mean() > 0.95  # across the plot
    assert np.abs(first - last).mean() > 0.5  # the picture moves


def test_chat_sends_over_tcp_from_the_window_and_lists_the_answers():
    result = successful(process.run([os.path.join(EXAMPLES, "chat.py")], timeout=120, cwd=EXAMPLES,
                            env={"VELA_EXAMPLE_MS": "500"}))
    assert "Traceback" not in result.stderr, result.stderr
    assert result.stdout.split("\n")[:6] == ["hello", "over tcp", "from asyncio", "HELLO", "OVER TCP", "FROM ASYNCIO"]
