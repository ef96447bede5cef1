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
    // Step: a line holding each y until the next x. Band: the area between `lower` and `samples`.
    // Bars: the area under a step line down to zero, whose last sample closes the last bar.
    enum Kind { Line, Scatter, Step, Band, Bars };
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

    // The samples, and those of a band's lower curve, which have the same x.
    struct Data {
        std::shared_ptr<const Samples> samples, lower;
    };

    // What one frame draws of the series.
    struct Snapshot : Look, Data {};

    Series(const Look &look, std::size_t maxLength, Data data);

    Snapshot snapshot() const;

    // From any thread. Data made from the current data is made by one writer at a time.
    void setData(Data data);
    template <class Make>
    void update(Make &&make)
    {
        std::lock_guard writing(writing_);
        setData(make(snapshot(), maxLength()));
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
