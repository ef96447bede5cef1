/*
 * Keeps the characters met so far side by side in one image, with a map from each to its cell, and
 * builds quads of text from those cells. Measuring or adding text first draws its new characters,
 * which lays out the whole image again and raises the version. Texture coordinates are fractions
 * of the image's size, so vertices made before it grew have to be built again.
 */
#include "plot/glyphs.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vela {

GlyphAtlas::GlyphAtlas(const QFont &font, const QColor &color)
    : font_(font), color_(color), height_(std::ceil(QFontMetricsF(font).height()))
{
    add(QStringLiteral("0123456789.-+e"));
}

void GlyphAtlas::setColor(const QColor &color)
{
    if (color != color_) {
        color_ = color;
        paint();
    }
}

void GlyphAtlas::add(const QString &text)
{
    const int before = characters_.size();
    // Repeats within the text are caught by characters_, as glyphs_ changes only in paint().
    // Characters that do not print get no cell: they measure 0 and addText() skips them.
    for (QChar c : text)
        if (!glyphs_.contains(c) && !characters_.contains(c) && c.isPrint())
            characters_ += c;
    if (characters_.size() != before)
        paint();
}

void GlyphAtlas::paint()
{
    const QFontMetricsF metrics(font_);
    glyphs_.clear();
    double x = 0;
    for (QChar c : characters_) {
        // Whole pixels, so that quads at whole positions sample the texture one to one.
        const double advance = std::ceil(metrics.horizontalAdvance(c));
        glyphs_.insert(c, QRectF(x, 0, advance, height_));
        // The empty pixel keeps neighbouring cells apart: an advance of 7.2 becomes a cell 8 wide,
        // and the next starts at 9.
        x += advance + 1;
    }
    image_ = QImage(std::max(1, int(x)), int(height_), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(color_);
    for (auto glyph = glyphs_.cbegin(); glyph != glyphs_.cend(); ++glyph)
        painter.drawText(glyph.value(), Qt::AlignCenter, glyph.key());
    ++version_;
}

double GlyphAtlas::width(const QString &text)
{
    add(text);
    double width = 0;
    for (QChar c : text)
        width += glyphs_.value(c).width();
    return width;
}

void GlyphAtlas::addText(const QString &text, QPointF at, TexturedVertices &out, bool upright)
{
    add(text);
    // Read after add(), which may have replaced the image by a wider one.
    const double w = image_.width(), h = image_.height();
    // Along the text, and across it from its top to its bottom.
    const QPointF along = upright ? QPointF(0, -1) : QPointF(1, 0), across = upright ? QPointF(1, 0) : QPointF(0, 1);
    // Upright, the first character's top left lies at the box's bottom left.
    QPointF pen(std::round(at.x()), std::round(at.y() + (upright ? width(text) : 0)));
    for (QChar c : text) {
        const auto glyph = glyphs_.constFind(c);
        if (glyph == glyphs_.cend())
            continue;
        const QRectF &r = glyph.value();
        const QPointF right = along * r.width(), down = across * r.height();
        const auto vertex = [&](QPointF p, QPointF t) {
            out.push_back({float(p.x()), float(p.y()), float(t.x() / w), float(t.y() / h)});
        };
        const QPointF corners[4][2] = {{pen, r.topLeft()},
                                       {pen + down, r.bottomLeft()},
                                       {pen + right, r.topRight()},
                                       {pen + right + down, r.bottomRight()}};
        // Two triangles that share the diagonal from bottom left to top right.
        for (int i : {0, 1, 2, 1, 3, 2})
            vertex(corners[i][0], corners[i][1]);
        pen += right;
    }
}

} // namespace vela
