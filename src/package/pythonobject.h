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

    // From Python: the descriptors of vela.Property.
    py::object readProperty(int index) const;
    void writeProperty(int index, py::handle value);

    // Emits the property's notify signal.
    void notify(const PropertySpec &property);

private:
    // The Python object of this object, or RuntimeError when it is gone.
    py::object pythonSelf();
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
    std::vector<Carried> pythonValues_;    // what Python reads, for Any and Object properties
    std::vector<std::unique_ptr<HeldReference>> held_;
    std::vector<QPointer<QObject>> objects_; // for Object properties: the object, while it lives
    Carried self_;
    std::unique_ptr<HeldReference> selfHeld_;
};

// Constructs in memory the object of a class that QML makes, with its Python object: the class is
// called, and its vela.Object.__init__ takes this object instead of making one.
void createForQml(const ObjectClass &objectClass, void *memory);

// vela.Object's native base.
void registerPythonObject(py::module_ &module);

} // namespace vela
