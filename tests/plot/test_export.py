"""PlotView.save: the plot laid out anew for any size and written as a PNG or an SVG file, which
shows what a window of that size would."""
import os
import re
import xml.etree.ElementTree as ElementTree

import numpy as np
import pytest
from PIL import Image

import vela.plot
from support.plots import RED, SCENE, area, show, spin

SVG = "{http://www.w3.org/2000/svg}"


def decorate(plot):
    """A walk against the left axis, a scatter, a wide sine against the right axis, titles and a
    legend."""
    rng = np.random.default_rng(1)
    vela.plot.line(plot, rng.standard_normal(100_000).cumsum(), name="walk")
    vela.plot.scatter(plot, rng.uniform(-200, 200, 300), rng.uniform(0, 100_000, 300), name="dots")
    vela.plot.line(plot, np.sin(np.linspace(0, 20, 1000)), np.linspace(0, 100_000, 1000), axis="right", name="sine", width=2)
    plot.title, plot.xAxis.title, plot.yAxis.title, plot.y2Axis.title = "Signal", "time (s)", "volts", "amps"


def with_image(plot):
    """A spectrogram-like image under a line, zoomed so that its cells are pixels wide, and titles."""
    rows, columns = np.mgrid[0:60, 0:80]
    vela.plot.image(plot, np.sin(columns / 7.0) * np.cos(rows / 5.0), (0, 0, 80, 60), colormap="magma")
    vela.plot.line(plot, 30 + 10 * np.sin(np.linspace(0, 6, 200)), np.linspace(0, 80, 200), color="white", name="ridge")
    plot.xMin, plot.xMax, plot.yMin, plot.yMax = 10, 50, 5, 45
    plot.title = "Image"


def saved(plot, path, *size):
    """Saves the plot as the PNG file path and answers its pixels, rows × columns × (red, green, blue)."""
    plot.save(path, *size)
    return np.asarray(Image.open(path).convert("RGB")).astype(int)


def laid_out(plot, width, height):
    """The plot area of the plot laid out for width × height: the item's margins around it."""
    left, top, w, h = area(plot)
    return left, top, width - int(plot.width) + w, height - int(plot.height) + h


@pytest.mark.parametrize("theme, content", [("light", decorate), ("dark", decorate), ("light", with_image)])
def test_a_png_of_the_windows_size_shows_what_the_window_does(app, scene, tmp_path, theme, content):
    view, plot = show(app, scene)
    content(plot)
    plot.theme = theme
    spin(app)
    window = view.grab_window()[..., 2::-1].astype(int)  # blue, green, red, alpha to red, green, blue
    picture = saved(plot, str(tmp_path / "plot.png"))
    assert picture.shape == window.shape
    equal = (picture == window).all(axis=2)
    # Within a pixel: some pixel of the picture at most a pixel away has the window's colour.
    near = np.zeros_like(equal)
    for dy, dx in np.ndindex(3, 3):
        near |= (np.roll(picture, (dy - 1, dx - 1), axis=(0, 1)) == window).all(axis=2)
    assert equal.mean() > 0.96 and near.mean() > 0.98
    # The series, the grid and the legend, where the text alone may lie a pixel or two apart.
    left, top, width, height = area(plot)
    inside = np.zeros_like(equal)
    inside[top:top + height, left:left + width] = True
    ink = inside & (window != window[2, 2]).any(axis=2)
    assert near[ink].mean() > 0.93

def test_a_png_is_laid_out_for_its_size(scene, tmp_path):
    _, root = scene(SCENE)  # never shown
    plot = root.plot
    vela.plot.line(plot, np.sin(np.linspace(0, 30, 10_000)), color=RED)

    def ticks_and_ink(width, height):
        picture = saved(plot, str(tmp_path / f"{width}.png"), width, height)
        assert picture.shape == (height, width, 3)
        left, top, w, h = laid_out(plot, width, height)
        # The ticks below the frame, in its colour.
        marks = (picture[top + h + 2, left:left + w] == (90, 90, 90)).all(axis=1)
        ticks = int(np.count_nonzero(np.diff(marks.astype(int)) == 1) + marks[0])
        rows, columns = np.nonzero((picture[top:top + h, left:left + w] == (255, 0, 0)).all(axis=2))
        return ticks, (rows.max() - rows.min() + 1) / h, len(set(columns)) / w

    small, large = ticks_and_ink(480, 334), ticks_and_ink(2000, 1200)
    assert large[0] > 2 * small[0] >= 6
    # The auto range leaves a tenth of the span above and below the data.
    for _, rows, columns in (small, large):
        assert rows > 0.8 and columns > 0.99


def test_an_svg_holds_the_lines_as_polylines_and_the_words_as_text(scene, tmp_path):
    _, root = scene(SCENE)
    plot = root.plot
    vela.plot.line(plot, np.random.default_rng(0).standard_normal(10_000_000), color=RED, name="noise")
    plot.title, plot.xAxis.title, plot.yAxis.title = "Noise", "sample", "volts"
    plot.xMin, plot.xMax, plot.yMin, plot.yMax = 0, 10_000_000, -6, 6
    path = tmp_path / "plot.svg"
    plot.save(path)
    # Each pixel column's extremes, whatever the samples.
    assert path.stat().st_size < 100_000
    svg = ElementTree.parse(path).getroot()
    assert (svg.get("viewBox"), svg.findtext(SVG + "title")) == ("0 0 480 334", "Noise")
    texts = {element.text for element in svg.iter(SVG + "text")}
    assert {"Noise", "sample", "volts", "noise", "0", "-5", "5"} <= texts
    points = [len(line.get("points").split()) for line in svg.iter(SVG + "polyline")]
    _, _, width, _ = area(plot)
    assert points and sum(points) <= 4 * width + 2


def test_a_plotview_without_a_size_is_saved_at_the_size_given(scene, tmp_path):
    _, root = scene('import QtQuick 2.15\nimport vela.plot 1.0\nItem { PlotView { objectName: "plot" } }')
    plot = root.plot
    vela.plot.line(plot, np.linspace(0, 1, 100), color=RED)
    with pytest.raises(ValueError, match="positive, got 0 × 0"):
        plot.save(str(tmp_path / "plot.png"))
    picture = saved(plot, str(tmp_path / "plot.png"), 300, 200)
    assert picture.shape == (200, 300, 3) and (picture == (255, 0, 0)).all(axis=2).any()


ERRORS = {
    "another suffix": ("plot.jpg", (), ValueError, "must end in .png or .svg, got '{folder}/plot.jpg'"),
    "no suffix": ("plot", (), ValueError, "must end in .png or .svg"),
    "a zero width": ("plot.png", (0, 100), ValueError, "must be positive, got 0 × 100"),
    "a negative height": ("plot.svg", (100, -1), ValueError, "must be positive, got 100 × -1"),
    "a side too long": ("plot.png", (16385, 100), ValueError, "at most 16384 pixels, got 16385 × 100"),
    "a side beyond the integers": ("plot.png", (100, 10**30), ValueError, "height must be at most 16384 pixels, got 1000"),
    "a side below the integers": ("plot.png", (-10**30, 100), ValueError, "width must be positive, got -1000"),
    "a fractional side": ("plot.png", (100.5, 100), TypeError, "width must be a whole number of pixels, got float"),
    "a missing folder": ("missing/plot.png", (), OSError, "cannot write '{folder}/missing/plot.png'"),
    "a folder": ("", (), OSError, "cannot write"),
    "a path of bytes": (b"plot.png", (), TypeError, "path must be a str or an os.PathLike of one, got bytes"),
}


@pytest.mark.parametrize("case", ERRORS)
def test_what_cannot_be_saved_raises_and_writes_nothing(scene, tmp_path, case):
    name, size, error, message = ERRORS[case]
    _, root = scene(SCENE)
    folder = tmp_path / "out"
    (folder / "plot.png" if case == "a folder" else folder).mkdir(parents=True)
    path = name if isinstance(name, bytes) else str(folder / (name or "plot.png"))
    with pytest.raises(error, match="^PlotView.save\\(\\): .*" + re.escape(message.format(folder=folder))):
        root.plot.save(path, *size)
    assert os.listdir(folder) == (["plot.png"] if case == "a folder" else [])


QML_SAVE = """
import QtQuick 2.15
import vela.plot 1.0

Rectangle {
    width: 480; height: 334
    PlotView { id: plot; objectName: "plot"; anchors.fill: parent }
    function saveAs(path) { return plot.save(path, 320, 240) }
    function saveWhole(path) { return plot.save(path) }
}
"""


def test_qml_saves_a_path_or_a_file_url_and_answers_whether_it_could(scene, tmp_path, capfd):
    _, root = scene(QML_SAVE)
    vela.plot.line(root.plot, np.linspace(0, 1, 100), color=RED)
    png, svg = tmp_path / "plot.png", tmp_path / "plot.svg"
    assert root.saveAs(str(png)) is True and root.saveWhole("file://" + str(svg)) is True
    assert Image.open(png).size == (320, 240)
    assert ElementTree.parse(svg).getroot().get("viewBox") == "0 0 480 334"
    assert root.saveAs(str(tmp_path / "plot.gif")) is False
    assert "PlotView.save(): the file name must end in .png or .svg" in capfd.readouterr().err
