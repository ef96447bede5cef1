"""The sample under the cursor: PlotView.nearest and Series.nearest from Python, plot.nearest from
QML, against a brute-force reference over every sample."""
import math
import threading

import numpy as np
import pytest

import vela.plot
from support.plots import FLIPS, SCENE, flipped, nearest_sample, pixels_of, set_range, show, spin
from support.process import output_lines, with_address_space_limit

INF = math.inf
RNG = np.random.default_rng(11)
N = 50_000


def walk(n):
    return np.cumsum(RNG.standard_normal(n))


def gaps(y):
    """y with NaN runs, long and short, and single NaN samples."""
    y = y.copy()
    y[1000:9000] = np.nan
    y[20_000:20_003] = np.nan
    y[RNG.integers(0, len(y), 500)] = np.nan
    return y


def non_finite(values):
    values = values.copy()
    values[RNG.integers(0, len(values), 200)] = np.inf
    values[RNG.integers(0, len(values), 200)] = -np.inf
    values[RNG.integers(0, len(values), 200)] = np.nan
    return values


# y and x (None: against the index); x sorted or not.
DATA = {
    "sorted x": (walk(N), np.cumsum(RNG.exponential(1.0, N))),
    "unsorted x": (walk(N), walk(N)),
    "indexed": (walk(N), None),
    "NaN gaps": (gaps(walk(N)), np.arange(N, dtype=float)),
    "infinite and NaN x and y": (non_finite(walk(N)), non_finite(walk(N))),
    "infinite ends of sorted x": (non_finite(walk(N)), np.concatenate([[-np.inf], np.cumsum(RNG.exponential(1.0, N - 2)), [np.inf]])),
    "repeated x": (walk(N), np.repeat(np.arange(N // 100, dtype=float), 100)),
    "few samples": (np.array([3.0, 1.0, np.nan, 4.0, 1.0]), None),
    "one sample": (np.array([2.0]), np.array([5.0])),
}


def answered(hit, series):
    return None if hit is None else (series.index(hit.series), hit.index, hit.distance)


def ranged(plot, y, x, flip):
    """Ranges a little wider than the finite data, flipped as flip names."""
    x = np.arange(len(y), dtype=float) if x is None else x
    def around(v):
        v = v[np.isfinite(v)]
        lo, hi = v.min(), v.max()
        pad = (hi - lo) * 0.05 or 1.0
        return lo - pad, hi + pad
    set_range(plot, *flipped(around(x), around(y), flip))


def cursors(plot):
    """Points of the item: spread over the plot area, its corners, and outside it on every side."""
    left, top, width, height = plot.plotArea
    inside = RNG.uniform([left, top], [left + width, top + height], (12, 2))
    outside = [(left - 500, top + 10), (left + width + 3000, top + height / 2), (left + 30, top - 1e6),
               (left + width / 3, top + height + 200), (left, top), (left + width, top + height)]
    return [tuple(p) for p in inside] + outside


@pytest.mark.parametrize("mode", ["point", "x"])
@pytest.mark.parametrize("flip", FLIPS.values(), ids=FLIPS.keys())
@pytest.mark.parametrize("name", DATA)
def test_the_nearest_sample_is_the_brute_force_one(app, scene, name, flip, mode):
    _, plot = show(app, scene)
    y, x = DATA[name]
    series = vela.plot.line(plot, y, x)
    ranged(plot, y, x, flip)
    for at in cursors(plot):
        for within in (INF, 40.0):
            expected = nearest_sample(plot, [(y, x)], at, within, mode)
            hit = plot.nearest(*at, within=within, mode=mode)
            assert answered(hit, [series]) == expected, (at, within)
            if hit:
                assert (hit.x, hit.y) == ((hit.index if x is None else x[hit.index]), y[hit.index])
                assert hit.pixel == tuple(float(v[hit.index]) for v in pixels_of(plot, y, x))


@pytest.mark.parametrize("y, x, at, mode, expected", [
    # Two samples as near: the first.
    ([5.0, 5.0], [10.0, 30.0], (20, 5), "point", (0, 10.0)),
    ([5.0, 5.0, 5.0], [30.0, 10.0, 10.0], (20, 5), "point", (0, 10.0)),
    ([0.0, 10.0], [20.0, 20.0], (20, 5), "point", (0, 5.0)),
    # The same x: along x, the first of them; NaN y is never the answer.
    ([0.0, 7.0, 9.0, 3.0], [0.0, 10.0, 10.0, 20.0], (11, 100), "x", (1, 1.0)),
    ([np.nan, 7.0, 9.0], [10.0, 10.0, 10.0], (11, 100), "x", (1, 1.0)),
    # A sample under the cursor is at 0.
    ([1.0, 2.0, 3.0], [1.0, 2.0, 3.0], (2, 2), "point", (1, 0.0)),
    # Along x, y does not count.
    ([0.0, 250.0], [10.0, 12.0], (11.5, 0), "x", (1, 0.5)),
])
def test_ties_go_to_the_first_sample(app, scene, y, x, at, mode, expected):
    # The plot area is 400×300 pixels from (64, 10): a data unit is a pixel.
    _, plot = show(app, scene)
    vela.plot.scatter(plot, y, x)
    set_range(plot, 0, 400, 0, 300)
    hit = plot.nearest(64 + at[0], 310 - at[1], mode=mode)
    assert (hit.index, hit.distance) == expected


def test_within_is_inclusive(app, scene):
    _, plot = show(app, scene)
    vela.plot.scatter(plot, [0.0], [0.0])
    set_range(plot, 0, 400, 0, 300)
    assert plot.nearest(64 + 3, 310 - 4, within=5).distance == 5
    assert plot.nearest(64 + 3, 310 - 4, within=4.999) is None
    assert plot.nearest(64 + 3, 310 - 4, within=0) is None
    assert plot.nearest(64, 310, within=0).index == 0


def test_the_nearest_series_answers_the_first_of_equally_near_ones(app, scene):
    _, plot = show(app, scene)
    first = vela.plot.line(plot, [10.0, 20.0], [10.0, 20.0])
    second = vela.plot.scatter(plot, [10.0, 12.0], [30.0, 12.0])
    third = vela.plot.scatter(plot, [20.0], [20.0])
    set_range(plot, 0, 400, 0, 300)
    at = (64 + 12, 310 - 12)
    assert (plot.nearest(*at).series, plot.nearest(*at).index) == (second, 1)
    assert plot.nearest(*at, series=first).series == first
    assert first.nearest(*at).index == 0 and third.nearest(*at).index == 0
    assert plot.nearest(64 + 20, 310 - 20).series == first
    hit = plot.nearest(12, 12, pixels=False)
    assert hit.series == second and hit.series != first and hash(hit.series) == hash(second)
    assert repr(hit) == "NearestSample(index=1, x=12.0, y=12.0, distance=0.0)"
    second.remove()
    assert plot.nearest(*at).series == first
    with pytest.raises(ValueError, match=r"PlotView.nearest\(\): series is not shown by this PlotView"):
        plot.nearest(*at, series=second)


def test_data_coordinates_are_the_pixels_they_map_to(app, scene):
    _, plot = show(app, scene)
    y, x = DATA["sorted x"]
    series = vela.plot.line(plot, y, x)
    ranged(plot, y, x, "xy")
    for at in cursors(plot)[:12]:
        data = ((at[0] - 64) / 400 * (plot.xMax - plot.xMin) + plot.xMin, (310 - at[1]) / 300 * (plot.yMax - plot.yMin) + plot.yMin)
        hit = series.nearest(*data, pixels=False)
        shown_at = tuple(float(v[0]) for v in pixels_of(plot, np.array([data[1]]), np.array([data[0]])))
        assert (0, hit.index, hit.distance) == nearest_sample(plot, [(y, x)], shown_at)
        assert hit.distance == pytest.approx(math.dist(hit.pixel, at), abs=1e-6)


def test_a_ring_answers_the_index_in_its_samples_and_the_x_it_carries_on(app, scene):
    _, plot = show(app, scene)
    series = vela.plot.line(plot, np.zeros(0), max_length=10_000)
    for start in range(0, 25_000, 1000):
        series.append(np.sin(np.arange(start, start + 1000) / 300))
    hit = series.nearest(15_000.2, 0.0, pixels=False, mode="x")
    assert (hit.index, hit.x, hit.y) == (0, 15_000.0, np.sin(50.0))
    assert series.nearest(24_999, 0.0, pixels=False, mode="x").index == 9_999


@pytest.mark.parametrize("sorted_x", [True, False], ids=["sorted x", "unsorted x"])
def test_a_ring_after_many_appends_answers_the_brute_force_sample(app, scene, sorted_x):
    # Blocks come and go at the ring's start, whatever the appends' sizes; the summaries of groups of
    # blocks follow.
    _, plot = show(app, scene)
    y, x = gaps(walk(300_000)), np.cumsum(RNG.exponential(1.0, 300_000)) if sorted_x else walk(300_000)
    series = vela.plot.line(plot, y[:5], x[:5], max_length=70_000)
    start = 5
    for size in RNG.integers(1, 9000, 200):
        if start + size > len(y):
            break
        series.append(y[start:start + size], x[start:start + size])
        start += size
        if RNG.random() < 0.1:
            kept = (y[max(0, start - 70_000):start], x[max(0, start - 70_000):start])
            spin(app, 1)
            at = tuple(RNG.uniform([64, 10], [464, 310]))
            for mode in ("point", "x"):
                assert answered(plot.nearest(*at, mode=mode), [series]) == nearest_sample(plot, [kept], at, mode=mode)


@pytest.mark.parametrize("data", [[], [np.nan, np.nan], [np.inf, -np.inf]], ids=["empty", "NaN", "infinite"])
def test_no_sample_to_answer_is_none(app, scene, data):
    _, plot = show(app, scene)
    series = vela.plot.line(plot, np.array(data, float))
    assert plot.nearest(100, 100) is None and series.nearest(100, 100) is None


def test_an_empty_plot_area_answers_none(app, scene):
    _, root = scene(SCENE, show=True)
    plot = root.plot
    vela.plot.line(plot, [1.0, 2.0])
    root.width = 10
    spin(app, 50)
    assert plot.plotArea[2] == 0 and plot.nearest(5, 5) is None
    plot.axes = False
    assert plot.nearest(5, 5).index == 1


@pytest.mark.parametrize("call, error, message", [
    (lambda p, s: p.nearest(float("nan"), 5), ValueError, "PlotView.nearest(): x and y must be finite, got nan, 5.0"),
    (lambda p, s: p.nearest(5, float("inf"), pixels=False), ValueError, "PlotView.nearest(): x and y must be finite"),
    (lambda p, s: p.nearest(5, 5, within=-1), ValueError,
     "PlotView.nearest(): within must be a number of pixels from 0 (inf: any distance), got -1.0"),
    (lambda p, s: p.nearest(5, 5, within=float("nan")), ValueError, "PlotView.nearest(): within must be"),
    (lambda p, s: p.nearest(5, 5, mode="y"), ValueError, "PlotView.nearest(): mode must be 'point' or 'x', got 'y'"),
    (lambda p, s: p.nearest(5, 5, series=3), TypeError, "PlotView.nearest(): series must be a Series of the PlotView or None, got int"),
    (lambda p, s: s.nearest(5, 5, within=-2), ValueError, "Series.nearest(): within must be"),
    (lambda p, s: s.nearest(float("nan"), 5), ValueError, "Series.nearest(): x and y must be finite"),
    (lambda p, s: (s.remove(), s.nearest(5, 5)), RuntimeError, "Series: the series is no longer shown"),
])
def test_wrong_arguments_raise_naming_the_parameter(app, scene, call, error, message):
    _, plot = show(app, scene)
    series = vela.plot.line(plot, [1.0, 2.0])
    with pytest.raises(error) as raised:
        call(plot, series)
    assert message in str(raised.value)


def test_another_thread_is_refused(app, scene):
    _, plot = show(app, scene)
    series = vela.plot.line(plot, [1.0, 2.0])
    errors = []

    def ask():
        for call in (lambda: plot.nearest(5, 5), lambda: series.nearest(5, 5)):
            try:
                call()
            except RuntimeError as error:
                errors.append(str(error))
    worker = threading.Thread(target=ask)
    worker.start()
    worker.join()
    assert len(errors) == 2 and "used on another thread than the object's" in errors[0]
    assert errors[1] == "Series: nearest() is called on the thread of its PlotView"


QML_SCENE = SCENE.replace('PlotView { objectName: "plot"; anchors.fill: parent }', """PlotView {
        objectName: "plot"; anchors.fill: parent
        function hit(x, y) { return nearest(x, y) }
        function hitWithin(x, y, within, mode, series) { return nearest(x, y, {within: within, mode: mode, series: series}) }
        function failure(option, value) {
            var options = {}
            options[option] = value
            try { nearest(100, 100, options); return "" } catch (e) { return e.name + ": " + e.message }
        }
    }""")


def test_qml_answers_the_same_sample_as_python(app, scene):
    _, root = scene(QML_SCENE, show=True)
    plot = root.plot
    data = [DATA["sorted x"], DATA["unsorted x"]]
    series = [vela.plot.line(plot, *data[0]), vela.plot.scatter(plot, *data[1])]
    spin(app)
    for at in cursors(plot):
        expected = nearest_sample(plot, data, at)
        hit = plot.hit(*at)
        assert (hit["series"], hit["index"], hit["distance"]) == expected
        y, x = data[expected[0]]
        assert (hit["x"], hit["y"]) == (x[expected[1]], y[expected[1]])
        assert (hit["pixel"]["x"], hit["pixel"]["y"]) == series[expected[0]].nearest(*at).pixel
        for within, mode, only in [(40, "point", 1), (5, "x", 0), (INF, "x", 1)]:
            expected = nearest_sample(plot, [data[only]], at, within, mode)
            hit = plot.hitWithin(*at, within, mode, only)
            assert (None if hit is None else (hit["index"], hit["distance"])) == (expected and expected[1:])


def test_qml_gets_null_where_nothing_is_near(app, scene):
    _, root = scene(QML_SCENE, show=True)
    plot = root.plot
    assert plot.hit(100, 100) is None
    vela.plot.line(plot, [1.0, 2.0])
    assert plot.hit(float("nan"), 100) is None and plot.hitWithin(-1e6, 100, 10, "point", 0) is None


@pytest.mark.parametrize("option, value, message", [
    ("mode", "y", 'TypeError: PlotView.nearest(): mode must be "point" or "x", got y'),
    ("within", -1, "TypeError: PlotView.nearest(): within must be a number of pixels from 0, got -1"),
    ("within", "far", "TypeError: PlotView.nearest(): within must be a number of pixels from 0, got far"),
    ("series", 1, "TypeError: PlotView.nearest(): series must be the place of one of the plot's 1 series, got 1"),
    ("series", 0.5, "TypeError: PlotView.nearest(): series must be the place"),
    ("near", 3, "TypeError: PlotView.nearest(): there is no option near; there are within, mode and series"),
])
def test_wrong_options_throw_in_qml(app, scene, option, value, message):
    _, root = scene(QML_SCENE, show=True)
    vela.plot.line(root.plot, [1.0, 2.0])
    assert root.plot.failure(option, value).startswith(message)


def test_ten_million_samples_answer_the_brute_force_sample():
    # In a process of its own: the data and its copy take half a gigabyte.
    code = with_address_space_limit("""
        import numpy as np
        import vela, vela.plot
        from support.plots import SCENE, spin
        from support.scenes import load
        from support.plots import nearest_sample
        app = vela.QGuiApplication([])
        view, root = load(SCENE, show=True)
        plot = root.plot
        rng = np.random.default_rng(5)
        y = np.cumsum(rng.standard_normal(10_000_000))
        series = vela.plot.line(plot, y)
        spin(app)
        for at in [(100, 100), (300, 40), (460, 330), (-50, 160), (200, -1e4)]:
            for mode in ("point", "x"):
                hit = plot.nearest(*at, mode=mode)
                assert (0, hit.index, hit.distance) == nearest_sample(plot, [(y, None)], at, mode=mode), (at, mode)
        print("agreed")
    """, gib=8)
    assert output_lines(code, timeout=120) == ["agreed"]
