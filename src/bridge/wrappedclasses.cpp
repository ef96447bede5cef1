#include "bridge/wrappedclasses.h"

#include "process/process.h"

#include <cstring>

namespace vela {

void recordWrappedClass(const QMetaObject &meta, const std::type_info &type)
{
    process().wrappedClasses.push_back({&meta, &type});
}

const std::type_info *registeredType(const QObject *object)
{
    const std::vector<WrappedClass> &wrapped = process().wrappedClasses;
    const std::type_info &own = typeid(*object);
    for (const WrappedClass &recorded : wrapped)
        if (*recorded.type == own)
            return recorded.type;
    // QML makes its elements as subclasses of the registered types, and adds meta-objects for
    // the properties and functions declared in QML: those are skipped.
    const QMetaObject *meta = object->metaObject();
    while (meta && std::strstr(meta->className(), "_QML_"))
        meta = meta->superClass();
    for (const WrappedClass &recorded : wrapped)
        if (recorded.meta == meta)
            return recorded.type;
    return nullptr;
}

} // namespace vela
