// Python references that Qt objects hold for Python code: a connection's callable, a canvas's
// painter, an engine's image provider. The garbage collector cannot see them, so a Python object
// whose own methods are connected to the scene of a view it owns would form a cycle it never frees.
// Each such reference is registered under the Qt object that holds it, and the wrapper owning the
// tree that object is in reports it to the collector (see collection.cpp).
#pragma once

#include "convert/carried.h"

#include <QObject>

namespace vela {

// Registers a reference under its holder, the Qt object that deletes it, for as long as it lives.
// Declare it after the Carried it registers, so that it unregisters before the reference goes.
class HeldReference {
public:
    HeldReference(const QObject *holder, const Carried &reference);
    ~HeldReference();
    HeldReference(const HeldReference &) = delete;
    HeldReference &operator=(const HeldReference &) = delete;

private:
    const QObject *holder_;
    const Carried *reference_;
};

// Calls visit on each reference registered under holder, for a tp_traverse function: the caller
// holds the interpreter lock; the first non-zero result of visit is returned.
int visitHeldReferences(const QObject *holder, visitproc visit, void *arg);

} // namespace vela
