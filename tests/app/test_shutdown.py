import pytest

from conftest import qml_path, run_python

SETUP = """
import sys, numpy as np, vela_
app = vela_.QGuiApplication()
view = vela_.QQuickView()
view.engine().add_image_provider("p", lambda i, s: (np.zeros((2, 2), np.uint8), (2, 2)))
view.source = %r
view.show()
root = view.root_object()
root.held = {"numbers": [1, 2, 3]}          # a Python object inside a QML var property
root.plot.painter = lambda p: p.draw_line((0, 0), (9, 9))
connection = root.plot.callbackChanged.connect(lambda: None)
kept_painter = []
root.plot.painter = lambda p: kept_painter.append(p)
""" % qml_path("pictures.qml")


@pytest.mark.parametrize("ending, status, output", [
    ("vela_.QTimer.single_shot(100, app.quit)\nprint('exit', app.exec())", 0, "exit 0"),
    ("vela_.QTimer.single_shot(100, lambda: sys.exit(3))\napp.exec()\nprint('not reached')", 3, ""),
    ("vela_.QTimer.single_shot(100, lambda: root.ping_nothing)\nvela_.QTimer.single_shot(200, app.quit)\n"
     "app.exec()\nraise KeyError('at top level')", 1, ""),
    ("sys.exit(5)", 5, ""),
])
def test_exit_with_everything_alive(ending, status, output):
    result = run_python(SETUP + ending)
    assert result.returncode == status, result.stderr
    assert result.stdout.strip() == output
    assert "Segmentation" not in result.stderr and "AddressSanitizer" not in result.stderr


def test_system_exit_in_a_callback_leaves_exec_as_system_exit():
    result = run_python("""
        import vela_
        app = vela_.QCoreApplication()
        vela_.QTimer.single_shot(0, lambda: exec("raise SystemExit(7)"))
        vela_.QTimer.single_shot(50, lambda: print("not reached"))
        try:
            app.exec()
        except SystemExit as e:
            print("SystemExit", e.code)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "SystemExit 7"
