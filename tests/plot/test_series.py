from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import vela
import vela.plot
from support.plots import RED, inked, show, spin
from support.process import output_lines, run_python, with_address_space_limit


@pytest.mark.parametrize("lo, hi, most, expected", [
    (0, 1, 5, [0, 0.2, 0.4, 0.6, 0.8, 1.0]),
    (0, 1, 10, [0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0]),
    (1, 0, 5, [0, 0.2, 0.4, 0.6, 0.8, 1.0]),
    (-3.7, 12.1, 4, [0, 5, 10]),
    (0.013, 0.0171, 4, [0.014, 0.016]),
    (0.013, 0.0171, 5, [0.013, 0.014, 0.015, 0.016, 0.017]),
    (-250, 250, 5, [-200, -100, 0, 100, 200]),
    (1e6, 9e6, 4, [2e6, 4e6, 6e6, 8e6]),
    (2, 2, 5, []),
    (0, float("nan"), 5, []),
    (0, float("inf"), 5, []),
    (-1e300, 1e300, 5, [-1e300, -5e299, 0, 5e299, 1e300]),
    (2**52, 2**52 + 10, 5, [2**52 + 2 * i for i in range(6)]),
])
def test_ticks_are_round(lo, hi, most, expected):
    assert np.allclose(vela.plot.ticks(lo, hi, most), expected, rtol=0, atol=1e-12)
    assert len(vela.plot.ticks(lo, hi, most)) == len(expected)


def test_ticks_where_doubles_cannot_tell_the_steps_apart_are_none():
    # Counted in a double, the loop once stopped moving there: a hang, its memory growing.
    assert output_lines(with_address_space_limit("""
        import vela.plot
        print([vela.plot.ticks(1e17, 1e17 + 100), vela.plot.ticks(-2.0**60, -2.0**60 + 50, 10)])
    """), timeout=30) == ["[[], []]"]


def test_ticks_asked_for_by_the_billion_are_a_thousand_at_most():
    assert output_lines(with_address_space_limit("""
        import vela.plot
        print(len(vela.plot.ticks(0, 1e300, 2**31 - 1)), len(vela.plot.ticks(0, 1e300, 1000)))
    """), timeout=30) == ["1001 1001"]


def named(item, name):
    item.objectName = name
    return item


@pytest.mark.parametrize("call, error, message", [
    (lambda p: vela.plot.line(p, np.zeros((2, 3))), ValueError, "line(): y must be 1-D, not of shape (2, 3)"),
    (lambda p: vela.plot.line(p, "abc"), TypeError, "line(): y must be a 1-D array of real numbers (float, integer or bool) or datetime64, got str of <U3"),
    (lambda p: vela.plot.line(p, None), TypeError, "line(): y must be a 1-D array of real numbers (float, integer or bool) or datetime64, got NoneType"),
    (lambda p: vela.plot.scatter(p, np.zeros(3), np.zeros(3, np.complex128)), TypeError,
     "scatter(): x must be a 1-D array of real numbers (float, integer or bool) or datetime64, got numpy.ndarray of complex128"),
    (lambda p: vela.plot.line(p, np.array([1, "a"], dtype=object)), TypeError, "got numpy.ndarray of object"),
    (lambda p: vela.plot.line(p, np.zeros(3), np.zeros(4)), ValueError, "line(): x has 4 samples and y has 3"),
    (lambda p: vela.plot.line(p, np.zeros(3), width=0), ValueError, "line(): width must be a positive number of pixels, got 0"),
    (lambda p: vela.plot.line(p, np.zeros(3), width="2"), TypeError, "line(): width must be a number of pixels, got str"),
    (lambda p: vela.plot.line(p, np.zeros(3), max_length=-1), ValueError, "line(): max_length must be 0 (no limit) or more, got -1"),
    (lambda p: vela.plot.line(p, np.zeros(3), max_length=2.5), TypeError,
     "line(): max_length must be a whole number of samples (0: no limit), got float"),
    (lambda p: vela.plot.line(p, np.zeros(3), color=3), TypeError, "line(): color must be a colour name"),
        (lambda p: vela.plot.line(p, np.zeros(3), axis="top"), ValueError, "line(): axis must be \"left\" or \"right\", got 'top'"),
    (lambda p: vela.plot.line(p, np.zeros(3), color=(2, -1, 0.5)), ValueError,
     "line(): color must be a colour name, #rrggbb or (red, green, blue[, alpha]) fractions from 0 to 1, got (2, -1, 0.5)"),
    (lambda p: vela.plot.line(named(p.parent, "r"), np.zeros(3)), TypeError,
     "line(): plot must be a PlotView, got QQuickRectangle 'r'"),
    (lambda p: vela.plot.scatter(3, np.zeros(3)), TypeError, "scatter(): plot must be a PlotView, got int"),
    (lambda p: vela.plot.line(p, np.zeros(3)).set_data(np.zeros(3), np.zeros(2)), ValueError,
     "Series.set_data(): x has 2 samples and y has 3"),
    (lambda p: vela.plot.line(p, np.zeros(3)).append(np.zeros(2), np.zeros(2)), ValueError,
     "Series.append(): x is given to a series of y alone"),
    (lambda p: vela.plot.line(p, np.zeros(3), np.zeros(3)).append(np.zeros(2)), ValueError, "Series.append(): x is missing"),
    (lambda p: setattr(vela.plot.line(p, np.zeros(3)), "width", float("nan")), ValueError, "Series: width must be"),
    (lambda p: setattr(vela.plot.line(p, np.zeros(3)), "color", "no such colour"), ValueError, "Series: color must be"),
    (lambda p: setattr(vela.plot.line(p, np.zeros(3)), "max_length", -5), ValueError, "Series: max_length must be"),
    (lambda p: p.pan(float("nan"), 0), ValueError, "PlotView.pan(): dx and dy must be finite, got nan, 0.0"),
    (lambda p: p.zoom(2, (float("nan"), 5)), ValueError, "PlotView.zoom(): center must be a finite point of the item"),
    (lambda p: p.zoom(float("inf"), (5, 5)), ValueError, "PlotView.zoom(): factor must be a positive finite number, got inf"),
    (lambda p: p.zoom(0, (5, 5)), ValueError, "PlotView.zoom(): factor must be a positive finite number"),
    (lambda p: setattr(p, "xMin", float("inf")), ValueError, "PlotView.xMin must be finite, got inf"),
    (lambda p: vela.plot.bars(p, [1, 2], [0, 1]), ValueError, "bars(): edges must be one more than counts, got 2 edges and 2 counts"),
    (lambda p: vela.plot.bars(p, [1, 2], [0, 2, 1]), ValueError, "bars(): edges must ascend, but edge 2 is below the one before"),
    (lambda p: vela.plot.bars(p, [1j], [0, 1]), TypeError, "bars(): counts must be a 1-D array of real numbers"),
    (lambda p: vela.plot.bars(p, [1], [0, 1]).append([1], [1, 2]), TypeError,
     "Bars.append(): bars are replaced whole, with set_data(counts, edges)"),
    (lambda p: vela.plot.bars(p, [1], [0, 1]).set_data([1, 2], [0, 1]), ValueError, "Bars.set_data(): edges must be one more"),
    (lambda p: vela.plot.band(p, [0, 1], [1, 2, 3]), ValueError, "band(): lower has 2 samples and upper has 3"),
    (lambda p: vela.plot.band(p, [0, 1], [1, 2]).append([1], [2], [5]), ValueError,
     "Band.append(): x is given to a series of y alone"),
    (lambda p: vela.plot.step(p, [0, 1], [0]), ValueError, "step(): x has 1 samples and y has 2"),
    (lambda p: vela.plot.marker(p), TypeError, "marker(): give x (a vertical line) or y (a horizontal one), one of them"),
    (lambda p: vela.plot.marker(p, x=1, y=2), TypeError, "marker(): give x"),
    (lambda p: vela.plot.marker(p, x=float("nan")), ValueError, "marker(): x must be finite, got nan"),
    (lambda p: vela.plot.region(p, 0, float("inf")), ValueError, "region(): from and to must be finite"),
    (lambda p: vela.plot.region(3, 0, 1), TypeError, "region(): plot must be a PlotView, got int"),
])
def test_wrong_arguments_raise_naming_the_parameter(app, scene, call, error, message):
    _, plot = show(app, scene)
    with pytest.raises(error) as raised:
        call(plot)
    assert message in str(raised.value)


@pytest.mark.parametrize("y, expected", [
    (np.arange(4), [0, 1, 2, 3]),
    ([3, 1.5, 2], [3, 1.5, 2]),
    (np.array([True, False, True]), [1, 0, 1]),
    (np.array([7, 9], np.uint8), [7, 9]),
    (np.ma.masked_array([1.0, 50.0, 2.0, 3.0], mask=[0, 1, 0, 0]), [1, np.nan, 2, 3]),
    (np.ma.masked_array(np.arange(4), mask=[1, 0, 0, 0]), [np.nan, 1, 2, 3]),
])
def test_any_real_array_like_is_taken_as_float64(app, scene, y, expected):
    # The automatic ranges tell what was taken: a masked sample stretches nothing.
    _, plot = show(app, scene)
    ranges = []
    for data in (y, np.array(expected, np.float64)):
        series = vela.plot.line(plot, data)
        spin(app, 50)
        ranges.append((plot.xMin, plot.xMax, plot.yMin, plot.yMax))
        series.remove()
    assert ranges[0] == ranges[1] and ranges[0][3] < np.nanmax(expected) + 1


def test_a_streaming_series_keeps_its_newest_samples(app, scene):
    _, plot = show(app, scene)
    series = vela.plot.line(plot, np.zeros(0), max_length=100)
    assert isinstance(plot, vela.plot.PlotView) and len(series) == 0
    for start in range(0, 150, 10):
        series.append(np.arange(start, start + 10, dtype=np.float64))
    spin(app)
    assert len(series) == 100 and (plot.xMin, plot.xMax) == (50, 149)
    assert plot.yMin < 50 and plot.yMax > 149
    series.max_length = 20
    spin(app)
    assert len(series) == 20 and (plot.xMin, plot.xMax) == (130, 149)


def test_data_is_copied(app, scene):
    _, plot = show(app, scene)
    y = np.array([0.0, 1.0])
    vela.plot.line(plot, y)
    y[1] = 100.0
    spin(app)
    assert plot.yMax < 2


def test_style_reads_back(app, scene):
    _, plot = show(app, scene)
    series = vela.plot.scatter(plot, np.zeros(3), color=RED)
    series.width, series.color = 4.5, "#0000ff"
    assert series.width == 4.5 and series.color.tolist() == [0, 0, 1, 1]


def test_a_removed_series_refuses_use(app, scene):
    _, plot = show(app, scene)
    removed = vela.plot.line(plot, np.zeros(3))
    removed.remove()
    for call in (removed.remove, lambda: removed.set_data(np.zeros(2))):
        with pytest.raises(RuntimeError, match="no longer shown"):
            call()


def test_a_series_outlives_its_plot():
    assert output_lines("""
        import numpy as np
        import vela, vela.plot
        from support.scenes import load
        from support.plots import SCENE, spin
        app = vela.QGuiApplication([])
        view, root = load(SCENE, show=True)
        series = vela.plot.line(root.plot, np.zeros(3))
        spin(app)
        del view, root
        spin(app)
        try:
            series.append(np.zeros(3))
        except RuntimeError as error:
            print(error)
        print(len(series))
    """) == ["Series: the series is no longer shown (it was removed, or its PlotView deleted)", "3"]


SAMPLES = 3_000_000
RUNS = 5


@pytest.mark.parametrize("method", ["append", "set_data"])
def test_a_worker_feeding_a_series_when_the_script_ends_lets_the_process_exit(method):
    # The worker spends most of its time copying samples with the interpreter lock released; the
    # interpreter ends it as it takes the lock back during finalisation, which a finaliser
    # collected then leaves time for. Where the script's end finds the worker is a matter of
    # timing, hence several runs at once.
    code = f"""
        import threading, time
        import numpy as np
        import vela, vela.plot
        from support.scenes import load
        from support.plots import SCENE
        app = vela.QGuiApplication([])
        view, root = load(SCENE)
        series = vela.plot.line(root.plot, np.zeros(3), max_length={SAMPLES})
        fed = threading.Event()

        def feed():
            y = np.zeros({SAMPLES})
            while True:
                try:
                    series.{method}(y)
                except RuntimeError:  # the PlotView went at exit
                    pass
                fed.set()

        threading.Thread(target=feed, daemon=True).start()
        fed.wait()

        class Finaliser:
            def __del__(self, sleep=time.sleep):
                sleep(0.2)
        cycle = Finaliser()
        cycle.cycle = cycle
        del cycle
    """
    with ThreadPoolExecutor(RUNS) as pool:
        results = list(pool.map(lambda _: run_python(code), range(RUNS)))
    failed = [result for result in results if result.returncode != 0]
    assert not failed, f"{len(failed)} of {RUNS} runs failed, the first with status {failed[0].returncode}: {failed[0].stderr}"


@pytest.mark.parametrize("with_x", [False, True])
def test_a_streamed_series_draws_as_its_samples_set_at_once(app, scene, with_x):
    # Appends of every size, across the blocks the samples are kept in, with the ring turning and
    # its length changed on the way: the picture and the automatic ranges are those of the same
    # samples given whole.
    view, plot = show(app, scene)
    rng = np.random.default_rng(5)
    streamed = vela.plot.line(plot, np.zeros(0), np.zeros(0) if with_x else None, color=RED, max_length=50_000)
    y, x = np.zeros(0), np.zeros(0)
    for step in range(60):
        if step == 40:
            streamed.max_length = 20_000
        more = rng.standard_normal(int(rng.integers(1, 9000))).cumsum() + (y[-1] if len(y) else 0)
        # Without x, y is against its index, counted over every sample appended.
        more_x = (x[-1] + 1 if len(x) else 0) + np.arange(len(more), dtype=float)
        streamed.append(more, more_x * 0.5 if with_x else None)
        y = np.concatenate([y, more])[-streamed.max_length:]
        x = np.concatenate([x, more_x])[-len(y):]
    pictures, auto = [], []
    for make in (lambda: streamed, lambda: vela.plot.line(plot, y, x * 0.5 if with_x else x, color=RED)):
        series = make()
        spin(app)
        auto.append((plot.xMin, plot.xMax, plot.yMin, plot.yMax))
        pictures.append(inked(view, plot))
        series.remove()
    assert len(streamed) == len(y) == 20_000 and auto[0] == auto[1]
    assert pictures[0].any() and (pictures[0] == pictures[1]).all()
