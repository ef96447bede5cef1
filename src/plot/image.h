// An image as the items and Python share it: its samples and its look, read on the GUI thread for
// each frame and replaced from any thread. A change asks the items that show it (its plot, colour
// bars) for a new frame.
#pragma once

#include "plot/colormaps.h"
#include "plot/imagedata.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vela {

class Image {
public:
    // Where the samples lie in plot coordinates: column 0 from x0, the last column up to x1, row 0
    // from y0, the last row up to y1. Finite, x0 != x1 and y0 != y1; x1 < x0 or y1 < y0 mirrors.
    struct Rect {
        double x0, y0, x1, y1;
        bool operator==(const Rect &o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    };
    // The values at the colour map's two ends; finite and different, high < low reverses the map.
    struct Levels {
        double low, high;
        bool operator==(const Levels &o) const { return low == o.low && high == o.high; }
    };

    // What one frame draws of the image.
    struct Snapshot {
        std::shared_ptr<const ImageData> data;
        Rect rect;
        const Colormap *colormap;
        std::optional<Levels> levels; // none: the data's finite range

        // The levels the colours span: those given, else the data's finite range; none without either.
        std::optional<Levels> spanned() const;
    };

    explicit Image(Snapshot state);

    Snapshot snapshot() const;

    // From any thread.
    void setData(std::shared_ptr<const ImageData> data);
    void setRect(const Rect &rect);
    void setColormap(const Colormap &colormap);
    void setLevels(const std::optional<Levels> &levels);

    // The items told of each change by a queued call of their refresh(); each detaches before it
    // goes, under the same lock.
    void attach(QObject *item);
    void detach(QObject *item);
    bool attached(const QObject *item) const;

private:
    template <class Change>
    void change(Change &&change);

    mutable std::mutex mutex_;
    Snapshot state_;
    std::vector<QObject *> items_;
};

} // namespace vela
