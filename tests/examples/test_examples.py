import os
import subprocess
import sys

import pytest

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def run(name, ms=600):
    env = dict(os.environ, VELA_EXAMPLE_MS=str(ms), PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    return subprocess.run([sys.executable, name], capture_output=True, text=True, timeout=120, env=env,
                          cwd=EXAMPLES)


@pytest.mark.parametrize("name, expected", [
    ("hello.py", "Hello, vela!"),
    ("image.py", ""),
    ("plot.py", ""),
    ("provider.py", ""),
    ("controls.py", ""),
    ("worker.py", "steps shown: 5"),
])
def test_example_starts_and_runs(name, expected):
    result = run(name)
    assert result.returncode == 0, result.stderr
    assert expected in result.stdout
    assert "Traceback" not in result.stderr
