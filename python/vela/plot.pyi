"""Plots of numpy data: the QML item PlotView (import vela.plot 1.0) and its series."""
from typing import Any, Literal

import numpy

import vela_

_Color = str | tuple[float, ...] | list[float] | numpy.ndarray[Any, Any]
# Any 1-D array-like of real numbers (float, integer or bool), taken as float64; a masked array's
# masked samples are gaps.
_Array = numpy.ndarray[Any, Any] | numpy.ma.MaskedArray[Any, Any] | list[float] | tuple[float, ...] | range

class PlotView(vela_.QQuickItem):
    """The QML item PlotView. Its Qt properties xAutoRange, yAutoRange, autoRange, axes and
    plotArea are reached as those of any QObject."""
    xMin: float
    """The value at the left of the plot area (a range given high to low flips its axis); finite,
    else ValueError. Setting it turns xAutoRange off; so do xMax, yMin and yMax for their axes."""
    xMax: float
    yMin: float
    yMax: float
    def pan(self, dx: float, dy: float) -> None:
        """Moves the picture by dx, dy pixels (right and down); ValueError when not finite."""
    def zoom(self, factor: float, center: tuple[float, float] | numpy.ndarray[Any, Any]) -> None:
        """Magnifies the picture by factor about center, a point of the item (>1 zooms in);
        ValueError when factor is not positive and finite or center not finite."""
    def nearest(self, x: float, y: float, *, pixels: bool = True, series: Series | None = None,
                within: float = ..., mode: Literal["point", "x"] = "point") -> NearestSample | None:
        """The sample nearest to (x, y), a point of the item (pixels=True) or of the data, in
        pixels on screen, at most within pixels away (inf: any distance), of all series or of
        series; mode "x": nearest along x alone, for a readout of y at the cursor's x. Of equally
        near samples, the first series' first. Samples whose x or y is not finite are never the
        answer. ValueError when x, y are not finite, within is negative or NaN, or mode is
        neither."""

class Series:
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

class NearestSample:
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

def line(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color = "#1f77b4",
         width: float = 1.0, max_length: int = 0) -> Series:
    """Adds a line of y against x (or against its index) to a PlotView; the data is copied."""
def scatter(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color = "#1f77b4",
            width: float = 3.0, max_length: int = 0) -> Series:
    """Adds a scatter of y against x (or against its index) to a PlotView; the data is copied."""
def ticks(lo: float, hi: float, most: int = 10) -> list[float]:
    """The round values (1, 2 or 5 × 10^k apart) a PlotView marks between lo and hi, at most about most of them."""
