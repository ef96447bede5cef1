// What a frame shows of an image: the part of the shown plot area it covers, and that part's
// colours, computed for its pixels alone, so that a frame's work follows the window, not the
// samples.
#pragma once

#include "plot/image.h"
#include "plot/mapping.h"

#include <QImage>
#include <QRect>

namespace vela {

// The part of `shown` (item pixels) that the image's rectangle covers; empty where none.
QRect imageCover(const Image::Rect &rect, const Mapping &mapping, const QRect &shown);

// The colours of `part`, `scale` device pixels per item pixel: each device pixel the colour of the
// sample under its centre, read from the level of detail whose samples lie one to two device
// pixels apart along each axis (the samples themselves where fewer than two fall in a pixel, so
// that cells zoomed into stay crisp). NaN and what lies outside the image are transparent.
QImage imagePixels(const Image::Snapshot &image, const Mapping &mapping, const QRect &part, double scale);

} // namespace vela
