"""Instruction counts per operation of vela_, from callgrind.

    python3 bench/instructions.py [OPERATION ...]

Each operation runs in a fresh process under callgrind twice, N and 2N times; the difference of
the two totals divided by N is the cost of one operation, free of start-up and loading. Counts are
repeatable for the same build, whatever else the machine is doing.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
N = 20000

SCRIPT = """
import sys, vela_
app = vela_.QGuiApplication(["bench"])
view = vela_.QQuickView({scene!r})
root = view.root_object()
delivered = []
root.ping.connect(delivered.append)
{setup}
for _ in range({count}):
    {statement}
{check}
"""

OPERATIONS = {
    "read_int": ("", "root.count", "assert root.count == 7"),
    "write_int": ("", "root.count = 5", "assert root.count == 5"),
    "call_add": ("", "root.add(1, 2)", "assert root.add(1, 2) == 3"),
    # ping(i) from Python: the emission runs QML's ping and delivers to the connected callable.
    "signal_delivery": ("", "root.ping(1)", "assert len(delivered) == {count}"),
}


def instructions(statement, setup, check, count):
    source = SCRIPT.format(scene=os.path.join(HERE, "scene.qml"), setup=setup, statement=statement,
                           count=count, check=check.format(count=count))
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "op.py")
        with open(script, "w") as f:
            f.write(source)
        out = os.path.join(folder, "callgrind.out")
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", PYTHONHASHSEED="0")
        run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", sys.executable, script],
                             capture_output=True, text=True, env=environment)
        if run.returncode != 0:
            raise SystemExit(f"{statement!r} failed:\n{run.stderr[-2000:]}")
        match = re.search(r"Collected\s*:\s*(\d+)", run.stderr)
        return int(match.group(1))


def main(names):
    for name in names or OPERATIONS:
        setup, statement, check = OPERATIONS[name]
        once = instructions(statement, setup, check, N)
        twice = instructions(statement, setup, check, 2 * N)
        print(f"{name:16} {(twice - once) / N:10.0f} instructions")


if __name__ == "__main__":
    main(sys.argv[1:])
