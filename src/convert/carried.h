// A Python reference that Qt code may copy and destroy on any thread.
#pragma once

#include "convert/python.h"

namespace vela {

// Copies and releases take the interpreter lock, and a release after the interpreter is gone
// leaks instead of crashing.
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
