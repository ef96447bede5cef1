import os
import shutil

import pytest

from support.process import run, run_python, successful
from support.scenes import qml_path

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A throw-away virtual environment that sees the system packages, with the project
    installed by pip from a copy of the source tree."""
    base = tmp_path_factory.mktemp("install")
    source = base / "source"
    shutil.copytree(ROOT, source, ignore=shutil.ignore_patterns(
        ".git", "build", "build-*", "__pycache__", "*.egg-info", ".hypothesis"))
    successful(run(["-m", "venv", "--system-site-packages", str(base / "venv")]))
    python = str(base / "venv" / "bin" / "python")
    successful(run(["-m", "pip", "install", "--no-build-isolation", "--no-index", "."], python=python, cwd=source,
                   timeout=1800))
    return python


def test_installed_module_works_from_any_folder(venv, tmp_path):
    # only what the environment has installed is importable there
    result = successful(run_python(f"""
        import os, sys
        import numpy as np
        import vela, vela_
        site = os.path.join(sys.prefix, "lib")
        assert vela_.__file__.startswith(site) and vela.__file__.startswith(site), (vela_.__file__, vela.__file__)
        app = vela.QGuiApplication([])
        view = vela.QQuickView({qml_path('pictures.qml')!r})
        view.root_object().live.image = np.full((100, 100, 3), (255, 0, 0), np.uint8)
        view.show()
        vela.QTimer.single_shot(300, app.exit)
        app.exec()
        frame = view.grab_window()
        print(frame.shape, tuple(frame[50, 50]))
    """, python=venv, cwd=tmp_path, timeout=120))
    assert result.stdout.splitlines() == ["(100, 200, 4) (0, 0, 255, 255)"]


def test_installed_stubs_drive_the_type_checker(venv, tmp_path):
    (tmp_path / "good.py").write_text("import vela\nn: int = vela.QGuiApplication.exec()\n")
    (tmp_path / "bad.py").write_text("import vela_\ns: str = vela_.QGuiApplication.exec()\n")
    mypy = ["-m", "mypy", "--python-executable", venv, "--no-incremental"]
    successful(run(mypy + ["good.py"], cwd=tmp_path, timeout=300))
    bad = run(mypy + ["bad.py"], cwd=tmp_path, timeout=300)
    assert bad.returncode == 1
    assert 'bad.py:2: error: Incompatible types in assignment (expression has type "int", ' \
           'variable has type "str")' in bad.stdout, bad.stdout
