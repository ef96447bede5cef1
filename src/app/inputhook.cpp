#include "app/inputhook.h"

#include "app/signalwatch.h"
#include "bridge/deletion.h"
#include "convert/errors.h"
#include "process/process.h"

#include <pybind11/stl.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <ctime>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vela {

namespace {

// The error that ends the running wait, as errors end exec: SystemExit or KeyboardInterrupt raised
// by a callback, any error of a signal handler. On the application's thread, the lock held.
std::unique_ptr<py::error_already_set> *runningWaitError = nullptr;

void endWaitWith(py::error_already_set &error)
{
    if (!*runningWaitError)
        *runningWaitError = std::make_unique<py::error_already_set>(std::move(error));
}

bool endWaitOnExit(py::error_already_set &error)
{
    if (!(error.matches(PyExc_SystemExit) || error.matches(PyExc_KeyboardInterrupt)))
        return false;
    endWaitWith(error);
    return true;
}

// While a wait runs it is the thread's event loop: exec refuses to start inside it, and the errors
// that end a loop end the wait, without QCoreApplication::exit, which outside exec would make every
// later QEventLoop of the thread return at once.
class WaitScope {
public:
    explicit WaitScope(std::unique_ptr<py::error_already_set> &error)
        : previousHandler_(process().uncaughtErrorHandler)
    {
        runningWaitError = &error;
        ++process().loopDepth;
        setUncaughtErrorHandler(endWaitOnExit);
    }

    ~WaitScope()
    {
        setUncaughtErrorHandler(previousHandler_);
        --process().loopDepth;
        runningWaitError = nullptr;
    }

    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

private:
    UncaughtErrorHandler previousHandler_;
};

// Events run where exec could run them, and only with no Qt code below on the stack: on the
// thread of a QGuiApplication, with no loop running there and no call from Qt open.
bool canRunEvents()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread() && process().loopDepth == 0 && callbackDepth() == 0;
}

// Runs the application's events, the lock released, until fd (unless negative) has input to read,
// the timeout has passed or an error ends the wait, which it raises then; false at once where no
// events can run. It runs Qt's events itself, not a QEventLoop, whose exec returns at once for good
// after a quit or an exit called outside exec.
bool runEvents(int fd, std::optional<std::chrono::milliseconds> timeout)
{
    if (!canRunEvents())
        return false;
    std::unique_ptr<py::error_already_set> error;
    {
        WaitScope scope(error);
        SignalWatch watch(endWaitWith);
        if (PyErr_CheckSignals() != 0) // a signal that came before the watch began
            throw py::error_already_set();
        bool done = false;
        std::optional<QSocketNotifier> input;
        if (fd >= 0) {
            input.emplace(fd, QSocketNotifier::Read);
            QObject::connect(&*input, &QSocketNotifier::activated, [&done] { done = true; });
        }
        QTimer limit;
        if (timeout) {
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, [&done] { done = true; });
            limit.start(*timeout);
        }
        withLockReleased([&] {
            while (!done && !error) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                // Outside a running QEventLoop, Qt defers the deleteLater calls made outside its
                // events (Python's, at the prompt) until one runs; this wait stands for it.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        });
    }
    deletePendingApplication();
    if (error)
        throw std::move(*error);
    return true;
}

// The thread where Python runs signal handlers, known without running Python code in the hook,
// which would run a pending SIGINT's handler.
unsigned long pythonMainThread = 0;

// Whether a SIGINT waits for Python's handler; it goes on waiting.
bool interruptPending()
{
    if (!PyOS_InterruptOccurred())
        return false;
    PyErr_SetInterruptEx(SIGINT);
    return true;
}

// Sends SIGINT to Python's main thread in a few milliseconds, when readline waits for input again;
// false where Python does not handle SIGINT, so that no KeyboardInterrupt can come of it.
bool interruptSoon()
{
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)
        return false;
    static const std::optional<timer_t> timer = [] () -> std::optional<timer_t> {
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGINT;
        event._sigev_un._tid = gettid(); // glibc names the target thread's field only so
        timer_t made;
        if (timer_create(CLOCK_MONOTONIC, &event, &made) != 0)
            return std::nullopt;
        return made;
    }();
    itimerspec soon{};
    soon.it_value.tv_nsec = 10'000'000;
    return timer && timer_settime(*timer, 0, &soon, nullptr) == 0;
}

// Python's prompt and input() read a line through readline, which raises KeyboardInterrupt only for
// a SIGINT that interrupts its own wait for input (select in the readline module, read in stdio)
// and runs the hook after every wait, an interrupted one too (errno then is EINTR). So while SIGINT
// is pending the hook returns at once, and a SIGINT that came elsewhere (while the hook ran the
// events, or turned into KeyboardInterrupt in a callback) is sent again, to interrupt the next wait;
// a handler of one's own for SIGINT that raises then runs twice.
void runForPrompt(bool waitInterrupted)
{
    try {
        if (interruptPending()) {
            if (!waitInterrupted)
                interruptSoon();
            return;
        }
        runEvents(STDIN_FILENO, std::nullopt);
    } catch (py::error_already_set &error) {
        if (!(error.matches(PyExc_KeyboardInterrupt) && interruptSoon()))
            printWithTraceback(error);
    } catch (...) {
        py::error_already_set error = currentAsPythonError();
        printWithTraceback(error);
    }
}

bool hasInput(int fd)
{
    pollfd input{fd, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

// Python's input hook: called with the lock released by readline, held by some other callers. It
// waits on stdin only when that is a terminal, as a pipe's lines may wait in stdio's buffer. Readline
// runs it after a wait that found input too: it returns at once then, as input that a Ctrl-C
// discards before readline reads it would leave readline waiting where no SIGINT reaches.
int inputHook()
{
    const bool waitInterrupted = errno == EINTR;
    if (interpreterAlive() && !hasInput(STDIN_FILENO)) {
        py::gil_scoped_acquire lock;
        if (isatty(STDIN_FILENO) && PyThread_get_thread_ident() == pythonMainThread)
            runForPrompt(waitInterrupted);
    }
    errno = 0; // so that the next call tells an interrupted wait from one that ended
    return 0;
}

std::optional<std::chrono::milliseconds> milliseconds(std::optional<double> seconds)
{
    if (!seconds)
        return std::nullopt;
    if (!(*seconds >= 0))
        throw py::value_error("run_events: timeout must be a number of seconds, 0 or more");
    return std::chrono::milliseconds(std::llround(std::min(*seconds * 1000, double(INT_MAX))));
}

} // namespace

void registerInputHook(py::module_ &module)
{
    pythonMainThread = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    if (!PyOS_InputHook)
        PyOS_InputHook = inputHook;
    module.def("run_events", [](std::optional<int> fd, std::optional<double> timeout) {
        if (!fd && !timeout)
            throw py::value_error("run_events: give fd, timeout or both");
        if (fd && fcntl(*fd, F_GETFD) == -1) {
            PyErr_SetFromErrno(PyExc_OSError);
            throw py::error_already_set();
        }
        return runEvents(fd.value_or(-1), milliseconds(timeout));
    }, py::arg("fd") = py::none(), py::arg("timeout") = py::none(),
       "Runs Qt's events until the file descriptor fd has input to read or timeout seconds have passed; "
       "False, at once, where no events can run (no QGuiApplication, another thread, inside exec or a callback).");
}

} // namespace vela
