"""Instruction counts per operation, from callgrind.

    python3 bench/instructions.py [--backend vela_|PyQt5|PySide2] [OPERATION ...]

Each operation runs in a fresh process under callgrind twice, N and 2N times; the difference of
the two totals divided by N is the cost of one operation, free of start-up and loading. Counts are
repeatable for the same build, whatever else the machine is doing. The peers run the statements
bench/backends.py gives them, on the same scene, so their counts compare with ours.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

from backends import BACKENDS

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "scene.qml")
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

PYTHON_PROPERTY = """
import tempfile, vela
class Backend(vela.Object):
    count = vela.Property(int, 7)
engine = vela.Engine()
engine.context["backend"] = Backend()
with tempfile.NamedTemporaryFile("w", suffix=".qml", delete=False) as qml:
    qml.write("import QtQml 2.15\\nQtObject { function read() { var s = 0; for (var i = 0; i < 10; ++i) s += backend.count; return s } }\\n")
reader = engine.load(qml.name)
"""

PYTHON_SIGNAL = """
import tempfile, vela
class Backend(vela.Object):
    report = vela.Signal(int, str, arguments=["n", "text"])
backend = Backend()
engine = vela.Engine()
engine.context["backend"] = backend
with tempfile.NamedTemporaryFile("w", suffix=".qml", delete=False) as qml:
    qml.write("import QtQuick 2.15\\nItem { property int reported: 0; property string note\\n Connections { target: backend; function onReport(n, text) { reported = n; note = text } } }\\n")
listener = engine.load(qml.name)
emit = backend.report
"""

# The rows of the models workload, fewer.
LIST_ROWS = """
import vela
rows = [{"name": "file%d.png" % i, "size": i} for i in range(1000)]
"""

OPERATIONS = {
    "read_int": ("", "root.count", "assert root.count == 7"),
    "write_int": ("", "root.count = 5", "assert root.count == 5"),
    "call_add": ("", "root.add(1, 2)", "assert root.add(1, 2) == 3"),
    # ping(i) from Python: the emission runs QML's ping and delivers to the connected callable.
    "signal_delivery": ("", "root.ping(1)", "assert len(delivered) == {count}"),
    # QML reads a plain vela.Property ten times in a function Python calls once.
    "qml_reads_property": (PYTHON_PROPERTY, "reader.read()", "assert reader.read() == 70"),
    # Python emits report(1, "row") of a vela.Object, which a QML handler receives.
    "python_signal": (PYTHON_SIGNAL, "emit(1, 'row')", "assert (listener.reported, listener.note) == (1, 'row')"),
    # A ListModel of 1,000 dict rows built and released.
    "list_build": (LIST_ROWS, "vela.ListModel(rows)", "assert len(vela.ListModel(rows)) == 1000"),
}

# A peer runs its backend's statement in the namespace its backend makes, as the side-by-side
# benchmark does, and then reads back what the statement should have left.
PEER_SCRIPT = """
import sys
sys.path.insert(0, {here!r})
from backends import BACKENDS
backend = BACKENDS[{backend!r}]()
view, root = backend.load({scene!r})
namespace = backend.namespace(root)
exec("for _ in range({count}):\\n    " + {statement!r}, namespace)
assert backend.plain(eval({probe!r}, namespace)) == {expected!r}
"""

# operation: (backend attribute of the statement, attribute of the read-back, value read back)
PEER_OPERATIONS = {
    "read_int": ("read_int", "read_int", 7),
    "write_int": ("write_int", "read_int", 5),
    "call_add": ("call_add", "call_add", 3),
}


def vela_source(name, count):
    setup, statement, check = OPERATIONS[name]
    return SCRIPT.format(scene=SCENE, setup=setup, statement=statement, count=count, check=check.format(count=count))


def peer_source(backend, name, count):
    statement, probe, expected = PEER_OPERATIONS[name]
    cls = BACKENDS[backend]
    return PEER_SCRIPT.format(here=HERE, backend=backend, scene=SCENE, count=count,
                              statement=getattr(cls, statement), probe=getattr(cls, probe), expected=expected)


def instructions(source):
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "op.py")
        with open(script, "w") as f:
            f.write(source)
        out = os.path.join(folder, "callgrind.out")
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", PYTHONHASHSEED="0")
        run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", sys.executable, script],
                             capture_output=True, text=True, env=environment)
        if run.returncode != 0:
            raise SystemExit(f"{source}\nfailed:\n{run.stderr[-2000:]}")
        match = re.search(r"Collected\s*:\s*(\d+)", run.stderr)
        return int(match.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--backend", default="vela_", choices=list(BACKENDS))
    parser.add_argument("operations", nargs="*")
    options = parser.parse_args()
    if options.backend == "vela_":
        source, known = vela_source, OPERATIONS
    else:
        source, known = (lambda name, count: peer_source(options.backend, name, count)), PEER_OPERATIONS
    for name in options.operations or known:
        if name not in known:
            raise SystemExit(f"{options.backend} has no operation {name!r}; it has {', '.join(known)}")
        once = instructions(source(name, N))
        twice = instructions(source(name, 2 * N))
        print(f"{options.backend:8} {name:16} {(twice - once) / N:10.0f} instructions")


if __name__ == "__main__":
    main()
