#include "plot/plotnode.h"

#include "plot/strokes.h"

#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <cmath>
#include <cstring>

namespace vela {

namespace {

const QColor gridColor(225, 225, 225), frameColor(90, 90, 90);
constexpr double tickLength = 4, labelGap = 3;
// Vertices of one geometry node: the renderer indexes the batches it merges with 16 bits.
constexpr std::size_t chunk = 65532;

// A child node of `parent` (which owns it) drawing triangles in the material.
template <class Material>
QSGGeometryNode *addTriangles(QSGNode *parent, const QSGGeometry::AttributeSet &attributes, std::unique_ptr<Material> material)
{
    auto node = std::make_unique<QSGGeometryNode>();
    auto geometry = std::make_unique<QSGGeometry>(attributes, 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry.release());
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(material.release());
    node->setFlag(QSGNode::OwnsMaterial);
    node->setFlag(QSGNode::OwnedByParent);
    parent->appendChildNode(node.get());
    return node.release();
}

QSGGeometryNode *addFlat(QSGNode *parent, const QColor &color)
{
    auto material = std::make_unique<QSGFlatColorMaterial>();
    material->setColor(color);
    return addTriangles(parent, QSGGeometry::defaultAttributes_Point2D(), std::move(material));
}

template <class Vertex>
void setVertices(QSGGeometryNode *node, const std::vector<Vertex> &vertices)
{
    QSGGeometry *geometry = node->geometry();
    geometry->allocate(int(vertices.size()));
    if (!vertices.empty())
        std::memcpy(geometry->vertexData(), vertices.data(), vertices.size() * sizeof(Vertex));
    node->markDirty(QSGNode::DirtyGeometry);
}

void setColor(QSGGeometryNode *node, const QColor &color)
{
    auto *material = static_cast<QSGFlatColorMaterial *>(node->material());
    if (material->color() != color) {
        material->setColor(color);
        node->markDirty(QSGNode::DirtyMaterial);
    }
}

} // namespace

PlotNode::PlotNode(QQuickWindow *window, const GlyphAtlas &glyphs)
    : glyphs_(glyphs), atlas_(window->createTextureFromImage(glyphs.image()))
{
    grid_ = addFlat(this, gridColor);
    auto clip = std::make_unique<QSGClipNode>();
    clip->setIsRectangular(true);
    clip->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4));
    clip->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnedByParent);
    appendChildNode(clip.get());
    clip_ = clip.release();
    frame_ = addFlat(this, frameColor);
    atlas_->setFiltering(QSGTexture::Nearest);
    auto text = std::make_unique<QSGTextureMaterial>();
    text->setTexture(atlas_.get());
    text->setFiltering(QSGTexture::Nearest);
    text->setFlag(QSGMaterial::Blending);
    labels_ = addTriangles(this, QSGGeometry::defaultAttributes_TexturedPoint2D(), std::move(text));
}

// The children go first: the label material refers to the texture.
PlotNode::~PlotNode()
{
    while (QSGNode *child = firstChild())
        delete child;
}

void PlotNode::update(const PlotFrame &frame)
{
    const QRectF &area = frame.mapping.area;
    QSGGeometry::updateRectGeometry(clip_->geometry(), area);
    clip_->setClipRect(area);
    clip_->markDirty(QSGNode::DirtyGeometry);
    updateSeries(frame);
    updateAxes(frame);
}

void PlotNode::updateSeries(const PlotFrame &frame)
{
    const std::vector<Series::Snapshot> &series = frame.series;
    while (clip_->childCount() > int(series.size()))
        delete clip_->lastChild();
    while (clip_->childCount() < int(series.size())) {
        auto container = std::make_unique<QSGNode>();
        container->setFlag(QSGNode::OwnedByParent);
        clip_->appendChildNode(container.release());
    }
    Vertices vertices;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const Series::Snapshot &s = series[i];
        vertices.clear();
        if (s.kind == Series::Line) {
            for (const Polyline &line : linePath(*s.samples, frame.mapping))
                strokePolyline(line, s.width, vertices);
        } else {
            addSquares(scatterPoints(*s.samples, frame.mapping), s.width, vertices);
        }
        setChunks(clip_->childAtIndex(int(i)), vertices, s.color);
    }
}

void PlotNode::setChunks(QSGNode *container, const Vertices &vertices, const QColor &color)
{
    const int chunks = int((vertices.size() + chunk - 1) / chunk);
    while (container->childCount() > chunks)
        delete container->lastChild();
    while (container->childCount() < chunks)
        addFlat(container, color);
    for (int i = 0; i < chunks; ++i) {
        auto *node = static_cast<QSGGeometryNode *>(container->childAtIndex(i));
        const auto first = vertices.begin() + std::ptrdiff_t(i) * std::ptrdiff_t(chunk);
        setVertices(node, Vertices(first, std::min(first + std::ptrdiff_t(chunk), vertices.end())));
        setColor(node, color);
    }
}

void PlotNode::updateAxes(const PlotFrame &frame)
{
    Vertices grid, lines;
    TexturedVertices text;
    if (frame.axes)
        drawAxes(frame, grid, lines, text);
    setVertices(grid_, grid);
    setVertices(frame_, lines);
    setVertices(labels_, text);
}

void PlotNode::drawAxes(const PlotFrame &frame, Vertices &grid, Vertices &lines, TexturedVertices &text) const
{
    const Mapping &m = frame.mapping;
    const QRectF &area = m.area;
    if (m.valid()) {
        for (double x : frame.xTicks.values) {
            const double px = std::floor(m.px(x));
            addRectangle(QRectF(px, area.top(), 1, area.height()), grid);
            addRectangle(QRectF(px, area.bottom(), 1, tickLength), lines);
            const QString label = tickLabel(x, frame.xTicks.step);
            glyphs_.addText(label, {px + 0.5 - glyphs_.width(label) / 2, area.bottom() + tickLength + labelGap}, text);
        }
        for (double y : frame.yTicks.values) {
            const double py = std::floor(m.py(y));
            addRectangle(QRectF(area.left(), py, area.width(), 1), grid);
            addRectangle(QRectF(area.left() - tickLength, py, tickLength, 1), lines);
            const QString label = tickLabel(y, frame.yTicks.step);
            glyphs_.addText(label, {area.left() - tickLength - labelGap - glyphs_.width(label), py + 0.5 - glyphs_.height() / 2},
                            text);
        }
    }
    // The frame lies just outside the area, where it hides no sample.
    addRectangle(QRectF(area.left() - 1, area.top() - 1, area.width() + 2, 1), lines);
    addRectangle(QRectF(area.left() - 1, area.bottom(), area.width() + 2, 1), lines);
    addRectangle(QRectF(area.left() - 1, area.top(), 1, area.height()), lines);
    addRectangle(QRectF(area.right(), area.top(), 1, area.height()), lines);
}

} // namespace vela
