// Python classes that are Qt classes: a subclass of vela.Object declares properties, signals and
// slots in its body, from which a meta-object is built, and its instances are PythonObjects, real
// QObjects that QML reads, writes, binds to and calls.
#pragma once

#include "bridge/heldreferences.h"
#include "convert/carried.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <vector>

namespace vela {

// The type of a property, a parameter or a result.
struct MemberType {
    enum Kind {
        Value,  // a Qt value type (int, QString, QPointF...), stored as its QVariant
        Any,    // any Python value: JavaScript arrays and objects for lists and dicts
        Object, // an instance of a vela.Object subclass
        None,   // no result
    };
    Kind kind = None;
    int typeId = QMetaType::Void;
    QByteArray typeName;
    py::object objectClass; // for Object: the class values must be instances of
};

struct ObjectClass;

struct PropertySpec {
    QByteArray name;
    MemberType type;
    bool readonly;
    QVariant initial;
    py::object initialPython;
    int notifyMethod; // index into ObjectClass::methods
};

struct MethodSpec {
    QByteArray name;
    py::object pythonName; // interned, for calls
    bool isSignal;
    std::vector<MemberType> parameters;
    MemberType result;
    const QMetaObject *level = nullptr; // the meta-object that declares it
    int localSignal = -1;               // for signals: the index among the signals of level
    int absoluteIndex = -1;             // the meta-method index
};

// What one Python class declares, with what its bases declare before it, in the order of the
// meta-object's members past QObject's. Classes and their descriptions live as long as the process.
struct ObjectClass {
    QByteArray className;
    const QMetaObject *meta = nullptr;
    const ObjectClass *base = nullptr;
    py::object pythonClass;
    std::vector<PropertySpec> properties;
    std::vector<MethodSpec> methods;
    int pointerTypeId = 0;
    int listTypeId = 0;

    bool derivesFrom(const ObjectClass &other) const;
};

// The QObject behind every vela.Object instance.
class PythonObject : public QObject {
public:
    explicit PythonObject(const ObjectClass &objectClass);
    ~PythonObject() override;

    // QML allocates the objects it makes with room for its own data after them, so they are freed
    // without the size of this class.
    static void operator delete(void *memory) { ::operator delete(memory); }

    const QMetaObject *metaObject() const override;
    void *qt_metacast(const char *className) override;
    int qt_metacall(QMetaObject::Call call, int id, void **argv) override;

    const ObjectClass &objectClass() const { return class_; }

    // An instance that QML made keeps its Python object for as long as it lives.
    void keepPythonSelf(py::object self);

    py::object readProperty(int index) const;
    void writeProperty(int index, py::handle value);

private:
    // The Python object of this object, or RuntimeError when it is gone.
    py::object pythonSelf();
    void readForQt(int index, void *target);
    void writeFromQt(int index, const void *source);
    void invoke(int index, void **argv);
    void callSlot(const MethodSpec &method, void **argv);
    void emitSignal(const MethodSpec &method, void **argv);
    void notify(const PropertySpec &property);

    const ObjectClass &class_;
    std::vector<QVariant> values_;         // what Qt reads
    std::vector<Carried> pythonValues_;    // what Python reads, for Any and Object properties
    std::vector<std::unique_ptr<HeldReference>> held_;
    std::vector<QPointer<QObject>> objects_; // for Object properties: the object, while it lives
    Carried self_;
    std::unique_ptr<HeldReference> selfHeld_;
};

void registerObjectClasses(py::module_ &module);

} // namespace vela
