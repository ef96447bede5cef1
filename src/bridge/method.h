// Calling a Qt object's methods, slots and signals through its meta-object.
#pragma once

#include "convert/errors.h"
#include "convert/internals.h"

#include <QMetaMethod>
#include <QPointer>
#include <QVector>

#include <functional>
#include <string>
#include <vector>

namespace vela {

// The methods and slots of one name of one object, in meta-method index order.
struct Method {
    QPointer<QObject> object;
    QVector<QMetaMethod> methodList;
};

bool argumentsMatch(const QMetaMethod &method, const py::args &args);
// Calls the method with the arguments converted to its parameter types.
py::object callMetaMethod(QObject *object, const QMetaMethod &method, const py::args &args, const py::kwargs &kwargs);

// The arguments converted to the method's parameter types, each in its storage (convert/qtvalue.h),
// for a call made later on another thread: the errors of callMetaMethod, their note naming the
// object as describeObject() does (asked for only then, as the object may be gone by then).
std::vector<QVariant> convertedArguments(const QMetaMethod &method, const py::args &args, const py::kwargs &kwargs,
                                         const std::function<std::string()> &describeObject);

// The object behind a Method or Signal, alive and on the calling thread, or RuntimeError: naming
// the member used, or only the kind of member (Method, Signal) given as className.
QObject *liveTarget(const QPointer<QObject> &object, const char *className, const QMetaMethod &member);
QObject *liveTarget(const QPointer<QObject> &object, const char *className);

// Sets type slots of a class once its members are defined. Defining __call__ or __getattr__ points
// the slot at CPython's generic dispatch, so the slots cannot be set before (py::custom_type_setup).
template <class Set>
void overrideSlots(py::handle cls, Set set)
{
    auto *type = reinterpret_cast<PyTypeObject *>(cls.ptr());
    set(type);
    PyType_Modified(type);
}

// The call slot of a class whose instances are called: calls go straight to call, without the
// dispatch of the bound __call__ (kept for help and explicit calls), which first copies the
// arguments into a new tuple and dictionary.
template <class T, py::object (*call)(const T &, const py::args &, const py::kwargs &), const char *signature>
void callThroughSlot(PyTypeObject *type)
{
    type->tp_call = [](PyObject *self, PyObject *args, PyObject *kwargs) -> PyObject * {
        try {
            return slotResult(call(internals::valueOf<T>(self), py::reinterpret_borrow<py::args>(args),
                                   py::reinterpret_borrow<py::kwargs>(kwargs)),
                              signature);
        } catch (...) {
            letThreadExitPass();
            raiseAsPythonError();
            return nullptr;
        }
    };
}

void registerMethod(py::module_ &types);

} // namespace vela
