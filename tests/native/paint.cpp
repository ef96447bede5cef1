#include "testmodule.h"

#include "convert/casters.h"
#include "paint/painter.h"

using namespace vela;

void registerPaintTests(py::module_ &m)
{
    // Paints into a white ARGB32 image through the QPainter object a CanvasView would hand out.
    m.def("paint_image", [](int width, int height, py::object callable) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            callPainter(callable, &painter);
        }
        return arrayFromImage(image);
    });
}
