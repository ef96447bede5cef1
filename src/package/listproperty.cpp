/*
 * Keeps the items of a list property and lets QML and Python change them through one store. QML's
 * calls arrive through the plain functions given to QQmlListProperty and end in the FromQml
 * methods; Python's arrive through an ObjectList, which edits a copy and passes it to assign. Both
 * bring objects in through enter and let them go through letGo, which between them move ownership
 * away from QML's collector and back. Changes are in place before the owner's notify signal is
 * sent.
 */
#include "package/listproperty.h"

#include "bridge/casters.h"
#include "bridge/heldreferences.h"
#include "bridge/objectptr.h"
#include "bridge/wrappers.h"
#include "convert/errors.h"
#include "package/pythonobject.h"

#include <QMultiHash>
#include <QQmlEngine>
#include <QThread>

#include <algorithm>
#include <utility>

namespace vela {

namespace {

ItemList &listOf(QQmlListProperty<QObject> *list)
{
    return *static_cast<ItemList *>(list->data);
}

// QQmlListProperty's functions; Qt 5 counts in int, Qt 6 in qsizetype.
void appendItem(QQmlListProperty<QObject> *list, QObject *object)
{
    listOf(list).appendFromQml(object);
}

template <class Size>
Size itemCount(QQmlListProperty<QObject> *list)
{
    return Size(listOf(list).count());
}

template <class Index>
QObject *itemAt(QQmlListProperty<QObject> *list, Index index)
{
    return index < 0 ? nullptr : listOf(list).at(size_t(index));
}

void clearItems(QQmlListProperty<QObject> *list)
{
    listOf(list).clearFromQml();
}

template <class Index>
void replaceItem(QQmlListProperty<QObject> *list, Index index, QObject *object)
{
    if (index >= 0)
        listOf(list).replaceFromQml(size_t(index), object);
}

void removeLastItem(QQmlListProperty<QObject> *list)
{
    listOf(list).removeLastFromQml();
}

// An ObjectList: the list property of an instance, followed without being kept, as its signals are.
struct ObjectList {
    py::weakref instance;
    int index;

    ItemList &list() const;
};

// Looks the instance up at each use, so a view kept in Python after its object is gone raises
// instead of reaching freed items.
ItemList &ObjectList::list() const
{
    const py::object self = instance();
    if (self.is_none())
        throw std::runtime_error("this list's vela.Object has been deleted");
    PythonObject *object = PythonObject::of(self);
    if (object->thread() != QThread::currentThread())
        throw std::runtime_error(describeObject(*object) + ": its list properties are used on its own thread only");
    return object->itemList(index);
}

} // namespace

ItemList::ItemList(PythonObject &owner, const PropertySpec &property) : owner_(owner), property_(property)
{
    // Shows the items' Python objects to Python's cycle collector, so that a cycle through the
    // list, such as an item referring back to the owner, can be found.
    held_ = std::make_unique<HeldReference>(&owner_, [this](visitproc visit, void *arg) {
        for (const Item &item : items_)
            if (PyObject *python = item.python.ref().ptr())
                Py_VISIT(python);
        return 0;
    });
}

ItemList::~ItemList()
{
    // Leaving one by one disconnects the watches, whose handler captures this, and hands adopted
    // objects back to QML.
    while (!items_.empty())
        leave(items_.size() - 1);
}

QQmlListProperty<QObject> ItemList::forQml()
{
    return QQmlListProperty<QObject>(&owner_, this, appendItem, itemCount, itemAt, clearItems, replaceItem, removeLastItem);
}

std::string ItemList::where() const
{
    return owner_.objectClass().className.toStdString() + "." + property_.name.toStdString();
}

py::list ItemList::items() const
{
    py::list items;
    for (const Item &item : items_)
        items.append(item.python.get());
    return items;
}

QObject *ItemList::at(size_t index) const
{
    return index < items_.size() ? items_[index].object.data() : nullptr;
}

void ItemList::requireItem(py::handle python) const
{
    const py::handle itemClass = property_.type.objectClass;
    if (!py::isinstance(python, itemClass))
        throw py::type_error(where() + ": its items are " + std::string(py::str(itemClass.attr("__name__")))
                             + " objects, not " + typeName(python));
}

ItemList::Item ItemList::enter(QObject *object, py::handle python)
{
    Item item{object, Carried(py::reinterpret_borrow<py::object>(python)), {}, false};
    if (ownedByWrapper(object)) {
        // As for an object property: QML would otherwise take an object without a parent for its own.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    } else if (!object->parent() && QQmlEngine::objectOwnership(object) == QQmlEngine::JavaScriptOwnership) {
        // JavaScript owns the object and it has no parent, so the collector could delete it while
        // listed; adopted records that ownership must be given back.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        item.adopted = true;
    }
    // QPointers are cleared before destroyed is emitted, so dropDestroyed finds the item by its
    // null object.
    item.watch = QObject::connect(object, &QObject::destroyed, &owner_, [this] { dropDestroyed(); });
    return item;
}

void ItemList::letGo(Item &item)
{
    QObject::disconnect(item.watch);
    if (item.adopted && item.object) {
        // In a list [a, a] only the first entry adopted a, since the second found it under
        // CppOwnership already. When the first goes, the duty passes to the other.
        const auto again = std::find_if(items_.begin(), items_.end(), [&](const Item &other) { return other.object == item.object; });
        if (again != items_.end())
            again->adopted = true;
        else
            QQmlEngine::setObjectOwnership(item.object, QQmlEngine::JavaScriptOwnership);
    }
}

ItemList::Item ItemList::leave(size_t index)
{
    Item item = std::move(items_[index]);
    // Erased before letGo, whose search for another entry of the object would otherwise find this
    // one.
    items_.erase(items_.begin() + std::ptrdiff_t(index));
    letGo(item);
    return item;
}

void ItemList::assign(py::handle iterable)
{
    const py::list given(py::reinterpret_borrow<py::object>(iterable));
    std::vector<QObject *> objects;
    // Every item is checked before the list is touched, so an error here leaves it as it was.
    for (py::handle value : given) {
        requireItem(value);
        objects.push_back(liveObject(value));
    }
    // With both ends given, std::equal compares lengths too; an equal list sends no notify.
    const bool same = std::equal(objects.begin(), objects.end(), items_.begin(), items_.end(),
                                 [](QObject *object, const Item &item) { return object == item.object; });
    if (same)
        return;
    // Items that stay are moved over, so that a change costs little more than Python's list does.
    std::vector<Item> before = std::exchange(items_, {});
    QMultiHash<QObject *, size_t> staying;
    // Inserted from the back because QMultiHash finds the latest insertion first: for [a, a] the
    // lookups give index 0, then 1, so entries keep their order.
    for (size_t i = before.size(); i-- > 0;)
        staying.insert(before[i].object.data(), i);
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto found = staying.find(objects[i]);
        if (found == staying.end()) {
            items_.push_back(enter(objects[i], given[i]));
            continue;
        }
        items_.push_back(std::move(before[found.value()]));
        staying.erase(found);
    }
    // What remains was not given again. From [a, b] to [b, c], b is moved, c is entered and a is
    // let go here.
    for (const size_t i : staying)
        letGo(before[i]);
    CallbackErrors errors;
    owner_.notify(property_);
    errors.rethrow();
}

bool ItemList::enterFromQml(QObject *object, Item &item)
{
    bool entered = false;
    // The interpreter lock is taken here for QML's call. No Python error may pass into Qt's code:
    // it is reported, and false tells the caller to leave the list alone.
    withInterpreter([&] {
        try {
            const py::object python = objectToPython(object);
            requireItem(python);
            item = enter(object, python);
            entered = true;
        } catch (...) {
            reportSlotError(owner_);
        }
    });
    return entered;
}

void ItemList::notifyFromQml()
{
    owner_.notify(property_);
}

void ItemList::appendFromQml(QObject *object)
{
    Item item;
    if (!enterFromQml(object, item))
        return;
    items_.push_back(std::move(item));
    notifyFromQml();
}

void ItemList::replaceFromQml(size_t index, QObject *object)
{
    Item item;
    if (index >= items_.size() || !enterFromQml(object, item))
        return;
    // The new item is in place before the old one is let go. Replacing an adopted a by itself thus
    // finds a still listed and passes the adoption on, instead of returning a to the collector.
    Item replaced = std::exchange(items_[index], std::move(item));
    letGo(replaced);
    notifyFromQml();
}

void ItemList::clearFromQml()
{
    if (items_.empty())
        return;
    while (!items_.empty())
        leave(items_.size() - 1);
    notifyFromQml();
}

void ItemList::removeLastFromQml()
{
    if (items_.empty())
        return;
    leave(items_.size() - 1);
    notifyFromQml();
}

// An item destroyed by its owner (QML's destroy(), a parent, deleteLater()) leaves the list.
void ItemList::dropDestroyed()
{
    bool dropped = false;
    // Walks backwards so that removals do not shift entries still to be seen. When a of [a, b, a]
    // is destroyed, both its entries go and one notify follows.
    for (size_t i = items_.size(); i-- > 0;)
        if (!items_[i].object) {
            leave(i);
            dropped = true;
        }
    if (dropped)
        notifyFromQml();
}

py::object listView(py::handle self, int index)
{
    return py::cast(ObjectList{py::weakref(self), index});
}

void assignList(py::handle self, int index, py::handle items)
{
    ObjectList{py::weakref(self), index}.list().assign(items);
}

void registerListProperties(py::module_ &module)
{
    py::class_<ObjectList> view(module, "ObjectList",
                                "The items of a vela.ListProperty of one object: a mutable sequence whose changes QML sees.");
    // Reads answer as the list of the items would.
    for (const char *name : {"__getitem__", "__iter__", "__contains__", "__reversed__", "index", "count", "__repr__"})
        view.def(name, [name](const ObjectList &self, py::args args) { return self.list().items().attr(name)(*args); });
    view.def("__len__", [](const ObjectList &self) { return self.list().count(); });
    // Changes are made to a list of the items, which then replaces them.
    for (const char *name : {"__setitem__", "__delitem__", "insert", "append", "extend", "pop", "remove", "clear", "reverse", "sort"})
        view.def(name, [name](const ObjectList &self, py::args args, py::kwargs kwargs) {
            ItemList &list = self.list();
            py::list items = list.items();
            py::object result = items.attr(name)(*args, **kwargs);
            // Items are checked and compared here: appending one of a wrong class raises with the
            // list unchanged, and sorting a sorted list sends no notify.
            list.assign(items);
            return result;
        });
    // Python binds the target of += to what this returns, so it returns the view and not extend's
    // None.
    view.def("__iadd__", [](py::object self, py::handle items) {
        self.attr("extend")(items);
        return self;
    });
    view.def("__eq__", [](const ObjectList &self, py::handle other) -> py::object {
        if (!py::isinstance<py::list>(other) && !py::isinstance<ObjectList>(other))
            return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::bool_(self.list().items().equal(py::list(py::reinterpret_borrow<py::object>(other))));
    });
    // Registering makes isinstance true but adds no methods, so those of a mutable sequence are
    // defined above.
    py::module_::import("collections.abc").attr("MutableSequence").attr("register")(view);
}

} // namespace vela
