// vela.ListProperty: a QML list property of a vela.Object, whose items QML and Python both change.
// QML reaches it through a QQmlListProperty of six functions; Python through an ObjectList, a
// mutable sequence view of the items. Either side's change emits the property's notify signal.
#pragma once

#include "convert/carried.h"
#include "convert/python.h"

#include <QPointer>
#include <QQmlListProperty>

#include <memory>
#include <string>
#include <vector>

namespace vela {

class HeldReference;
class PythonObject;
struct PropertySpec;

// The items of one list property of one object, used on the object's thread.
class ItemList {
public:
    ItemList(PythonObject &owner, const PropertySpec &property);
    ~ItemList();
    ItemList(const ItemList &) = delete;
    ItemList &operator=(const ItemList &) = delete;

    // What QML reads the property as.
    QQmlListProperty<QObject> forQml();

    // From Python: the items, and their replacement by those of an iterable (TypeError for an item
    // of another class), which notifies when they changed; errors of handlers reach the caller.
    py::list items() const;
    void assign(py::handle iterable);

    // From QML, through QQmlListProperty.
    size_t count() const { return items_.size(); }
    QObject *at(size_t index) const;
    void appendFromQml(QObject *object);
    void replaceFromQml(size_t index, QObject *object);
    void clearFromQml();
    void removeLastFromQml();

private:
    // An item, kept as long as it is in the list: a Python-owned item by its Python object; one
    // that JavaScript owns and nothing else keeps (no parent) is taken from QML's collector.
    struct Item {
        QPointer<QObject> object;
        Carried python;
        QMetaObject::Connection watch; // drops it once it is destroyed
        bool adopted = false;
    };
    std::string where() const;
    // TypeError unless python is an item of the list's class; with the interpreter lock held.
    void requireItem(py::handle python) const;
    // The item of the object of python, which it keeps in the list.
    Item enter(QObject *object, py::handle python);
    // Lets go of an item taken out of the list: an adopted object goes back to QML unless the list
    // holds it again.
    void letGo(Item &item);
    Item leave(size_t index);
    // The item QML hands over, or none after telling QML the error.
    bool enterFromQml(QObject *object, Item &item);
    void dropDestroyed();
    void notifyFromQml();

    PythonObject &owner_;
    const PropertySpec &property_;
    std::vector<Item> items_;
    std::unique_ptr<HeldReference> held_;
};

// The ObjectList of a list property of the instance self, and the assignment of its items.
py::object listView(py::handle self, int index);
void assignList(py::handle self, int index, py::handle items);

// vela._native.ObjectList.
void registerListProperties(py::module_ &module);

} // namespace vela
