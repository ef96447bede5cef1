// The scene-graph nodes of a plot: the background, the grid, the images and the series clipped to
// the plot area, the frame and ticks, the labels and titles, and the legend, each a geometry node
// of Qt's own materials.
#pragma once

#include "plot/glyphs.h"
#include "plot/image.h"
#include "plot/mapping.h"
#include "plot/palette.h"
#include "plot/series.h"
#include "plot/strokes.h"
#include "plot/ticks.h"

#include <QSGTransformNode>

#include <memory>
#include <vector>

class QQuickWindow;
class QSGClipNode;
class QSGGeometryNode;
class QSGTexture;

namespace vela {

struct FrameParts;

// An axis as a frame draws it.
struct AxisFrame {
    Ticks ticks;
    QString title;
};

// A legend entry: the series' colour beside its name, greyed while the series is hidden.
struct LegendFrame {
    QRectF box;
    struct Entry {
        QRectF row;
        QString name;
        Series::Kind kind;
        QColor color;
        bool visible;
    };
    std::vector<Entry> entries;
};
class ImageLayerNode;

// What one frame shows, taken on the GUI thread, in coordinates from `origin`, a point of the item:
// vertices are floats, which would lose pixels far from the item's own origin.
struct PlotFrame {
    QPoint origin;
    // The item, the plot area against the left y axis and against the right one.
    QRectF bounds;
    Mapping mapping, rightMapping;
    // The part of the plot area inside the window: what is drawn, whatever the item's size.
    QRect shown;
    bool axes = true, rightAxis = false;
    AxisFrame x, y, y2;
    QString title;
    // The rectangle a drag with Shift spans; empty while none does.
    QRectF span;
    // The crosshair's point and its readout; NaN while none shows.
    QPointF crosshair{NAN, NAN};
    QString readout;
    Palette palette;
    LegendFrame legend;
    std::vector<Series::Snapshot> series;

    const Mapping &mappingOf(const Series::Snapshot &s) const { return s.axis == Series::Right ? rightMapping : mapping; }
    std::vector<Image::Snapshot> images;
};

class PlotNode : public QSGTransformNode {
public:
    PlotNode(QQuickWindow *window, GlyphAtlas &glyphs, GlyphAtlas &titleGlyphs);
    ~PlotNode() override;

    void update(const PlotFrame &frame);

private:
    struct Drawing;
    void updateTextures();
    void updateSeries(const PlotFrame &frame);
    Drawing draw(const FrameParts &parts) const;

    QQuickWindow *window_;
    GlyphAtlas &glyphs_, &titleGlyphs_;
    int glyphsVersion_ = -1, titleVersion_ = -1;
    std::unique_ptr<QSGTexture> atlas_, titleAtlas_;
    QSGGeometryNode *background_, *grid_;
    QSGClipNode *clip_;
    ImageLayerNode *images_;
    QSGNode *series_;
    QSGGeometryNode *frame_, *labels_, *titles_, *legendBox_, *legendFrame_, *swatches_, *legendText_;
};

} // namespace vela
