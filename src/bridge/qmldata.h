// The one place that reads QML's private state: the record of an object (QQmlData and its property
// cache), which alone tells whether a property has a binding, which a write from Python removes as
// QML's own writes do; and the engine's JavaScript stack and exceptions (javascript.cpp).
#pragma once

#include <QtGlobal>

// Read as Qt 5.15 and Qt 6.4 lay these classes out.
static_assert((QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(5, 16, 0))
                  || (QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)),
              "bridge/qmldata.h reads the private QQmlData of Qt 5.15 and Qt 6.4");

#include <QtQml/private/qjsvalue_p.h>
#include <QtQml/private/qqmldata_p.h>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qqmlpropertycache_p.h>

namespace vela {

// Whether writing the property of the given meta-object index may remove a binding: the property
// has one, or it is an alias, whose target may have one. An object QML never saw has neither.
inline bool writeMayRemoveBinding(const QObject &object, int propertyIndex)
{
    const QQmlData *data = QQmlData::get(&object);
    if (!data)
        return false;
    if (data->hasBindingBit(propertyIndex))
        return true;
    const QQmlPropertyData *property = data->propertyCache ? data->propertyCache->property(propertyIndex) : nullptr;
    return property && property->isAlias();
}

} // namespace vela
