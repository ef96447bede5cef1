import os
import shutil
import subprocess
import sys
import textwrap

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENE = os.path.join(ROOT, "tests", "qml", "pictures.qml")


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A throw-away virtual environment that sees the system packages, with the project
    installed by pip from a copy of the source tree."""
    base = tmp_path_factory.mktemp("install")
    source = base / "source"
    shutil.copytree(ROOT, source, ignore=shutil.ignore_patterns(
        ".git", "build", "build-*", "__pycache__", "*.egg-info", ".hypothesis"))
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(base / "venv")], check=True)
    python = str(base / "venv" / "bin" / "python")
    result = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "."],
                            cwd=source, capture_output=True, text=True, timeout=1800)
    assert result.returncode == 0, result.stdout + result.stderr
    return python


def run_in(python, code, cwd):
    # No PYTHONPATH: only what the environment has installed is importable.
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    return subprocess.run([python, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                          timeout=120, cwd=cwd, env=env)


def test_installed_module_works_from_any_folder(venv, tmp_path):
    result = run_in(venv, f"""
        import os, sys
        import numpy as np
        import vela, vela_
        site = os.path.join(sys.prefix, "lib")
        assert vela_.__file__.startswith(site) and vela.__file__.startswith(site), (vela_.__file__, vela.__file__)
        app = vela.QGuiApplication([])
        view = vela.QQuickView({SCENE!r})
        view.root_object().live.image = np.full((100, 100, 3), (255, 0, 0), np.uint8)
        view.show()
        vela.QTimer.single_shot(300, app.quit)
        app.exec()
        frame = view.grab_window()
        print(frame.shape, tuple(frame[50, 50]))
    """, cwd=tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "(100, 200, 4) (0, 0, 255, 255)"


def test_installed_stubs_drive_the_type_checker(venv, tmp_path):
    (tmp_path / "good.py").write_text("import vela\nn: int = vela.QGuiApplication.exec()\n")
    (tmp_path / "bad.py").write_text("import vela_\ns: str = vela_.QGuiApplication.exec()\n")
    mypy = [sys.executable, "-m", "mypy", "--python-executable", venv, "--no-incremental"]
    good = subprocess.run(mypy + ["good.py"], capture_output=True, text=True, cwd=tmp_path, timeout=300)
    bad = subprocess.run(mypy + ["bad.py"], capture_output=True, text=True, cwd=tmp_path, timeout=300)
    assert good.returncode == 0, good.stdout
    assert bad.returncode == 1
    assert 'bad.py:2: error: Incompatible types in assignment (expression has type "int", ' \
           'variable has type "str")' in bad.stdout, bad.stdout
