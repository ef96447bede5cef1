// Python references that Qt objects hold for Python code: a connection's callable, a canvas's
// painter, an engine's image provider, the values of a model or of a vela.Object's properties. The garbage collector cannot see them, so a Python object
// whose own methods are connected to the scene of a view it owns would form a cycle it never frees.
// Each such reference is registered under the Qt object that holds it, and the wrapper owning the
// tree that object is in reports it to the collector (see collection.cpp).
#pragma once

#include "convert/carried.h"

#include <QObject>

#include <functional>

namespace vela {

// Registers references under their holder, the Qt object that deletes them, for as long as it
// lives. Declare it after what it registers, so that it unregisters before the references go.
class HeldReference {
public:
    // Calls visit on each reference, as Py_VISIT does, on the holder's thread with the interpreter
    // lock held: for a holder of many references, such as a model's rows.
    using Visitor = std::function<int(visitproc visit, void *arg)>;

    HeldReference(const QObject *holder, const Carried &reference);
    HeldReference(const QObject *holder, Visitor visitor);
    ~HeldReference();
    HeldReference(const HeldReference &) = delete;
    HeldReference &operator=(const HeldReference &) = delete;

    int visit(visitproc visit, void *arg) const { return visitor_(visit, arg); }

private:
    const QObject *holder_;
    Visitor visitor_;
};

// Calls visit on each reference registered under holder, for a tp_traverse function: the caller
// holds the interpreter lock; the first non-zero result of visit is returned.
int visitHeldReferences(const QObject *holder, visitproc visit, void *arg);

} // namespace vela
