#include "app/application.h"

#include "app/shutdown.h"
#include "app/signalwatch.h"
#include "app/singleshot.h"
#include "bridge/casters.h"
#include "bridge/deletion.h"
#include "convert/errors.h"
#include "crossing/crossing.h"
#include "process/process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <memory>
#include <string>
#include <utility>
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
    QObject::connect(app, &QObject::destroyed, app, [record]() mutable {
        record.reset();
        dropQueuedShots();
        dropCrossings();
    }, Qt::DirectConnection);
    return ObjectPtr<App>::owning(app);
}

// SystemExit or KeyboardInterrupt raised by a callback during the event loop, or any error a signal
// handler raised, ends the loop, as it would end a Python loop; exec then raises it again.
void endLoopWith(py::error_already_set &error)
{
    Process &state = process();
    if (!state.loopError)
        state.loopError = std::make_unique<py::error_already_set>(std::move(error));
    QCoreApplication::exit(0);
}

bool endLoopOnExit(py::error_already_set &error)
{
    if (!(error.matches(PyExc_SystemExit) || error.matches(PyExc_KeyboardInterrupt)) || process().loopDepth == 0
        || !QCoreApplication::instance())
        return false;
    endLoopWith(error);
    return true;
}

// Qt's exec only warns, and answers -1, where it cannot run a loop.
void checkCanRunLoop(const std::string &function)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw std::runtime_error(function + ": create the application first");
    if (QThread::currentThread() != app->thread())
        throw std::runtime_error(function + ": call it on the application's thread");
    if (process().loopDepth > 0)
        throw std::runtime_error(function + ": the event loop is already running");
}

template <class App>
int exec()
{
    checkCanRunLoop(std::string(App::staticMetaObject.className()) + ".exec");
    SignalWatch watch(endLoopWith);
    if (PyErr_CheckSignals() != 0) // a signal that came before the watch began
        throw py::error_already_set();
    Process &state = process();
    ++state.loopDepth;
    int code;
    {
        py::gil_scoped_release release; // Python threads, and a render thread painting, run meanwhile
        code = App::exec();
    }
    --state.loopDepth;
    deletePendingApplication();
    if (state.loopError && state.loopDepth == 0) {
        py::error_already_set error = std::move(*state.loopError);
        state.loopError.reset();
        throw error;
    }
    return code;
}

} // namespace

void registerApplication(py::module_ &module)
{
    setUncaughtErrorHandler(endLoopOnExit);
    // Python runs atexit handlers before it finalises: the objects Python owns go then.
    py::module_::import("atexit").attr("register")(py::cpp_function(shutDown));
    wrapperClass<QCoreApplication, QObject>(module, "QCoreApplication")
        .def(py::init(&makeApplication<QCoreApplication>), py::arg("args") = py::list())
        .def_static("add_library_path", &QCoreApplication::addLibraryPath)
        .def_static("exec", &exec<QCoreApplication>)
        // Ends the running exec, which returns code.
        .def_static("exit", &QCoreApplication::exit, py::arg("code") = 0);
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
