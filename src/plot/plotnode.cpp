/*
 * Turns a PlotFrame into a fixed tree of scene-graph nodes that is built once and refilled for
 * each frame. The constructor appends the nodes in painting order; update() places the clip, hands
 * images and series to their own nodes, then has draw() turn the frame's parts into vertex lists,
 * which it loads into the remaining nodes. Text ties the steps together: drawing it can grow the
 * shared glyph atlases, so textures are renewed only after the vertices are final.
 */
#include "plot/plotnode.h"

#include "plot/frameparts.h"
#include "plot/imagenode.h"
#include "plot/nodes.h"
#include "plot/seriesnode.h"
#include "plot/strokes.h"

#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

namespace vela {

namespace {

using ColoredVertices = std::vector<QSGGeometry::ColoredPoint2D>;

// Appends two triangles, six vertices, in the premultiplied colours that Qt's vertex colour
// material blends: red 200 at alpha 128 is stored as 100.
void addColoredRectangle(const QRectF &r, const QColor &c, ColoredVertices &out)
{
    const auto vertex = [&](QPointF p) {
        out.push_back({float(p.x()), float(p.y()), uchar(c.red() * c.alphaF()), uchar(c.green() * c.alphaF()),
                       uchar(c.blue() * c.alphaF()), uchar(c.alpha())});
    };
    for (const QPointF &p : {r.topLeft(), r.bottomLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.topRight()})
        vertex(p);
}

} // namespace

// What a frame's axes, titles and legend add to each node.
struct PlotNode::Drawing {
    Vertices background, grid, lines, legendBox, legendFrame;
    // The swatches share one node but differ in colour, so each vertex carries its own; the plain
    // lists take the single colour of their node.
    ColoredVertices swatches;
    TexturedVertices labels, titles, legendText;
};

// Siblings paint in the order they are appended: grid, then clipped images and series, then frame
// and text, with the legend on top. Moving an append changes what covers what.
PlotNode::PlotNode(QQuickWindow *window, GlyphAtlas &glyphs, GlyphAtlas &titleGlyphs)
    : window_(window), glyphs_(glyphs), titleGlyphs_(titleGlyphs)
{
    background_ = addFlat(this, Qt::transparent);
    grid_ = addFlat(this, Qt::transparent);
    auto clip = std::make_unique<QSGClipNode>();
    clip->setIsRectangular(true);
    // Four points, the corners that updateRectGeometry() fills in on each update.
    clip->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4));
    clip->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnedByParent);
    appendChildNode(clip.get());
    // The parent owns the node from here on, so the unique_ptr must let go of it.
    clip_ = clip.release();
    images_ = new ImageLayerNode;
    clip_->appendChildNode(images_);
    series_ = new QSGNode;
    series_->setFlag(QSGNode::OwnedByParent);
    clip_->appendChildNode(series_);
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
    // Deleting a node unlinks it from its parent, so firstChild() moves on until none is left.
    // Left to the base destructor, the children would outlive the texture members.
    while (QSGNode *child = firstChild())
        delete child;
}

void PlotNode::updateTextures()
{
    if (glyphsVersion_ != glyphs_.version()) {
        std::unique_ptr<QSGTexture> atlas(window_->createTextureFromImage(glyphs_.image()));
        atlas->setFiltering(QSGTexture::Nearest);
        // The nodes are switched to the new texture before the move below frees the old one, so
        // none is left pointing at a deleted texture.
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
    // Vertices count from the frame's origin, and this matrix moves them back into the item: with
    // an origin at x = 5000, a vertex at 12 shows at 5012.
    QMatrix4x4 toOrigin;
    toOrigin.translate(float(frame.origin.x()), float(frame.origin.y()));
    if (matrix() != toOrigin)
        setMatrix(toOrigin);
    const QRectF &area = frame.mapping.area;
    QSGGeometry::updateRectGeometry(clip_->geometry(), area);
    clip_->setClipRect(area);
    // The corners were rewritten in place, which the scene graph does not notice by itself.
    clip_->markDirty(QSGNode::DirtyGeometry);
    images_->update(window_, frame.images, frame.mapping, frame.shown);
    updateSeries(frame);

    // Text new to an atlas grows its image, which moves the texture coordinates of the quads
    // drawn before: then all is drawn again, with every character in place.
    const FrameParts parts = frameParts(frame, glyphs_, titleGlyphs_);
    // Read after frameParts(), which is also given the atlases, so that only growth during draw()
    // causes a second pass. The sum reveals a change in either atlas as long as versions only go
    // up.
    const int versions = glyphs_.version() + titleGlyphs_.version();
    Drawing drawing = draw(parts);
    if (versions != glyphs_.version() + titleGlyphs_.version())
        drawing = draw(parts);
    // Comes after the last draw(), so that the textures hold the characters just added and match
    // the coordinates in the vertices.
    updateTextures();
    for (auto [node, fill] : {std::pair(background_, &parts.background), std::pair(grid_, &parts.grid), std::pair(frame_, &parts.lines),
                              std::pair(legendBox_, &parts.legendBox), std::pair(legendFrame_, &parts.legendFrame)})
        setColor(node, fill->color);
    // Empty lists are passed on too; skipping them would leave the previous frame's vertices on
    // screen.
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

// Touches no node, so update() can discard a result and call it again. It is const, yet addText()
// may grow the atlases, which are held by reference.
PlotNode::Drawing PlotNode::draw(const FrameParts &parts) const
{
    Drawing drawing;
    const auto rectangles = [](const FrameParts::Fill &fill, Vertices &out) {
        for (const QRectF &rect : fill.rects)
            addRectangle(rect, out);
    };
    rectangles(parts.background, drawing.background);
    rectangles(parts.grid, drawing.grid);
    rectangles(parts.lines, drawing.lines);
    rectangles(parts.legendBox, drawing.legendBox);
    rectangles(parts.legendFrame, drawing.legendFrame);
    for (const FrameParts::Text &text : parts.text)
        (text.title ? titleGlyphs_ : glyphs_).addText(text.text, text.at, text.title ? drawing.titles : drawing.labels, text.upright);
    for (const FrameParts::Swatch &swatch : parts.swatches)
        addColoredRectangle(swatch.rect, swatch.color, drawing.swatches);
    // Uses the labels' atlas but a list of its own, because its node must paint after the legend
    // box.
    for (const FrameParts::Text &text : parts.legendText)
        glyphs_.addText(text.text, text.at, drawing.legendText);
    return drawing;
}

// Child i draws series i, and the count is adjusted at the end only. When the second of three
// series goes, its node is handed the third one's snapshot, so a SeriesNode can't count on keeping
// the same series.
void PlotNode::updateSeries(const PlotFrame &frame)
{
    const std::vector<Series::Snapshot> &series = frame.series;
    while (series_->childCount() > int(series.size()))
        delete series_->lastChild();
    while (series_->childCount() < int(series.size()))
        series_->appendChildNode(new SeriesNode);
    for (std::size_t i = 0; i < series.size(); ++i)
        static_cast<SeriesNode *>(series_->childAtIndex(int(i)))->update(window_, series[i], frame.mappingOf(series[i]), frame.shown);
}

} // namespace vela
