import os

import numpy as np
import pytest

import vela.plot
from support.images import SCENE
from support.plots import spin
from support.process import output_lines, report, run, successful
from support.scenes import RENDER_LOOPS

HERE = os.path.dirname(os.path.abspath(__file__))


@pytest.mark.parametrize("loop", RENDER_LOOPS)
def test_image_pixels_under_each_render_loop(loop):
    successful(run(["-m", "pytest", "-q", "-p", "no:cacheprovider", os.path.join(HERE, "image_cases.py")],
                   env={"QSG_RENDER_LOOP": loop}, timeout=600))


def show(app, scene):
    _, root = scene(SCENE, show=True)
    spin(app, 50)
    return root.plot, root.bar


@pytest.mark.parametrize("call, error, message", [
    (lambda p, b: vela.plot.image(p, np.zeros(3)), ValueError, "image(): data must be 2-D (rows, columns), not of shape (3,)"),
    (lambda p, b: vela.plot.image(p, np.zeros((0, 4))), ValueError,
     "image(): data must hold a row and a column at least, not of shape (0, 4)"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2), np.complex64)), TypeError,
     "image(): data must be a 2-D array of real numbers (float, integer or bool), got numpy.ndarray of complex64"),
    (lambda p, b: vela.plot.image(p, "abc"), TypeError, "image(): data must be a 2-D array of real numbers (float, integer or bool), got str"),
    (lambda p, b: vela.plot.image(p, [[1, "a"]]), TypeError, "got list of <U21"),
    (lambda p, b: vela.plot.image(3, np.zeros((2, 2))), TypeError, "image(): plot must be a PlotView, got int"),
    (lambda p, b: vela.plot.image(b, np.zeros((2, 2))), TypeError, "image(): plot must be a PlotView, got vela::ColorBarItem 'bar'"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2)), (0, 0, 1)), TypeError,
     "image(): rect must be (x0, y0, x1, y1), finite numbers with x0 != x1 and y0 != y1, got tuple"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2)), (0, 0, 0, 1)), ValueError,
     "image(): rect must be (x0, y0, x1, y1), finite numbers with x0 != x1 and y0 != y1, got (0, 0, 0, 1)"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2)), (0, 0, 1, float("inf"))), ValueError, "got (0, 0, 1, inf)"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2)), colormap="jet"), ValueError,
     "image(): colormap must be one of coolwarm, gray, magma, viridis; got 'jet'"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2)), colormap=3), TypeError,
     "image(): colormap must be the name of a colour map (coolwarm, gray, magma, viridis), got int"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2)), levels=(1, 1)), ValueError,
     "image(): levels must be None (the data's finite range) or (low, high), two different finite numbers, got (1, 1)"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2)), levels=5), TypeError, "image(): levels must be None"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2)), levels=(0, float("nan"))), ValueError, "got (0, nan)"),
    (lambda p, b: vela.plot.image(p, np.zeros((2, 2))).set_data(np.zeros((2, 2, 3))), ValueError,
     "Image.set_data(): data must be 2-D (rows, columns), not of shape (2, 2, 3)"),
    (lambda p, b: setattr(vela.plot.image(p, np.zeros((2, 2))), "rect", "0 0 1 1"), TypeError, "Image: rect must be"),
    (lambda p, b: setattr(vela.plot.image(p, np.zeros((2, 2))), "colormap", "Viridis"), ValueError, "Image: colormap must be one of"),
    (lambda p, b: setattr(vela.plot.image(p, np.zeros((2, 2))), "levels", (2, None)), TypeError, "Image: levels must be"),
    (lambda p, b: vela.plot.colorbar(p, None), TypeError, "colorbar(): bar must be a ColorBar, got vela::PlotItem 'plot'"),
    (lambda p, b: vela.plot.colorbar(b, np.zeros((2, 2))), TypeError, "colorbar(): image must be an Image or None, got numpy.ndarray"),
    (lambda p, b: vela.plot.colormap("hot"), ValueError, "colormap(): name must be one of coolwarm, gray, magma, viridis; got 'hot'"),
])
def test_wrong_arguments_raise_naming_the_parameter(app, scene, call, error, message):
    plot, bar = show(app, scene)
    with pytest.raises(error) as raised:
        call(plot, bar)
    assert message in str(raised.value)


@pytest.mark.parametrize("name, first, middle, last", [
    # The published ends of each map, and coolwarm's neutral middle.
    ("viridis", "#440154", "#21918c", "#fde725"),
    ("magma", "#000004", "#b73779", "#fcfdbf"),
    ("gray", "#000000", "#808080", "#ffffff"),
    ("coolwarm", "#3b4cc0", "#dddddd", "#b40426"),
])
def test_colour_maps_are_the_published_ones(name, first, middle, last):
    colours = vela.plot.colormap(name)
    assert colours.shape == (256, 4) and colours.dtype == np.uint8 and (colours[:, 3] == 255).all()
    hexes = ["#%02x%02x%02x" % tuple(c[:3]) for c in colours]
    assert hexes[0] == first and hexes[-1] == last
    # The middle lies between entries 127 and 128.
    assert middle in (hexes[127], hexes[128]) or np.abs(colours[127:129, :3].astype(int).mean(0) - np.array(
        [int(middle[i:i + 2], 16) for i in (1, 3, 5)])).max() <= 1
    # No step between neighbours.
    assert np.abs(np.diff(colours[:, :3].astype(int), axis=0)).max() <= 8


def test_image_properties_read_back(app, scene):
    plot, bar = show(app, scene)
    image = vela.plot.image(plot, np.zeros((3, 5), np.uint16))
    assert isinstance(image, vela.plot.Image) and isinstance(bar, vela.plot.ColorBar)
    assert (image.shape, image.rect, image.colormap, image.levels) == ((3, 5), (0, 0, 5, 3), "viridis", None)
    image.rect, image.colormap, image.levels = (1, 2, -3, 4.5), "gray", (5, -5)
    image.set_data(np.ones((7, 2), bool))
    assert (image.shape, image.rect, image.colormap, image.levels) == ((7, 2), (1, 2, -3, 4.5), "gray", (5, -5))
    image.levels = None
    assert image.levels is None


def test_the_automatic_ranges_are_the_images_rectangles(app, scene):
    plot, _ = show(app, scene)
    image = vela.plot.image(plot, np.zeros((3, 5)), (10, 20, -10, 25))
    spin(app, 50)
    assert (plot.xMin, plot.xMax, plot.yMin, plot.yMax) == (-10, 10, 20, 25)
    vela.plot.image(plot, np.zeros((3, 5)), (0, 0, 30, 1))
    image.remove()
    spin(app, 50)
    assert (plot.xMin, plot.xMax, plot.yMin, plot.yMax) == (0, 30, 0, 1)
    # A series keeps its margin above and below.
    vela.plot.line(plot, np.array([5.0, 6.0]))
    spin(app, 50)
    assert (plot.xMin, plot.xMax, plot.yMin) == (0, 30, 0) and plot.yMax > 6


def test_a_removed_image_refuses_use(app, scene):
    plot, _ = show(app, scene)
    removed = vela.plot.image(plot, np.zeros((2, 2)))
    removed.remove()
    for call in (removed.remove, lambda: removed.set_data(np.zeros((2, 2))), lambda: setattr(removed, "levels", None)):
        with pytest.raises(RuntimeError, match="Image: the image is no longer shown"):
            call()


def test_an_image_and_its_colour_bar_outlive_their_items():
    assert output_lines("""
        import numpy as np
        import vela, vela.plot
        from support.scenes import load
        from support.images import SCENE
        from support.plots import spin
        app = vela.QGuiApplication([])
        view, root = load(SCENE, show=True)
        image = vela.plot.image(root.plot, np.zeros((3, 4)))
        vela.plot.colorbar(root.bar, image)
        spin(app)
        del view, root
        spin(app)
        try:
            image.set_data(np.ones((3, 4)))
        except RuntimeError as error:
            print(error)
        print(image.shape)
    """) == ["Image: the image is no longer shown (it was removed, or its PlotView deleted)", "(3, 4)"]


WORKER = """
import json
import threading
import numpy as np
import vela
import vela.plot
from support.process import REPORT
from support.scenes import load
from support.images import SCENE, bgra, shown
from support.plots import spin

app = vela.QGuiApplication([])
view, root = load(SCENE, show=True)
image = vela.plot.image(root.plot, np.zeros((300, 400), np.float32), levels=(0, 255))
vela.plot.colorbar(root.bar, image)

def work():
    rng = np.random.default_rng(3)
    for i in range(300):
        image.set_data(rng.random((int(rng.integers(1, 600)), int(rng.integers(1, 800)))) * 255)
        if i % 7 == 0:
            image.levels = None if i % 2 else (0, 255)
    image.levels = (0, 255)
    image.set_data(np.full((3, 4), 100.0))

worker = threading.Thread(target=work)
worker.start()
while worker.is_alive():
    spin(app, 20)
worker.join()
spin(app)
colours = {tuple(pixel) for row in shown(view, root.plot) for pixel in row}
print(REPORT + json.dumps([list(map(int, c)) for c in colours] == [bgra("viridis")[100].tolist()]))
"""


@pytest.mark.parametrize("loop", RENDER_LOOPS)
def test_a_worker_thread_replaces_the_data_while_frames_render(loop):
    assert report(output_lines(WORKER, env={"QSG_RENDER_LOOP": loop}, timeout=300)) is True
