"""Frames per second of a plot of numpy data: vela's PlotView against PyQt5 and PySide2 drawing
the same data with QQuickPaintedItem + QPainter.drawPolyline, and against pyqtgraph with peak
downsampling and clipping to the view, in one run. Prints one table.

    python3 bench/plot.py [--seconds S] [--quick]

Workloads, in a 1280×720 window: a 1,000,000-point line replaced every frame (four arrays taken
in turn), and panning over a fixed 10,000,000-point line (each frame moves the view). The
empty-frame rate (a window with nothing that changes, updated every frame) is the ceiling.
Each backend runs in its own process; every workload checks the window shows a line.
"""
import argparse
import json
import os
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
SIZE = (1280, 720)
BACKENDS = ["vela", "PyQt5", "PySide2", "pyqtgraph"]
PAINTERS = {"PyQt5", "PySide2"}


def arrays(n, count):
    rng = np.random.default_rng(0)
    return [np.cumsum(rng.standard_normal(n)) for _ in range(count)]


def inked(pixels):
    """The fraction of the window not background-white, where lines are."""
    return float((pixels[..., :3] < 200).any(axis=-1).mean())


def per_frame(step, spin, seconds, fewest=3):
    """Seconds per frame while step() asks for the next one after each; at least fewest frames."""
    times = [time.perf_counter()]
    deadline = times[0] + seconds
    while time.perf_counter() < deadline or len(times) <= fewest:
        step()
        spin()
        times.append(time.perf_counter())
    times = times[1:]  # the first frame also shows the window
    return (times[-1] - times[0]) / (len(times) - 1)


def frame_rate(backend, view, step, seconds):
    """Seconds per frame of a shown Qt Quick view while step() asks for the next frame after each."""
    view.frameSwapped.connect(lambda: backend.app.quit())
    view.show()
    return per_frame(step, backend.exec, seconds)


def run_vela(seconds, n_replace, n_pan):
    import vela
    import vela.plot
    from workloads import spin, write_qml
    from backends import Vela
    backend = Vela()
    view = vela.QQuickView(write_qml("import vela.plot 1.0\nPlotView { width: %d; height: %d }\n" % SIZE))
    plot = view.root_object()
    data = arrays(n_replace, 4)
    series = vela.plot.line(plot, data[0])
    shown = [0]

    def replace():
        shown[0] += 1
        series.set_data(data[shown[0] % 4])
    result = {"replace": frame_rate(backend, view, replace, seconds)}
    series.set_data(arrays(n_pan, 1)[0])
    plot.xMin, plot.xMax = 0, n_pan / 10
    result["pan"] = frame_rate(backend, view, lambda: plot.pan(3, 0), seconds)
    spin(backend, 200)
    result["inked"] = inked(view.grab_window())
    view.hide()
    empty = vela.QQuickView(write_qml("Rectangle { width: %d; height: %d; color: 'white' }\n" % SIZE))
    result["empty"] = frame_rate(backend, empty, empty.update, seconds)
    return result


def run_painter(name, seconds, n_replace, n_pan):
    from workloads import spin, write_qml
    import backends
    backend = backends.BACKENDS[name]()
    path = write_qml(backend.polyline_qml % SIZE)
    data = arrays(n_replace, 4)
    width, height = SIZE
    current = {"y": data[0], "x0": 0.0, "x1": float(n_replace)}
    makers = {}

    def paint(painter):
        # What a Python program does: the data mapped to pixels with numpy, then one polyline.
        y, x0, x1 = current["y"], current["x0"], current["x1"]
        points = np.empty((len(y), 2))
        points[:, 0] = (np.arange(len(y)) - x0) * (width / (x1 - x0))
        points[:, 1] = (y.max() - y) * (height / (y.max() - y.min()))
        make = makers.setdefault(len(y), backend.polygon_maker(len(y)))
        painter.drawPolyline(make(points))
    view, root = backend.load(path)
    root.draw = paint
    shown = [0]

    def replace():
        shown[0] += 1
        current["y"] = data[shown[0] % 4]
        root.update()
    result = {"replace": frame_rate(backend, view, replace, seconds)}
    current.update(y=arrays(n_pan, 1)[0], x1=n_pan / 10)

    def pan():
        current["x0"] -= 3 * (current["x1"] - current["x0"]) / width
        current["x1"] -= 3 * (current["x1"] - current["x0"]) / width
        root.update()
    result["pan"] = frame_rate(backend, view, pan, seconds)
    spin(backend, 200)
    result["inked"] = inked(backend.grab_pixels(view))
    return result


def run_pyqtgraph(seconds, n_replace, n_pan):
    import pyqtgraph
    app = pyqtgraph.mkQApp()
    widget = pyqtgraph.PlotWidget(background="w")
    widget.resize(*SIZE)
    widget.setDownsampling(auto=True, mode="peak")
    widget.setClipToView(True)
    widget.show()
    curve = widget.plot(pen="b")
    data = arrays(n_replace, 4)
    shown = [0]

    def spin():
        widget.repaint()
        app.processEvents()

    def replace():
        shown[0] += 1
        curve.setData(data[shown[0] % 4])
    result = {"replace": per_frame(replace, spin, seconds)}
    curve.setData(arrays(n_pan, 1)[0])
    view = widget.getViewBox()
    widget.setXRange(0, n_pan / 10, padding=0)
    spin()

    def pan():
        (x0, x1), _ = view.viewRange()
        shift = 3 * (x1 - x0) / SIZE[0]
        widget.setXRange(x0 - shift, x1 - shift, padding=0)
    result["pan"] = per_frame(pan, spin, seconds)
    image = widget.grab().toImage().convertToFormat(pyqtgraph.QtGui.QImage.Format.Format_RGB32)
    pixels = np.frombuffer(image.constBits().asstring(image.sizeInBytes()) if hasattr(image.constBits(), "asstring")
                           else bytes(image.constBits()), np.uint8).reshape(image.height(), image.width(), 4)
    result["inked"] = inked(pixels)
    return result


def child(name, seconds, quick):
    n_replace, n_pan = (100_000, 1_000_000) if quick else (1_000_000, 10_000_000)
    if name == "vela":
        result = run_vela(seconds, n_replace, n_pan)
    elif name == "pyqtgraph":
        result = run_pyqtgraph(seconds, n_replace, n_pan)
    else:
        result = run_painter(name, seconds, n_replace, n_pan)
    if not result["inked"] > 0.0005:
        raise SystemExit("%s: the window shows no line (inked %.5f)" % (name, result["inked"]))
    print(json.dumps(result))


def measure(name, seconds, quick):
    # The threaded render loop would run a Python paint on the render thread: the basic loop for all.
    env = dict(os.environ, QSG_RENDER_LOOP="basic")
    args = [sys.executable, os.path.abspath(__file__), "--child", name, "--seconds", str(seconds)]
    result = subprocess.run(args + (["--quick"] if quick else []), capture_output=True, text=True, env=env, timeout=1800)
    if result.returncode != 0:
        raise SystemExit("%s failed:\n%s" % (name, result.stderr))
    return json.loads(result.stdout.strip().splitlines()[-1])


def table(results):
    vela = results["vela"]
    lines = ["| workload | " + " | ".join(BACKENDS) + " | vela × PyQt5 | vela × PySide2 | vela × pyqtgraph |",
             "|---|" + "---|" * (len(BACKENDS) + 3)]
    for key, label in (("replace", "1,000,000 points replaced every frame"),
                       ("pan", "pan over a fixed 10,000,000-point line")):
        rates = ["%.3g" % (1 / results[b][key]) for b in BACKENDS]
        ratios = ["%.0f×" % (results[b][key] / vela[key]) for b in BACKENDS[1:]]
        lines.append("| %s, frames/s | %s | %s |" % (label, " | ".join(rates), " | ".join(ratios)))
    lines.append("| empty frame (the ceiling), frames/s | %.3g | | | | | | |" % (1 / vela["empty"]))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=3.0, help="measured time of each workload")
    parser.add_argument("--quick", action="store_true", help="a tenth of the points, briefly: to see the checks pass")
    parser.add_argument("--child", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        return child(args.child, args.seconds, args.quick)
    seconds = 1.0 if args.quick else args.seconds
    load = os.getloadavg()[0]
    results = {name: measure(name, seconds, args.quick) for name in BACKENDS}
    print("%s, Python %s, %d×%d window; load average %.1f before the run, %.1f after, on %d cores"
          % (time.strftime("%Y-%m-%d"), sys.version.split()[0], *SIZE, load, os.getloadavg()[0], os.cpu_count()))
    print()
    print(table(results))


if __name__ == "__main__":
    main()
