/*
 * Keeps an image's state and its list of items behind one mutex. Readers copy the state out whole;
 * the setters and attach go through change(), which edits it and queues a refresh for the attached
 * items before it unlocks. Detaching takes the same lock, so no refresh is queued for an item once
 * its detach has returned.
 */
#include "plot/image.h"

#include <algorithm>

namespace vela {

std::optional<Image::Levels> Image::Snapshot::spanned() const
{
    if (levels)
        return levels;
    if (const auto &range = data->finiteRange())
        return Levels{range->first, range->second};
    return std::nullopt;
}

Image::Image(Snapshot state) : state_(std::move(state)) {}

Image::Snapshot Image::snapshot() const
{
    // The copy shares ownership of the samples, so a frame can go on reading them after setData()
    // has replaced them.
    std::lock_guard lock(mutex_);
    return state_;
}

template <class Change>
void Image::change(Change &&change)
{
    std::lock_guard lock(mutex_);
    change();
    for (QObject *item : items_)
        QMetaObject::invokeMethod(item, "refresh", Qt::QueuedConnection);
}

void Image::setData(std::shared_ptr<const ImageData> data)
{
    // The old samples are freed outside the lock, where the GUI thread does not wait for it.
    std::shared_ptr<const ImageData> old;
    change([&] { old = std::exchange(state_.data, std::move(data)); });
}

void Image::setRect(const Rect &rect)
{
    change([&] { state_.rect = rect; });
}

void Image::setColormap(const Colormap &colormap)
{
    // Keeps the address alone, so the map must outlive the image and its snapshots.
    change([&] { state_.colormap = &colormap; });
}

void Image::setLevels(const std::optional<Levels> &levels)
{
    change([&] { state_.levels = levels; });
}

void Image::attach(QObject *item)
{
    change([&] { items_.push_back(item); });
}

void Image::detach(QObject *item)
{
    std::lock_guard lock(mutex_);
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

bool Image::attached(const QObject *item) const
{
    std::lock_guard lock(mutex_);
    return std::find(items_.begin(), items_.end(), item) != items_.end();
}

} // namespace vela
