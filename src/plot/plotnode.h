// The scene-graph nodes of a plot: the grid, the series clipped to the plot area, the frame and
// the tick labels, each a geometry node of Qt's own materials.
#pragma once

#include "plot/decimation.h"
#include "plot/glyphs.h"
#include "plot/series.h"
#include "plot/strokes.h"
#include "plot/ticks.h"

#include <QSGNode>

#include <memory>
#include <vector>

class QQuickWindow;
class QSGClipNode;
class QSGGeometryNode;
class QSGTexture;

namespace vela {

// What one frame shows, taken on the GUI thread.
struct PlotFrame {
    Mapping mapping;
    bool axes;
    Ticks xTicks, yTicks;
    std::vector<Series::Snapshot> series;
};

class PlotNode : public QSGNode {
public:
    PlotNode(QQuickWindow *window, const GlyphAtlas &glyphs);
    ~PlotNode() override;

    void update(const PlotFrame &frame);

private:
    void updateSeries(const PlotFrame &frame);
    // A series' triangles, in as many geometry nodes under its container as they need.
    static void setChunks(QSGNode *container, const Vertices &vertices, const QColor &color);
    void updateAxes(const PlotFrame &frame);
    void drawAxes(const PlotFrame &frame, Vertices &grid, Vertices &lines, TexturedVertices &text) const;

    const GlyphAtlas &glyphs_;
    std::unique_ptr<QSGTexture> atlas_;
    QSGGeometryNode *grid_;
    QSGClipNode *clip_;
    QSGGeometryNode *frame_;
    QSGGeometryNode *labels_;
};

} // namespace vela
