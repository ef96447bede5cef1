#include "compat/qtcompat.h"

#if QT_VERSION_MAJOR == 5
#include <QQuickStyle>
#else
#include <QDir>
#include <QLibraryInfo>
#endif

#include <cstring>
#include <new>

namespace vela::qt {

#if QT_VERSION_MAJOR == 5

int registerRuntimeType(const RuntimeType &type)
{
    return QMetaType::registerNormalizedType(type.name, type.destruct, type.construct, type.size, type.flags, type.meta);
}

#else

namespace {

// Qt 6 describes every type by an interface record that code compiled against any Qt 6 holds,
// so its layout stays as it is throughout Qt 6. A type made at run time gets its own record, with
// the functions it was registered with beside it.
struct RuntimeInterface : QtPrivate::QMetaTypeInterface {
    RuntimeType type;
};

const RuntimeType &typeOf(const QtPrivate::QMetaTypeInterface *interface)
{
    return static_cast<const RuntimeInterface *>(interface)->type;
}

} // namespace

int registerRuntimeType(const RuntimeType &type)
{
    // Qt keeps the record for the life of the process.
    auto *record = new RuntimeInterface{};
    record->type = type;
    record->revision = 0;
    record->alignment = alignof(void *);
    record->size = uint(type.size);
    record->flags = uint(type.flags | QMetaType::NeedsConstruction | QMetaType::NeedsDestruction);
    record->typeId.storeRelaxed(0);
    record->metaObjectFn = [](const QtPrivate::QMetaTypeInterface *self) { return typeOf(self).meta; };
    record->name = record->type.name.constData();
    record->defaultCtr = [](const QtPrivate::QMetaTypeInterface *self, void *where) { typeOf(self).construct(where, nullptr); };
    record->copyCtr = [](const QtPrivate::QMetaTypeInterface *self, void *where, const void *copy) {
        typeOf(self).construct(where, copy);
    };
    record->moveCtr = [](const QtPrivate::QMetaTypeInterface *self, void *where, void *moved) {
        typeOf(self).construct(where, moved);
    };
    record->dtor = [](const QtPrivate::QMetaTypeInterface *self, void *where) { typeOf(self).destruct(where); };
    // Qt 5 compares values of such types byte by byte; Qt 6 compares an enumeration's so when told.
    if (type.flags & QMetaType::IsEnumeration)
        record->equals = [](const QtPrivate::QMetaTypeInterface *self, const void *a, const void *b) {
            return std::memcmp(a, b, self->size) == 0;
        };
    return QMetaType(record).id();
}

#endif

// Qt 6 no longer lists the styles: they are the modules QtQuick/Controls/<Style> on the QML import
// paths (the environment's first, then Qt's own), whose names start with a capital ("impl" holds
// the shared implementation).
QStringList availableStyles()
{
#if QT_VERSION_MAJOR == 5
    return QQuickStyle::availableStyles();
#else
    QStringList paths;
    for (const char *variable : {"QML_IMPORT_PATH", "QML2_IMPORT_PATH"})
        paths += qEnvironmentVariable(variable).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    paths += QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    QStringList styles;
    for (const QString &path : paths) {
        const QDir controls(path + QStringLiteral("/QtQuick/Controls"));
        for (const QString &name : controls.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (name.front().isUpper() && controls.exists(name + QStringLiteral("/qmldir")) && !styles.contains(name))
                styles += name;
    }
    return styles;
#endif
}

} // namespace vela::qt
