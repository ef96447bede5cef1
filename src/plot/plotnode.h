// The scene-graph nodes of a plot: the grid, the images and the series clipped to the plot area, the
// frame and the tick labels, each a geometry node of Qt's own materials.
#pragma once

#include "plot/mapping.h"
#include "plot/glyphs.h"
#include "plot/image.h"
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

class ImageLayerNode;

// What one frame shows, taken on the GUI thread, in coordinates from `origin`, a point of the item:
// vertices are floats, which would lose pixels far from the item's own origin.
struct PlotFrame {
    QPoint origin;
    Mapping mapping;
    // The part of the plot area inside the window: what is drawn, whatever the item's size.
    QRect shown;
    bool axes;
    Ticks xTicks, yTicks;
    std::vector<Series::Snapshot> series;
    std::vector<Image::Snapshot> images;
};

class PlotNode : public QSGTransformNode {
public:
    PlotNode(QQuickWindow *window, const GlyphAtlas &glyphs);
    ~PlotNode() override;

    void update(const PlotFrame &frame);

private:
    void updateSeries(const PlotFrame &frame);
    void updateAxes(const PlotFrame &frame);
    void drawAxes(const PlotFrame &frame, Vertices &grid, Vertices &lines, TexturedVertices &text) const;

    QQuickWindow *window_;
    const GlyphAtlas &glyphs_;
    std::unique_ptr<QSGTexture> atlas_;
    QSGGeometryNode *grid_;
    QSGClipNode *clip_;
    ImageLayerNode *images_;
    QSGNode *series_;
    QSGGeometryNode *frame_;
    QSGGeometryNode *labels_;
};

} // namespace vela
