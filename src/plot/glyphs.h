// The characters of tick labels drawn once into an image, so that a frame's labels are textured
// quads of one texture, whatever the values.
#pragma once

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSGGeometry>

#include <vector>

namespace vela {

using TexturedVertices = std::vector<QSGGeometry::TexturedPoint2D>;

class GlyphAtlas {
public:
    // Made on the GUI thread, where fonts are.
    explicit GlyphAtlas(const QColor &color);

    const QImage &image() const { return image_; }
    double width(const QString &text) const;
    double height() const { return image_.height(); }
    // Quads of text with its top left at `at`; characters outside the atlas are left out.
    void addText(const QString &text, QPointF at, TexturedVertices &out) const;

private:
    QImage image_;
    QHash<QChar, QRectF> glyphs_; // in the image's pixels
};

} // namespace vela
