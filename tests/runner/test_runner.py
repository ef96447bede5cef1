import os
import queue
import threading

import pytest

import vela
from support import process
from support.qt import QT6
from support.scenes import RENDER_LOOPS, qml_path


def run(*args, **options):
    """Runs the scene runner, python3 -m vela, with args."""
    return process.run(["-m", "vela", *args], timeout=120, **options)


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    return str(path)


def screenshot(tmp_path, *args, **options):
    from PIL import Image

    shot = tmp_path / "shot.png"
    process.successful(run(*args, "--screenshot", str(shot), **options))
    return Image.open(shot).convert("RGB")


BUTTON_SCENE = """import QtQuick 2.15
import QtQuick.Controls 2.15
Rectangle { width: 100; height: 50; color: "white"; Button { anchors.fill: parent } }
"""


def test_package_reexports_the_module():
    import vela_
    assert vela.QQuickView is vela_.QQuickView and vela.types is vela_.types


def test_the_qt_version_is_the_running_one():
    # The build's own Qt: 5.15 or 6.4, as the module was compiled, and the runner says the same.
    major, minor, _ = vela.qt_version.split(".")
    assert (int(major), int(minor)) == ((6, 4) if QT6 else (5, 15))
    result = process.successful(run("--version"))
    assert result.stdout.strip() == "vela on Qt " + vela.qt_version


def test_runner_shows_a_scene_and_writes_a_screenshot(tmp_path):
    image = screenshot(tmp_path, qml_path("pictures.qml"))
    assert image.size == (200, 100) and image.getpixel((150, 50))[:3] == (255, 255, 255)


@pytest.mark.parametrize("name, error", [
    ("broken.qml", ":2:8: Expected a qualified name id"),
    ("missing.qml", ": No such file or directory"),
])
def test_runner_prints_the_load_errors_of_a_broken_scene(name, error):
    result = run(qml_path(name))
    assert result.returncode == 1
    lines = result.stderr.splitlines()
    assert "file://" + qml_path(name) + error in lines, result.stderr
    assert "vela: %s failed to load" % qml_path(name) in lines


def test_style_option_chooses_the_controls_style(tmp_path):
    scene = write(tmp_path / "button.qml", BUTTON_SCENE)
    # a style of our own, whose Button is a plain coloured rectangle: given by its folder in Qt 5, by
    # its module name and the folder holding it in Qt 6
    style = write(tmp_path / "Flat" / "Button.qml", """import QtQuick 2.15
import QtQuick.Templates 2.15 as T
T.Button { background: Rectangle { color: "#123456" } }
""")
    if QT6:
        write(tmp_path / "Flat" / "qmldir", "module Flat\nButton 2.15 Button.qml\n")
        chosen = ("--style", "Flat", "--import-path", str(tmp_path))
    else:
        chosen = ("--style", os.path.dirname(style))
    assert screenshot(tmp_path, scene, *chosen).getpixel((50, 25)) == (0x12, 0x34, 0x56)
    default = screenshot(tmp_path, scene).getpixel((50, 25))
    assert default != (0x12, 0x34, 0x56)
    assert screenshot(tmp_path, scene, "--style", "Universal").getpixel((50, 25)) != default  # a built-in, by name


def test_import_path_option_adds_module_folders(tmp_path):
    for folder, module, colour in (("first", "Swatch", "#00ff00"), ("second", "Frame", "#0000ff")):
        write(tmp_path / folder / module / "qmldir", "module %s\n%s 1.0 %s.qml\n" % (module, module, module))
        write(tmp_path / folder / module / (module + ".qml"), "import QtQuick 2.15\nRectangle { color: '%s' }\n" % colour)
    scene = write(tmp_path / "scene.qml", """import QtQuick 2.15
import Swatch 1.0
import Frame 1.0
Row { Swatch { width: 50; height: 50 } Frame { width: 50; height: 50 } }
""")
    missing = run(scene)
    assert missing.returncode == 1 and 'module "Swatch" is not installed' in missing.stderr
    # relative folders are taken from the working directory; the option may be repeated
    image = screenshot(tmp_path, scene, "--import-path", "first", "--import-path", "second", cwd=tmp_path)
    assert image.getpixel((25, 25)) == (0, 255, 0) and image.getpixel((75, 25)) == (0, 0, 255)


@pytest.mark.parametrize("loop", RENDER_LOOPS)
def test_window_roots_are_shown_as_their_own_windows(tmp_path, loop):
    image = screenshot(tmp_path, qml_path("window.qml"), env={"QSG_RENDER_LOOP": loop})
    assert image.size == (160, 120)
    assert image.getpixel((80, 60)) == (0, 128, 0)


def test_application_window_roots_with_controls(tmp_path):
    scene = write(tmp_path / "app.qml", """import QtQuick 2.15
import QtQuick.Controls 2.15
ApplicationWindow { width: 120; height: 80; visible: true
    header: Rectangle { height: 20; color: "red" }
    Rectangle { anchors.fill: parent; color: "blue" } }
""")
    image = screenshot(tmp_path, scene)
    assert image.getpixel((60, 10)) == (255, 0, 0) and image.getpixel((60, 50)) == (0, 0, 255)


def test_broken_window_scene_reports_its_errors(tmp_path):
    scene = write(tmp_path / "broken.qml", "import QtQuick.Window 2.15\nWindow { visible: true; Nope { } }\n")
    result = run(scene)
    assert result.returncode == 1
    assert "broken.qml:2:25: Nope is not a type" in result.stderr


def test_help_lists_the_options():
    printed = process.successful(run("--help")).stdout
    assert all(option in printed for option in ("--style", "--import-path", "--screenshot", "--watch"))


@pytest.mark.parametrize("root", ["Item {", "Window { visible: true;"])
def test_watch_option_shows_each_saved_scene(tmp_path, root):
    def version(number):
        return ("import QtQuick 2.15\nimport QtQuick.Window 2.15\n%s width: 50; height: 50\n"
                "    Component.onCompleted: console.log('shown %d') }\n" % (root, number))

    scene = write(tmp_path / "scene.qml", version(1))
    printed = queue.Queue()

    def shows(text, timeout):
        try:
            while text not in printed.get(timeout=timeout):
                pass
            return True
        except queue.Empty:
            return False

    with process.start(["-m", "vela", "--watch", scene]) as runner:
        threading.Thread(target=lambda: [printed.put(line) for line in runner.stderr], daemon=True).start()
        try:
            assert shows("shown 1", 30)
            # The scene shows before the runner watches its folder: a save may come too early.
            assert any(write(tmp_path / "scene.qml", version(2)) and shows("shown 2", 1) for _ in range(30))
        finally:
            runner.kill()
