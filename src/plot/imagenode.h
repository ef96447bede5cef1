// The images of a plot, under the plot area's clip below the series: each a textured quad over the
// pixels it covers, coloured again only when what it shows changes: the data, the look, the ranges
// or the pixels shown.
#pragma once

#include "plot/image.h"
#include "plot/mapping.h"

#include <QRect>
#include <QSGNode>

#include <vector>

class QQuickWindow;

namespace vela {

class ImageLayerNode : public QSGNode {
public:
    ImageLayerNode();

    // The images in the order given, the last on top.
    void update(QQuickWindow *window, const std::vector<Image::Snapshot> &images, const Mapping &mapping, const QRect &shown);
};

} // namespace vela
