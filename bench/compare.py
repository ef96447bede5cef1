"""Runs every workload through vela_ and its peers of one Qt version and prints one table.

    python3 bench/compare.py [--qt 5|6] [--build DIR] [--rounds N] [--quick] [--only WORKLOAD ...]

--qt 5 (the default) runs vela_ built against Qt 5.15 beside PyQt5 and PySide2, --qt 6 vela_ built
against Qt 6 beside PyQt6; vela_ comes from --build, else $VELA_BUILD, else the source tree's
build (Qt 5) or build-qt6 (Qt 6).

Each round runs every backend in fresh processes, in an order that rotates from round to round,
so that the machine's drift reaches all backends alike. The table shows each backend's median
over the rounds, vela_ over the fastest peer (below 1: vela_ is faster; in the rows where more is
better, the best peer over vela_, so that below 1 still means vela_ does better) and how far each
backend's rounds lie apart, the noise the run saw; only ratios measured in one run mean anything on a
shared machine, whose load the first line gives. Every workload checks its results; a wrong result
stops the run. --quick runs each workload once, briefly, to see the checks pass (its times mean
nothing). --only runs the named workloads of workloads.py alone (no start-up) and shows their rows.
"""
import argparse
import collections
import json
import math
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# Qt's major version -> vela_'s build folder in the source tree and the backends, vela_ first.
PAIRS = {5: ("build", ["vela_", "PyQt5", "PySide2"]), 6: ("build-qt6", ["vela_", "PyQt6"])}

# A Python paint on the threaded render loop's render thread needs the interpreter lock, which
# PySide2's grabWindow keeps while it waits for that thread; the paint workloads therefore run on
# the basic render loop, for every backend alike and under Qt 6 too, so that both tables measure
# the same.
GROUPS = [(["micro", "signal", "images", "streaming", "memory", "python_backend", "models", "worker_threads"], {}),
          (["polygon"], {"QSG_RENDER_LOOP": "basic"})]

# What is measured, the unit and scale it is shown in, the key of vela_'s reference value and its
# label, and whether more is better.
Row = collections.namedtuple("Row", "key label unit scale reference reference_label more_is_better",
                             defaults=[False])
ROWS = [Row(*row) for row in [
    ("read_int", "read a QML `property int`", "µs", 1e6, None, None),
    ("write_int", "write it", "µs", 1e6, None, None),
    ("read_geometry", "read a `point` and a `rect` property", "µs", 1e6, None, None),
    ("call_add", "call QML `add(1, 2)`, take the result", "µs", 1e6, None, None),
    ("signal_delivery", "QML emits `ping(int)` to a Python callable, per emission", "µs", 1e6, None, None),
    ("binding_follow", "a QML binding follows a Python property Python changes, per change", "µs", 1e6, None, None),
    ("qml_calls_slot", "QML calls a Python slot returning an int, per call", "µs", 1e6, None, None),
    ("qml_writes_property", "QML writes a Python property, per write", "µs", 1e6, None, None),
    ("python_signal", "Python emits `report(int, str)` to a QML handler, per emission", "µs", 1e6, None, None),
    ("worker_signal", "a Python worker thread emits a signal to a QML handler, per emission", "µs", 1e6, None, None),
    ("worker_signal_python", "a Python worker thread emits a signal to a Python callable, per emission", "µs", 1e6,
     None, None),
    ("worker_property_write", "a Python worker thread writes a Python property a QML binding follows, per write",
     "µs", 1e6, None, None),
    ("ticks_worker_writes", "a QML `Timer`'s 16 ms ticks kept while a worker thread writes that property as fast "
     "as it can (more is better)", "% of ticks", 100, "ticks_idle", "idle", True),
    ("exec_worker_writes", "meanwhile, a 1.5 s `exec` ended by a single shot lasted", "s", 1, "exec_idle", "idle"),
    ("ticks_worker_emits", "the ticks kept while the worker emits that signal to the Python callable as fast as it "
     "can (more is better)", "% of ticks", 100, "ticks_idle", "idle", True),
    ("exec_worker_emits", "meanwhile, the 1.5 s `exec` lasted", "s", 1, "exec_idle", "idle"),
    ("list_build", "`ListModel` of 1,000,000 dict rows (peers: a Python `QAbstractListModel`): build", "ms", 1e3,
     None, None),
    ("list_first_screen", "a `ListView` over it: from setting the source to the first frame shown", "ms", 1e3, None,
     None),
    ("list_scroll", "scroll on through rows not shown before, per row", "µs", 1e6, None, None),
    ("list_read_qml", "one cell read by JavaScript, `rows.data(rows.index(i, 0), role)`", "µs", 1e6, None, None),
    ("list_read_view", "one cell read by a view's C++ (`ComboBox.find` through 100,000 rows), per row", "µs", 1e6,
     None, None),
    ("list_scroll_busy", "scroll while a Python thread computes, per row", "ms", 1e3, None, None),
    ("list_append", "append 10,000 rows one at a time to a shown model, per row", "µs", 1e6, None, None),
    ("array_first_screen", "`ArrayModel` of a 1,000,000-row structured array (peers: a Python model of it): "
     "first frame of a `ListView`", "ms", 1e3, None, None),
    ("array_scroll", "scroll on through rows not shown before, per row", "µs", 1e6, None, None),
    ("array_read_qml", "one cell read by JavaScript", "µs", 1e6, None, None),
    ("array_read_view", "one cell read by a view's C++, per row", "µs", 1e6, None, None),
    ("array_scroll_busy", "scroll while a Python thread computes, per row", "ms", 1e3, None, None),
    ("array_to_image", "(1080, 1920, 4) uint8 array → QImage", "ms", 1e3, "numpy_copy", "numpy copy"),
    ("image_to_array", "QImage → new array", "ms", 1e3, "numpy_copy", "numpy copy"),
    ("frame", "1920×1080 RGB frame streamed into a full-window item (peers: `QQuickPaintedItem`)", "ms/frame",
     1e3, "empty_frame", "empty frame"),
    ("frame_provider", "the same frames through an image provider, a new URL each", "ms/frame", 1e3, "frame",
     "`ImageView`"),
    ("array_to_polygon", "(1,000,000, 2) float64 array → polygon", "ms", 1e3, None, None),
    ("polyline_paint", "draw_polyline of those points in one paint", "ms", 1e3, None, None),
    ("startup", "start-up: interpreter, import, application, scene", "ms", 1e3, "startup_numpy",
     "`import numpy`"),
    ("rss_scene", "resident size with the scene loaded", "MiB", 1 / 2**20, None, None),
    ("rss_held", "more with 1,000 connected callables and a held object holding 1,000", "MiB", 1 / 2**20, None,
     None),
]]


def run_workloads(backend, names, env):
    environment = dict(os.environ, **env)
    result = subprocess.run([sys.executable, os.path.join(HERE, "workloads.py"), backend, *names],
                            capture_output=True, text=True, timeout=900, env=environment)
    if result.returncode != 0:
        raise SystemExit("%s %s failed:\n%s" % (backend, names, result.stderr))
    return json.loads(result.stdout.strip().splitlines()[-1])


def process_seconds(code, runs=5):
    """Median wall time of a whole interpreter process running code."""
    times = []
    for _ in range(1 if os.environ.get("BENCH_QUICK") == "1" else runs):
        start = time.perf_counter()
        subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, timeout=120)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def startup_code(backend):
    scene = os.path.join(HERE, "scene.qml")
    if backend == "vela_":
        return ("import vela_\napp = vela_.QGuiApplication(['bench'])\n"
                "view = vela_.QQuickView(%r)\nassert view.root_object()\n" % scene)
    return ("from {0}.QtCore import QUrl\nfrom {0}.QtGui import QGuiApplication\nfrom {0}.QtQuick import QQuickView\n"
            "app = QGuiApplication(['bench'])\nview = QQuickView(QUrl.fromLocalFile(%r))\n"
            "assert view.rootObject()\n".format(backend) % scene)


def use_build(build, qt):
    """Puts vela_ of build first on the path of every process the run starts, and checks that it
    is built against Qt qt."""
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [build, os.path.join(ROOT, "python")] + [p for p in [os.environ.get("PYTHONPATH")] if p])
    code = "import re, vela_\nprint(*sorted(set(re.findall(r'libQt(\\d)Core', open('/proc/self/maps').read()))))"
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise SystemExit("no vela_ in %s:\n%s" % (build, result.stderr))
    if result.stdout.split() != [str(qt)]:
        raise SystemExit("vela_ in %s is not built against Qt %d alone: Qt %s" % (build, qt, result.stdout.strip()))


def measure(backends, rounds, only=None):
    groups = [([n for n in names if only is None or n in only], env) for names, env in GROUPS]
    samples = {backend: {} for backend in backends}
    for round_index in range(rounds):
        turn = round_index % len(backends)
        order = backends[turn:] + backends[:turn]
        print("round %d of %d: %s" % (round_index + 1, rounds, ", ".join(order)), file=sys.stderr)
        for backend in order:
            values = {}
            for names, env in groups:
                if names:  # none would run them all
                    values.update(run_workloads(backend, names, env))
            if only is None:
                values["startup"] = process_seconds(startup_code(backend))
                values["startup_numpy"] = process_seconds("import numpy")
            for key, value in values.items():
                samples[backend].setdefault(key, []).append(value)
    return samples


def spread(values):
    """How far a backend's rounds lie apart: (largest - smallest) / median."""
    middle = statistics.median(values)
    if not middle:
        return 0.0 if max(values) == min(values) else math.inf
    return (max(values) - min(values)) / middle


def table(backends, samples):
    medians = {backend: {key: statistics.median(v) for key, v in values.items()}
               for backend, values in samples.items()}
    peers = backends[1:]
    lines = ["| workload | unit | %s | vela_ / %s | spread over rounds (%s) | reference (vela_'s run) |"
             % (" | ".join(backends), "fastest peer" if len(peers) > 1 else peers[0], ", ".join(backends)),
             "|---|---|%s---|---|---|" % ("---|" * len(backends))]
    for key, label, unit, scale, reference, reference_label, more_is_better in ROWS:
        if key not in medians["vela_"]:
            continue  # a workload left out with --only
        values = [medians[b][key] for b in backends]
        noise = ", ".join("%.0f%%" % (100 * spread(samples[b][key])) for b in backends)
        if more_is_better:
            ratio = max(values[1:]) / values[0] if values[0] else math.inf
        else:
            ratio = values[0] / min(values[1:])
        shown = ["%.3g" % (v * scale) for v in values]
        extra = ""
        if reference:
            ref = medians["vela_"][reference]
            extra = "%s %.3g %s" % (reference_label, ref * scale, unit)
            if reference == "numpy_copy":
                extra += " (vela_ at %.2f× its bandwidth)" % (ref / values[0])
        lines.append("| %s | %s | %s | %.2f | %s | %s |" % (label, unit, " | ".join(shown), ratio, noise, extra))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qt", type=int, choices=sorted(PAIRS), default=5,
                        help="Qt's major version: vela_ built against it and that version's peers")
    parser.add_argument("--build", help="vela_'s build folder (default: $VELA_BUILD, else the source tree's "
                        "build for Qt 5, build-qt6 for Qt 6)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="one brief round, to check every workload's results")
    parser.add_argument("--only", nargs="+", choices=[n for names, env in GROUPS for n in names], metavar="WORKLOAD",
                        help="run only these workloads of workloads.py and show their rows")
    args = parser.parse_args()
    if args.quick:
        os.environ["BENCH_QUICK"] = "1"
        args.rounds = 1
    folder, backends = PAIRS[args.qt]
    use_build(os.path.abspath(args.build or os.environ.get("VELA_BUILD") or os.path.join(ROOT, folder)), args.qt)
    load_before = os.getloadavg()[0]
    samples = measure(backends, args.rounds, args.only)
    print("Medians of %d rounds, %s, Python %s, Qt %d; load average %.1f before the run, %.1f after, on %d cores"
          % (args.rounds, time.strftime("%Y-%m-%d"), sys.version.split()[0], args.qt, load_before,
             os.getloadavg()[0], os.cpu_count()))
    print()
    print(table(backends, samples))


if __name__ == "__main__":
    main()
