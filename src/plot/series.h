// A series as the item and Python share it: its samples and its look, read by the render thread
// and replaced from any thread. A change asks the item it belongs to for a new frame.
#pragma once

#include "plot/samples.h"

#include <QColor>
#include <QString>
#include <QObject>

#include <memory>
#include <mutex>

namespace vela {

class Series {
public:
    enum Kind { Line, Scatter };
    // The y axis a series is drawn against: the left or the right one.
    enum Axis { Left, Right };

    // How a series looks and where it is drawn.
    struct Look {
        Kind kind;
        QColor color;
        double width;
        Axis axis = Left;
        QString name; // in the legend; none without
        bool visible = true;
    };

    // What one frame draws of the series.
    struct Snapshot : Look {
        std::shared_ptr<const Samples> samples;
    };

    Series(const Look &look, std::size_t maxLength, std::shared_ptr<const Samples> samples);

    Snapshot snapshot() const;

    // From any thread. Samples made from the current ones are made by one writer at a time.
    void setSamples(std::shared_ptr<const Samples> samples);
    template <class Make>
    void update(Make &&make)
    {
        std::lock_guard writing(writing_);
        setSamples(make(*snapshot().samples, maxLength()));
    }
    std::size_t maxLength() const;
    void setMaxLength(std::size_t most);
    void setColor(const QColor &color);
    void setWidth(double width);
    void setAxis(Axis axis);
    void setName(const QString &name);
    void setVisible(bool visible);

    // The item the series belongs to, told of each change by a queued call of its refresh(); the
    // item detaches its series before it goes, under the same lock.
    void attach(QObject *item);
    void detach();
    bool attached() const;

private:
    template <class Change>
    void change(Change &&change);

    mutable std::mutex mutex_;
    std::mutex writing_;
    Snapshot state_;
    std::size_t maxLength_;
    QObject *item_ = nullptr;
};

} // namespace vela
