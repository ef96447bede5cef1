"""Ordinary program shapes that once hung or crashed: each runs in its own interpreter, where a hang
is a timeout and a crash an exit status."""
import pytest

from conftest import qml_path, run_python, run_scene

LOOPS = ["basic", "threaded"]

# Eight images loaded on Qt's reader thread from a provider that takes its time.
SLOW_IMAGES = """
import os, sys, tempfile, time
import numpy as np
import vela_

SCENE = '''
import QtQuick 2.15
Item {
    width: 200; height: 100
    Repeater { model: 8; Image { asynchronous: true; source: "image://slow/" + index } }
}
'''

def slow(image_id, size):
    time.sleep(0.05)
    return np.zeros((4, 4, 3), np.uint8), (4, 4)

def scene_file():
    handle, path = tempfile.mkstemp(suffix=".qml")
    with os.fdopen(handle, "w") as f:
        f.write(SCENE)
    return path

def show(app):
    view = vela_.QQuickView()
    view.engine().add_image_provider("slow", slow)
    view.source = scene_file()
    view.show()
    return view
"""


@pytest.mark.parametrize("loop", LOOPS)
@pytest.mark.parametrize("ending", [
    # main() returns while the reader thread waits inside the provider: the view goes first.
    "def main():\n    app = vela_.QGuiApplication()\n    view = show(app)\n"
    "    vela_.QTimer.single_shot(100, app.quit)\n    app.exec()\nmain()\nprint('ended')",
    # The script ends with everything alive, during loading.
    "app = vela_.QGuiApplication()\nview = show(app)\nvela_.QTimer.single_shot(100, app.quit)\n"
    "app.exec()\nprint('ended')",
    # The script ends right after showing, without running the loop.
    "app = vela_.QGuiApplication()\nview = show(app)\nprint('ended')",
])
def test_ending_while_images_load(loop, ending):
    for _ in range(3):  # the faults depended on timing
        result = run_python(SLOW_IMAGES + ending, env={"QSG_RENDER_LOOP": loop}, timeout=60)
        assert result.returncode == 0, result.stderr
        assert result.stdout.strip() == "ended"
        assert "terminate called" not in result.stderr


def test_change_handler_feeding_back_raises_recursion_error(tmp_path):
    scene = tmp_path / "feedback.qml"
    scene.write_text("""
import QtQuick 2.15
Item {
    property int level: 0
    signal stepped(int level)
    onLevelChanged: stepped(level)
}
""")
    result = run_python(f"""
        import vela_
        app = vela_.QGuiApplication()
        view = vela_.QQuickView({str(scene)!r})
        root = view.root_object()
        def step(level):
            root.level = level + 1
        root.stepped.connect(step)
        try:
            root.level = 1
        except RecursionError as e:
            print("RecursionError", root.level > 50)
        root.stepped.disconnect(step)
        root.level = -5   # the scene still works
        print(root.level)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["RecursionError", "True", "-5"]


@pytest.mark.parametrize("handler, expected", [
    # The last reference to the view goes in a handler of a signal emitted by a QML function.
    ("def handler(v):\n    global view, root\n    del view, root\n"
     "root.ping.connect(handler)\nroot.emitPing(1)\nspin()\nprint('alive')", "alive"),
    # The application goes in a timer callback: it is deleted once its loop has returned.
    ("def drop():\n    global app\n    del app\n    quit()\n"
     "vela_.QTimer.single_shot(50, drop)\nvela_.QGuiApplication.exec()\nprint('alive')", "alive"),
    # A handler replaces the scene whose function emitted the signal.
    (f"def handler(v):\n    view.source = {qml_path('pictures.qml')!r}\n"
     "root.ping.connect(handler)\nroot.emitPing(1)\nspin()\n"
     "print(view.root_object().live.meta_object().class_name)", "ImageItem"),
])
def test_deleting_from_inside_a_callback(handler, expected):
    spin = ("quit = app.quit\ndef spin():\n    vela_.QTimer.single_shot(50, quit)\n"
            "    vela_.QCoreApplication.exec()\n")
    result = run_scene("types.qml", spin + handler)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == expected


def test_object_in_a_dynamic_property_reads_none_once_deleted():
    result = run_python("""
        import vela_
        app = vela_.QGuiApplication()
        a, b = vela_.QObject(), vela_.QObject()
        a.set_property("peer", b)
        print(a.property("peer") is b)
        del b
        print(a.property("peer"))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "None"]


@pytest.mark.parametrize("code, message", [
    ("app = vela_.QGuiApplication()\nvela_.QGuiApplication()",
     "QGuiApplication: an application already exists; Qt allows one per process"),
    ("vela_.QQuickView()", "QQuickView: create the QGuiApplication first"),
    ("app = vela_.QCoreApplication()\nvela_.QQuickView()", "QQuickView: create the QGuiApplication first"),
    ("vela_.QQmlEngine()", "QQmlEngine: create the application first"),
    ("vela_.QQuickItem()", "QQuickItem: create the application first"),
])
def test_objects_that_need_one_application(code, message):
    lines = code.split("\n")
    body = "\n".join(lines[:-1] + [f"try:\n    {lines[-1]}\nexcept RuntimeError as e:\n    print(e)"])
    result = run_python("import vela_\n" + body)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == message


def test_ending_with_a_render_thread_animation_and_a_connected_function(tmp_path):
    # A module-level function connected to the scene keeps the module, and with it the view,
    # alive until the interpreter finalises; the view must go before that.
    scene = tmp_path / "spin.qml"
    scene.write_text("""
import QtQuick 2.15
Rectangle {
    width: 100; height: 100
    Rectangle {
        width: 50; height: 50; color: "red"
        RotationAnimator on rotation { from: 0; to: 360; duration: 500; loops: Animation.Infinite }
    }
}
""")
    for _ in range(3):
        result = run_python(f"""
            import vela_
            app = vela_.QGuiApplication()
            view = vela_.QQuickView({str(scene)!r})
            def f():
                pass
            view.root_object().widthChanged.connect(f)
            view.show()
            vela_.QTimer.single_shot(300, app.quit)
            print("exit", app.exec())
        """, env={"QSG_RENDER_LOOP": "threaded"})
        assert result.returncode == 0, result.stderr
        assert result.stdout.strip() == "exit 0"
