#include "app/app.h"

#include "bridge/casters.h"
#include "convert/errors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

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
    if (QCoreApplication::instance())
        throw std::runtime_error(std::string(App::staticMetaObject.className())
                                 + ": an application already exists; Qt allows one per process");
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

// A SystemExit raised by a callback during the event loop ends the loop; exec then raises it again.
int loopDepth = 0; // event loops run by exec, on the application's thread
std::unique_ptr<py::error_already_set> pendingExit;

bool endLoopOnExit(py::error_already_set &error)
{
    if (!error.matches(PyExc_SystemExit) || loopDepth == 0 || !QCoreApplication::instance())
        return false;
    if (!pendingExit)
        pendingExit = std::make_unique<py::error_already_set>(std::move(error));
    QCoreApplication::exit(0);
    return true;
}

template <class App>
int exec()
{
    ++loopDepth;
    int code;
    {
        py::gil_scoped_release release; // Python threads, and a render thread painting, run meanwhile
        code = App::exec();
    }
    --loopDepth;
    deletePendingApplication();
    if (pendingExit && loopDepth == 0) {
        py::error_already_set exit = std::move(*pendingExit);
        pendingExit.reset();
        throw exit;
    }
    return code;
}

void singleShot(int msec, py::object callable)
{
    requireCallable(callable);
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
    setUncaughtErrorHandler(endLoopOnExit);
    // Python runs atexit handlers before it finalises: the objects Python owns go then, with the
    // threads that may call Python (image readers, render threads).
    py::module_::import("atexit").attr("register")(py::cpp_function([] {
        stopEnteringPython();
        deleteOwnedObjects();
    }));
    wrapperClass<QCoreApplication, QObject>(module, "QCoreApplication")
        .def(py::init(&makeApplication<QCoreApplication>), py::arg("args") = py::list())
        .def_static("add_library_path", &QCoreApplication::addLibraryPath)
        .def_static("exec", &exec<QCoreApplication>);
    wrapperClass<QGuiApplication, QCoreApplication>(module, "QGuiApplication")
        .def(py::init(&makeApplication<QGuiApplication>), py::arg("args") = py::list())
        .def_static("exec", &exec<QGuiApplication>);
    wrapperClass<QApplication, QGuiApplication>(module, "QApplication")
        .def(py::init(&makeApplication<QApplication>), py::arg("args") = py::list())
        .def_static("exec", &exec<QApplication>);
    wrapperClass<QTimer, QObject>(module, "QTimer")
        .def(py::init([] { return ObjectPtr<QTimer>::owning(new QTimer); }))
        .def_static("single_shot", &singleShot);
}

} // namespace vela
