#define VELA_IMPORT_NUMPY
#include "convert/python.h"

#include "convert/internals.h"
#include "process/process.h"

namespace vela {

void importNumpy()
{
    if (_import_array() < 0) {
        PyErr_Print();
        // The module entry turns a standard exception into an ImportError with its text.
        throw std::runtime_error("numpy.core.multiarray failed to import");
    }
}

bool interpreterAlive()
{
    return !process().pythonClosed.load(std::memory_order_relaxed) && Py_IsInitialized() && !internals::isFinalizing();
}

void stopEnteringPython() { process().pythonClosed = true; }

void requireCallable(py::handle object)
{
    if (!object || !PyCallable_Check(object.ptr()))
        throw std::invalid_argument("Object not callable");
}

} // namespace vela
