/*
 * Lets Python's signal handlers run during a Qt event loop by routing the wake-up bytes through a
 * non-blocking pipe. The constructor installs the pipe's write end and puts a notifier on its read
 * end. Each activation empties the pipe, passes the bytes on to the earlier descriptor, if there
 * was one, and then runs the handlers.
 */
#include "app/signalwatch.h"

#include "convert/errors.h"

#include <QCoreApplication>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace vela {

SignalWatch::SignalWatch(ErrorSink handlerFailed) : handlerFailed_(handlerFailed)
{
    QCoreApplication *app = QCoreApplication::instance();
    py::module_ threading = py::module_::import("threading");
    // Returning here leaves setWakeupFd_ empty, which tells the destructor that there is nothing
    // to undo.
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

SignalWatch::~SignalWatch()
{
    if (!setWakeupFd_)
        return;
    // With previous_ 5 and write_.fd 9, an answer of 9 means that 5 stays set; an answer of 12
    // means that someone else's descriptor was replaced, so 12 is set again.
    const int current = setWakeupFd(previous_);
    if (current == -2) {
        PyErr_WriteUnraisable(setWakeupFd_.ptr());
        setWakeupFd(-1);
    } else if (current != write_.fd) {
        setWakeupFd(current); // taken over during the loop (asyncio's signal handlers): still needed
    }
}

SignalWatch::Descriptor::~Descriptor()
{
    if (fd >= 0)
        close(fd);
}

int SignalWatch::setWakeupFd(int fd) noexcept
{
    PyObject *previous = PyObject_CallFunction(setWakeupFd_.ptr(), "i", fd);
    if (!previous)
        return -2;
    const int answer = int(PyLong_AsLong(previous));
    Py_DECREF(previous);
    return answer;
}

void SignalWatch::runHandlers()
{
    char bytes[64];
    ssize_t count;
    // Reads until the pipe is empty, as leftover bytes would activate the notifier again.
    while ((count = read(read_.fd, bytes, sizeof bytes)) > 0) {
        // The descriptor set before the loop (asyncio's self-pipe) learns of the signals too; a full
        // pipe has signals to read already.
        if (previous_ >= 0 && write(previous_, bytes, size_t(count)) < 0)
            continue;
    }
    callFromQt([this] {
        if (PyErr_CheckSignals() != 0) {
            py::error_already_set error;
            handlerFailed_(error);
        }
    });
}

} // namespace vela
