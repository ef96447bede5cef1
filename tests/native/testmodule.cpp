#include "testmodule.h"

#include "convert/casters.h"

py::dict imageInfo(const QImage &image)
{
    py::dict info;
    info["format"] = int(image.format());
    info["width"] = image.width();
    info["height"] = image.height();
    info["bytes_per_line"] = image.bytesPerLine();
    info["bits"] = py::bytes(reinterpret_cast<const char *>(image.constBits()), size_t(image.sizeInBytes()));
    return info;
}

PYBIND11_MODULE(vela_test, m)
{
    py::module_::import("vela_");
    vela::importNumpy();
    registerConvertTests(m);
    registerBridgeTests(m);
    registerQuickTests(m);
    registerPaintTests(m);
    registerTestObject(m);
    // The major version of the Qt the modules were built against, where tests expect what differs.
    m.attr("QT_MAJOR") = QT_VERSION_MAJOR;
}
