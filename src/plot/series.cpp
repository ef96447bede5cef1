/*
 * Guards a series' samples and look with one mutex, so that a reader copies out a whole state.
 * Setters go through change(), which edits the state and posts a refresh to the attached item. A
 * second mutex, taken before the first, keeps writers that derive data from the current data
 * apart.
 */
#include "plot/series.h"

namespace vela {

Series::Series(const Look &look, std::size_t maxLength, Data data) : state_{look, std::move(data)}, maxLength_(maxLength)
{
}

Series::Snapshot Series::snapshot() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

template <class Change>
void Series::change(Change &&change)
{
    std::lock_guard lock(mutex_);
    change();
    // Queued, so refresh() does not run inside this call, where the lock is held.
    if (item_)
        QMetaObject::invokeMethod(item_, "refresh", Qt::QueuedConnection);
}

void Series::setData(Data data)
{
    // The old samples are freed outside the lock, where the render thread does not wait for it.
    Data old;
    change([&] {
        // Only the Data half is swapped; the look stays.
        old = std::exchange(static_cast<Data &>(state_), std::move(data));
    });
}

std::size_t Series::maxLength() const
{
    std::lock_guard lock(mutex_);
    return maxLength_;
}

void Series::setMaxLength(std::size_t most)
{
    std::lock_guard writing(writing_);
    change([&] { maxLength_ = most; });
    // change() has released mutex_, which snapshot() takes again; writing_ stays held so that no
    // update() comes between this copy and setData().
    const Snapshot now = snapshot();
    if (most && now.samples->size() > most)
        setData({now.samples->last(most), now.lower ? now.lower->last(most) : nullptr});
}

void Series::setColor(const QColor &color)
{
    change([&] { state_.color = color; });
}

void Series::setWidth(double width)
{
    change([&] { state_.width = width; });
}

void Series::setAxis(Axis axis)
{
    change([&] { state_.axis = axis; });
}

void Series::setName(const QString &name)
{
    change([&] { state_.name = name; });
}

void Series::setVisible(bool visible)
{
    change([&] { state_.visible = visible; });
}

void Series::attach(QObject *item)
{
    change([&] { item_ = item; });
}

void Series::detach()
{
    std::lock_guard lock(mutex_);
    item_ = nullptr;
}

bool Series::attached() const
{
    std::lock_guard lock(mutex_);
    return item_ != nullptr;
}

} // namespace vela
