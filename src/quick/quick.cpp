#include "quick/quick.h"

#include "bridge/casters.h"
#include "quick/imageprovider.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickStyle>
#include <QQuickView>

#include <memory>

namespace vela {

namespace {

void addImageProvider(QQmlEngine &engine, const QString &id, py::object callable)
{
    auto provider = std::make_unique<PyQuickImageProvider>(&engine, std::move(callable));
    engine.addImageProvider(id, provider.release());
}

py::object grabWindow(QQuickView &view)
{
    // Qt's threaded render loop crashes grabbing a window that is shown but not exposed yet.
    if (view.isVisible() && !view.isExposed())
        throw std::runtime_error("QQuickView: a shown window can be grabbed once it is exposed");
    QImage image;
    {
        // A threaded render loop grabs on its render thread, which may need the lock to paint.
        py::gil_scoped_release release;
        image = view.grabWindow().convertToFormat(QImage::Format_ARGB32);
    }
    return arrayFromImage(image);
}

} // namespace

void registerQmlHosting(py::module_ &module)
{
    constexpr auto reference = py::return_value_policy::reference;

    py::class_<QQuickStyle>(module, "QQuickStyle")
        .def_static("available_styles", &QQuickStyle::availableStyles)
        .def_static("name", &QQuickStyle::name)
        .def_static("set_style", &QQuickStyle::setStyle);

    wrapperClass<QQuickView, QObject>(module, "QQuickView")
        .def(py::init([] { return ObjectPtr<QQuickView>::owning(new QQuickView); }))
        .def(py::init([](const QUrl &source) { return ObjectPtr<QQuickView>::owning(new QQuickView(source)); }))
        .def("root_object", &QQuickView::rootObject, reference)
        .def_property("source", &QQuickView::source, &QQuickView::setSource)
        .def("size", [](QQuickView &view) { return view.size(); })
        .def("engine", &QQuickView::engine, reference)
        .def("grab_window", grabWindow);

    wrapperClass<QQmlEngine, QObject>(module, "QQmlEngine")
        .def(py::init([] { return ObjectPtr<QQmlEngine>::owning(new QQmlEngine); }))
        .def("add_import_path", &QQmlEngine::addImportPath)
        .def("add_image_provider", addImageProvider);

    wrapperClass<QQuickItem, QObject>(module, "QQuickItem")
        .def(py::init([] { return ObjectPtr<QQuickItem>::owning(new QQuickItem); }));

    wrapperClass<QQuickPaintedItem, QQuickItem>(module, "QQuickPaintedItem");
}

} // namespace vela
