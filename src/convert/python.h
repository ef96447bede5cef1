// Common includes for code that talks to Python and numpy.
#pragma once

#include <pybind11/pybind11.h>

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
inline bool interpreterAlive() { return Py_IsInitialized() && !_Py_IsFinalizing(); }

// A Python reference that Qt code may copy and destroy on any thread: copies and releases take
// the interpreter lock, and a release after the interpreter is gone leaks instead of crashing.
class Carried {
public:
    Carried() = default;
    explicit Carried(py::object object) : object_(std::move(object)) {}
    Carried(const Carried &other) { *this = other; }
    Carried(Carried &&other) noexcept = default;
    Carried &operator=(const Carried &other);
    Carried &operator=(Carried &&other) noexcept;
    ~Carried() { reset(); }

    // A new reference to the carried object; the caller holds the lock.
    py::object get() const { return object_; }
    const py::object &ref() const { return object_; }
    bool empty() const { return !object_; }
    void reset();

private:
    py::object object_;
};

} // namespace vela
