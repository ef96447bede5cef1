import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))


@pytest.mark.parametrize("loop", ["basic", "threaded"])
def test_rendering_under_each_render_loop(loop):
    env = dict(os.environ, QSG_RENDER_LOOP=loop, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    result = subprocess.run(
        [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", os.path.join(HERE, "render_cases.py")],
        capture_output=True, text=True, timeout=300, env=env, cwd=os.path.dirname(HERE),
    )
    assert result.returncode == 0, result.stdout + result.stderr
