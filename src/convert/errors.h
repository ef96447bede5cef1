// Python errors raised while Qt is on the stack never unwind through Qt. A bound call that can make
// Qt run Python code (emitting, invoking, writing a property, converting) opens a CallbackErrors
// scope; errors raised in callbacks meanwhile are kept there and re-raised once Qt has returned.
#pragma once

#include "convert/python.h"

#include <memory>
#include <string>

namespace vela {

class CallbackErrors {
public:
    CallbackErrors();
    ~CallbackErrors();
    CallbackErrors(const CallbackErrors &) = delete;
    CallbackErrors &operator=(const CallbackErrors &) = delete;

    // Raises the first error kept by this scope, if any.
    void rethrow();

private:
    friend bool keepForCaller();
    std::unique_ptr<py::error_already_set> error_;
    CallbackErrors *outer_;
};

// For catch (...) handlers at a Qt entry point; the lock must be held. The exception becomes a
// Python error, which the innermost open scope keeps; without one, the uncaught-error handler
// may claim it (the event loop takes SystemExit), else it is printed with its traceback through
// sys.excepthook and the program goes on.
void reportCallbackError();

// For catch (...) handlers: the exception being handled, as a fetched Python error.
py::error_already_set currentAsPythonError();

// Prints the error with its traceback through sys.excepthook.
void printWithTraceback(py::error_already_set &error);

// Claims an error no bound call waits for; answers whether it did. Set by the event loop.
using UncaughtErrorHandler = bool (*)(py::error_already_set &error);
void setUncaughtErrorHandler(UncaughtErrorHandler handler);

// For catch (...) handlers of functions Python calls directly (type slots), after letThreadExitPass:
// the exception becomes the current Python error, translated as pybind11 translates the exceptions
// of bound functions.
void raiseAsPythonError() noexcept;

// For catch (...) handlers: raises the exception being handled as the Python error it becomes, with
// the note added (BaseException.add_note: Python's traceback shows it under the message).
[[noreturn]] void rethrowWithNote(const std::string &note);

// Runs fn; an exception it raises gets the note that describe() gives, asked for only then.
template <class Fn, class Describe>
decltype(auto) withNote(Fn &&fn, Describe &&describe)
{
    try {
        return fn();
    } catch (...) {
        rethrowWithNote(describe());
    }
}

// The result of a type slot standing in for a bound function: an empty result raises the TypeError
// pybind11 raises for a result it cannot convert, naming the function by its signature.
PyObject *slotResult(py::object result, const char *signature);

// The same for converters that Qt runs: without an open scope the error is dropped.
void dropConverterError();

// How many Qt entry points into Python are open on this thread: while any is, Qt code is on the
// stack below the running Python code.
int callbackDepth();

// Re-entry from Qt into Python nests C frames of Qt, QML and the interpreter for every level; it
// stops here, well before the C stack does, with RecursionError in the innermost call.
constexpr int maxCallbackDepth = 100;

// Told, on its thread, each time the outermost Qt entry into Python there has ended, with the lock
// still held: the asyncio loop looks there for work that Python code gave it from a Qt callback.
class CallbacksObserver {
public:
    virtual void outermostCallbackEnded() noexcept = 0;

protected:
    ~CallbacksObserver() = default;
};

// Sets this thread's observer (nullptr for none); answers the previous one.
CallbacksObserver *observeCallbacks(CallbacksObserver *observer);

class CallbackScope {
public:
    CallbackScope();
    ~CallbackScope();
    CallbackScope(const CallbackScope &) = delete;
    CallbackScope &operator=(const CallbackScope &) = delete;
};

// Runs fn at a Qt entry point with the interpreter lock held; nothing escapes into Qt.
template <class Fn>
void callFromQt(Fn &&fn) noexcept
{
    withInterpreter([&] {
        try {
            CallbackScope scope;
            fn();
        } catch (...) {
            reportCallbackError();
        }
    });
}

} // namespace vela
