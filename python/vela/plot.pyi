"""Plots of numpy data: the QML item PlotView (import vela.plot 1.0) and its series."""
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
    def save(self, path: str | os.PathLike[str], width: int | None = None, height: int | None = None) -> None:
        """Writes the plot laid out anew for width × height pixels (default: the item's size) to path,
        a PNG or an SVG file by its suffix; ValueError for another suffix or a side not from 1 to
        16384, OSError when the file cannot be written."""

class Series(metaclass=_BindingType):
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
    name: str
    """The name in the legend; empty: not in it."""
    axis: Literal["left", "right"]
    """The y axis it is drawn against."""
    visible: bool
    """Whether it is drawn (and followed by the ranges)."""

def line(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color | None = None,
         width: float = 1.0, max_length: int = 0, name: str = "", axis: Literal["left", "right"] = "left") -> Series:
    """Adds a line of y against x (or against its index) to a PlotView; the data is copied. Without
    a colour, it takes the next of the plot's colours."""
def scatter(plot: PlotView, y: _Array, x: _Array | None = None, *, color: _Color | None = None,
            width: float = 3.0, max_length: int = 0, name: str = "", axis: Literal["left", "right"] = "left") -> Series:
    """Adds a scatter of y against x (or against its index) to a PlotView; the data is copied."""
def ticks(lo: float, hi: float, most: int = 10, *, scale: Literal["linear", "log"] = "linear") -> list[float]:
    """The values a PlotView marks between lo and hi, about most of them: round ones (1, 2 or 5 × 10^k
    apart) on a linear axis, decades and the digits between them on a log axis."""
