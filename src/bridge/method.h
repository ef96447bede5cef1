// Calling a Qt object's methods, slots and signals through its meta-object.
#pragma once

#include "convert/errors.h"
#include "convert/python.h"

#include <QMetaMethod>
#include <QPointer>
#include <QVector>

namespace vela {

// The methods and slots of one name of one object, in meta-method index order.
struct Method {
    QPointer<QObject> object;
    QVector<QMetaMethod> methodList;
};

bool argumentsMatch(const QMetaMethod &method, const py::args &args);
py::object callMetaMethod(QObject *object, const QMetaMethod &method, const py::args &args, const py::kwargs &kwargs);

// The object behind a Method or Signal, alive and on the calling thread, or RuntimeError.
QObject *liveTarget(const QPointer<QObject> &object, const char *className);

// Calls of the class's instances go straight to call through the type's call slot, without the
// dispatch of the bound __call__ (kept for help and explicit calls), which first copies the
// arguments into a new tuple and dictionary.
template <class T, py::object (*call)(const T &, const py::args &, const py::kwargs &)>
void callThroughSlot(py::class_<T> &cls, const char *signature)
{
    static const char *const callSignature = signature;
    auto *type = reinterpret_cast<PyTypeObject *>(cls.ptr());
    type->tp_call = [](PyObject *self, PyObject *args, PyObject *kwargs) -> PyObject * {
        try {
            const T &target = *reinterpret_cast<py::detail::instance *>(self)->get_value_and_holder().template value_ptr<T>();
            return slotResult(call(target, py::reinterpret_borrow<py::args>(args), py::reinterpret_borrow<py::kwargs>(kwargs)),
                              callSignature);
        } catch (...) {
            raiseAsPythonError();
            return nullptr;
        }
    };
    PyType_Modified(type);
}

void registerMethod(py::module_ &types);

} // namespace vela
