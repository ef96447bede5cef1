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
    if (!setWakeupFd(previous_)) {
        PyErr_WriteUnraisable(setWakeupFd_.ptr());
        setWakeupFd(-1);
    }
}

SignalWatch::Descriptor::~Descriptor()
{
    if (fd >= 0)
        close(fd);
}

bool SignalWatch::setWakeupFd(int fd) noexcept
{
    PyObject *previous = PyObject_CallFunction(setWakeupFd_.ptr(), "i", fd);
    Py_XDECREF(previous);
    return previous;
}

void SignalWatch::runHandlers()
{
    char bytes[64];
    while (read(read_.fd, bytes, sizeof bytes) > 0) {
    }
    callFromQt([this] {
        if (PyErr_CheckSignals() != 0) {
            py::error_already_set error;
            handlerFailed_(error);
        }
    });
}

} // namespace vela
