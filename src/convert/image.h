// Images cross as numpy uint8 arrays: (h, w) or (h, w, 1) gray, (h, w, 3) RGB, (h, w, 4) with
// bytes in QImage's memory order. Each direction copies the pixels once, one memcpy per row.
#pragma once

#include "convert/python.h"

#include <QImage>

namespace vela {

QImage imageFromArray(py::handle object);
py::object arrayFromImage(const QImage &image);
bool isImageLike(py::handle object);

} // namespace vela
