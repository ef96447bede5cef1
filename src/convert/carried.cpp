/*
 * Copies and drops the Python reference inside withInterpreter; where that returns false, the
 * pointer is let go without touching its count.
 */
#include "convert/carried.h"

namespace vela {

Carried &Carried::operator=(const Carried &other)
{
    if (this == &other)
        return *this;
    if (!withInterpreter([&] { object_ = other.object_; }))
        object_.release();
    return *this;
}

Carried &Carried::operator=(Carried &&other) noexcept
{
    if (this != &other) {
        reset();
        // reset() has left object_ null, so this assignment drops no reference.
        object_ = py::reinterpret_steal<py::object>(other.object_.release());
    }
    return *this;
}

void Carried::reset()
{
    if (!object_)
        return;
    if (!withInterpreter([&] { object_ = py::object(); }))
        object_.release(); // the interpreter is gone: leaking is the only safe choice
}

} // namespace vela
