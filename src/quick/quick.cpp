#include "quick/quick.h"

#include "bridge/casters.h"
#include "convert/errors.h"
#include "convert/windowimage.h"
#include "quick/imageprovider.h"

#include <QGuiApplication>
#include <QPointer>

#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickStyle>
#include <QQuickView>

#include <memory>

namespace vela {

namespace {

void addImageProvider(QQmlEngine &engine, const QString &id, py::object callable)
{
    auto provider = std::make_unique<PyQuickImageProvider>(&engine, id, std::move(callable));
    engine.addImageProvider(id, provider.release());
}

// Qt aborts the process when a window is made without a GUI application, and QML objects need an
// application for their event loop and thread.
template <class T, class... Args>
ObjectPtr<T> makeOwned(bool needsGui, Args &&...args)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || (needsGui && !qobject_cast<QGuiApplication *>(app)))
        throw std::runtime_error(std::string(T::staticMetaObject.className()) + ": create the "
                                 + (needsGui ? "QGuiApplication" : "application") + " first");
    return ObjectPtr<T>::owning(new T(std::forward<Args>(args)...));
}

void setSource(QQuickView &view, const QUrl &source)
{
    if (callbackDepth() > 0 && view.rootObject()) {
        // The scene being replaced may be running the code that called Python: it is replaced
        // once control is back in the event loop. A view without a scene loads at once, as code
        // running on the asyncio loop, always in a callback, expects.
        QMetaObject::invokeMethod(&view, [view = QPointer<QQuickView>(&view), source] {
            if (view)
                view->setSource(source);
        }, Qt::QueuedConnection);
        return;
    }
    view.setSource(source);
}

} // namespace

void registerQmlHosting(py::module_ &module)
{
    constexpr auto reference = py::return_value_policy::reference;

    py::class_<QQuickStyle>(module, "QQuickStyle")
        .def_static("available_styles", &qt::availableStyles)
        .def_static("name", &QQuickStyle::name)
        .def_static("set_style", &QQuickStyle::setStyle);

    wrapperClass<QQuickView, QObject>(module, "QQuickView")
        .def(py::init([] { return makeOwned<QQuickView>(true); }))
        .def(py::init([](const QUrl &source) { return makeOwned<QQuickView>(true, source); }))
        .def("root_object", &QQuickView::rootObject, reference)
        .def_property("source", &QQuickView::source, setSource)
        .def("size", [](QQuickView &view) { return view.size(); })
        .def("engine", &QQuickView::engine, reference)
        .def("grab_window", [](QQuickView &view) { return arrayFromWindow(view, "QQuickView"); })
        .def("errors", [](QQuickView &view) {
            QStringList errors;
            for (const QQmlError &error : view.errors())
                errors.append(error.toString());
            return errors;
        });

    wrapperClass<QQmlEngine, QObject>(module, "QQmlEngine")
        .def(py::init([] { return makeOwned<QQmlEngine>(false); }))
        .def("add_import_path", &QQmlEngine::addImportPath)
        .def("add_image_provider", addImageProvider);

    wrapperClass<QQuickItem, QObject>(module, "QQuickItem")
        .def(py::init([] { return makeOwned<QQuickItem>(false); }));

    wrapperClass<QQuickPaintedItem, QQuickItem>(module, "QQuickPaintedItem");
}

} // namespace vela
