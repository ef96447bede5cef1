"""Plots of numpy data: vela's PlotView against PyQt5 and PySide2 drawing the same data with
QQuickPaintedItem + QPainter.drawPolyline, and against pyqtgraph, in one run. Prints one table.

    python3 bench/plot.py [--seconds S] [--quick] [--only WORKLOAD[,WORKLOAD...]]

The workloads, in a 1280×720 window:

- lines: a 1,000,000-point line replaced every frame (four arrays taken in turn), and panning
  over a fixed 10,000,000-point line (each frame moves the view 3 pixels towards later samples),
  in frames per second. The empty-frame rate (a window with nothing that changes, updated every
  frame) is the ceiling.
- streaming: 16 lines of 100,000 samples each, kept as rings, each given 1,000 new samples 60
  times a second while frames render: the updates kept per second (an update, one append to each
  of the 16 lines, is due every 1/60 s; one made a period late or more loses its turn) and the
  frames shown per second. vela: max_length=100_000; pyqtgraph: a numpy ring per line and setData
  of it, against its index.
- append: one append of 1,000 samples to a line whose ring is full at 10,000, 100,000 and
  1,000,000 samples (vela: max_length that size), in ms, the median, on the calling thread; the
  frame drawn after each is not counted. pyqtgraph: the ring's update and setData.
- unsorted: a 1,000,000-sample line whose x is not sorted (a random walk in x and in y) replaced
  every frame (four in turn): frames per second, and how much the process's peak resident size
  (VmHWM, first brought down to the resident size) grows over the window shown empty.
- hover: the sample nearest to the cursor on a 10,000,000-sample line (a random walk against its
  index, all of it shown), the cursor 2 pixels above a random sample each time, in µs, the median
  (each query on the calling thread, no frame between). vela: PlotView.nearest; pyqtgraph, which
  has no nearest-sample query: ScatterPlotItem.pointsAt, the points whose symbol (5 pixels) covers
  the cursor, as its hover finds them, over a scatter of the same samples, then the nearest of
  those (its first query, which builds what the later ones reuse, left out). vela alone: the
  cursor anywhere in the plot area (the nearest sample at any distance), a readout along x
  (mode="x"), and the cursor anywhere over as many samples whose x is not sorted (a random walk in
  x and in y).
- image: a 4000×3000 float32 image (smooth waves under noise, viridis) panned 3 pixels a frame
  with half of it shown each way, and shown whole and replaced every frame (four in turn, the
  levels following the data): ms per frame. pyqtgraph: an ImageItem (row-major, autoDownsample,
  the same 256 colours), setImage(data) with its default automatic levels. vela's empty frame
  is the floor of its frame time.
- decorated: lines' replacing and panning with a title, both axis titles and a legend listing the
  named line (vela: title, xAxis.title, yAxis.title and name=; pyqtgraph: setTitle, setLabel,
  addLegend and a named curve), in frames per second: what the decorations cost.
- time: lines' pan over 10,000,000 samples on a time axis, x seconds since 1970, one per 10 ms
  (vela: xAxis.scale PlotAxis.Time; pyqtgraph: a DateAxisItem at the bottom): frames per second.
- linked: two plots stacked in the window, of 10,000,000 samples each, the lower's x linked to the
  upper's (vela: two PlotViews in a Column, xLink; pyqtgraph: a GraphicsLayoutWidget of two
  PlotItems, setXLink), the upper panned every frame and both redrawn: frames per second.

pyqtgraph draws with setDownsampling(auto=True, mode='peak'), setClipToView(True) and
setData(..., skipFiniteCheck=True) (the data is finite), but unsorted x with neither downsampling
nor clipping, which take x as sorted and evenly spaced. Its ring is twice as long as the line,
each sample written twice, so that the newest samples are always one contiguous array: no copy
of the whole line per update. The painters take part in lines and unsorted only (—).

Each backend runs each workload in its own process, with a timeout; a workload that fails or
takes too long shows "failed", and why is printed under the table. Every measurement checks the
window shows the data; in decorated, time and linked, that each plot shows pixels of its line's
colour, which the axes, grid and text lack.
"""
import argparse
import json
import math
import os
import statistics
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
SIZE = (1280, 720)
BACKENDS = ["vela", "PyQt5", "PySide2", "pyqtgraph"]
WORKLOADS = {"lines": BACKENDS, "streaming": ["vela", "pyqtgraph"], "append": ["vela", "pyqtgraph"],
             "unsorted": BACKENDS, "hover": ["vela", "pyqtgraph"], "image": ["vela", "pyqtgraph"],
             "decorated": ["vela", "pyqtgraph"], "time": ["vela", "pyqtgraph"], "linked": ["vela", "pyqtgraph"]}
# Results that only vela measures.
VELA_ONLY = {"empty", "image_empty", "hover_anywhere", "hover_x", "hover_unsorted"}
# The samples of the workloads that --quick makes a tenth as large (the others are brief anyway).
FULL = {"replace": 1_000_000, "pan": 10_000_000, "unsorted": 1_000_000, "hover": 10_000_000, "image_rows": 3000,
        "image_columns": 4000}
QUICK = {key: n // 10 for key, n in FULL.items()}
LINES, RING, CHUNK, RATE = 16, 100_000, 1_000, 60  # streaming
RINGS = (10_000, 100_000, 1_000_000)  # append, of CHUNK samples
PLOT_QML = "import vela.plot 1.0\nPlotView { width: %d; height: %d }\n"
# Two plots stacked, the lower's x range linked to the upper's.
LINKED_QML = ("import vela.plot 1.0\nColumn { width: %d; height: %d\n"
              "    PlotView { id: upper; objectName: 'upper'; width: parent.width; height: parent.height / 2 }\n"
              "    PlotView { objectName: 'lower'; width: parent.width; height: parent.height / 2; xLink: upper } }\n")
DECORATIONS = ("A random walk", "sample", "value")  # the title, the x axis' and the y axis' titles
EPOCH = 1_767_225_600.0  # 2026-01-01 UTC, in seconds since 1970: the time axis' first sample


def walks(n, count):
    rng = np.random.default_rng(0)
    return [np.cumsum(rng.standard_normal(n)) for _ in range(count)]


def scribbles(n, count):
    """(y, x) pairs of random walks: x goes back and forth."""
    both = walks(n, 2 * count)
    return list(zip(both[::2], both[1::2]))


class Signals:
    """Sample chunks of `lines` signals, line i a noisy sine around 3 i; periodic in `pool` chunks,
    made beforehand, so that making an update costs nothing."""

    def __init__(self, lines, chunk=CHUNK, pool=64):
        n = np.arange(chunk * pool)
        noise = np.random.default_rng(1).standard_normal((lines, n.size))
        self.samples = 3.0 * np.arange(lines)[:, None] + np.sin(n * (2 * np.pi / (chunk * 16))) + 0.3 * noise
        self.chunk, self.taken = chunk, 0

    def history(self, length):
        """The `length` samples of each line before the first chunk."""
        return self.samples[:, np.arange(-length, 0) % self.samples.shape[1]]

    def next(self):
        start = self.taken * self.chunk % self.samples.shape[1]
        self.taken += 1
        return self.samples[:, start:start + self.chunk]


class Ring:
    """The newest `len(history)` samples of a line as one contiguous array: each sample is written
    twice, a ring's length apart, in a buffer twice as long."""

    def __init__(self, history):
        self.length, self.start = len(history), 0
        self.buffer = np.concatenate([history, history])

    def append(self, samples):
        at = (self.start + np.arange(len(samples))) % self.length
        self.buffer[at] = self.buffer[at + self.length] = samples
        self.start = (self.start + len(samples)) % self.length
        return self.buffer[self.start:self.start + self.length]


def pictures(rows, columns, count):
    """count float32 images of rows × columns: smooth waves under noise."""
    rng = np.random.default_rng(0)
    y, x = np.ogrid[0:rows, 0:columns]
    waves = (np.sin(x / 97.0) * np.cos(y / 61.0)).astype(np.float32)
    return [waves + 0.3 * rng.standard_normal((rows, columns), dtype=np.float32) for _ in range(count)]


def inked(pixels):
    """The fraction of the window not background-white, where lines are."""
    return float((pixels[..., :3] < 200).any(axis=-1).mean())


def peak_resident():
    """The process's peak resident size so far (VmHWM), in MiB."""
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:")) / 1024


def reset_peak():
    # Linux takes 5 for: the peak is the resident size now; a peak of the start-up is left out.
    try:
        with open("/proc/self/clear_refs", "w") as refs:
            refs.write("5")
    except OSError:
        pass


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


def paced(update, frames, single_shot, run, stop, seconds):
    """Runs the event loop for seconds while update() is made RATE times a second, each when due,
    a turn lost when the one before ends a period or more late; answers the updates made and the
    frames shown (times appended to frames) per second."""
    period, turns = 1 / RATE, round(seconds * RATE)
    start = time.perf_counter()
    done = {"turns": 0, "next": 0}

    def tick():
        turn = int((time.perf_counter() - start) / period)
        if turn >= turns:
            return stop()
        if turn >= done["next"]:
            update()
            done["turns"] += 1
            done["next"] = turn + 1
        wait = start + done["next"] * period - time.perf_counter()
        single_shot(max(0, math.ceil(wait * 1000)), tick)
    single_shot(0, tick)
    run()
    shown = sum(start <= t < start + seconds for t in frames)
    return done["turns"] / seconds, shown / seconds


def median_ms(call, after, seconds, fewest=5, most=200):
    """The median time of call(), in ms; after() runs after each, outside the timing."""
    times = []
    deadline = time.perf_counter() + seconds
    while len(times) < fewest or (len(times) < most and time.perf_counter() < deadline):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
        after()
    return 1000 * statistics.median(times)


def report(window, **values):
    """Prints the values once the window shows data: the measurement did draw something."""
    ink = inked(window.pixels())
    if not ink > 0.0005:
        raise SystemExit("%s: the window shows no line (inked %.5f)" % (", ".join(values), ink))
    print(json.dumps(values), flush=True)


def coloured(pixels):
    """The fraction of pixels of a colour, not grey: lines, not the axes, grid and text."""
    channels = pixels[..., :3].astype(np.int16)
    return float((channels.max(axis=-1) - channels.min(axis=-1) > 100).mean())


def report_lines(window, bands=1, **values):
    """Prints the values once each of the window's `bands` plots, stacked, shows its line."""
    for band in np.array_split(window.pixels(), bands):
        if not coloured(band) > 0.001:
            raise SystemExit("%s: a plot shows no line (coloured %.5f)" % (", ".join(values), coloured(band)))
    print(json.dumps(values), flush=True)


def expect_lengths(lines, length):
    lengths = {len(line) for line in lines}
    if lengths != {length}:
        raise SystemExit("the lines hold %s samples, not %d" % (sorted(lengths), length))


class QuickWindow:
    """A shown Qt Quick view, vela's or a painter's, its frames timed as they are swapped."""

    def __init__(self, backend, view):
        self.backend, self.view = backend, view
        self.frames, self.waiting = [], False
        view.frameSwapped.connect(self.swapped)
        view.show()

    def swapped(self):
        self.frames.append(time.perf_counter())
        if self.waiting:
            self.waiting = False
            self.backend.app.exit()

    def frame(self):
        """Waits for the frame already asked for."""
        self.waiting = True
        self.backend.exec()

    def frame_rate(self, step, seconds):
        return 1 / per_frame(step, self.frame, seconds)

    def stream(self, update, seconds):
        app = self.backend.app
        return paced(update, self.frames, self.backend.single_shot, self.backend.exec, app.exit, seconds)

    def pixels(self):
        from workloads import spin
        spin(self.backend, 200)
        return self.backend.grab_pixels(self.view)


class VelaWindow(QuickWindow):
    def __init__(self, linked=False):
        import vela
        import vela.plot
        from workloads import write_qml
        from backends import Vela
        self.vela = vela
        super().__init__(Vela(), vela.QQuickView(write_qml((LINKED_QML if linked else PLOT_QML) % SIZE)))
        root = self.view.root_object()
        self.plots = [root.upper, root.lower] if linked else [root]
        self.plot = self.plots[0]
        print(json.dumps({"about": "vela on Qt %s" % vela.qt_version}), flush=True)

    def line(self, y, x=None, max_length=0, name="", plot=None):
        return self.vela.plot.line(plot or self.plot, y, x, max_length=max_length, name=name)

    def decorate(self, title, x_title, y_title):
        self.plot.title, self.plot.xAxis.title, self.plot.yAxis.title = title, x_title, y_title

    def time_axis(self):
        self.plot.xAxis.scale = 2  # PlotAxis.Time

    def set_x_range(self, x0, x1):
        self.plot.xMin, self.plot.xMax = x0, x1

    def set_range(self, x0, x1, y0, y1):
        self.plot.xMin, self.plot.xMax, self.plot.yMin, self.plot.yMax = x0, x1, y0, y1

    def pan(self, dx):
        self.plot.pan(dx, 0)

    def hover_line(self, y):
        """y shown as a line; answers a query of the sample nearest to the cursor 2 pixels above
        sample i, answering how far it is in pixels."""
        self.hovered = self.line(y)
        self.pixels()  # shown, its ranges fitted
        plot = self.plot
        left, top, width, height = plot.plotArea
        px = left + (np.arange(len(y)) - plot.xMin) / (plot.xMax - plot.xMin) * width
        py = top + height - (y - plot.yMin) / (plot.yMax - plot.yMin) * height - 2
        return lambda i: plot.nearest(px[i], py[i]).distance

    def nearest_anywhere(self, points, mode):
        """Answers a query of the sample nearest to the next of points (fractions of the plot area)."""
        left, top, width, height = self.plot.plotArea
        at = iter(np.array([left, top]) + points * np.array([width, height]))
        return lambda: self.plot.nearest(*next(at), mode=mode)

    def image(self, data):
        return self.vela.plot.image(self.plot, data, colormap="viridis")

    def empty_frame_rate(self, seconds):
        from workloads import write_qml
        self.view.hide()
        empty = QuickWindow(self.backend, self.vela.QQuickView(
            write_qml("Rectangle { width: %d; height: %d; color: 'white' }\n" % SIZE)))
        return empty.frame_rate(empty.view.update, seconds)


class PainterWindow(QuickWindow):
    """One line drawn the way a Python program does: mapped to pixels with numpy, then one
    polyline; against its index over a view range (panned), or against x over x's range."""

    def __init__(self, name):
        import backends
        from workloads import write_qml
        backend = backends.BACKENDS[name]()
        view, self.root = backend.load(write_qml(backend.polyline_qml % SIZE))
        super().__init__(backend, view)
        self.root.draw = self.paint
        self.y = self.x = None
        self.x0, self.x1 = 0.0, 1.0
        self.makers = {}

    def paint(self, painter):
        if self.y is None:
            return
        y, x, x0, x1 = self.y, self.x, self.x0, self.x1
        if x is None:
            x = np.arange(len(y))
        else:
            x0, x1 = x.min(), x.max()
        width, height = SIZE
        points = np.empty((len(y), 2))
        points[:, 0] = (x - x0) * (width / (x1 - x0))
        points[:, 1] = (y.max() - y) * (height / (y.max() - y.min()))
        if len(y) not in self.makers:
            self.makers[len(y)] = self.backend.polygon_maker(len(y))
        painter.drawPolyline(self.makers[len(y)](points))

    def line(self, y, x=None):
        self.x0, self.x1 = 0.0, float(len(y))
        self.set_data(y, x)
        return self  # the window draws one line: it is its own

    def set_data(self, y, x=None):
        self.y, self.x = y, x
        self.root.update()

    def set_x_range(self, x0, x1):
        self.x0, self.x1 = x0, x1
        self.root.update()

    def pan(self, dx):
        shift = dx * (self.x1 - self.x0) / SIZE[0]
        self.set_x_range(self.x0 - shift, self.x1 - shift)


class PyqtgraphLine:
    """A pyqtgraph curve answering a vela Series' calls; append keeps a full ring of max_length."""

    def __init__(self, widget, y, x, max_length, name=""):
        self.widget, self.curve = widget, widget.plot(pen="b", name=name or None)
        self.ring = Ring(y[-max_length:]) if max_length else None
        self.set_data(y, x)

    def set_data(self, y, x=None):
        self.y = y
        self.curve.setData(y=y, x=x, skipFiniteCheck=True)

    def append(self, y):
        self.set_data(self.ring.append(y))

    def remove(self):
        self.widget.removeItem(self.curve)

    def __len__(self):
        return len(self.y)


class PyqtgraphImage:
    """A pyqtgraph ImageItem answering a vela Image's calls."""

    def __init__(self, widget, data, colors):
        import pyqtgraph
        self.item = pyqtgraph.ImageItem(axisOrder="row-major", autoDownsample=True)
        self.item.setLookupTable(colors[:, :3])
        widget.addItem(self.item)
        self.set_data(data)

    def set_data(self, data):
        self.item.setImage(data)


class PyqtgraphWindow:
    """A shown pyqtgraph PlotWidget, or two plots stacked in a GraphicsLayoutWidget, the lower's x
    range linked to the upper's, its paints timed as frames."""

    def __init__(self, sorted_x, linked=False):
        import pyqtgraph
        self.pg = pyqtgraph
        self.app = pyqtgraph.mkQApp()
        if linked:
            self.view = pyqtgraph.GraphicsLayoutWidget()
            self.view.setBackground("w")
            self.plots = [self.view.addPlot(row=row, col=0) for row in range(2)]
            self.plots[1].setXLink(self.plots[0])
        else:
            self.view = pyqtgraph.PlotWidget(background="w")
            self.plots = [self.view]  # which answers its PlotItem's calls
        self.widget = self.plots[0]
        self.view.resize(*SIZE)
        if sorted_x:
            for plot in self.plots:
                plot.setDownsampling(auto=True, mode="peak")
                plot.setClipToView(True)
        self.frames = []
        QtCore, frames = pyqtgraph.QtCore, self.frames

        class Paints(QtCore.QObject):
            def eventFilter(self, watched, event):
                if event.type() == QtCore.QEvent.Type.Paint:
                    frames.append(time.perf_counter())
                return False
        self.paints = Paints()
        self.view.viewport().installEventFilter(self.paints)
        self.view.show()
        print(json.dumps({"about": "pyqtgraph %s on %s (Qt %s)" % (
            pyqtgraph.__version__, pyqtgraph.Qt.QT_LIB, QtCore.qVersion())}), flush=True)

    def line(self, y, x=None, max_length=0, name="", plot=None):
        return PyqtgraphLine(plot or self.widget, y, x, max_length, name)

    def decorate(self, title, x_title, y_title):
        self.widget.setTitle(title)
        self.widget.setLabel("bottom", x_title)
        self.widget.setLabel("left", y_title)
        self.widget.addLegend()

    def time_axis(self):
        self.widget.setAxisItems({"bottom": self.pg.DateAxisItem()})

    def hover_line(self, y):
        """y shown as a scatter; answers a query of the sample nearest to the cursor 2 pixels above
        sample i among those whose symbol covers it, answering how far it is in pixels."""
        x = np.arange(len(y), dtype=float)
        scatter = self.pg.ScatterPlotItem(x=x, y=y, size=5, pen=None, brush="b")
        self.widget.addItem(scatter)
        self.pixels()
        sx, sy = self.widget.getViewBox().viewPixelSize()
        QPointF = self.pg.QtCore.QPointF

        def nearest(i):
            cx, cy = x[i], y[i] + 2 * sy
            points = scatter.pointsAt(QPointF(cx, cy))
            return min((math.hypot((p.pos().x() - cx) / sx, (p.pos().y() - cy) / sy) for p in points), default=None)
        nearest(0)
        return nearest

    def frame(self):
        self.view.repaint()
        self.app.processEvents()

    def frame_rate(self, step, seconds):
        return 1 / per_frame(step, self.frame, seconds)

    def stream(self, update, seconds):
        return paced(update, self.frames, self.pg.QtCore.QTimer.singleShot, self.app.exec, self.app.exit, seconds)

    def set_x_range(self, x0, x1):
        self.widget.setXRange(x0, x1, padding=0)
        self.frame()

    def set_range(self, x0, x1, y0, y1):
        self.widget.setRange(xRange=(x0, x1), yRange=(y0, y1), padding=0)
        self.frame()

    def image(self, data):
        from vela.plot import colormap
        return PyqtgraphImage(self.widget, data, colormap("viridis"))

    def pan(self, dx):
        (x0, x1), _ = self.widget.getViewBox().viewRange()
        shift = dx * (x1 - x0) / SIZE[0]
        self.widget.setXRange(x0 - shift, x1 - shift, padding=0)

    def pixels(self):
        self.frame()
        image = self.view.grab().toImage().convertToFormat(self.pg.QtGui.QImage.Format.Format_RGB32)
        bits = image.constBits()
        data = bits.asstring(image.sizeInBytes()) if hasattr(bits, "asstring") else bytes(bits)
        return np.frombuffer(data, np.uint8).reshape(image.height(), image.width(), 4)


def replace_and_pan(window, sizes, seconds, shown=report, **style):
    """The frame rates of a line replaced every frame, then of a pan over a longer one."""
    data = walks(sizes["replace"], 4)
    line = window.line(data[0], **style)
    replaced = [0]

    def replace():
        replaced[0] += 1
        line.set_data(data[replaced[0] % 4])
    shown(window, replace=window.frame_rate(replace, seconds))
    line.set_data(walks(sizes["pan"], 1)[0])
    window.set_x_range(0, sizes["pan"] / 10)
    # The picture moves left, the view towards later samples: it keeps showing the line.
    shown(window, pan=window.frame_rate(lambda: window.pan(-3), seconds))


def lines(window, sizes, seconds):
    replace_and_pan(window, sizes, seconds)
    if isinstance(window, VelaWindow):
        print(json.dumps({"empty": window.empty_frame_rate(seconds)}), flush=True)


def streaming(window, sizes, seconds):
    signals = Signals(LINES)
    series = [window.line(history, max_length=RING) for history in signals.history(RING)]
    window.pixels()  # the window shown, with the lines

    def update():
        for line, samples in zip(series, signals.next()):
            line.append(samples)
    updates, frames = window.stream(update, seconds)
    expect_lengths(series, RING)
    report(window, updates=updates, frames=frames)


def append(window, sizes, seconds):
    signals = Signals(1)
    for length in RINGS:
        line = window.line(signals.history(length)[0], max_length=length)
        window.pixels()
        ms = median_ms(lambda: line.append(signals.next()[0]), window.frame, seconds)
        expect_lengths([line], length)
        report(window, **{"append_%d" % length: ms})
        line.remove()


def unsorted(window, sizes, seconds):
    data = scribbles(sizes["unsorted"], 4)
    window.pixels()  # the window shown empty, before the peak is taken
    reset_peak()
    before = peak_resident()
    line = window.line(*data[0])
    shown = [0]

    def replace():
        shown[0] += 1
        line.set_data(*data[shown[0] % 4])
    rate = window.frame_rate(replace, seconds)
    report(window, unsorted=rate, unsorted_memory=peak_resident() - before)


def hover(window, sizes, seconds):
    y = walks(sizes["hover"], 1)[0]
    nearest = window.hover_line(y)
    rng = np.random.default_rng(2)
    picks, distances = iter(rng.integers(0, len(y), 100_000)), []
    ms = median_ms(lambda: distances.append(nearest(next(picks))), lambda: None, seconds)
    if not all(d is not None and d <= 2 + 1e-9 for d in distances):
        raise SystemExit("a hover found no sample within 2 pixels: %s" % distances[:10])
    report(window, hover=1000 * ms)
    if isinstance(window, VelaWindow):
        points = rng.uniform(0, 1, (2000, 2))

        def anywhere(mode):
            return 1000 * median_ms(window.nearest_anywhere(points, mode), lambda: None, seconds, most=len(points))
        results = {"hover_anywhere": anywhere("point"), "hover_x": anywhere("x")}
        window.hovered.remove()
        window.line(*scribbles(sizes["hover"], 1)[0])
        window.pixels()
        results["hover_unsorted"] = anywhere("point")
        report(window, **results)


def image(window, sizes, seconds):
    rows, columns = sizes["image_rows"], sizes["image_columns"]
    data = pictures(rows, columns, 4)
    shown = window.image(data[0])
    window.set_range(0, columns / 2, 0, rows / 2)
    report(window, image_pan=1000 / window.frame_rate(lambda: window.pan(-3), seconds))
    window.set_range(0, columns, 0, rows)
    replaced = [0]

    def replace():
        replaced[0] += 1
        shown.set_data(data[replaced[0] % 4])
    report(window, image_replace=1000 / window.frame_rate(replace, seconds))
    if isinstance(window, VelaWindow):
        print(json.dumps({"image_empty": 1000 / window.empty_frame_rate(seconds)}), flush=True)


def decorated(window, sizes, seconds):
    window.decorate(*DECORATIONS)
    replace_and_pan(window, sizes, seconds, shown=report_lines, name="walk")


def time_axis(window, sizes, seconds):
    window.time_axis()
    n = sizes["pan"]
    x = EPOCH + 0.01 * np.arange(n)
    window.line(walks(n, 1)[0], x)
    window.set_x_range(x[0], x[n // 10])
    report_lines(window, pan=window.frame_rate(lambda: window.pan(-3), seconds))


def linked(window, sizes, seconds):
    for plot, y in zip(window.plots, walks(sizes["pan"], 2)):
        window.line(y, plot=plot)
    window.set_x_range(0, sizes["pan"] / 10)  # the upper plot's, which the lower follows
    report_lines(window, bands=2, pan=window.frame_rate(lambda: window.pan(-3), seconds))


def child(name, workload, seconds, quick):
    if name == "vela":
        window = VelaWindow(linked=workload == "linked")
    elif name == "pyqtgraph":
        window = PyqtgraphWindow(sorted_x=workload not in ("unsorted", "hover"), linked=workload == "linked")
    else:
        window = PainterWindow(name)
    run = {"lines": lines, "streaming": streaming, "append": append, "unsorted": unsorted, "hover": hover,
           "image": image, "decorated": decorated, "time": time_axis, "linked": linked}[workload]
    run(window, QUICK if quick else FULL, seconds)


def measure(name, workload, seconds, quick):
    """The results of one backend's workload, run in a process of its own, and why it failed, if
    it did: what it reported before stays."""
    # The threaded render loop would run a Python paint on the render thread: the basic loop for all.
    env = dict(os.environ, QSG_RENDER_LOOP="basic")
    args = [sys.executable, os.path.abspath(__file__), "--child", name, "--only", workload, "--seconds", str(seconds)]
    timeout = 300 if quick else 1200
    try:
        run = subprocess.run(args + (["--quick"] if quick else []), capture_output=True, text=True, env=env,
                             timeout=timeout)
        out = run.stdout
        errors = [line for line in run.stderr.splitlines() if line.strip()]
        failure = None if run.returncode == 0 else (errors[-1] if errors else "exit status %d" % run.returncode)
    except subprocess.TimeoutExpired as timed_out:
        out = timed_out.stdout or ""
        out = out.decode() if isinstance(out, bytes) else out
        failure = "no end after %d s" % timeout
    results = {}
    for line in out.splitlines():
        if line.startswith("{"):
            results.update(json.loads(line))
    return results, failure


def rows(sizes):
    """The table's rows: the workload, the result's key, its label, and whether more is better."""
    n = "{:,}".format
    image = (n(sizes["image_columns"]), n(sizes["image_rows"]))
    stream = "%d lines of %s samples, %s appended to each %d times a second" % (LINES, n(RING), n(CHUNK), RATE)
    return ([("lines", "replace", "%s points replaced every frame, frames/s" % n(sizes["replace"]), True),
             ("lines", "pan", "pan over a fixed %s-point line, frames/s" % n(sizes["pan"]), True),
             ("lines", "empty", "empty frame (the ceiling), frames/s", True),
             ("streaming", "updates", stream + ": updates kept per second (of %d)" % RATE, True),
             ("streaming", "frames", stream + ": frames shown per second", True)]
            + [("append", "append_%d" % size, "append %s samples to a full ring of %s, ms" % (n(CHUNK), n(size)), False)
               for size in RINGS]
            + [("unsorted", "unsorted", "%s samples of unsorted x replaced every frame, frames/s" % n(sizes["unsorted"]),
                True),
               ("unsorted", "unsorted_memory", "the same: growth of the peak resident size, MiB", False),
               ("hover", "hover", "the sample nearest to the cursor on a %s-sample line, µs" % n(sizes["hover"]), False),
               ("hover", "hover_anywhere", "the same, the cursor anywhere in the plot area, µs", False),
               ("hover", "hover_x", "the same, nearest along x (a readout of y at the cursor's x), µs", False),
               ("hover", "hover_unsorted", "the same, the cursor anywhere, as many samples of unsorted x, µs", False),
               ("image", "image_pan", "%s×%s float32 image panned, half of it shown, ms/frame" % image, False),
               ("image", "image_replace", "the same shown whole, replaced every frame, ms/frame", False),
               ("image", "image_empty", "empty frame (the floor), ms/frame", False),
               ("decorated", "replace", "%s points replaced every frame, with a title, axis titles and a legend, "
                "frames/s" % n(sizes["replace"]), True),
               ("decorated", "pan", "pan over a fixed %s-point line, with a title, axis titles and a legend, "
                "frames/s" % n(sizes["pan"]), True),
               ("time", "pan", "pan over %s samples 10 ms apart on a time axis, frames/s" % n(sizes["pan"]), True),
               ("linked", "pan", "two stacked plots of %s points each, x linked, one panned, frames/s"
                % n(sizes["pan"]), True)])


def table(results, workloads, sizes):
    def cell(name, workload, key):
        if name not in WORKLOADS[workload] or (key in VELA_ONLY and name != "vela"):
            return "—"
        value = results[name, workload].get(key)
        return "failed" if value is None else "%.3g" % value

    def ratio(name, workload, key, more_is_better):
        vela, other = results["vela", workload].get(key), results.get((name, workload), {}).get(key)
        if vela is None or other is None or min(vela, other) <= 0:
            return "—" if cell(name, workload, key) == "—" else ""
        times = vela / other if more_is_better else other / vela
        return ("%.0f×" if times >= 10 else "%.2g×") % times
    lines = ["| workload | " + " | ".join(BACKENDS) + " | vela × PyQt5 | vela × PySide2 | vela × pyqtgraph |",
             "|---|" + "---|" * (len(BACKENDS) + 3)]
    for workload, key, label, more_is_better in rows(sizes):
        if workload in workloads:
            lines.append("| %s | %s | %s |" % (label, " | ".join(cell(b, workload, key) for b in BACKENDS),
                                               " | ".join(ratio(b, workload, key, more_is_better) for b in BACKENDS[1:])))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=3.0, help="measured time of each workload")
    parser.add_argument("--quick", action="store_true",
                        help="a tenth of the largest lines, briefly: to see the checks pass")
    parser.add_argument("--only", default=",".join(WORKLOADS),
                        help="the workloads to run, comma-separated, of: " + ", ".join(WORKLOADS))
    parser.add_argument("--child", help=argparse.SUPPRESS)
    args = parser.parse_args()
    workloads = [w for w in WORKLOADS if w in args.only.split(",")]
    unknown = set(args.only.split(",")) - set(WORKLOADS)
    if unknown:
        parser.error("no workload %s; there are %s" % (", ".join(sorted(unknown)), ", ".join(WORKLOADS)))
    if args.child:
        return child(args.child, workloads[0], args.seconds, args.quick)
    seconds = 1.0 if args.quick else args.seconds
    load = os.getloadavg()[0]
    results, failures = {}, []
    for workload in workloads:
        for name in WORKLOADS[workload]:
            results[name, workload], failure = measure(name, workload, seconds, args.quick)
            if failure:
                failures.append("%s, %s: %s" % (name, workload, failure))
    about = {r["about"] for r in results.values() if "about" in r}
    print("%s, Python %s, %d×%d window; load average %.1f before the run, %.1f after, on %d cores; %s"
          % (time.strftime("%Y-%m-%d"), sys.version.split()[0], *SIZE, load, os.getloadavg()[0], os.cpu_count(),
             ", ".join(sorted(about))))
    print()
    print(table(results, workloads, QUICK if args.quick else FULL))
    if failures:
        print("\nFailed:\n" + "\n".join(failures))


if __name__ == "__main__":
    main()
