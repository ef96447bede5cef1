#pragma once

#include "convert/python.h"

namespace vela {

// Registration step 3: QQuickStyle, QQuickView, QQmlEngine, QQuickItem, QQuickPaintedItem.
void registerQmlHosting(py::module_ &module);

} // namespace vela
