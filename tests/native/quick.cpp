#include "testmodule.h"

#include "convert/casters.h"
#include "quick/imageprovider.h"

using namespace vela;

void registerQuickTests(py::module_ &m)
{
    // One request to a Python image provider, as Qt makes it: (reported size, image).
    m.def("request_image", [](py::object callable, const QString &id, int width, int height) {
        PyQuickImageProvider provider(nullptr, "test", callable); // no engine holds it
        QSize size(-2, -2);
        const QImage image = provider.requestImage(id, &size, QSize(width, height));
        return py::make_tuple(py::make_tuple(size.width(), size.height()), imageInfo(image));
    });
}
