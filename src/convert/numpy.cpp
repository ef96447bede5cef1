#define VELA_IMPORT_NUMPY
#include "convert/python.h"

namespace vela {

void importNumpy()
{
    if (_import_array() < 0) {
        PyErr_Print();
        // The module entry turns a standard exception into an ImportError with its text.
        throw std::runtime_error("numpy.core.multiarray failed to import");
    }
}

Carried &Carried::operator=(const Carried &other)
{
    if (this == &other)
        return *this;
    if (!interpreterAlive()) {
        object_.release();
        return *this;
    }
    py::gil_scoped_acquire gil;
    object_ = other.object_;
    return *this;
}

Carried &Carried::operator=(Carried &&other) noexcept
{
    if (this != &other) {
        reset();
        object_ = py::reinterpret_steal<py::object>(other.object_.release());
    }
    return *this;
}

void Carried::reset()
{
    if (!object_)
        return;
    if (!interpreterAlive()) {
        object_.release(); // the interpreter is gone: leaking is the only safe choice
        return;
    }
    py::gil_scoped_acquire gil;
    object_ = py::object();
}

} // namespace vela
