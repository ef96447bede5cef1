"""Plots of numpy data: the QML items PlotView and ColorBar (import vela.plot 1.0), series and images."""
from typing import Any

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

class ColorBar(vela_.QQuickItem):
    """The QML item ColorBar: an image's colour map from its low level at the bottom to its high level
    at the top, with ticks and labels at the right; its implicit width fits them."""

class Series:
    """A line or scatter series of a PlotView. Its data, replaced or appended from any thread, is a
    copy of the arrays given."""
    def set_data(self, y: _Array, x: _Array | None = None) -> None:
        """Replaces the data: y against x, or against its index without x."""
    def append(self, y: _Array, x: _Array | None = None) -> None:
        """Appends samples (with x when the series has x values); beyond max_length the oldest go."""
    def remove(self) -> None:
        """Takes the series out of its PlotView."""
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

def line(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color = "#1f77b4",
         width: float = 1.0, max_length: int = 0) -> Series:
    """Adds a line of y against x (or against its index) to a PlotView; the data is copied."""
def scatter(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color = "#1f77b4",
            width: float = 3.0, max_length: int = 0) -> Series:
    """Adds a scatter of y against x (or against its index) to a PlotView; the data is copied."""
# Any 2-D array-like of real numbers (float, integer or bool), taken as float32; NaN and a masked
# array's masked samples are transparent.
_Image = numpy.ndarray[Any, Any] | numpy.ma.MaskedArray[Any, Any] | list[list[float]]
_Rect = tuple[float, float, float, float] | list[float] | numpy.ndarray[Any, Any]
_Levels = tuple[float, float] | list[float] | numpy.ndarray[Any, Any] | None
_Colormap = str  # one of colormaps(): "coolwarm", "gray", "magma", "viridis"

class Image:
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
def ticks(lo: float, hi: float, most: int = 10) -> list[float]:
    """The round values (1, 2 or 5 × 10^k apart) a PlotView marks between lo and hi, at most about most of them."""
