// Lines and markers as triangles, since scene-graph lines wider than a pixel are not portable.
#pragma once

#include "plot/decimation.h"

#include <QSGGeometry>

#include <vector>

namespace vela {

using Vertices = std::vector<QSGGeometry::Point2D>;

// Each segment as a quad `width` wide that reaches half a width past both ends, so that joints
// close and a lone point shows as a square; a run of points at one x as one such quad.
void strokePolyline(const Polyline &line, double width, Vertices &out);

// A square `size` wide around each point.
void addSquares(const std::vector<QPointF> &points, double size, Vertices &out);

void addRectangle(const QRectF &rect, Vertices &out);

} // namespace vela
