// Common includes for code that talks to Python and numpy, and the small helpers every layer uses.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#ifdef __GLIBCXX__
#include <cxxabi.h>
#endif

#define PY_ARRAY_UNIQUE_SYMBOL vela_ARRAY_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#ifndef VELA_IMPORT_NUMPY
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>

namespace py = pybind11;

namespace vela {

// Binds numpy's array interface table; on failure prints numpy's error and throws.
void importNumpy();

// False once the interpreter is gone or shutting down: code that Qt runs then must not touch Python.
bool interpreterAlive();

// Called at interpreter exit, before finalisation begins: from then on no Qt code enters Python,
// so a Qt thread never waits for the interpreter lock while the interpreter finalises.
void stopEnteringPython();

// Runs fn with the interpreter lock held, unless the interpreter is gone; whether it ran.
template <class Fn>
bool withInterpreter(Fn &&fn)
{
    if (!interpreterAlive())
        return false;
    py::gil_scoped_acquire gil;
    fn();
    return true;
}

// In a catch (...) handler, first: CPython ends a daemon thread that re-takes the interpreter lock
// during finalisation with pthread_exit, whose forced unwinding no handler may stop; any other
// exception returns here, still being handled.
inline void letThreadExitPass()
{
#ifdef __GLIBCXX__
    try {
        throw;
    } catch (abi::__forced_unwind &) {
        throw;
    } catch (...) {
    }
#endif
}

// Runs fn with the interpreter lock released, re-taken before its result or exception comes back.
// The lock is re-taken in ordinary code, not in a destructor: CPython ends a daemon thread that
// re-takes it during finalisation with pthread_exit, whose forced unwinding must pass through (in a
// noexcept destructor it calls std::terminate). The calling thread must hold the lock.
template <class Fn>
auto withLockReleased(Fn &&fn) -> std::invoke_result_t<Fn &>
{
    using Result = std::invoke_result_t<Fn &>;
    if constexpr (std::is_void_v<Result>) {
        withLockReleased([&] {
            fn();
            return true;
        });
    } else {
        std::optional<Result> result;
        std::exception_ptr error;
        PyThreadState *const thread = PyEval_SaveThread();
        try {
            result.emplace(fn());
#ifdef __GLIBCXX__
        } catch (abi::__forced_unwind &) {
            throw; // the thread is ending: it must not wait for the lock on its way out
#endif
        } catch (...) {
            error = std::current_exception();
        }
        PyEval_RestoreThread(thread);
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// The name of an object's Python type, as error messages show it.
inline std::string typeName(py::handle object) { return Py_TYPE(object.ptr())->tp_name; }

// ValueError "Object not callable" unless the object can be called.
void requireCallable(py::handle object);

} // namespace vela
