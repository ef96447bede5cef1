#include "app/app.h"

#include "convert/casters.h"
#include "convert/errors.h"

#include <QThread>

#include <memory>
#include <vector>

namespace vela {

namespace {

// The argument vector of one application: Qt keeps argc and argv by reference for the
// application's whole life, so the record lives exactly as long as the application.
struct ApplicationArgs {
    std::vector<char *> argv;
    int argc = 0;
    std::vector<QByteArray> bytes;
};

template <class App>
ObjectPtr<App> makeApplication(const py::list &args)
{
    auto record = std::make_shared<ApplicationArgs>();
    if (args.empty())
        record->bytes.push_back("vela");
    for (py::handle arg : args)
        record->bytes.push_back(readString(arg).toUtf8()); // a non-str raises before Qt is touched
    for (QByteArray &bytes : record->bytes)
        record->argv.push_back(bytes.data());
    record->argc = int(record->argv.size());
    auto *app = new App(record->argc, record->argv.data());
    QObject::connect(app, &QObject::destroyed, app, [record]() mutable { record.reset(); }, Qt::DirectConnection);
    return ObjectPtr<App>::owning(app);
}

template <class App>
int exec()
{
    enterEventLoop();
    int code;
    {
        py::gil_scoped_release release; // Python threads, and a render thread painting, run meanwhile
        code = App::exec();
    }
    leaveEventLoop();
    return code;
}

void singleShot(int msec, py::object callable)
{
    if (!PyCallable_Check(callable.ptr()))
        throw std::invalid_argument("Object not callable");
    const Qt::TimerType type = msec >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer;
    auto shot = [function = Carried(std::move(callable))] { callFromQt([&] { function.ref()(); }); };
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // A worker thread runs no event loop: the timer starts on the application's thread.
        QMetaObject::invokeMethod(app, [msec, type, shot] { QTimer::singleShot(msec, type, shot); }, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(msec, type, shot);
}

} // namespace

void registerApplication(py::module_ &module)
{
    py::class_<QCoreApplication, ObjectPtr<QCoreApplication>, QObject>(module, "QCoreApplication")
        .def(py::init(&makeApplication<QCoreApplication>), py::arg("args") = py::list())
        .def_static("add_library_path", &QCoreApplication::addLibraryPath)
        .def_static("exec", &exec<QCoreApplication>);
    py::class_<QGuiApplication, ObjectPtr<QGuiApplication>, QCoreApplication>(module, "QGuiApplication")
        .def(py::init(&makeApplication<QGuiApplication>), py::arg("args") = py::list())
        .def_static("exec", &exec<QGuiApplication>);
    py::class_<QApplication, ObjectPtr<QApplication>, QGuiApplication>(module, "QApplication")
        .def(py::init(&makeApplication<QApplication>), py::arg("args") = py::list())
        .def_static("exec", &exec<QApplication>);
    py::class_<QTimer, ObjectPtr<QTimer>, QObject>(module, "QTimer")
        .def(py::init([] { return ObjectPtr<QTimer>::owning(new QTimer); }))
        .def_static("single_shot", &singleShot);
}

} // namespace vela
