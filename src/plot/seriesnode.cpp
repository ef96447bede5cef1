/*
 * Turns a snapshot of a series into child nodes of the scene graph. update() returns early when
 * nothing it draws from has changed; otherwise it builds triangles, or an image for lines with
 * unsorted x, and hands them to setTriangles() or setImage(). These reuse the children where they
 * can, and image_ tells which of the two sorts the children are.
 */
#include "plot/seriesnode.h"

#include "plot/areas.h"
#include "plot/decimation.h"
#include "plot/nodes.h"
#include "plot/raster.h"

#include <QQuickWindow>
#include <QSGTexture>

#include <algorithm>

namespace vela {

namespace {

// Vertices of one geometry node: the renderer indexes the batches it merges with 16 bits.
constexpr std::size_t verticesPerNode = 65532;

} // namespace

SeriesNode::SeriesNode() : drawn_{{Series::Line, QColor(), 0, Series::Left, QString(), true}, {nullptr, nullptr}}, mapping_{0, 0, 0, 0, QRectF()}
{
    setFlag(QSGNode::OwnedByParent);
}

// The children go first: an image's material refers to the texture.
SeriesNode::~SeriesNode()
{
    while (QSGNode *child = firstChild())
        delete child;
}

bool SeriesNode::shows(const Series::Snapshot &series, const Mapping &mapping, const QRect &shown) const
{
    // Comparing the pointers is enough, since Samples never change, and drawn_ keeps its own alive
    // so that new ones cannot get the same address. Axis and name are left out: update() reads
    // neither.
    return drawn_.samples == series.samples && drawn_.kind == series.kind && drawn_.color == series.color
           && drawn_.lower == series.lower && drawn_.width == series.width && drawn_.visible == series.visible && mapping_ == mapping && shown_ == shown;
}

void SeriesNode::update(QQuickWindow *window, const Series::Snapshot &series, const Mapping &mapping, const QRect &shown)
{
    if (shows(series, mapping, shown))
        return;
    drawn_ = series;
    mapping_ = mapping;
    shown_ = shown;
    const Samples &samples = *series.samples;
    // No vertices means no nodes, so this removes whatever was drawn before.
    if (!series.visible)
        return setTriangles({}, series.color);
    if ((series.kind == Series::Line || series.kind == Series::Step) && !samples.ascending()) {
        const double scale = window->effectiveDevicePixelRatio();
        return setImage(window, paintUnsortedLine(samples, mapping, shown, series.width, series.color, scale), shown);
    }
    Vertices vertices;
    switch (series.kind) {
    case Series::Line:
    case Series::Step:
        for (const Polyline &line : linePath(samples, mapping, shown, series.kind == Series::Step))
            strokePolyline(line, series.width, vertices);
        break;
    case Series::Scatter:
        addSquares(scatterPoints(samples, mapping, shown), series.width, vertices);
        break;
    case Series::Band:
        addBandArea(samples, *series.lower, mapping, shown, vertices);
        break;
    case Series::Bars:
        addBarsArea(samples, mapping, shown, vertices);
        break;
    }
    setTriangles(vertices, series.color);
}

void SeriesNode::setTriangles(const Vertices &vertices, const QColor &color)
{
    if (image_) {
        while (QSGNode *child = firstChild())
            delete child;
        texture_.reset();
        image_ = false;
    }
    // Rounded up: 70,002 vertices take 2 nodes, the second with 4,470. As 65532 is a multiple of
    // 3, no triangle is split between nodes.
    const int nodes = int((vertices.size() + verticesPerNode - 1) / verticesPerNode);
    while (childCount() > nodes)
        delete lastChild();
    while (childCount() < nodes)
        addFlat(this, color);
    // Reused nodes still hold their old vertices and colour, so both are set on every node.
    for (int i = 0; i < nodes; ++i) {
        auto *node = static_cast<QSGGeometryNode *>(childAtIndex(i));
        const std::size_t first = std::size_t(i) * verticesPerNode;
        setVertices(node, vertices.data() + first, std::min(verticesPerNode, vertices.size() - first));
        setColor(node, color);
    }
}

void SeriesNode::setImage(QQuickWindow *window, const QImage &image, const QRect &shown)
{
    if (!image_) {
        while (QSGNode *child = firstChild())
            delete child;
        image_ = true;
    }
    std::unique_ptr<QSGTexture> texture(window->createTextureFromImage(image));
    if (!firstChild())
        addTextured(this, texture.get());
    auto *node = static_cast<QSGGeometryNode *>(firstChild());
    // The node gets the new texture before the assignment to texture_ frees the old one, which its
    // material referred to until now.
    setTexture(node, texture.get());
    texture_ = std::move(texture);
    setTexturedRect(node, QRectF(shown));
}

} // namespace vela
