#include "plot/strokes.h"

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
    if (line.size() == 1)
        addSegment(line[0], line[0], width / 2, out);
    for (std::size_t i = 1; i < line.size(); ++i)
        addSegment(line[i - 1], line[i], width / 2, out);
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
