// Common includes for code that talks to Python and numpy, and the small helpers every layer uses.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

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

// The name of an object's Python type, as error messages show it.
inline std::string typeName(py::handle object) { return Py_TYPE(object.ptr())->tp_name; }

// ValueError "Object not callable" unless the object can be called.
void requireCallable(py::handle object);

} // namespace vela
