import os
import subprocess
import sys

import pytest
from conftest import qml_path

import vela


def run(*args):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    return subprocess.run([sys.executable, "-m", "vela", *args], capture_output=True, text=True, timeout=120, env=env)


def test_package_reexports_the_module():
    import vela_
    assert vela.QQuickView is vela_.QQuickView and vela.types is vela_.types


def test_runner_shows_a_scene_and_writes_a_screenshot(tmp_path):
    shot = tmp_path / "shot.png"
    result = run(qml_path("pictures.qml"), "--screenshot", str(shot))
    assert result.returncode == 0, result.stderr
    from PIL import Image
    image = Image.open(shot)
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
