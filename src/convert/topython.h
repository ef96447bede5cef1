// QVariant to Python, by type id, and the Python forms of single Qt values.
#pragma once

#include "convert/registry.h"

class QMetaObject;

namespace vela {

py::object toPython(int typeId, const QVariant &v);

py::object colorToArray(const QColor &color);
py::object jsToPython(const QJSValue &value);
py::object objectToPython(QObject *object);

py::object pyFrom(const QString &text);
py::object pyFrom(const QUrl &url);
py::object pyFrom(const QStringList &list);
py::object pyFrom(const QSize &size);
py::object pyFrom(const QTransform &transform);

} // namespace vela
