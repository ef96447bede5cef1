#pragma once

#include "convert/python.h"

namespace vela {

// Registration step 4: PenStyle, BrushStyle, QBrush, QPen, QPainter.
void registerPainting(py::module_ &module);
// Registration steps 5 and 6: the QML types ImageView and CanvasView 1.0 under "vela".
void registerImageView();
void registerCanvasView();

} // namespace vela
