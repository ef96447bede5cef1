"""Plots of numpy data: the QML items PlotView and ColorBar (import vela.plot 1.0), series and images."""
import os
from collections.abc import Sequence
from typing import Any, Literal

import numpy

import vela_
from vela_ import _BindingType

_Color = str | tuple[float, ...] | list[float] | numpy.ndarray[Any, Any]
# Any 1-D array-like of real numbers (float, integer or bool), taken as float64; a masked array's
# masked samples are gaps.
_Array = numpy.ndarray[Any, Any] | numpy.ma.MaskedArray[Any, Any] | list[float] | tuple[float, ...] | range

class PlotView(vela_.QQuickItem):
    """The QML item PlotView. Its Qt properties xAutoRange, yAutoRange, autoRange, axes, plotArea,
    xAxis, yAxis, y2Axis, title, legend, legendAlignment, theme and its colours are reached as those
    of any QObject."""
    xMin: float
    """The value at the left of the plot area (a range given high to low flips its axis); finite,
    else ValueError. Setting it turns xAutoRange off; so do xMax, yMin and yMax for their axes."""
    xMax: float
    yMin: float
    yMax: float
    xLink: PlotView | None
    """The PlotView whose x range this one shares, both ways."""
    yLink: PlotView | None
    """The PlotView whose left y range this one shares, both ways."""
    def pan(self, dx: float, dy: float) -> None:
        """Moves the picture by dx, dy pixels (right and down), turning off the auto range of each axis
        it moves; ValueError when not finite."""
    def zoom(self, factor: float, center: Sequence[float] | numpy.ndarray[Any, Any]) -> None:
        """Magnifies the picture by factor about center, a point (x, y) of the item (>1 zooms in),
        turning off the auto ranges; ValueError when factor is not positive and finite or center
        not finite."""
    def nearest(self, x: float, y: float, *, pixels: bool = True, series: Series | None = None,
                within: float = ..., mode: Literal["point", "x"] = "point") -> NearestSample | None:
        """The sample nearest to (x, y), a point of the item (pixels=True) or of the data, in
        pixels on screen, at most within pixels away (inf: any distance), of all series or of
        series; mode "x": nearest along x alone, for a readout of y at the cursor's x. Of equally
        near samples, the first series' first. Samples whose x or y is not finite are never the
        answer. ValueError when x, y are not finite, within is negative or NaN, or mode is
        neither."""
    def save(self, path: str | os.PathLike[str], width: int | None = None, height: int | None = None) -> None:
        """Writes the plot laid out anew for width × height pixels (default: the item's size) to path,
        a PNG or an SVG file by its suffix; ValueError for another suffix or a side not from 1 to
        16384, OSError when the file cannot be written."""

class ColorBar(vela_.QQuickItem):
    """The QML item ColorBar: an image's colour map from its low level at the bottom to its high level
    at the top, with ticks and labels at the right; its implicit width fits them."""

class Series(metaclass=_BindingType):
    """A line or scatter series of a PlotView. Its data, replaced or appended from any thread, is a
    copy of the arrays given."""
    def set_data(self, y: _Array, x: _Array | None = None) -> None:
        """Replaces the data: y against x, or against its index without x."""
    def append(self, y: _Array, x: _Array | None = None) -> None:
        """Appends samples (with x when the series has x values); beyond max_length the oldest go."""
    def remove(self) -> None:
        """Takes the series out of its PlotView."""
    def nearest(self, x: float, y: float, *, pixels: bool = True, within: float = ...,
                mode: Literal["point", "x"] = "point") -> NearestSample | None:
        """The sample of this series nearest to (x, y), as PlotView.nearest answers it."""
    def __eq__(self, other: object) -> bool:
        """Whether both are the same series of a PlotView (NearestSample.series is a new Series
        object for it)."""
    def __hash__(self) -> int: ...
    def __len__(self) -> int: ...
    max_length: int
    """The most samples kept; 0: no limit."""
    @property
    def color(self) -> numpy.ndarray[Any, numpy.dtype[numpy.float64]]:
        """Red, green, blue and alpha from 0 to 1; set as a colour name, "#rrggbb" or such a sequence."""
    @color.setter
    def color(self, value: _Color) -> None: ...
    width: float
    """Line width or marker size, in pixels."""
    name: str
    """The name in the legend; empty: not in it."""
    axis: Literal["left", "right"]
    """The y axis it is drawn against."""
    visible: bool
    """Whether it is drawn (and followed by the ranges)."""

class Band(Series):
    """The area between two curves of a PlotView, such as an error band."""
    def set_data(self, lower: _Array, upper: _Array, x: _Array | None = None) -> None:  # type: ignore[override]
        """Replaces the curves, against x or against their index."""
    def append(self, lower: _Array, upper: _Array, x: _Array | None = None) -> None:  # type: ignore[override]
        """Appends samples of both curves; beyond max_length the oldest go."""

class Bars(Series):
    """Bars between edges, such as a histogram, of a PlotView."""
    def set_data(self, counts: _Array, edges: _Array) -> None:  # type: ignore[override]
        """Replaces the bars: counts[i] from edges[i] to edges[i + 1] (one edge more than counts, ascending)."""
    def append(self, *args: Any, **kwargs: Any) -> None:
        """Raises TypeError: bars are replaced whole, with set_data."""

class NearestSample(metaclass=_BindingType):
    """A sample found near a point."""
    @property
    def series(self) -> Series: ...
    @property
    def index(self) -> int:
        """Its place among the series' samples as they are now (0: the oldest kept)."""
    @property
    def x(self) -> float:
        """Its x; for y alone its index, which an appending series carries on past the samples dropped."""
    @property
    def y(self) -> float: ...
    @property
    def pixel(self) -> tuple[float, float]:
        """Where it is drawn, a point of the item."""
    @property
    def distance(self) -> float:
        """From the point asked about, in pixels (along x alone in mode "x")."""

def line(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color | None = None,
         width: float = 1.0, max_length: int = 0, name: str = "", axis: Literal["left", "right"] = "left") -> Series:
    """Adds a line of y against x (or against its index) to a PlotView; the data is copied. Without
    a colour, it takes the next of the plot's colours."""
def scatter(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color | None = None,
            width: float = 3.0, max_length: int = 0, name: str = "", axis: Literal["left", "right"] = "left") -> Series:
    """Adds a scatter of y against x (or against its index) to a PlotView; the data is copied."""
def step(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color | None = None,
         width: float = 1.0, max_length: int = 0, name: str = "", axis: Literal["left", "right"] = "left") -> Series:
    """Adds a step line to a PlotView: each y held from its x to the next; the data is copied."""
def band(plot: PlotView, lower: _Array, upper: _Array, x: _Array | None = None, *, color: _Color | None = None,
         max_length: int = 0, name: str = "", axis: Literal["left", "right"] = "left") -> Band:
    """Adds the area between two curves (an error band) to a PlotView; the data is copied. Without
    a colour, it takes the next of the plot's colours, a third opaque."""
def bars(plot: PlotView, counts: _Array, edges: _Array, *, color: _Color | None = None, name: str = "",
         axis: Literal["left", "right"] = "left") -> Bars:
    """Adds bars to a PlotView: counts[i] from edges[i] to edges[i + 1], as numpy.histogram answers them."""
def marker(plot: PlotView, x: float | None = None, y: float | None = None, *, color: _Color | None = None,
           movable: bool = True) -> vela_.QObject:
    """Adds a line at x (vertical) or y (horizontal) of a PlotView that the user may drag: a
    PlotMarker, whose value property and moved(value) signal tell where it is. Give x or y."""
def region(plot: PlotView, from_: float, to: float, *, color: _Color | None = None, movable: bool = True) -> vela_.QObject:
    """Adds a region of x from from_ to to of a PlotView that the user may drag, or drag by an edge:
    a PlotRegion, whose from and to properties and moved(from, to) signal tell where it is."""
def ticks(lo: float, hi: float, most: int = 10, *, scale: Literal["linear", "log"] = "linear") -> list[float]:
    """The values a PlotView marks between lo and hi, about most of them: round ones (1, 2 or 5 × 10^k
    apart) on a linear axis, decades and the digits between them on a log axis."""
def time_ticks(lo: float, hi: float, most: int = 10, tz: str = "UTC") -> list[tuple[float, str]]:
    """The ticks of a time axis between lo and hi, seconds since 1970-01-01 UTC: about most (value,
    label) pairs at round steps of the calendar and the clock of the time zone tz, an IANA name
    (ValueError for one Qt does not know). Steps of a day and longer start at local midnight; the
    labels tell the step's unit ("2026", "Mar", "Mar 14", "14:30", "14:30:15.250") and the larger
    units at the first tick and where they change ("Mar 2026", "Mar 15 00:00")."""
# Any 2-D array-like of real numbers (float, integer or bool), taken as float32; NaN and a masked
# array's masked samples are transparent.
_Image = numpy.ndarray[Any, Any] | numpy.ma.MaskedArray[Any, Any] | list[list[float]]
_Rect = tuple[float, float, float, float] | list[float] | numpy.ndarray[Any, Any]
_Levels = tuple[float, float] | list[float] | numpy.ndarray[Any, Any] | None
_Colormap = str  # one of colormaps(): "coolwarm", "gray", "magma", "viridis"

class Image(metaclass=_BindingType):
    """An image of a PlotView. Its data, replaced from any thread, is a float32 copy of the array
    given; row 0 lies at y0, column 0 at x0."""
    def set_data(self, data: _Image) -> None:
        """Replaces the data (of any shape: the rectangle stays)."""
    def remove(self) -> None:
        """Takes the image out of its PlotView."""
    @property
    def shape(self) -> tuple[int, int]:
        """The data's (rows, columns)."""
    @property
    def rect(self) -> tuple[float, float, float, float]:
        """(x0, y0, x1, y1): column 0 from x0, the last up to x1; row 0 from y0, the last up to y1.
        Finite, x0 != x1 and y0 != y1; x1 < x0 or y1 < y0 mirrors the image."""
    @rect.setter
    def rect(self, value: _Rect) -> None: ...
    @property
    def colormap(self) -> str:
        """The colour map's name, one of vela.plot.colormaps()."""
    @colormap.setter
    def colormap(self, value: _Colormap) -> None: ...
    @property
    def levels(self) -> tuple[float, float] | None:
        """(low, high): the values at the colour map's ends, beyond which the ends' colours hold; high
        below low reverses the map. None: the finite data's least and greatest."""
    @levels.setter
    def levels(self, value: _Levels) -> None: ...

def image(plot: PlotView, data: _Image, rect: _Rect | None = None, *, colormap: _Colormap = "viridis",
          levels: _Levels = None) -> Image:
    """Adds an image of a 2-D array to a PlotView (rect None: (0, 0, columns, rows)); the data is copied."""
def colorbar(bar: ColorBar, image: Image | None) -> None:
    """Shows an image's colour map and levels in a ColorBar item, following their changes (None: nothing)."""
def colormap(name: _Colormap) -> numpy.ndarray[Any, numpy.dtype[numpy.uint8]]:
    """A colour map's 256 colours, lowest level first, as a (256, 4) array of red, green, blue and alpha bytes."""
def colormaps() -> list[str]:
    """The names of the colour maps."""
