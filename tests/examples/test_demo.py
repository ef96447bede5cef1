import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "..", "examples", "demo.py")


def test_demo_renders_and_writes_a_screenshot(tmp_path):
    shot = tmp_path / "demo.png"
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    result = subprocess.run([sys.executable, DEMO, "--screenshot", str(shot)], capture_output=True, text=True,
                            timeout=120, env=env)
    assert result.returncode == 0, result.stderr
    assert "screenshot written to" in result.stdout and "Traceback" not in result.stderr
    assert shot.exists() and shot.stat().st_size > 1000
