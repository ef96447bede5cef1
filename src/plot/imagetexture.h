// What a frame shows of an image: the part of the shown plot area it covers, the level of detail
// whose samples lie one to two device pixels apart (the samples themselves where fewer than two
// fall in a pixel, so that cells zoomed into stay crisp), and the colours of a region of that
// level's samples as a texture, which the GPU samples nearest, pixel by pixel.
#pragma once

#include "plot/image.h"
#include "plot/mapping.h"

#include <QImage>
#include <QRect>
#include <QRectF>

namespace vela {

// The most samples along a texture's side: within what every OpenGL implementation Qt runs on takes.
constexpr int mostImageTexels = 4096;

// The part of `shown` (item pixels) that the image's rectangle covers, its edges where the
// rectangle's are; empty where none.
QRectF imageCover(const Image::Rect &rect, const Mapping &mapping, const QRect &shown);

// Where the samples of an image and of a level of it lie in the item: sample coordinates of item
// pixels, column c of the level covering [c, c + 1).
struct SamplePlacement {
    const ImageData &data;
    const Image::Rect &rect;
    const Mapping &mapping;

    // The level of detail for `scale` device pixels per item pixel, coarser where a region of
    // `part` would exceed `most` samples along an axis.
    std::pair<int, int> shifts(const QRectF &part, double scale, int most) const;
    double column(double x, int xShift) const;
    double row(double y, int yShift) const;
    // The samples of the level under `part`, within the level.
    QRect samplesUnder(const QRectF &part, int xShift, int yShift) const;
    // Where `part` lies in a texture of `region` of the level, as texture coordinates (0 to 1
    // over the texture, of either sign of width and height).
    QRectF textureRect(const QRectF &part, const QRect &region, int xShift, int yShift) const;
};

// The colours of `region` of the level's samples, texel (i, j) sample (left + i, top + j); NaN
// transparent, values beyond the levels the colours at the ends.
QImage sampleColors(const ImageLevel &level, const QRect &region, const Colormap &colormap, const Image::Levels &levels);

} // namespace vela
