// The characters of a plot's text drawn into an image as they are first needed, so that a
// frame's labels are textured quads of one texture, whatever the values.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSGGeometry>

#include <vector>

namespace vela {

using TexturedVertices = std::vector<QSGGeometry::TexturedPoint2D>;

class GlyphAtlas {
public:
    // Made and used on the GUI thread, or on the render thread while the GUI thread waits for it.
    GlyphAtlas(const QFont &font, const QColor &color);

    const QFont &font() const { return font_; }
    const QImage &image() const { return image_; }
    // Counts the changes of the image, which its texture must follow.
    int version() const { return version_; }
    void setColor(const QColor &color);
    double width(const QString &text);
    double height() const { return height_; }
    // Quads of text in a box whose top left is `at`; upright text reads from bottom to top, turned
    // a quarter left.
    void addText(const QString &text, QPointF at, TexturedVertices &out, bool upright = false);

private:
    // Draws the characters of text the image does not have yet.
    void add(const QString &text);
    void paint();

    QFont font_;
    QColor color_;
    double height_;
    QString characters_;
    QImage image_;
    int version_ = 0;
    QHash<QChar, QRectF> glyphs_; // in the image's pixels
};

} // namespace vela
