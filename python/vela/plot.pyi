"""Plots of numpy data: the QML item PlotView (import vela.plot 1.0) and its series."""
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
def ticks(lo: float, hi: float, most: int = 10) -> list[float]:
    """The round values (1, 2 or 5 × 10^k apart) a PlotView marks between lo and hi, at most about most of them."""
def time_ticks(lo: float, hi: float, most: int = 10, tz: str = "UTC") -> list[tuple[float, str]]:
    """The ticks of a time axis between lo and hi, seconds since 1970-01-01 UTC: about most (value,
    label) pairs at round steps of the calendar and the clock of the time zone tz, an IANA name
    (ValueError for one Qt does not know). Steps of a day and longer start at local midnight; the
    labels tell the step's unit ("2026", "Mar", "Mar 14", "14:30", "14:30:15.250") and the larger
    units at the first tick and where they change ("Mar 2026", "Mar 15 00:00")."""
