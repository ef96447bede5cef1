from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import vela
import vela.plot
from support.plots import RED, show, spin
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


@pytest.mark.parametrize("call, error, message", [
    (lambda p: vela.plot.line(p, [1.0, 2.0]), TypeError, "y must be a numpy array of float32 or float64, not list"),
    (lambda p: vela.plot.line(p, np.arange(3)), TypeError, "y must be float32 or float64, not int64"),
    (lambda p: vela.plot.line(p, np.zeros((2, 3))), ValueError, "y must be 1-D, not of shape (2, 3)"),
    (lambda p: vela.plot.scatter(p, np.zeros(3), np.zeros(3, np.complex128)), TypeError,
     "x must be float32 or float64, not complex128"),
    (lambda p: vela.plot.line(p, np.zeros(3), np.zeros(4)), ValueError, "x has 4 samples and y has 3"),
    (lambda p: vela.plot.line(p, np.zeros(3), width=0), ValueError, "width must be a positive number"),
    (lambda p: vela.plot.line(p, np.zeros(3)).set_data(np.zeros(3), np.zeros(2)), ValueError, "x has 2 samples and y has 3"),
    (lambda p: vela.plot.line(p, np.zeros(3)).append(np.zeros(2), np.zeros(2)), ValueError,
     "x is given to a series of y alone"),
    (lambda p: vela.plot.line(p, np.zeros(3), np.zeros(3)).append(np.zeros(2)), ValueError, "x is missing"),
    (lambda p: setattr(vela.plot.line(p, np.zeros(3)), "width", float("nan")), ValueError, "width must be"),
    (lambda p: setattr(vela.plot.line(p, np.zeros(3)), "color", "no such colour"), ValueError, "colour"),
])
def test_wrong_data_raises_naming_the_parameter(app, scene, call, error, message):
    _, plot = show(app, scene)
    with pytest.raises(error) as raised:
        call(plot)
    assert message.lower() in str(raised.value).lower()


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
