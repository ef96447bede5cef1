#include "convert/windowimage.h"

#include "convert/image.h"

#include <QQuickWindow>

#include <stdexcept>
#include <string>

namespace vela {

py::object arrayFromWindow(QQuickWindow &window, const char *owner)
{
    // Qt's threaded render loop crashes grabbing a window that is shown but not exposed yet.
    if (window.isVisible() && !window.isExposed())
        throw std::runtime_error(std::string(owner) + ": a shown window can be grabbed once it is exposed");
    // Qt 6's threaded render loop crashes grabbing a window closed after it was shown, and Qt 5's
    // basic one answers nothing (quit() closes every window in Qt 6).
    if (!window.handle() && window.isSceneGraphInitialized())
        throw std::runtime_error(std::string(owner) + ": the window was closed; show it again to grab it");
    // Qt 5 grabs only a window that was made; Qt 6 would render a hidden one offscreen, or answer
    // one pixel. Both versions answer alike.
    if (!window.handle())
        throw std::runtime_error(std::string(owner) + ": the window was never shown; show it to grab it");
    // A threaded render loop grabs on its render thread, which may need the lock to paint.
    const QImage image = withLockReleased([&] { return window.grabWindow().convertToFormat(QImage::Format_ARGB32); });
    if (image.isNull())
        throw std::runtime_error(std::string(owner) + ": the window could not be grabbed; give it a size or show it");
    return arrayFromImage(image);
}

} // namespace vela
