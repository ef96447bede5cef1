/*
 * Draws a vertical colour scale for an image in the Qt Quick scene graph. A new image or a change
 * of height leads to refresh(), which measures the labels to set the implicit width and requests a
 * frame; updatePaintNode() then hands a fresh snapshot to a ColorBarNode kept between frames. The
 * node rebuilds its lines and labels on each update, but its colour texture only when the map
 * differs. Measuring and drawing both use levelTicks() with the floored height, so the reserved
 * width matches the labels drawn.
 */
#include "plot/colorbaritem.h"

#include "plot/mapping.h"
#include "plot/nodes.h"
#include "plot/strokes.h"
#include "plot/ticks.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGTexture>

#include <algorithm>
#include <cmath>

namespace vela {

namespace {

constexpr double barWidth = 14, tickLength = 4, labelGap = 3;
// About one tick per this many pixels.
constexpr double tickSpacing = 40;
const QColor labelColor(60, 60, 60), frameColor(90, 90, 90);

// The ticks over the levels, placed along a bar `height` pixels high.
Ticks levelTicks(const Image::Levels &levels, double height)
{
    // At least one tick is asked for, however short the bar: 300 pixels give 7, 30 pixels give 1
    // instead of 0.
    return roundTicks(levels.low, levels.high, std::max(1, int(height / tickSpacing)));
}

// The bar's nodes: the colours (a texture of the map, one texel per colour), the frame and ticks,
// the labels.
class ColorBarNode : public QSGNode {
public:
    ColorBarNode(QQuickWindow *window, GlyphAtlas &glyphs)
        : window_(window), glyphs_(glyphs), atlas_(window->createTextureFromImage(glyphs.image()))
    {
        lines_ = addFlat(this, frameColor);
        labels_ = addTextured(this, atlas_.get());
    }

    // The children go first: their materials refer to the textures.
    ~ColorBarNode() override
    {
        // Deleting a child unlinks it from its parent, so firstChild() moves on. Left to the base
        // destructor, this would come after the textures are gone.
        while (QSGNode *child = firstChild())
            delete child;
    }

    void update(const std::optional<Image::Snapshot> &image, const QSizeF &size)
    {
        Vertices lines;
        TexturedVertices text;
        // The frame lies just outside the bar, as the plot's lies outside its area.
        const QRectF bar(1, 0, barWidth, std::floor(size.height()));
        setColors(image ? image->colormap : nullptr, bar);
        const std::optional<Image::Levels> levels = image ? image->spanned() : std::nullopt;
        // The frame needs only an image; the ticks need levels too, so an image without them shows
        // a bare bar.
        if (image && !bar.isEmpty()) {
            // For a bar 200 high the horizontal lines lie at y -1 and 200, and the 2 extra pixels
            // of width cover the corners.
            addRectangle(QRectF(bar.left() - 1, bar.top() - 1, bar.width() + 2, 1), lines);
            addRectangle(QRectF(bar.left() - 1, bar.bottom(), bar.width() + 2, 1), lines);
            addRectangle(QRectF(bar.left() - 1, bar.top(), 1, bar.height()), lines);
            addRectangle(QRectF(bar.right(), bar.top(), 1, bar.height()), lines);
        }
        if (levels && !bar.isEmpty()) {
            const Ticks ticks = levelTicks(*levels, bar.height());
            for (double value : ticks.values) {
                // The low level at the bottom edge, the high one at the top.
                const double fraction = halfSpan(levels->low, value) / halfSpan(levels->low, levels->high);
                // The one pixel tick must stay within the bar: at height 200 the low level gives
                // 199, not 200, a quarter of the way up gives 150, and the high level gives 0.
                const double y = std::floor(std::min(bar.bottom() - 1, bar.bottom() - fraction * bar.height()));
                addRectangle(QRectF(bar.right() + 1, y, tickLength, 1), lines);
                // y + 0.5 is the middle of the tick, on which the label is centred.
                const QPointF at(bar.right() + 1 + tickLength + labelGap, y + 0.5 - glyphs_.height() / 2);
                glyphs_.addText(tickLabel(value, ticks.step), at, text);
            }
        }
        setVertices(lines_, lines.data(), lines.size());
        setVertices(labels_, text.data(), text.size());
    }

private:
    // The colours of the map over the bar; none without a map.
    void setColors(const Colormap *colormap, const QRectF &bar)
    {
        // Maps are compared by address. The node goes before the texture that its material uses.
        if (colormap != colormap_) {
            delete std::exchange(colors_, nullptr);
            texture_.reset();
            colormap_ = colormap;
        }
        if (!colormap)
            return;
        if (!colors_) {
            // Row 0 is the top of the texture, so colour 255 goes there and colour 0 in row 255.
            QImage image(1, 256, QImage::Format_ARGB32_Premultiplied);
            for (int i = 0; i < 256; ++i)
                image.setPixel(0, 255 - i, colormap->colors[std::size_t(i)]);
            texture_.reset(window_->createTextureFromImage(image));
            colors_ = addTextured(this, texture_.get());
        }
        setTexturedRect(colors_, bar);
    }

    QQuickWindow *window_;
    GlyphAtlas &glyphs_;
    std::unique_ptr<QSGTexture> atlas_, texture_;
    const Colormap *colormap_ = nullptr;
    QSGGeometryNode *colors_ = nullptr, *lines_, *labels_;
};

} // namespace

ColorBarItem::ColorBarItem(QQuickItem *parent) : QQuickItem(parent), glyphs_(QGuiApplication::font(), labelColor)
{
    setFlag(ItemHasContents);
    // The height decides how many ticks fit, and so which label is widest.
    connect(this, &QQuickItem::heightChanged, this, &ColorBarItem::refresh);
    setImplicitWidth(barWidth + 2);
}

ColorBarItem::~ColorBarItem()
{
    // The image is shared and may outlive this item.
    if (image_)
        image_->detach(this);
}

void ColorBarItem::setImage(std::shared_ptr<Image> image)
{
    if (image_)
        image_->detach(this);
    image_ = std::move(image);
    if (image_)
        image_->attach(this);
    refresh();
}

void ColorBarItem::refresh()
{
    double widest = 0;
    if (const std::optional<Image::Levels> levels = image_ ? image_->snapshot().spanned() : std::nullopt) {
        const Ticks ticks = levelTicks(*levels, std::floor(height()));
        for (double value : ticks.values)
            widest = std::max(widest, glyphs_.width(tickLabel(value, ticks.step)));
    }
    // Labels 30 wide give 16 + 7 + 30 = 53; without ticks the width stays 16.
    setImplicitWidth(barWidth + 2 + (widest > 0 ? tickLength + labelGap + widest : 0));
    update();
}

QSGNode *ColorBarItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<ColorBarNode *>(old);
    // There is no old node on the first call; later calls reuse the one returned here, which the
    // scene graph owns.
    if (!node)
        node = new ColorBarNode(window(), glyphs_);
    node->update(image_ ? std::optional(image_->snapshot()) : std::nullopt, size());
    return node;
}

} // namespace vela
