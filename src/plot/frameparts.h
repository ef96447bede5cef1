// What a frame draws around its series, placed in the frame's coordinates: the background and the
// grid below the series; the frame, ticks, labels and titles above them; the legend on top. The
// scene graph and the painter draw the same parts, so that a file shows what the window does.
#pragma once

#include "plot/glyphs.h"
#include "plot/plotnode.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace vela {

struct FrameParts {
    struct Fill {
        QColor color;
        std::vector<QRectF> rects;
    };
    // Text in a box whose top left is `at`, measured by the labels' glyphs or the title's; upright
    // text reads from bottom to top.
    struct Text {
        QString text;
        QPointF at;
        bool title = false, upright = false;
    };
    struct Swatch {
        QRectF rect;
        QColor color;
    };

    Fill background, grid, lines;
    std::vector<Text> text;
    Fill legendBox, legendFrame;
    std::vector<Swatch> swatches;
    std::vector<Text> legendText;
};

FrameParts frameParts(const PlotFrame &frame, GlyphAtlas &labels, GlyphAtlas &titles);

} // namespace vela
