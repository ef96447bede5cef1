"""Ending a program whatever is alive, whatever goes first and whatever runs on other threads; each
program runs in its own interpreter, where a hang is a timeout and a crash an exit status."""
import pytest

from support.process import output_lines, run_python, successful
from support.scenes import RENDER_LOOPS

LOOPS = RENDER_LOOPS

# A shown scene holding Python objects in every way it can.
EVERYTHING_ALIVE = """
import sys, numpy as np, vela_
from support.scenes import load
app = vela_.QGuiApplication()
view, root = load("pictures.qml", show=True, providers={"p": lambda i, s: (np.zeros((2, 2), np.uint8), (2, 2))})
root.held = {"numbers": [1, 2, 3]}          # a Python object inside a QML var property
root.plot.painter = lambda p: p.draw_line((0, 0), (9, 9))
connection = root.plot.callbackChanged.connect(lambda: None)
kept_painter = []
root.plot.painter = lambda p: kept_painter.append(p)
"""


@pytest.mark.parametrize("ending, status, output", [
    ("vela_.QTimer.single_shot(100, app.exit)\nprint('exit', app.exec())", 0, "exit 0"),
    ("vela_.QTimer.single_shot(100, lambda: sys.exit(3))\napp.exec()\nprint('not reached')", 3, ""),
    ("vela_.QTimer.single_shot(100, lambda: root.ping_nothing)\nvela_.QTimer.single_shot(200, app.exit)\n"
     "app.exec()\nraise KeyError('at top level')", 1, ""),
    ("sys.exit(5)", 5, ""),
])
def test_exit_with_everything_alive(ending, status, output):
    result = run_python(EVERYTHING_ALIVE + ending)
    assert result.returncode == status, result.stderr
    assert result.stdout.strip() == output
    assert "Segmentation" not in result.stderr and "AddressSanitizer" not in result.stderr


def test_a_correct_program_ends_without_messages(tmp_path):
    # Objects that QML bindings read through the context go after the engines and windows that
    # hold those bindings, whatever order Python made them in.
    names = [f"b{i}" for i in range(10)]
    path = tmp_path / "sum.qml"
    path.write_text("import QtQuick 2.15\nItem { property int sum: %s }\n" % " + ".join(f"{n}.count" for n in names))
    result = successful(run_python(f"""
        import vela
        app = vela.QGuiApplication([])
        class Backend(vela.Object):
            count = vela.Property(int, 1)
        early = [Backend() for _ in range(5)]
        engine = vela.Engine()
        late = [Backend() for _ in range(5)]
        engine.context.update(zip({names!r}, early + late))
        print(engine.load({str(path)!r}).sum)
    """))
    assert result.stdout.split() == ["10"]
    assert [line for line in result.stderr.splitlines() if "XDG_RUNTIME_DIR" not in line] == []


RELEASE_ORDER = """
import gc, vela_
app = vela_.QGuiApplication()
view = vela_.QQuickView()
item = vela_.QQuickItem()
view.show()
vela_.QTimer.single_shot(50, app.exit)
app.exec()
del %s
gc.collect()
print("done")
"""

# (a program, the lines it prints)
PROGRAMS = [
    *(pytest.param(RELEASE_ORDER % order, ["done"], id=f"any_release_order_shuts_down_cleanly[{order}]")
      for order in ["app, view, item", "view, app, item", "item, view, app"]),
    pytest.param("""
        import gc, vela_
        app = vela_.QGuiApplication(["x"])
        del app
        gc.collect()
        app = vela_.QGuiApplication(["y"])
        print(app.property("applicationName"))
    """, ["y"], id="dropping_the_application_deletes_it"),
    pytest.param("""
        import vela_
        app = vela_.QGuiApplication()
        view = vela_.QQuickView()
        del app
        try:
            view.root_object()
        except RuntimeError as e:
            print(e)
    """, ["QQuickView: the Qt object has been deleted"], id="objects_outliving_the_application_are_dead"),
    pytest.param("""
        import vela_
        app = vela_.QCoreApplication()
        vela_.QTimer.single_shot(0, lambda: exec("raise SystemExit(7)"))
        vela_.QTimer.single_shot(50, lambda: print("not reached"))
        try:
            app.exec()
        except SystemExit as e:
            print("SystemExit", e.code)
    """, ["SystemExit 7"], id="system_exit_in_a_callback_leaves_exec_as_system_exit"),
    pytest.param("""
        import gc, sys, threading, vela_
        calls = []
        def shot():
            calls.append(1)
        def post_from_a_worker(app):
            worker = threading.Thread(target=vela_.QTimer.single_shot, args=(0, shot))
            worker.start()
            worker.join()
        before = sys.getrefcount(shot)
        app = vela_.QCoreApplication()
        post_from_a_worker(app)
        print("queued", sys.getrefcount(shot) - before)
        del app
        gc.collect()
        print("dropped", sys.getrefcount(shot) - before, len(calls))
        app = vela_.QCoreApplication()
        post_from_a_worker(app)
        vela_.QTimer.single_shot(50, app.exit)
        app.exec()
        print("ran", sys.getrefcount(shot) - before, len(calls))
    """, ["queued 1", "dropped 0 0", "ran 0 1"], id="shots_queued_when_the_application_goes_are_dropped_and_later_ones_run"),
]


@pytest.mark.parametrize("code, lines", PROGRAMS)
def test_program_prints(code, lines):
    assert output_lines(code) == lines


# Eight images loaded on Qt's reader thread from a provider that takes its time.
SLOW_IMAGES = """
import time
import numpy as np
import vela_
from support.scenes import load

def slow(image_id, size):
    time.sleep(0.05)
    return np.zeros((4, 4, 3), np.uint8), (4, 4)

def show(app):
    return load('''
        import QtQuick 2.15
        Item {
            width: 200; height: 100
            Repeater { model: 8; Image { asynchronous: true; source: "image://slow/" + index } }
        }''', show=True, providers={"slow": slow})[0]
"""


@pytest.mark.parametrize("loop", LOOPS)
@pytest.mark.parametrize("ending", [
    # main() returns while the reader thread waits inside the provider: the view goes first.
    "def main():\n    app = vela_.QGuiApplication()\n    view = show(app)\n"
    "    vela_.QTimer.single_shot(100, app.exit)\n    app.exec()\nmain()\nprint('ended')",
    # The script ends with everything alive, during loading.
    "app = vela_.QGuiApplication()\nview = show(app)\nvela_.QTimer.single_shot(100, app.exit)\n"
    "app.exec()\nprint('ended')",
    # The script ends right after showing, without running the loop.
    "app = vela_.QGuiApplication()\nview = show(app)\nprint('ended')",
])
def test_ending_while_images_load(loop, ending):
    for _ in range(3):  # the faults depended on timing
        result = successful(run_python(SLOW_IMAGES + ending, env={"QSG_RENDER_LOOP": loop}))
        assert result.stdout.splitlines() == ["ended"]
        assert "terminate called" not in result.stderr


def test_ending_with_a_render_thread_animation_and_a_connected_function():
    # A module-level function connected to the scene keeps the module, and with it the view,
    # alive until the interpreter finalises; the view must go before that.
    for _ in range(3):
        assert output_lines("""
            import vela_
            from support.scenes import load
            app = vela_.QGuiApplication()
            view = load('''
                import QtQuick 2.15
                Rectangle {
                    width: 100; height: 100
                    Rectangle {
                        width: 50; height: 50; color: "red"
                        RotationAnimator on rotation { from: 0; to: 360; duration: 500; loops: Animation.Infinite }
                    }
                }''')[0]
            def f():
                pass
            view.root_object().widthChanged.connect(f)
            view.show()
            vela_.QTimer.single_shot(300, app.exit)
            print("exit", app.exec())
        """, env={"QSG_RENDER_LOOP": "threaded"}) == ["exit 0"]
