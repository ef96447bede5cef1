// A Qt Quick window's content as an image array, for QQuickView and for the windows QML declares.
#pragma once

#include "convert/python.h"

class QQuickWindow;

namespace vela {

// The window's content as an array in QImage::Format_ARGB32 order (convert/image.h); owner names
// the caller in the error raised for a shown window that is not exposed yet.
py::object arrayFromWindow(QQuickWindow &window, const char *owner);

} // namespace vela
