// What differs between the Qt versions the module builds against, Qt 5.15 and Qt 6 (6.4 and later),
// behind one vocabulary. The only other version checks are in the files pinned to Qt's private API
// (bridge/qmldata.h, bridge/javascript.cpp, bridge/wrappers.cpp's reading of moc's tables,
// package/qmltypes.cpp, package/metabuilder.cpp); tests/compat keeps it so.
#pragma once

#include <QEvent>
#include <QHoverEvent>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QPointF>
#include <QQmlListProperty>
#include <QMetaType>
#include <QStringList>
#include <QTransform>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

#include <new>
#include <type_traits>

static_assert((QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0))
                  || QT_VERSION >= QT_VERSION_CHECK(6, 4, 0),
              "vela builds against Qt 5.15 or Qt 6.4 and later");

#if QT_VERSION_MAJOR == 5
#include <QMatrix>
#endif

namespace vela::qt {

// Qt 5 has types of its own for two kinds of values that Qt 6 holds in others: QMatrix, the 2×3
// affine matrix that Qt 6 makes a QTransform, and QList<QString>, which Qt 6's QStringList is.
// Each is described once under the names below, which in Qt 6 stand for placeholders no value
// has; there only their factories remain, making AffineMatrix and QStringList values.
constexpr bool hasDistinctLegacyTypes = QT_VERSION_MAJOR == 5;
#if QT_VERSION_MAJOR == 5
using LegacyMatrix = QMatrix;
using LegacyStringList = QList<QString>;
using AffineMatrix = QMatrix;
#else
template <class Successor>
struct Folded {};
using LegacyMatrix = Folded<QTransform>;
using LegacyStringList = Folded<QStringList>;
using AffineMatrix = QTransform;
#endif

// Where a hover event points, in the item's coordinates.
inline QPointF hoverPosition(const QHoverEvent &event)
{
#if QT_VERSION_MAJOR == 5
    return event.posF();
#else
    return event.position();
#endif
}

// The folder of the QML modules installed with Qt.
inline QString qmlImportsPath()
{
#if QT_VERSION_MAJOR == 5
    return QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath);
#else
    return QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
#endif
}

// A QVariant of the type with the given id, copied from the value at copy (or default-constructed
// when copy is null).
inline QVariant variantOf(int typeId, const void *copy)
{
#if QT_VERSION_MAJOR == 5
    return QVariant(typeId, copy);
#else
    return QVariant(QMetaType(typeId), copy);
#endif
}

// The id of the type Qt knows by this name, 0 when none.
inline int typeIdOf(const QByteArray &name)
{
#if QT_VERSION_MAJOR == 5
    return QMetaType::type(name);
#else
    return QMetaType::fromName(name).id();
#endif
}

inline QMetaType::TypeFlags typeFlags(int typeId)
{
#if QT_VERSION_MAJOR == 5
    return QMetaType::typeFlags(typeId);
#else
    return QMetaType(typeId).flags();
#endif
}

inline const char *typeName(int typeId)
{
#if QT_VERSION_MAJOR == 5
    return QMetaType::typeName(typeId);
#else
    return QMetaType(typeId).name();
#endif
}

// Whether the value converts to the type with the given id, and that conversion in place.
inline bool canConvert(const QVariant &value, int typeId)
{
#if QT_VERSION_MAJOR == 5
    return value.canConvert(typeId);
#else
    return value.canConvert(QMetaType(typeId));
#endif
}

inline bool convert(QVariant &value, int typeId)
{
#if QT_VERSION_MAJOR == 5
    return value.convert(typeId);
#else
    return value.convert(QMetaType(typeId));
#endif
}

// Replaces the value of the given type at where with a copy of the one at copy.
inline void reconstruct(int typeId, void *where, const void *copy)
{
#if QT_VERSION_MAJOR == 5
    QMetaType::destruct(typeId, where);
    QMetaType::construct(typeId, where, copy);
#else
    const QMetaType type(typeId);
    type.destruct(where);
    type.construct(where, copy);
#endif
}

// The flag of types whose values may be moved in memory without their constructors.
#if QT_VERSION_MAJOR == 5
constexpr QMetaType::TypeFlag relocatable = QMetaType::MovableType;
#else
constexpr QMetaType::TypeFlag relocatable = QMetaType::RelocatableType;
#endif

// A vector of size elements left uninitialised, for the caller to fill at once: resize() would first
// write every element. Built on the array storage each version's containers share.
template <class T>
QVector<T> uninitialisedVector(qsizetype size)
{
    static_assert(std::is_trivially_copyable_v<T>, "the elements are filled by copying memory");
#if QT_VERSION_MAJOR == 5
    auto *storage = QTypedArrayData<T>::allocate(size_t(size));
    if (!storage)
        throw std::bad_alloc();
    storage->size = int(size);
    return QVector<T>(QArrayDataPointerRef<T>{storage});
#else
    auto [header, data] = QTypedArrayData<T>::allocate(size);
    if (!header)
        throw std::bad_alloc();
    return QVector<T>(QArrayDataPointer<T>(header, data, size));
#endif
}

inline const QMetaObject *metaObjectOf(int typeId)
{
#if QT_VERSION_MAJOR == 5
    return QMetaType::metaObjectForType(typeId);
#else
    return QMetaType(typeId).metaObject();
#endif
}

// The type id of QML's list of objects, QQmlListProperty<QObject>. Qt 5 registers it with QML's
// first engine, and finds the type of a meta-object's list property by its name until then.
inline int objectListTypeId()
{
#if QT_VERSION_MAJOR == 5
    return QMetaType::type("QQmlListProperty<QObject>");
#else
    return QMetaType::fromType<QQmlListProperty<QObject>>().id();
#endif
}

// Registers a type known by name only, such as the pointer type of a class made at run time:
// values of size bytes, constructed and destroyed by the given functions. The type lives as long
// as the process.
struct RuntimeType {
    QByteArray name;
    int size;
    QMetaType::TypeFlags flags;
    const QMetaObject *meta;
    void (*destruct)(void *where);
    void *(*construct)(void *where, const void *copy); // copy may be null: default construction
};
int registerRuntimeType(const RuntimeType &type);

// Compares values of T with T's operator== when Qt compares two QVariants of T. Qt 6 finds the
// operator by itself.
template <class T>
void registerEquals()
{
#if QT_VERSION_MAJOR == 5
    QMetaType::registerEqualsComparator<T>();
#endif
}

// Whether a call to qt_metacall asks about a property's attributes, which only Qt 5 does.
inline bool queriesPropertyAttribute(QMetaObject::Call call)
{
#if QT_VERSION_MAJOR == 5
    return call >= QMetaObject::QueryPropertyDesignable && call <= QMetaObject::QueryPropertyUser;
#else
    Q_UNUSED(call);
    return false;
#endif
}

// The styles Qt Quick Controls can be given.
QStringList availableStyles();

// The registration behind VELA_DECLARE_NAMED_METATYPE.
#if QT_VERSION_MAJOR == 5
template <class Storage>
int registerNamedType(const char *name)
{
    using Functions = QtMetaTypePrivate::QMetaTypeFunctionHelper<Storage>;
    const QMetaType::TypeFlags flags(QtPrivate::QMetaTypeTypeFlags<Storage>::Flags);
    return registerRuntimeType(
        {name, int(sizeof(Storage)), flags | QMetaType::WasDeclaredAsMetaType, nullptr, Functions::Destruct, Functions::Construct});
}
#else
template <class Storage>
constexpr QtPrivate::QMetaTypeInterface namedInterface(const char *name)
{
    using Functions = QtPrivate::QMetaTypeForType<Storage>;
    return {0, alignof(Storage), sizeof(Storage), QtPrivate::QMetaTypeTypeFlags<Storage>::Flags, 0, nullptr, name,
            Functions::getDefaultCtr(), Functions::getCopyCtr(), Functions::getMoveCtr(), Functions::getDtor(),
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}
#endif

} // namespace vela::qt

// Declares Type to Qt's meta-type system under the given name, its values constructed, copied and
// destroyed as Storage, a type of the same layout. Like Q_DECLARE_METATYPE, it stands outside any
// namespace.
#if QT_VERSION_MAJOR == 5
#define VELA_DECLARE_NAMED_METATYPE(Type, Storage, name) \
    static_assert(sizeof(Type) == sizeof(Storage), "a meta type's values have the layout of its storage"); \
    template <> \
    struct QMetaTypeId<Type> { \
        enum { Defined = 1 }; \
        static int qt_metatype_id() \
        { \
            static const int id = vela::qt::registerNamedType<Storage>(name); \
            return id; \
        } \
    };
#else
// Qt 6 finds a type's name, construction and destruction in its interface record, which this replaces.
#define VELA_DECLARE_NAMED_METATYPE(Type, Storage, name) \
    static_assert(sizeof(Type) == sizeof(Storage), "a meta type's values have the layout of its storage"); \
    template <> \
    struct QtPrivate::QMetaTypeInterfaceWrapper<Type> { \
        static constexpr QMetaTypeInterface metaType = vela::qt::namedInterface<Storage>(name); \
    };
#endif
