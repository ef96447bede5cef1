// vela.ListModel: rows of dicts that QML views show and edit. The values are kept as Qt values, one
// per role, so views read them on the GUI thread without the interpreter; Python reads build
// dicts from them. Rows given in bulk keep their dict until first read, so a model of a million rows
// costs no more to build than the list holding them.
#include "models/models.h"
#include "models/restructuring.h"

#include "bridge/casters.h"
#include "bridge/heldreferences.h"
#include "convert/carried.h"
#include "convert/errors.h"
#include "convert/jsvalues.h"
#include "convert/topython.h"

#include <QAbstractListModel>
#include <QJSValue>
#include <QQmlEngine>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <vector>

namespace vela {

class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // One value per role, in the order of roles(); an invalid value where the row lacks the role.
    using Values = QVector<QVariant>;
    class Row;

    ListModel();
    ~ListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What Python calls, with the interpreter lock held. Indexes are checked by the caller.
    const QStringList &roles() const { return roles_; }
    const std::vector<Carried> &roleKeys() const { return roleKeys_; }
    void setRoles(const QStringList &roles, std::vector<Carried> keys);
    int size() const { return int(rows_.size()); }
    // A dict's values; position names the row in messages.
    Values read(py::handle dict, Py_ssize_t position) const;
    // The values of a row, read from its dict if it has not been yet.
    Values valuesOf(int index) const;
    void insertRange(int at, std::vector<Row> rows);
    void removeRange(int first, int count);
    void replaceRow(int index, Values values);
    void setValue(int index, int role, QVariant value);
    void moveRange(int source, int destination, int count);

Q_SIGNALS:
    // A delegate changed a value (model.<role> = value in QML).
    void changed(int row, const QString &role);

private:
    // Set while rows are being inserted, removed or moved (see Restructuring).
    void requireSettled() const;
    // Python code that a change runs (converting a value, releasing one, a handler of its signals)
    // may change the rows: each step checks that its rows are still there.
    void requireRows(int first, int count) const;
    void refuseUnknownKey(py::handle dict, Py_ssize_t position) const;

    QStringList roles_;
    std::vector<Carried> roleKeys_; // the role names as Python str, for reading dicts
    mutable std::vector<Row> rows_; // reading a row stores its values
    bool restructuring_ = false;
    // The collector sees the rows' dicts and what their values keep.
    HeldReference held_{this, [this](visitproc visit, void *arg) { return visitRows(visit, arg); }};
    int visitRows(visitproc visit, void *arg) const;
};


// A row in one word, so that a model of a million rows costs what a list of them does: the dict the
// row was given as until it is first read (a reference, released with the lock held), then its values.
class ListModel::Row {
public:
    explicit Row(py::object dict) : word_(reinterpret_cast<uintptr_t>(dict.release().ptr())) {}
    explicit Row(Values values) : word_(reinterpret_cast<uintptr_t>(new Values(std::move(values))) | valuesBit) {}
    Row(Row &&other) noexcept : word_(std::exchange(other.word_, 0)) {}
    Row &operator=(Row &&other) noexcept
    {
        std::swap(word_, other.word_); // what this row held goes with other
        return *this;
    }
    Row(const Row &) = delete;
    Row &operator=(const Row &) = delete;
    ~Row()
    {
        if (word_ & valuesBit)
            delete &values();
        else
            Py_XDECREF(dict());
    }

    bool pending() const { return !(word_ & valuesBit); }
    PyObject *dict() const { return reinterpret_cast<PyObject *>(word_); }
    const Values &values() const { return *reinterpret_cast<const Values *>(word_ & ~valuesBit); }
    Values &values() { return *reinterpret_cast<Values *>(word_ & ~valuesBit); }
    // Lets go of a dict without releasing it: for when the interpreter is gone.
    void abandon()
    {
        if (pending())
            word_ = 0;
    }

private:
    static constexpr uintptr_t valuesBit = 1; // objects and Values are aligned: the bit is free
    uintptr_t word_;
};

namespace {

// Values of different types never compare equal here: QVariant would convert one to the other's
// type, which for a Python value runs Python code.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.userType() == b.userType() && a == b;
}

constexpr char unsettled[] = "ListModel: the rows cannot change while a change of them is being announced";

} // namespace

ListModel::ListModel()
{
    // QML must never take the model for its own: its Python wrapper deletes it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ListModel::~ListModel()
{
    // Deleted without the lock: the dicts are released under one acquisition of it.
    if (!withInterpreter([&] { std::vector<Row>().swap(rows_); }))
        for (Row &row : rows_)
            row.abandon();
}

void ListModel::requireSettled() const
{
    Restructuring::requireSettled(restructuring_, unsettled);
}

void ListModel::requireRows(int first, int count) const
{
    if (first < 0 || count < 0 || first > size() - count)
        throw std::runtime_error("ListModel: the rows changed in the middle of a change of them, by Python code it ran");
}

int ListModel::visitRows(visitproc visit, void *arg) const
{
    for (const Row &row : rows_) {
        if (row.pending()) {
            Py_VISIT(row.dict());
            continue;
        }
        for (const QVariant &value : row.values())
            if (const int result = visitKept(value, visit, arg))
                return result;
    }
    return 0;
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : size();
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    const int column = role - Qt::UserRole;
    if (index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= size() || column < 0
        || column >= roles_.size())
        return QVariant();
    const Row &row = rows_[size_t(index.row())];
    if (!row.pending())
        return keptForQt(row.values()[column]);
    // A value that does not convert is reported as any error of Python code Qt runs, and is undefined.
    QVariant value;
    callFromQt([&] { value = valuesOf(index.row())[column]; });
    return keptForQt(value);
}

bool ListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int column = role - Qt::UserRole;
    if (restructuring_ || index.parent().isValid() || index.column() != 0 || index.row() < 0 || index.row() >= size()
        || column < 0 || column >= roles_.size())
        return false;
    if (rows_[size_t(index.row())].pending())
        callFromQt([&] { valuesOf(index.row()); });
    if (index.row() >= size() || rows_[size_t(index.row())].pending())
        return false; // the row did not convert, or Python code run meanwhile changed the rows
    // A JavaScript array or object is kept as the Qt list or map it holds: it must outlive its engine.
    QVariant stored = keptFromQt(value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value);
    QVariant &cell = rows_[size_t(index.row())].values()[column];
    if (sameValue(cell, stored))
        return true;
    QVariant old = std::exchange(cell, std::move(stored)); // released once the row is consistent
    Q_EMIT dataChanged(index, index, {role});
    Q_EMIT changed(index.row(), roles_[column]);
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> ListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + i, roles_[i].toUtf8());
    return names;
}

void ListModel::setRoles(const QStringList &roles, std::vector<Carried> keys)
{
    roles_ = roles;
    roleKeys_ = std::move(keys);
}

ListModel::Values ListModel::read(py::handle dict, Py_ssize_t position) const
{
    Values values(int(roleKeys_.size()));
    Py_ssize_t found = 0;
    for (size_t i = 0; i < roleKeys_.size(); ++i) {
        PyObject *item = PyDict_GetItemWithError(dict.ptr(), roleKeys_[i].ref().ptr());
        if (item) {
            ++found;
            values[int(i)] = withNote([&] { return jsVariantToKeep(item); }, [&] {
                return "in ListModel row " + std::to_string(position) + ", role " + roles_[int(i)].toStdString();
            });
        } else if (PyErr_Occurred()) {
            throw py::error_already_set();
        }
    }
    if (found < PyDict_Size(dict.ptr()))
        refuseUnknownKey(dict, position);
    return values;
}

// A key that names no role would be dropped: a misspelt role would read as missing.
void ListModel::refuseUnknownKey(py::handle dict, Py_ssize_t position) const
{
    for (auto [key, value] : py::reinterpret_borrow<py::dict>(dict)) {
        const bool known = std::any_of(roleKeys_.begin(), roleKeys_.end(), [&](const Carried &role) {
            return role.ref().equal(key);
        });
        if (!known)
            throw py::value_error("ListModel row " + std::to_string(position) + ": " + std::string(py::repr(key))
                                + " is not a role; the roles are " + std::string(py::repr(py::cast(roles_))));
    }
}

ListModel::Values ListModel::valuesOf(int index) const
{
    requireRows(index, 1);
    const Row &row = rows_[size_t(index)];
    if (!row.pending())
        return row.values();
    const auto dict = py::reinterpret_borrow<py::object>(row.dict());
    Values values = read(dict, index);
    // Converting may have run Python code that changed the rows: store only into the same row.
    if (size_t(index) < rows_.size() && rows_[size_t(index)].dict() == dict.ptr()) {
        Row released = std::exchange(rows_[size_t(index)], Row(values));
    }
    return values;
}

void ListModel::insertRange(int at, std::vector<Row> rows)
{
    if (rows.empty())
        return;
    requireRows(at, 0);
    {
        Restructuring restructuring(restructuring_, unsettled);
        beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
        if (rows_.empty())
            rows_.swap(rows);
        else
            rows_.insert(rows_.begin() + at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    endInsertRows();
}

void ListModel::removeRange(int first, int count)
{
    if (count <= 0)
        return;
    requireRows(first, count);
    // The removed rows are released after the model is consistent again: releasing a Python value
    // can run Python code, which may read the model.
    std::vector<Row> removed;
    {
        Restructuring restructuring(restructuring_, unsettled);
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        const auto begin = rows_.begin() + first;
        removed.assign(std::make_move_iterator(begin), std::make_move_iterator(begin + count));
        rows_.erase(begin, begin + count);
    }
    endRemoveRows();
}

void ListModel::replaceRow(int index, Values values)
{
    requireSettled();
    // A row whose old values do not convert changes in every role.
    Values current;
    try {
        current = valuesOf(index);
    } catch (py::error_already_set &) {
    }
    requireRows(index, 1);
    QVector<int> changedRoles;
    for (int i = 0; i < values.size(); ++i)
        if (current.isEmpty() || !sameValue(current[i], values[i]))
            changedRoles.append(Qt::UserRole + i);
    Row old = std::exchange(rows_[size_t(index)], Row(std::move(values)));
    if (!changedRoles.isEmpty())
        Q_EMIT dataChanged(this->index(index), this->index(index), changedRoles);
}

void ListModel::setValue(int index, int role, QVariant value)
{
    requireSettled();
    Values values = valuesOf(index);
    values[role] = std::move(value);
    replaceRow(index, std::move(values));
}

void ListModel::moveRange(int source, int destination, int count)
{
    if (count <= 0 || source == destination)
        return;
    requireRows(source, count);
    requireRows(destination, count);
    {
        Restructuring restructuring(restructuring_, unsettled);
        // Qt names the destination by the row it goes before, counted in the rows before the move.
        beginMoveRows(QModelIndex(), source, source + count - 1, QModelIndex(),
                      destination > source ? destination + count : destination);
        const auto first = rows_.begin() + source;
        if (destination > source)
            std::rotate(first, first + count, first + count + (destination - source));
        else
            std::rotate(rows_.begin() + destination, first, first + count);
    }
    endMoveRows();
}

namespace {

using Row = ListModel::Row;


// An index as a Python list takes it: any object with __index__. One too large for an index raises
// IndexError, or the error given, as a list's does.
Py_ssize_t asIndex(py::handle index, PyObject *overflow = PyExc_IndexError)
{
    const Py_ssize_t i = PyNumber_AsSsize_t(index.ptr(), overflow);
    if (i == -1 && PyErr_Occurred())
        throw py::error_already_set();
    return i;
}

// Index arithmetic as a Python list does it: negative indexes count from the end.
int checkedIndex(const ListModel &model, py::handle given, const char *what)
{
    Py_ssize_t index = asIndex(given);
    const Py_ssize_t size = model.size();
    if (index < 0)
        index += size;
    if (index < 0 || index >= size)
        throw py::index_error(std::string("ListModel ") + what + "index out of range");
    return int(index);
}

int roleIndex(const ListModel &model, const QString &role)
{
    const int index = model.roles().indexOf(role);
    if (index < 0)
        throw py::key_error("ListModel has no role " + std::string(py::repr(py::cast(role))));
    return index;
}

// The roles a model without any takes from its first row: the row's keys, in their order.
void adoptRoles(ListModel &model, py::handle row)
{
    QStringList roles;
    std::vector<Carried> keys;
    for (auto [key, value] : py::reinterpret_borrow<py::dict>(row)) {
        if (!PyUnicode_Check(key.ptr()))
            throw py::type_error("ListModel: role names must be str, not " + typeName(key));
        roles.append(key.cast<QString>());
        keys.emplace_back(py::reinterpret_borrow<py::object>(key));
    }
    model.setRoles(roles, std::move(keys));
}

[[noreturn]] void refuseRow(py::handle value, Py_ssize_t position)
{
    throw py::type_error("ListModel: row " + std::to_string(position) + " must be a dict, not " + typeName(value));
}

// Every row must be a dict; the first one a model without roles is given names them. Small enough
// to be inlined into the loop over a million rows.
inline void admitRow(ListModel &model, py::handle value, Py_ssize_t position)
{
    if (!PyDict_Check(value.ptr()))
        refuseRow(value, position);
    if (model.roles().isEmpty() && model.size() == 0)
        adoptRoles(model, value);
}

// A row given alone, read at once: errors are raised before the model changes.
ListModel::Values toValues(ListModel &model, py::handle value, Py_ssize_t position)
{
    admitRow(model, value, position);
    return model.read(value, position);
}

// Rows given in bulk: each must be a dict, read on first use.
std::vector<Row> toRows(ListModel &model, py::handle iterable, Py_ssize_t firstPosition)
{
    const py::list items = PyList_CheckExact(iterable.ptr()) ? py::reinterpret_borrow<py::list>(iterable)
                                                              : py::list(py::reinterpret_borrow<py::object>(iterable));
    std::vector<Row> rows;
    rows.reserve(items.size());
    const Py_ssize_t size = PyList_GET_SIZE(items.ptr());
    for (Py_ssize_t i = 0; i < size; ++i) {
        // Each row's header is a cache miss: asking for rows well ahead overlaps the misses.
        constexpr Py_ssize_t ahead = 64;
        if (i + ahead < size)
            __builtin_prefetch(PyList_GET_ITEM(items.ptr(), i + ahead), 1);
        const py::handle value = PyList_GET_ITEM(items.ptr(), i);
        admitRow(model, value, firstPosition + i);
        rows.emplace_back(py::reinterpret_borrow<py::object>(value));
    }
    return rows;
}

std::vector<Row> oneRow(ListModel::Values values)
{
    std::vector<Row> rows;
    rows.emplace_back(std::move(values));
    return rows;
}

// Stored values convert by their type ids: the lists and maps jsVariant made come back as lists
// and dicts, a role the row lacks (an invalid value) as None.
py::dict rowToPython(const ListModel &model, int index)
{
    const ListModel::Values values = model.valuesOf(index);
    py::dict dict;
    for (int i = 0; i < values.size(); ++i)
        dict[model.roleKeys()[size_t(i)].ref()] = toPython(values[i].userType(), values[i]);
    return dict;
}

// Runs a change: errors raised by Python code that its signals ran reach the caller.
template <class Fn>
void announcing(Fn &&change)
{
    CallbackErrors errors;
    change();
    errors.rethrow();
}

Py_ssize_t sliceLength(const ListModel &model, const py::slice &slice, Py_ssize_t &start, Py_ssize_t &stop,
                                 Py_ssize_t &step)
{
    Py_ssize_t length = 0;
    if (!slice.compute(model.size(), &start, &stop, &step, &length))
        throw py::error_already_set();
    return length;
}

void deleteSlice(ListModel &model, const py::slice &slice)
{
    Py_ssize_t start, stop, step;
    const Py_ssize_t length = sliceLength(model, slice, start, stop, step);
    if (length == 0)
        return;
    // The rows go in runs of neighbours, the last run first, so each removal is announced once.
    std::vector<int> indexes;
    for (Py_ssize_t i = 0; i < length; ++i)
        indexes.push_back(int(start + i * step));
    std::sort(indexes.begin(), indexes.end());
    announcing([&] {
        size_t end = indexes.size();
        while (end > 0) {
            size_t begin = end - 1;
            while (begin > 0 && indexes[begin - 1] + 1 == indexes[begin])
                --begin;
            model.removeRange(indexes[begin], int(end - begin));
            end = begin;
        }
    });
}

void assignSlice(ListModel &model, const py::slice &slice, py::handle values)
{
    Py_ssize_t start, stop, step;
    const Py_ssize_t length = sliceLength(model, slice, start, stop, step);
    std::vector<Row> rows = toRows(model, values, start);
    const Py_ssize_t count = Py_ssize_t(rows.size());
    if (step != 1 && count != length)
        throw py::value_error("attempt to assign sequence of size " + std::to_string(count) + " to extended slice of size "
                              + std::to_string(length));
    // Replaced rows are read now: a row that does not convert then leaves the model as it was.
    const Py_ssize_t replaced = std::min(count, length);
    std::vector<ListModel::Values> replacements;
    for (Py_ssize_t i = 0; i < replaced; ++i)
        replacements.push_back(model.read(rows[size_t(i)].dict(), start + i * step));
    announcing([&] {
        for (Py_ssize_t i = 0; i < replaced; ++i)
            model.replaceRow(int(start + i * step), std::move(replacements[size_t(i)]));
        if (count > length)
            model.insertRange(int(start + length), std::vector<Row>(std::make_move_iterator(rows.begin() + length),
                                                                   std::make_move_iterator(rows.end())));
        else
            model.removeRange(int(start + count), int(length - count));
    });
}

py::list slicedRows(const ListModel &model, const py::slice &slice)
{
    Py_ssize_t start, stop, step;
    const Py_ssize_t length = sliceLength(model, slice, start, stop, step);
    py::list list(length);
    for (Py_ssize_t i = 0; i < length; ++i)
        list[size_t(i)] = rowToPython(model, int(start + i * step));
    return list;
}

void move(ListModel &model, Py_ssize_t source, Py_ssize_t destination, Py_ssize_t count)
{
    const Py_ssize_t size = model.size();
    if (count < 0)
        throw py::value_error("ListModel.move: count must not be negative, got " + std::to_string(count));
    if (source < 0 || source + count > size)
        throw py::index_error("ListModel.move: rows " + std::to_string(source) + " to " + std::to_string(source + count - 1)
                              + " are not all among the " + std::to_string(size) + " rows");
    if (destination < 0 || destination > size - count)
        throw py::index_error("ListModel.move: destination " + std::to_string(destination) + " is outside 0 to "
                              + std::to_string(size - count));
    announcing([&] { model.moveRange(int(source), int(destination), int(count)); });
}

} // namespace

// The Python API of the class as one chain of definitions, so that it reads as the class does.
void registerListModel(py::module_ &module)
{
    wrapperClass<ListModel, QObject>(module, "ListModel",
                                     "A list model of dict rows for QML views; roles from roles or the first row's keys.")
        .def(py::init([](py::handle rows, py::object roles) {
                 auto model = ObjectPtr<ListModel>::owning(new ListModel);
                 if (!roles.is_none()) {
                     QStringList names;
                     std::vector<Carried> keys;
                     for (py::handle role : py::iter(roles)) {
                         if (!PyUnicode_Check(role.ptr()))
                             throw py::type_error("ListModel: role names must be str, not " + typeName(role));
                         if (names.contains(role.cast<QString>()))
                             throw py::value_error("ListModel: role " + std::string(py::repr(role)) + " is named twice");
                         names.append(role.cast<QString>());
                         keys.emplace_back(py::reinterpret_borrow<py::object>(role));
                     }
                     model.get()->setRoles(names, std::move(keys));
                 }
                 model.get()->insertRange(0, toRows(*model.get(), rows, 0));
                 return model;
             }),
             py::arg("rows") = py::tuple(), py::arg("roles") = py::none())
        .def_property_readonly("roles", [](const ListModel &model) { return model.roles(); })
        .def("__len__", &ListModel::size)
        // The slice overloads come first: the others take any object as an index.
        .def("__getitem__", &slicedRows)
        .def("__getitem__", [](const ListModel &model, py::handle index) {
            return rowToPython(model, checkedIndex(model, index, ""));
        })
        .def("__setitem__", &assignSlice)
        .def("__setitem__", [](ListModel &model, py::handle index, py::handle value) {
            const int row = checkedIndex(model, index, "assignment ");
            ListModel::Values converted = toValues(model, value, row);
            announcing([&] { model.replaceRow(row, std::move(converted)); });
        })
        .def("__delitem__", &deleteSlice)
        .def("__delitem__", [](ListModel &model, py::handle index) {
            const int row = checkedIndex(model, index, "assignment ");
            announcing([&] { model.removeRange(row, 1); });
        })
        .def("append", [](ListModel &model, py::handle row) {
            std::vector<Row> rows = oneRow(toValues(model, row, model.size()));
            announcing([&] { model.insertRange(model.size(), std::move(rows)); });
        }, py::arg("row"))
        .def("extend", [](ListModel &model, py::handle rows) {
            std::vector<Row> converted = toRows(model, rows, model.size());
            announcing([&] { model.insertRange(model.size(), std::move(converted)); });
        }, py::arg("rows"))
        .def("insert", [](ListModel &model, py::handle given, py::handle row) {
            const Py_ssize_t index = asIndex(given, PyExc_OverflowError);
            const Py_ssize_t size = model.size();
            const int at = int(std::clamp(index < 0 ? index + size : index, Py_ssize_t(0), size));
            std::vector<Row> rows = oneRow(toValues(model, row, at));
            announcing([&] { model.insertRange(at, std::move(rows)); });
        }, py::arg("index"), py::arg("row"))
        .def("pop", [](ListModel &model, py::handle index) {
            if (model.size() == 0)
                throw py::index_error("pop from empty ListModel");
            const int row = checkedIndex(model, index, "pop ");
            py::dict popped = rowToPython(model, row);
            announcing([&] { model.removeRange(row, 1); });
            return popped;
        }, py::arg("index") = -1)
        .def("clear", [](ListModel &model) { announcing([&] { model.removeRange(0, model.size()); }); })
        .def("set", [](ListModel &model, py::handle index, const QString &role, py::handle value) {
            const int column = roleIndex(model, role);
            const int row = checkedIndex(model, index, "");
            QVariant converted = withNote([&] { return jsVariantToKeep(value); }, [&] {
                return "in ListModel row " + std::to_string(row) + ", role " + role.toStdString();
            });
            announcing([&] { model.setValue(row, column, std::move(converted)); });
        }, py::arg("row"), py::arg("role"), py::arg("value"))
        .def("move", &move, py::arg("src"), py::arg("dst"), py::arg("count") = 1)
        .def("__repr__", [](const ListModel &model) {
            return "vela.ListModel(" + std::to_string(model.size()) + " rows, roles "
                + std::string(py::repr(py::cast(model.roles()))) + ")";
        });
}

} // namespace vela

#include "listmodel.moc"
