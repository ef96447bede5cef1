// While the event loop runs with the interpreter lock released, no Python code notices a signal, so
// Ctrl-C would wait for the loop to end. Python's C-level handler also writes to its wake-up
// descriptor: during exec that is a pipe the loop watches, and the loop then runs the handlers.
// Signals without a Python handler (SIGTERM by default, SIGINT set to SIG_DFL) are not affected.
#pragma once

#include "convert/python.h"

#include <QSocketNotifier>

#include <memory>

namespace vela {

class SignalWatch {
public:
    // What becomes of an error a handler raised: exec ends its loop with it.
    using ErrorSink = void (*)(py::error_already_set &error);

    // The lock is held. Handlers run on Python's main thread only, so only a loop there is watched.
    explicit SignalWatch(ErrorSink handlerFailed);

    // The lock is held. The previous descriptor comes back before the pipe closes, so that no signal
    // is written to a stale descriptor; if it was closed meanwhile, Python says so and none is set.
    // One set during the loop by someone else stays.
    ~SignalWatch();

    SignalWatch(const SignalWatch &) = delete;
    SignalWatch &operator=(const SignalWatch &) = delete;

private:
    struct Descriptor {
        int fd = -1;
        ~Descriptor();
    };

    // Answers the descriptor set before, or -2 if Python refused (its error set).
    int setWakeupFd(int fd) noexcept;
    void runHandlers();

    ErrorSink handlerFailed_;
    Descriptor read_;
    Descriptor write_;
    std::unique_ptr<QSocketNotifier> notifier_;
    py::object setWakeupFd_; // signal.set_wakeup_fd, once the pipe is watched
    int previous_ = -1;
};

} // namespace vela
