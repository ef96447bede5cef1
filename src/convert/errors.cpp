#include "convert/errors.h"

#include "convert/internals.h"
#include "process/process.h"

#include <utility>

namespace vela {

namespace {

// The state of each thread that every call between Qt and Python asks for. The initial-exec model
// reads it without a call into the dynamic linker (a few bytes of the static TLS space glibc keeps
// for loaded libraries), and a constant initialiser spares the reads the check for a dynamic one.
#define VELA_FAST_TLS __attribute__((tls_model("initial-exec")))

// The innermost CallbackErrors scope open on this thread.
thread_local __constinit CallbackErrors *innermostCallbackErrors VELA_FAST_TLS = nullptr;

// How many calls from Qt into Python are open on this thread.
thread_local __constinit int openCallbacks VELA_FAST_TLS = 0;

thread_local __constinit CallbacksObserver *callbacksObserver VELA_FAST_TLS = nullptr;

} // namespace

py::error_already_set currentAsPythonError()
{
    try {
        throw;
    } catch (py::error_already_set &error) {
        return std::move(error);
    } catch (...) {
        try {
            internals::translateCurrentException();
        } catch (...) {
            PyErr_SetString(PyExc_RuntimeError, "Unknown C++ exception");
        }
        return py::error_already_set();
    }
}

void printWithTraceback(py::error_already_set &error)
{
    auto orNone = [](py::handle h) { return h ? py::reinterpret_borrow<py::object>(h) : py::none(); };
    try {
        py::module_::import("sys").attr("excepthook")(orNone(error.type()), orNone(error.value()), orNone(error.trace()));
    } catch (py::error_already_set &hookError) {
        hookError.discard_as_unraisable("sys.excepthook");
    } catch (...) {
        error.restore();
        PyErr_Print();
    }
}

CallbackErrors::CallbackErrors() : outer_(innermostCallbackErrors) { innermostCallbackErrors = this; }

CallbackErrors::~CallbackErrors() { innermostCallbackErrors = outer_; }

void CallbackErrors::rethrow()
{
    if (error_) {
        py::error_already_set error = std::move(*error_);
        error_.reset();
        throw error;
    }
}

bool keepForCaller()
{
    CallbackErrors *innermost = innermostCallbackErrors;
    if (!innermost || innermost->error_)
        return false;
    innermost->error_ = std::make_unique<py::error_already_set>(currentAsPythonError());
    return true;
}

void reportCallbackError()
{
    if (keepForCaller())
        return;
    py::error_already_set error = currentAsPythonError();
    const UncaughtErrorHandler claim = process().uncaughtErrorHandler;
    if (claim && claim(error))
        return;
    printWithTraceback(error);
}

int callbackDepth() { return openCallbacks; }

CallbackScope::CallbackScope()
{
    if (openCallbacks >= maxCallbackDepth) {
        PyErr_SetString(PyExc_RecursionError, "maximum recursion depth exceeded in a call from Qt");
        throw py::error_already_set();
    }
    ++openCallbacks;
}

CallbacksObserver *observeCallbacks(CallbacksObserver *observer) { return std::exchange(callbacksObserver, observer); }

CallbackScope::~CallbackScope()
{
    if (--openCallbacks == 0 && callbacksObserver)
        callbacksObserver->outermostCallbackEnded();
}

void setUncaughtErrorHandler(UncaughtErrorHandler handler) { process().uncaughtErrorHandler = handler; }

void raiseAsPythonError() noexcept { currentAsPythonError().restore(); }

void rethrowWithNote(const std::string &note)
{
    letThreadExitPass();
    py::error_already_set error = currentAsPythonError();
    error.value().attr("add_note")(note);
    throw error;
}

PyObject *slotResult(py::object result, const char *signature)
{
    if (!result)
        PyErr_Format(PyExc_TypeError, "Unable to convert function return value to a Python type! The signature was\n\t%s",
                     signature);
    return result.release().ptr();
}

void dropConverterError()
{
    if (keepForCaller())
        return;
    currentAsPythonError(); // fetched and released: the Python error indicator is clear again
}

} // namespace vela
