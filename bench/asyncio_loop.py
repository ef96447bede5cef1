"""asyncio on Qt's event loop (vela.run) against asyncio's own loop without Qt, in one run. Prints
one table.

    python3 bench/asyncio_loop.py [--rounds N] [--qt 5|6]

The workloads, each round in a fresh interpreter per loop, the rounds alternating between loops;
the table shows medians:

- hop: a callback scheduled with call_soon that resolves a future a coroutine awaits, in µs per
  hop. PyQt5 (when installed), as a reference for loops that hop through Qt's timers: a
  QTimer.singleShot(0) per callback, chained.
- echo: 10,000 lines sent one at a time over loopback TCP to an asyncio echo server in the same
  loop, each answer awaited before the next line, in ms.
- sleep: asyncio.sleep(0.0005), what it actually takes, in µs (the median of 200).
- ticks: a busy coroutine (await asyncio.sleep(0) in a loop) for 2 s, while a shown QML window runs
  a 16 ms Timer: the share of its 125 ticks that came (vela only).
- idle: CPU time the process takes while main sleeps for 2 s with nothing else to do, in % of one
  core (vela only; a shown window, no animation).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

COMMON = """
import asyncio, json, statistics, sys, time

async def hop():
    loop = asyncio.get_running_loop()
    n = 200_000
    start = time.perf_counter()
    for _ in range(n):
        future = loop.create_future()
        loop.call_soon(future.set_result, None)
        await future
    return (time.perf_counter() - start) / n * 1e6

async def echo():
    async def serve(reader, writer):
        while line := await reader.readline():
            writer.write(line)
        writer.close()
    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    reader, writer = await asyncio.open_connection(*server.sockets[0].getsockname())
    start = time.perf_counter()
    for i in range(10_000):
        writer.write(b"message %d\\n" % i)
        await reader.readline()
    took = (time.perf_counter() - start) * 1e3
    writer.close()
    server.close()
    return took

async def sleep():
    taken = []
    for _ in range(200):
        start = time.perf_counter()
        await asyncio.sleep(0.0005)
        taken.append(time.perf_counter() - start)
    return statistics.median(taken) * 1e6
"""

ASYNCIO = COMMON + """
async def main():
    return {"hop": await hop(), "echo": await echo(), "sleep": await sleep()}
print(json.dumps(asyncio.run(main())))
"""

VELA = COMMON + """
import os, tempfile
import vela

SCENE = '''import QtQuick 2.15
Rectangle { width: 200; height: 100; color: "gray"; property int ticks: 0
    Timer { interval: 16; repeat: true; running: true; onTriggered: ticks += 1 } }'''

async def ticks():
    with tempfile.NamedTemporaryFile("w", suffix=".qml", delete=False) as file:
        file.write(SCENE)
    view = vela.QQuickView()
    view.source = file.name
    os.unlink(file.name)
    view.show()
    await asyncio.sleep(0.5)
    root = view.root_object()
    first = root.ticks
    end = time.monotonic() + 2
    while time.monotonic() < end:
        await asyncio.sleep(0)
    kept = (root.ticks - first) / 125 * 100
    root.ticks = 0
    view.source = ""  # no timer left: idle
    await asyncio.sleep(0.2)
    before = time.process_time()
    await asyncio.sleep(2)
    idle = (time.process_time() - before) / 2 * 100
    return kept, idle

async def main():
    found = {"hop": await hop(), "echo": await echo(), "sleep": await sleep()}
    found["ticks"], found["idle"] = await ticks()
    return found
print(json.dumps(vela.run(main())))
"""

PYQT5 = """
import json, time
from PyQt5.QtCore import QCoreApplication, QTimer
app = QCoreApplication([])
n = 200_000
left = [n]
def step():
    left[0] -= 1
    if left[0]:
        QTimer.singleShot(0, step)
    else:
        app.exit(0)
start = time.perf_counter()
QTimer.singleShot(0, step)
app.exec_()
print(json.dumps({"hop": (time.perf_counter() - start) / n * 1e6}))
"""


def measure(code, build):
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([os.path.join(ROOT, build), os.path.join(ROOT, "python")]))
    result = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                            env=environment, timeout=300)
    if result.returncode != 0:
        raise SystemExit(result.stderr)
    return json.loads(result.stdout.splitlines()[-1])


def has_pyqt5():
    return subprocess.run([sys.executable, "-c", "import PyQt5.QtCore"], capture_output=True).returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--qt", choices=["5", "6"], default="5", help="the build of vela to run: build or build-qt6")
    args = parser.parse_args()
    build = "build" if args.qt == "5" else "build-qt6"
    loops = {"asyncio": ASYNCIO, "vela": VELA}
    if args.qt == "5" and has_pyqt5():
        loops["PyQt5 singleShot"] = PYQT5
    found = {name: [] for name in loops}
    for _ in range(args.rounds):
        for name, code in loops.items():
            found[name].append(measure(code, build))

    def median(name, key):
        values = [round_[key] for round_ in found[name] if key in round_]
        return statistics.median(values) if values else None

    rows = [("hop (µs)", "hop"), ("echo 10,000 (ms)", "echo"), ("sleep(0.0005) (µs)", "sleep"),
            ("QML ticks kept (%)", "ticks"), ("idle CPU (%)", "idle")]
    names = list(loops)
    print(f"{'workload':22}" + "".join(f"{name:>18}" for name in names) + f"{'vela / asyncio':>16}")
    for label, key in rows:
        cells = [median(name, key) for name in names]
        line = f"{label:22}" + "".join(f"{'—' if c is None else f'{c:.2f}':>18}" for c in cells)
        if cells[0] and cells[1] is not None and key in ("hop", "echo"):
            line += f"{cells[1] / cells[0]:>15.2f}×"
        print(line)


if __name__ == "__main__":
    main()
