#include "app/app.h"

#include "bridge/casters.h"
#include "convert/errors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

using Shots = std::vector<std::shared_ptr<Carried>>;

// Calls the shots in order under one hold of the lock.
void fireAll(const Shots &shots)
{
    withInterpreter([&] {
        for (const std::shared_ptr<Carried> &shot : shots)
            fire(*shot);
    });
}

void drainPosts()
{
    std::vector<Post> batch = takePosts();
    // Delayed shots of one delay share one timer, which takes the lock once for all of them: taken
    // once per shot, the lock is won back from busy Python threads only every switch interval.
    std::vector<std::pair<Post, Shots>> delayed;
    Shots now;
    for (Post &post : batch) {
        if (post.msec == 0) {
            now.push_back(std::move(post.function));
            continue;
        }
        auto group = std::find_if(delayed.begin(), delayed.end(), [&post](const auto &g) {
            return g.first.msec == post.msec && g.first.type == post.type;
        });
        if (group == delayed.end())
            group = delayed.insert(delayed.end(), {Post{post.msec, post.type, nullptr}, Shots()});
        group->second.push_back(std::move(post.function));
    }
    fireAll(now);
    for (auto &group : delayed)
        QTimer::singleShot(group.first.msec, group.first.type, [shots = std::move(group.second)] { fireAll(shots); });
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
        dropPosts();
    }, Qt::DirectConnection);
    return ObjectPtr<App>::owning(app);
}

// SystemExit or KeyboardInterrupt raised by a callback during the event loop, or any error a signal
// handler raised, ends the loop, as it would end a Python loop; exec then raises it again.
int loopDepth = 0; // event loops run by exec, on the application's thread
std::unique_ptr<py::error_already_set> pendingError;

void endLoopWith(py::error_already_set &error)
{
    if (!pendingError)
        pendingError = std::make_unique<py::error_already_set>(std::move(error));
    QCoreApplication::exit(0);
}

bool endLoopOnExit(py::error_already_set &error)
{
    if (!(error.matches(PyExc_SystemExit) || error.matches(PyExc_KeyboardInterrupt)) || loopDepth == 0
        || !QCoreApplication::instance())
        return false;
    endLoopWith(error);
    return true;
}

// While the loop runs with the lock released, no Python code notices a signal, so Ctrl-C would wait
// for the loop to end. Python's C-level handler also writes to its wake-up descriptor: during exec
// that is a pipe the loop watches, and the loop then runs the handlers (a handler's error ends it).
// Signals without a Python handler (SIGTERM by default, SIGINT set to SIG_DFL) are not affected.
class SignalWatch {
public:
    // The lock is held. Handlers run on Python's main thread only, so only a loop there is watched.
    SignalWatch()
    {
        QCoreApplication *app = QCoreApplication::instance();
        py::module_ threading = py::module_::import("threading");
        if (!app || QThread::currentThread() != app->thread()
            || !threading.attr("current_thread")().is(threading.attr("main_thread")()))
            return;
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) { // Python requires a non-blocking descriptor
            PyErr_SetFromErrno(PyExc_OSError);
            throw py::error_already_set();
        }
        read_.fd = fds[0];
        write_.fd = fds[1];
        notifier_ = std::make_unique<QSocketNotifier>(read_.fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { runHandlers(); });
        setWakeupFd_ = py::module_::import("signal").attr("set_wakeup_fd");
        previous_ = setWakeupFd_(write_.fd).cast<int>();
    }

    // The lock is held. The previous descriptor comes back before the pipe closes, so that no signal
    // is written to a stale descriptor; if it was closed meanwhile, Python says so and none is set.
    ~SignalWatch()
    {
        if (!setWakeupFd_)
            return;
        if (!setWakeupFd(previous_)) {
            PyErr_WriteUnraisable(setWakeupFd_.ptr());
            setWakeupFd(-1);
        }
    }

    SignalWatch(const SignalWatch &) = delete;
    SignalWatch &operator=(const SignalWatch &) = delete;

private:
    struct Descriptor {
        int fd = -1;
        ~Descriptor()
        {
            if (fd >= 0)
                close(fd);
        }
    };

    bool setWakeupFd(int fd) noexcept
    {
        PyObject *previous = PyObject_CallFunction(setWakeupFd_.ptr(), "i", fd);
        Py_XDECREF(previous);
        return previous;
    }

    void runHandlers()
    {
        char bytes[64];
        while (read(read_.fd, bytes, sizeof bytes) > 0) {
        }
        callFromQt([] {
            if (PyErr_CheckSignals() != 0) {
                py::error_already_set error;
                endLoopWith(error);
            }
        });
    }

    Descriptor read_;
    Descriptor write_;
    std::unique_ptr<QSocketNotifier> notifier_;
    py::object setWakeupFd_; // signal.set_wakeup_fd, once the pipe is watched
    int previous_ = -1;
};

template <class App>
int exec()
{
    SignalWatch watch;
    if (PyErr_CheckSignals() != 0) // a signal that came before the watch began
        throw py::error_already_set();
    ++loopDepth;
    int code;
    {
        py::gil_scoped_release release; // Python threads, and a render thread painting, run meanwhile
        code = App::exec();
    }
    --loopDepth;
    deletePendingApplication();
    if (pendingError && loopDepth == 0) {
        py::error_already_set error = std::move(*pendingError);
        pendingError.reset();
        throw error;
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
