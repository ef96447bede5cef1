// ColorBar: an image's colour map from its low level at the bottom to its high level at the top,
// with round ticks and their labels at the right, following the image's changes. Its implicit
// width fits the bar and the labels; placed beside a PlotView, its y and height are bound to the
// plot area's.
#pragma once

#include "plot/glyphs.h"
#include "plot/image.h"

#include <QQuickItem>

#include <memory>

namespace vela {

class ColorBarItem : public QQuickItem {
    Q_OBJECT
public:
    explicit ColorBarItem(QQuickItem *parent = nullptr);
    ~ColorBarItem() override;

    // The image shown, or none (null).
    void setImage(std::shared_ptr<Image> image);

public Q_SLOTS:
    // The image changed, from any thread: the width follows the labels, and a frame is asked for.
    void refresh();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    std::shared_ptr<Image> image_;
    GlyphAtlas glyphs_;
};

} // namespace vela
