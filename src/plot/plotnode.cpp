#include "plot/plotnode.h"

#include "plot/imagenode.h"
#include "plot/nodes.h"
#include "plot/seriesnode.h"
#include "plot/strokes.h"

#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometryNode>
#include <QSGTexture>

#include <cmath>

namespace vela {

namespace {

const QColor gridColor(225, 225, 225), frameColor(90, 90, 90);
constexpr double tickLength = 4, labelGap = 3;

} // namespace

PlotNode::PlotNode(QQuickWindow *window, const GlyphAtlas &glyphs)
    : window_(window), glyphs_(glyphs), atlas_(window->createTextureFromImage(glyphs.image()))
{
    grid_ = addFlat(this, gridColor);
    auto clip = std::make_unique<QSGClipNode>();
    clip->setIsRectangular(true);
    clip->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4));
    clip->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnedByParent);
    appendChildNode(clip.get());
    clip_ = clip.release();
    images_ = new ImageLayerNode;
    clip_->appendChildNode(images_);
    series_ = new QSGNode;
    series_->setFlag(QSGNode::OwnedByParent);
    clip_->appendChildNode(series_);
    frame_ = addFlat(this, frameColor);
    atlas_->setFiltering(QSGTexture::Nearest);
    labels_ = addTextured(this, atlas_.get());
}

// The children go first: the label material refers to the texture.
PlotNode::~PlotNode()
{
    while (QSGNode *child = firstChild())
        delete child;
}

void PlotNode::update(const PlotFrame &frame)
{
    QMatrix4x4 toOrigin;
    toOrigin.translate(float(frame.origin.x()), float(frame.origin.y()));
    if (matrix() != toOrigin)
        setMatrix(toOrigin);
    const QRectF &area = frame.mapping.area;
    QSGGeometry::updateRectGeometry(clip_->geometry(), area);
    clip_->setClipRect(area);
    clip_->markDirty(QSGNode::DirtyGeometry);
    images_->update(window_, frame.images, frame.mapping, frame.shown);
    updateSeries(frame);
    updateAxes(frame);
}

void PlotNode::updateSeries(const PlotFrame &frame)
{
    const std::vector<Series::Snapshot> &series = frame.series;
    while (series_->childCount() > int(series.size()))
        delete series_->lastChild();
    while (series_->childCount() < int(series.size()))
        series_->appendChildNode(new SeriesNode);
    for (std::size_t i = 0; i < series.size(); ++i)
        static_cast<SeriesNode *>(series_->childAtIndex(int(i)))->update(window_, series[i], frame.mapping, frame.shown);
}

void PlotNode::updateAxes(const PlotFrame &frame)
{
    Vertices grid, lines;
    TexturedVertices text;
    if (frame.axes)
        drawAxes(frame, grid, lines, text);
    setVertices(grid_, grid.data(), grid.size());
    setVertices(frame_, lines.data(), lines.size());
    setVertices(labels_, text.data(), text.size());
}

void PlotNode::drawAxes(const PlotFrame &frame, Vertices &grid, Vertices &lines, TexturedVertices &text) const
{
    const Mapping &m = frame.mapping;
    const QRectF &area = m.area;
    if (m.valid()) {
        for (double x : frame.xTicks.values) {
            const double px = std::floor(m.px(x));
            addRectangle(QRectF(px, frame.shown.top(), 1, frame.shown.height()), grid);
            addRectangle(QRectF(px, area.bottom(), 1, tickLength), lines);
            const QString label = tickLabel(x, frame.xTicks.step);
            glyphs_.addText(label, {px + 0.5 - glyphs_.width(label) / 2, area.bottom() + tickLength + labelGap}, text);
        }
        for (double y : frame.yTicks.values) {
            const double py = std::floor(m.py(y));
            addRectangle(QRectF(frame.shown.left(), py, frame.shown.width(), 1), grid);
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
