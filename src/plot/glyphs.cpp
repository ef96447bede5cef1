#include "plot/glyphs.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace vela {

namespace {

const QString characters = QStringLiteral("0123456789.-+e");

} // namespace

GlyphAtlas::GlyphAtlas(const QColor &color)
{
    const QFont font = QGuiApplication::font();
    const QFontMetricsF metrics(font);
    double x = 0;
    for (QChar c : characters) {
        // Whole pixels, so that quads at whole positions sample the texture one to one.
        const double advance = std::ceil(metrics.horizontalAdvance(c));
        glyphs_.insert(c, QRectF(x, 0, advance, std::ceil(metrics.height())));
        x += advance + 1;
    }
    image_ = QImage(int(x), int(std::ceil(metrics.height())), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    painter.setFont(font);
    painter.setPen(color);
    for (auto glyph = glyphs_.cbegin(); glyph != glyphs_.cend(); ++glyph)
        painter.drawText(glyph.value(), Qt::AlignCenter, glyph.key());
}

double GlyphAtlas::width(const QString &text) const
{
    double width = 0;
    for (QChar c : text)
        width += glyphs_.value(c).width();
    return width;
}

void GlyphAtlas::addText(const QString &text, QPointF at, TexturedVertices &out) const
{
    const double w = image_.width(), h = image_.height();
    QPointF pen(std::round(at.x()), std::round(at.y()));
    for (QChar c : text) {
        const auto glyph = glyphs_.constFind(c);
        if (glyph == glyphs_.cend())
            continue;
        const QRectF &r = glyph.value();
        const QRectF quad(pen, r.size());
        const auto vertex = [&](QPointF p, QPointF t) {
            out.push_back({float(p.x()), float(p.y()), float(t.x() / w), float(t.y() / h)});
        };
        const QPointF corners[4][2] = {{quad.topLeft(), r.topLeft()},
                                       {quad.bottomLeft(), r.bottomLeft()},
                                       {quad.topRight(), r.topRight()},
                                       {quad.bottomRight(), r.bottomRight()}};
        for (int i : {0, 1, 2, 1, 3, 2})
            vertex(corners[i][0], corners[i][1]);
        pen.rx() += r.width();
    }
}

} // namespace vela
