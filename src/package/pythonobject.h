// The QObject behind every vela.Object instance: it stores the class's properties, and answers Qt's
// meta-calls with them, with the class's Python slots and with its signals.
#pragma once

#include "bridge/heldreferences.h"
#include "convert/carried.h"
#include "package/listproperty.h"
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
    // thread: Python threads may use a vela.Object's properties and signals. Every call that may let
    // the lock go (a conversion running Python code) asks again after it, as the object's thread may
    // have destroyed the object meanwhile.
    static PythonObject *of(py::handle wrapper);

    // From Python, on any thread: the descriptors of vela.Property and vela.Signal on the instance
    // self. A write is converted and stored at once, under this object's lock, so every thread
    // reads its own last write; from another thread, the object's thread is told once per pending
    // change and notifies there. An emission from another thread is converted there and made on
    // the object's thread (crossing/crossing.h).
    py::object readProperty(int index) const;
    static void writeProperty(py::handle self, int index, py::handle value);
    static void emitFromPython(py::handle self, const MethodSpec &signal, const py::args &args, const py::kwargs &kwargs);

    // Emits the property's notify signal.
    void notify(const PropertySpec &property);

    // The items of a list property.
    ItemList &itemList(int index) { return *lists_[size_t(index)]; }

private:
    bool onOwnThread() const;
    // What a write stores, converted on the writing thread: the Qt value of a Value or Any property;
    // the object of an Object property.
    static QVariant convertWrite(const PropertySpec &property, py::handle value);
    // What a store replaced: let go of once the object is no longer used, as letting go of a Python
    // value may run Python code (__del__), which lets the interpreter lock go.
    struct Replaced {
        QVariant value;
        Carried python;
    };
    // Stores a converted write, which an Any property's caller found to differ from the stored
    // value; whether it changed the value. Runs no Python code.
    bool store(int index, QVariant converted, py::handle value, Replaced &replaced);
    // A change stored by another thread: its notify signal is due on this object's thread, once
    // for every change made before it is sent.
    void notifyLater(int index);
    // The object of self as notes name it, after a conversion that may have let it be deleted.
    static std::string describe(py::handle self);
    static std::string writeNote(py::handle self, int index, py::handle value);
    // The Python object of this object, or RuntimeError when it is gone.
    py::object pythonSelf();
    // Stores a value of an Any property: as QML reads it (jsVariantToKeep) and as Python gave it.
    Replaced storeAny(size_t index, QVariant stored, py::object value);
    void readForQt(int index, void *target);
    void writeFromQt(int index, const void *source);
    void invoke(int index, void **argv);
    void callSlot(const MethodSpec &method, void **argv);
    void emitSignal(const MethodSpec &method, void **argv);
    void readGetterForQt(int index, void *target);
    bool notifyDueAfterSetterFromQt(int index, const void *source);
    // A value QML wrote that the property refuses: a ValueError, which goes where errors of slots go.
    void refuseQmlWrite(const PropertySpec &property, const std::string &why);
    void announceQmlWrite(const PropertySpec &property);

    const ObjectClass &class_;
    // What Qt reads. Of Value and Object properties: written by any thread, read by QML and Python,
    // always under sharedValues_. Of Any properties: under the interpreter lock, which every write
    // of one holds, as their values may hold Python references.
    std::vector<QVariant> values_;
    std::vector<bool> keepsObjects_;       // for Any properties: whether the value holds Qt objects
    std::vector<Carried> pythonValues_;    // what Python reads, for Any and Object properties
    std::vector<std::unique_ptr<HeldReference>> held_;
    std::vector<QPointer<QObject>> objects_; // for Object properties: the object, while it lives
    std::vector<std::unique_ptr<ItemList>> lists_; // for List properties
    std::vector<char> notifyPending_;        // under sharedValues_: a notification on its way
    // Never held while taking the interpreter lock: writers holding it take this one.
    mutable std::mutex sharedValues_;
    Carried self_;
    std::unique_ptr<HeldReference> selfHeld_;
};

// For the catch handler of a call from QML into Python code (a slot, a getter, a list's change):
// called from JavaScript, the error becomes a JavaScript Error the calling code can catch;
// otherwise it goes where every error raised in a call from Qt goes.
void reportSlotError(const QObject &object);

// Constructs in memory the object of a class that QML makes, with its Python object: the class is
// called, and its vela.Object.__init__ takes this object instead of making one.
void createForQml(const ObjectClass &objectClass, void *memory);

// vela.Object's native base.
void registerPythonObject(py::module_ &module);

} // namespace vela
