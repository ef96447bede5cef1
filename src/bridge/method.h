// Calling a Qt object's methods, slots and signals through its meta-object.
#pragma once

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

void registerMethod(py::module_ &types);

} // namespace vela
