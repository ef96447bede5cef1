#include "plot/strokes.h"

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

void addQuad(QPointF a, QPointF b, QPointF c, QPointF d, Vertices &out)
{
    for (const QPointF &p : {a, b, c, b, d, c})
        out.push_back({float(p.x()), float(p.y())});
}

void addSegment(QPointF p, QPointF q, double half, Vertices &out)
{
    QPointF along = q - p;
    const double length = std::hypot(along.x(), along.y());
    along = length > 0 ? along * (half / length) : QPointF(half, 0);
    const QPointF across(-along.y(), along.x());
    addQuad(p - along + across, p - along - across, q + along + across, q + along - across, out);
}

} // namespace

void strokePolyline(const Polyline &line, double width, Vertices &out)
{
    const double half = width / 2;
    bool afterRun = false;
    for (std::size_t i = 0; i < line.size();) {
        // A run of points at one x, as a pixel column's extremes are, is one stroke: the union of
        // its segments' quads.
        std::size_t end = i + 1;
        double lo = line[i].y(), hi = lo;
        for (; end < line.size() && line[end].x() == line[i].x(); ++end) {
            lo = std::min(lo, line[end].y());
            hi = std::max(hi, line[end].y());
        }
        const bool run = end - i > 1;
        if (i > 0) {
            // Between the runs of neighbouring columns, the stroke of the second reaches the end
            // of the first instead: the pixels of the segment between them, at half the triangles.
            const QPointF &from = line[i - 1];
            if (run && afterRun && std::abs(line[i].x() - from.x()) <= 1) {
                lo = std::min(lo, from.y());
                hi = std::max(hi, from.y());
            } else {
                addSegment(from, line[i], half, out);
            }
        }
        if (run || line.size() == 1)
            addSegment({line[i].x(), lo}, {line[i].x(), hi}, half, out);
        afterRun = run;
        i = end;
    }
}

void addSquares(const std::vector<QPointF> &points, double size, Vertices &out)
{
    for (const QPointF &p : points)
        addSegment(p, p, size / 2, out);
}

void addRectangle(const QRectF &rect, Vertices &out)
{
    addQuad(rect.topLeft(), rect.bottomLeft(), rect.topRight(), rect.bottomRight(), out);
}

} // namespace vela
