// The QObject behind every vela.Object instance: it stores the class's properties, and answers Qt's
// meta-calls with them, with the class's Python slots and with its signals.
#pragma once

#include "bridge/heldreferences.h"
#include "convert/carried.h"
#include "package/objectclass.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vela {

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

    // The object behind a wrapper, on any thread while the caller holds the interpreter lock; null
    // for an object of another class. RuntimeError as liveObject raises it, except for another
    // thread: Python threads may use a vela.Object's properties and signals.
    static PythonObject *of(py::handle wrapper);

    // From Python, on any thread: the descriptors of vela.Property and vela.Signal. From another
    // thread, a write or an emission is converted there and applied on this object's thread, in the
    // order made; a read sees a value written whole.
    py::object readProperty(int index) const;
    void writeProperty(int index, py::handle value);
    void emitFromPython(const MethodSpec &signal, const py::args &args, const py::kwargs &kwargs);

    // Emits the property's notify signal.
    void notify(const PropertySpec &property);

private:
    bool onOwnThread() const;
    // What a write stores, converted on the writing thread: the Qt value of a Value or Any property
    // (an Object property's object is looked up as it is applied, on this object's thread).
    QVariant convertWrite(const PropertySpec &property, py::handle value) const;
    void applyWrite(int index, QVariant converted, py::handle value);
    void postWrite(int index, py::handle value);
    std::string writeNote(int index, py::handle value) const;
    // The Python object of this object, or RuntimeError when it is gone.
    py::object pythonSelf();
    // Stores a value of an Any property: as QML reads it (jsVariantToKeep) and as Python gave it.
    void storeAny(size_t index, QVariant stored, py::object value);
    void readForQt(int index, void *target);
    void writeFromQt(int index, const void *source);
    void invoke(int index, void **argv);
    void callSlot(const MethodSpec &method, void **argv);
    void emitSignal(const MethodSpec &method, void **argv);
    void readGetterForQt(int index, void *target);
    bool changedBySetterFromQt(int index, const void *source);
    void announceQmlWrite(const PropertySpec &property);

    const ObjectClass &class_;
    std::vector<QVariant> values_;         // what Qt reads
    std::vector<bool> keepsObjects_;       // for Any properties: whether the value holds Qt objects
    std::vector<Carried> pythonValues_;    // what Python reads, for Any and Object properties
    std::vector<std::unique_ptr<HeldReference>> held_;
    std::vector<QPointer<QObject>> objects_; // for Object properties: the object, while it lives
    // Other threads read values_ and objects_ of Value and Object properties under this lock, which
    // this object's thread takes only to write them: its own reads, QML's, stay free of it.
    mutable std::mutex sharedValues_;
    // Set, with the interpreter lock held, as the destruction starts: from then on other threads
    // find the object deleted (see of()).
    bool destroying_ = false;
    Carried self_;
    std::unique_ptr<HeldReference> selfHeld_;
};

// Constructs in memory the object of a class that QML makes, with its Python object: the class is
// called, and its vela.Object.__init__ takes this object instead of making one.
void createForQml(const ObjectClass &objectClass, void *memory);

// vela.Object's native base.
void registerPythonObject(py::module_ &module);

} // namespace vela
