#include "plot/seriesnode.h"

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

SeriesNode::SeriesNode() : drawn_{Series::Line, QColor(), 0, nullptr}, mapping_{0, 0, 0, 0, QRectF()}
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
    return drawn_.samples == series.samples && drawn_.kind == series.kind && drawn_.color == series.color
           && drawn_.width == series.width && mapping_ == mapping && shown_ == shown;
}

void SeriesNode::update(QQuickWindow *window, const Series::Snapshot &series, const Mapping &mapping, const QRect &shown)
{
    if (shows(series, mapping, shown))
        return;
    drawn_ = series;
    mapping_ = mapping;
    shown_ = shown;
    const Samples &samples = *series.samples;
    if (series.kind == Series::Line && !samples.ascending()) {
        const double scale = window->effectiveDevicePixelRatio();
        return setImage(window, paintUnsortedLine(samples, mapping, shown, series.width, series.color, scale), shown);
    }
    Vertices vertices;
    if (series.kind == Series::Line) {
        for (const Polyline &line : linePath(samples, mapping, shown))
            strokePolyline(line, series.width, vertices);
    } else {
        addSquares(scatterPoints(samples, mapping, shown), series.width, vertices);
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
    const int nodes = int((vertices.size() + verticesPerNode - 1) / verticesPerNode);
    while (childCount() > nodes)
        delete lastChild();
    while (childCount() < nodes)
        addFlat(this, color);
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
    setTexture(node, texture.get());
    texture_ = std::move(texture);
    setTexturedRect(node, QRectF(shown));
}

} // namespace vela
