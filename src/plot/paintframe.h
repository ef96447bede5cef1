// A frame painted by a QPainter, as the scene graph draws it: the same parts around the series,
// the series decimated as they are for the screen (a line as polylines, a scatter as squares, a
// line of unsorted x as its image). Any paint device takes it: an image, an SVG file.
#pragma once

#include "plot/glyphs.h"
#include "plot/plotnode.h"

class QPainter;

namespace vela {

void paintFrame(QPainter &painter, const PlotFrame &frame, GlyphAtlas &labels, GlyphAtlas &titles);

} // namespace vela
