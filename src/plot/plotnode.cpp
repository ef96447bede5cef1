#include "plot/plotnode.h"

#include "plot/nodes.h"
#include "plot/seriesnode.h"
#include "plot/strokes.h"

#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <cmath>

namespace vela {

namespace {

constexpr double tickLength = 4, labelGap = 3, titleGap = 4;

using ColoredVertices = std::vector<QSGGeometry::ColoredPoint2D>;

void addColoredRectangle(const QRectF &r, const QColor &c, ColoredVertices &out)
{
    const auto vertex = [&](QPointF p) {
        out.push_back({float(p.x()), float(p.y()), uchar(c.red() * c.alphaF()), uchar(c.green() * c.alphaF()),
                       uchar(c.blue() * c.alphaF()), uchar(c.alpha())});
    };
    for (const QPointF &p : {r.topLeft(), r.bottomLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.topRight()})
        vertex(p);
}

void setTexture(QSGGeometryNode *node, QSGTexture *texture)
{
    static_cast<QSGTextureMaterial *>(node->material())->setTexture(texture);
    node->markDirty(QSGNode::DirtyMaterial);
}

} // namespace

// What a frame's axes, titles and legend add to each node.
struct PlotNode::Drawing {
    Vertices background, grid, lines, legendBox, legendFrame;
    ColoredVertices swatches;
    TexturedVertices labels, titles, legendText;
};

PlotNode::PlotNode(QQuickWindow *window, GlyphAtlas &glyphs, GlyphAtlas &titleGlyphs)
    : window_(window), glyphs_(glyphs), titleGlyphs_(titleGlyphs)
{
    background_ = addFlat(this, Qt::transparent);
    grid_ = addFlat(this, Qt::transparent);
    auto clip = std::make_unique<QSGClipNode>();
    clip->setIsRectangular(true);
    clip->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4));
    clip->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnedByParent);
    appendChildNode(clip.get());
    clip_ = clip.release();
    frame_ = addFlat(this, Qt::transparent);
    labels_ = addTextured(this, nullptr);
    titles_ = addTextured(this, nullptr);
    legendBox_ = addFlat(this, Qt::transparent);
    legendFrame_ = addFlat(this, Qt::transparent);
    swatches_ = addColored(this);
    legendText_ = addTextured(this, nullptr);
    updateTextures();
}

// The children go first: the label materials refer to the textures.
PlotNode::~PlotNode()
{
    while (QSGNode *child = firstChild())
        delete child;
}

void PlotNode::updateTextures()
{
    if (glyphsVersion_ != glyphs_.version()) {
        std::unique_ptr<QSGTexture> atlas(window_->createTextureFromImage(glyphs_.image()));
        atlas->setFiltering(QSGTexture::Nearest);
        setTexture(labels_, atlas.get());
        setTexture(legendText_, atlas.get());
        atlas_ = std::move(atlas);
        glyphsVersion_ = glyphs_.version();
    }
    if (titleVersion_ != titleGlyphs_.version()) {
        std::unique_ptr<QSGTexture> atlas(window_->createTextureFromImage(titleGlyphs_.image()));
        atlas->setFiltering(QSGTexture::Nearest);
        setTexture(titles_, atlas.get());
        titleAtlas_ = std::move(atlas);
        titleVersion_ = titleGlyphs_.version();
    }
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
    updateSeries(frame);

    // Text new to an atlas grows its image, which moves the texture coordinates of the quads
    // drawn before: then all is drawn again, with every character in place.
    const int versions = glyphs_.version() + titleGlyphs_.version();
    Drawing drawing = draw(frame);
    if (versions != glyphs_.version() + titleGlyphs_.version())
        drawing = draw(frame);
    updateTextures();
    const Palette &p = frame.palette;
    const QColor legendBackground(p.background.red(), p.background.green(), p.background.blue(), 220);
    for (auto [node, color] : {std::pair(background_, p.background), std::pair(grid_, p.grid), std::pair(frame_, p.frame),
                               std::pair(legendBox_, legendBackground), std::pair(legendFrame_, p.grid)})
        setColor(node, color);
    setVertices(background_, drawing.background.data(), drawing.background.size());
    setVertices(grid_, drawing.grid.data(), drawing.grid.size());
    setVertices(frame_, drawing.lines.data(), drawing.lines.size());
    setVertices(labels_, drawing.labels.data(), drawing.labels.size());
    setVertices(titles_, drawing.titles.data(), drawing.titles.size());
    setVertices(legendBox_, drawing.legendBox.data(), drawing.legendBox.size());
    setVertices(legendFrame_, drawing.legendFrame.data(), drawing.legendFrame.size());
    setVertices(swatches_, drawing.swatches.data(), drawing.swatches.size());
    setVertices(legendText_, drawing.legendText.data(), drawing.legendText.size());
}

PlotNode::Drawing PlotNode::draw(const PlotFrame &frame) const
{
    Drawing drawing;
    addRectangle(frame.bounds, drawing.background);
    if (frame.axes) {
        drawAxes(frame, drawing);
        drawTitles(frame, drawing);
    }
    drawLegend(frame, drawing);
    drawCrosshair(frame, drawing);
    if (!frame.span.isEmpty()) {
        const QRectF &r = frame.span;
        for (const QRectF &side : {QRectF(r.left(), r.top(), r.width(), 1), QRectF(r.left(), r.bottom() - 1, r.width(), 1),
                                   QRectF(r.left(), r.top(), 1, r.height()), QRectF(r.right() - 1, r.top(), 1, r.height())})
            addRectangle(side, drawing.lines);
    }
    return drawing;
}

void PlotNode::updateSeries(const PlotFrame &frame)
{
    const std::vector<Series::Snapshot> &series = frame.series;
    while (clip_->childCount() > int(series.size()))
        delete clip_->lastChild();
    while (clip_->childCount() < int(series.size()))
        clip_->appendChildNode(new SeriesNode);
    for (std::size_t i = 0; i < series.size(); ++i) {
        const Mapping &mapping = series[i].axis == Series::Right ? frame.rightMapping : frame.mapping;
        static_cast<SeriesNode *>(clip_->childAtIndex(int(i)))->update(window_, series[i], mapping, frame.shown);
    }
}

void PlotNode::drawAxes(const PlotFrame &frame, Drawing &drawing) const
{
    const Mapping &m = frame.mapping;
    const QRectF &area = m.area;
    const QRect &shown = frame.shown;
    if (m.valid()) {
        const Ticks &x = frame.x.ticks;
        for (std::size_t i = 0; i < x.values.size(); ++i) {
            const double px = std::floor(m.px(x.values[i]));
            addRectangle(QRectF(px, shown.top(), 1, shown.height()), drawing.grid);
            addRectangle(QRectF(px, area.bottom(), 1, tickLength), drawing.lines);
            const QString &label = x.labels[i];
            glyphs_.addText(label, {px + 0.5 - glyphs_.width(label) / 2, area.bottom() + tickLength + labelGap}, drawing.labels);
        }
        // The grid follows the left axis; the right one has ticks and labels of its own.
        const auto yAxis = [&](const Ticks &ticks, const Mapping &mapping, bool right) {
            for (std::size_t i = 0; i < ticks.values.size(); ++i) {
                const double py = std::floor(mapping.py(ticks.values[i]));
                const QString &label = ticks.labels[i];
                const double labelTop = py + 0.5 - glyphs_.height() / 2;
                if (right) {
                    addRectangle(QRectF(area.right(), py, tickLength, 1), drawing.lines);
                    glyphs_.addText(label, {area.right() + tickLength + labelGap, labelTop}, drawing.labels);
                } else {
                    addRectangle(QRectF(shown.left(), py, shown.width(), 1), drawing.grid);
                    addRectangle(QRectF(area.left() - tickLength, py, tickLength, 1), drawing.lines);
                    glyphs_.addText(label, {area.left() - tickLength - labelGap - glyphs_.width(label), labelTop}, drawing.labels);
                }
            }
        };
        yAxis(frame.y.ticks, m, false);
        if (frame.rightAxis && frame.rightMapping.valid())
            yAxis(frame.y2.ticks, frame.rightMapping, true);
    }
    // The frame lies just outside the area, where it hides no sample.
    addRectangle(QRectF(area.left() - 1, area.top() - 1, area.width() + 2, 1), drawing.lines);
    addRectangle(QRectF(area.left() - 1, area.bottom(), area.width() + 2, 1), drawing.lines);
    addRectangle(QRectF(area.left() - 1, area.top(), 1, area.height()), drawing.lines);
    addRectangle(QRectF(area.right(), area.top(), 1, area.height()), drawing.lines);
}

void PlotNode::drawTitles(const PlotFrame &frame, Drawing &drawing) const
{
    const QRectF &area = frame.mapping.area, &bounds = frame.bounds;
    const double h = glyphs_.height();
    if (!frame.title.isEmpty())
        titleGlyphs_.addText(frame.title, {area.center().x() - titleGlyphs_.width(frame.title) / 2, bounds.top() + titleGap},
                             drawing.titles);
    if (!frame.x.title.isEmpty())
        glyphs_.addText(frame.x.title, {area.center().x() - glyphs_.width(frame.x.title) / 2, bounds.bottom() - h - titleGap},
                        drawing.labels);
    const auto upright = [&](const QString &title, double left) {
        glyphs_.addText(title, {left, area.center().y() - glyphs_.width(title) / 2}, drawing.labels, true);
    };
    if (!frame.y.title.isEmpty())
        upright(frame.y.title, bounds.left() + titleGap);
    if (frame.rightAxis && !frame.y2.title.isEmpty())
        upright(frame.y2.title, bounds.right() - h - titleGap);
}

void PlotNode::drawCrosshair(const PlotFrame &frame, Drawing &drawing) const
{
    const QPointF &at = frame.crosshair;
    if (std::isnan(at.x()))
        return;
    const QRectF &area = frame.mapping.area;
    const double x = std::floor(at.x()), y = std::floor(at.y());
    addRectangle(QRectF(x, area.top(), 1, area.height()), drawing.lines);
    addRectangle(QRectF(area.left(), y, area.width(), 1), drawing.lines);
    // The readout in a box beside the point, kept inside the area.
    const double width = glyphs_.width(frame.readout) + 8, height = glyphs_.height() + 4;
    QRectF box(x + 8, y - 8 - height, width, height);
    if (box.right() > area.right())
        box.moveRight(x - 8);
    if (box.top() < area.top())
        box.moveTop(y + 8);
    addRectangle(box, drawing.legendBox);
    for (const QRectF &side : {QRectF(box.left(), box.top(), box.width(), 1), QRectF(box.left(), box.bottom() - 1, box.width(), 1),
                               QRectF(box.left(), box.top(), 1, box.height()), QRectF(box.right() - 1, box.top(), 1, box.height())})
        addRectangle(side, drawing.legendFrame);
    glyphs_.addText(frame.readout, box.topLeft() + QPointF(4, 2), drawing.legendText);
}

void PlotNode::drawLegend(const PlotFrame &frame, Drawing &drawing) const
{
    const LegendFrame &legend = frame.legend;
    if (legend.entries.empty())
        return;
    const QRectF &box = legend.box;
    addRectangle(box, drawing.legendBox);
    addRectangle(QRectF(box.left(), box.top(), box.width(), 1), drawing.legendFrame);
    addRectangle(QRectF(box.left(), box.bottom() - 1, box.width(), 1), drawing.legendFrame);
    addRectangle(QRectF(box.left(), box.top(), 1, box.height()), drawing.legendFrame);
    addRectangle(QRectF(box.right() - 1, box.top(), 1, box.height()), drawing.legendFrame);
    for (const LegendFrame::Entry &entry : legend.entries) {
        const QRectF &row = entry.row;
        const QColor color = entry.visible ? entry.color : frame.palette.grid;
        const double middle = std::floor(row.center().y());
        const bool line = entry.kind == Series::Line || entry.kind == Series::Step, marker = entry.kind == Series::Scatter;
        const QRectF swatch = line ? QRectF(row.left(), middle - 1, 18, 2)
                              : marker ? QRectF(row.left() + 6, middle - 3, 6, 6) : QRectF(row.left() + 1, middle - 4, 16, 8);
        addColoredRectangle(swatch, color, drawing.swatches);
        glyphs_.addText(entry.name, {row.left() + 24, row.top()}, drawing.legendText);
    }
}

} // namespace vela
