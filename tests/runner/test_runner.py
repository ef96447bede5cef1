import os
import subprocess
import sys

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


def test_runner_reports_a_broken_scene():
    result = run(qml_path("broken.qml"))
    assert result.returncode == 1
    assert "broken.qml" in result.stderr and "failed to load" in result.stderr
