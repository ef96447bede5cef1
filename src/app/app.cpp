#include "app/app.h"

#include "bridge/casters.h"
#include "convert/errors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vela {

namespace {

// Calls a single-shot callable and lets it go, under one hold of the lock.
void fire(Carried &function)
{
    callFromQt([&] {
        py::object callable = function.get();
        function.reset();
        callable();
    });
}

// Shots posted by threads that run no event loop. They queue here and one drain on the application's
// thread takes them all, holding the lock once per batch instead of several times per shot, so a
// flood from a busy worker neither starves the application's thread nor loses a shot.
struct Post {
    int msec;
    Qt::TimerType type;
    std::shared_ptr<Carried> function; // shared, so that handing it to a timer needs no lock
};
// A posting thread holds the interpreter lock when it takes the mutex, so the mutex is never held
// while taking the lock or dropping a callable.
std::mutex postsMutex;
std::vector<Post> posts; // in posting order; non-empty exactly while a drain is pending

std::vector<Post> takePosts()
{
    std::lock_guard<std::mutex> lock(postsMutex);
    return std::exchange(posts, {});
}

void drainPosts()
{
    std::vector<Post> batch = takePosts();
    withInterpreter([&] { // once for the batch; each call below finds it held
        for (Post &post : batch) {
            if (post.msec == 0)
                fire(*post.function);
            else
                QTimer::singleShot(post.msec, post.type, [function = std::move(post.function)] { fire(*function); });
        }
    });
}

// Shots still queued when the application goes would never run: they go with it.
void dropPosts() { takePosts(); }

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
    QObject::connect(app, &QObject::destroyed, app, [record]() mutable {
        record.reset();
        dropPosts();
    }, Qt::DirectConnection);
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
    auto function = std::make_shared<Carried>(std::move(callable));
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // A worker thread runs no event loop: the shot starts on the application's thread.
        bool first;
        {
            std::lock_guard<std::mutex> lock(postsMutex);
            first = posts.empty();
            posts.push_back({msec, type, std::move(function)});
        }
        if (first)
            QMetaObject::invokeMethod(app, &drainPosts, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(msec, type, [function = std::move(function)] { fire(*function); });
}

} // namespace

void registerApplication(py::module_ &module)
{
    setUncaughtErrorHandler(endLoopOnExit);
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
