// The one use of Qt's private API: QMetaObjectBuilder (QtCore/private/qmetaobjectbuilder_p.h) is
// the only way to build a QMetaObject at run time. It relies on the builder's interface as Qt 5.15
// and Qt 6.4 ship it (addEnumerator, addSignal, addSlot, addProperty with a notifier index, a property
// typed by an enumerator flagged as such, toMetaObject allocating one block that stays valid until
// freed).
#include "package/metabuilder.h"

#include <QtCore/private/qmetaobjectbuilder_p.h>

static_assert((QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(5, 16, 0))
                  || (QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)),
              "QMetaObjectBuilder is used as Qt 5.15 and Qt 6.4 have it");

namespace vela {

const QMetaObject *buildMetaObject(const MetaDescription &description)
{
    QMetaObjectBuilder builder;
    builder.setClassName(description.className);
    builder.setSuperClass(description.superClass);
    for (const MetaDescription::Enumerator &enumerator : description.enumerators) {
        QMetaEnumBuilder built = builder.addEnumerator(enumerator.name);
        built.setIsScoped(true);
        for (const auto &[key, value] : enumerator.keys)
            built.addKey(key, value);
    }
    for (const MetaDescription::Signal &signal : description.signalList)
        builder.addSignal(signal.signature).setParameterNames(signal.parameterNames);
    for (const MetaDescription::Slot &slot : description.slotList) {
        QMetaMethodBuilder method = builder.addSlot(slot.signature);
        method.setParameterNames(slot.parameterNames);
        if (!slot.returnType.isEmpty())
            method.setReturnType(slot.returnType);
    }
    for (const MetaDescription::Property &property : description.properties) {
        QMetaPropertyBuilder built = builder.addProperty(property.name, property.type, property.notifySignal);
        built.setWritable(property.writable);
        built.setScriptable(true);
        built.setStored(true);
        built.setDesignable(true);
        built.setEnumOrFlag(property.enumeration);
    }
    return builder.toMetaObject();
}

} // namespace vela
