// The nodes of one series under the plot area's clip: its triangles in as many geometry nodes as
// they need, or the image of a line whose x is not sorted. They are made again only when what they
// show changes: the samples, the look, the ranges or the pixels shown.
#pragma once

#include "plot/mapping.h"
#include "plot/series.h"
#include "plot/strokes.h"

#include <QRect>
#include <QSGNode>

#include <memory>

class QImage;
class QQuickWindow;
class QSGTexture;

namespace vela {

class SeriesNode : public QSGNode {
public:
    SeriesNode();
    ~SeriesNode() override;

    void update(QQuickWindow *window, const Series::Snapshot &series, const Mapping &mapping, const QRect &shown);

private:
    bool shows(const Series::Snapshot &series, const Mapping &mapping, const QRect &shown) const;
    void setTriangles(const Vertices &vertices, const QColor &color);
    void setImage(QQuickWindow *window, const QImage &image, const QRect &shown);

    Series::Snapshot drawn_;
    Mapping mapping_;
    QRect shown_;
    bool image_ = false;
    std::unique_ptr<QSGTexture> texture_;
};

} // namespace vela
