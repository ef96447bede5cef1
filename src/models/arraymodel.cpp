// vela.ArrayModel: a numpy array served to QML views as rows and columns, read in place. The model
// holds the array; views read its memory on the GUI thread without the interpreter, through a
// layout taken when the array was set and checked against the array before every read.
#include "models/models.h"
#include "models/restructuring.h"

#include "bridge/casters.h"
#include "convert/carried.h"
#include "convert/errors.h"

#include <QAbstractTableModel>
#include <QQmlEngine>
#include <QVarLengthArray>
#include <QtCore/qfloat16.h>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace vela {

class ArrayModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How the cells of one column are found and read.
    struct Column {
        QByteArray name;
        npy_intp offset; // from the start of a row
        char kind;       // numpy's kind: b, i, u, f, U, S
        int itemSize;
        bool swapped; // stored in the other byte order
    };

    // Where the array's rows are, as read when it was set.
    struct Layout {
        const char *data = nullptr;
        int ndim = 0;
        npy_intp rows = 0;
        npy_intp rowStride = 0;
        npy_intp width = 0;       // of a 2-D array
        npy_intp columnStride = 0; // of a 2-D array
        PyArray_Descr *descr = nullptr;
        std::vector<Column> columns;
    };

    explicit ArrayModel(py::object array);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What Python calls, with the interpreter lock held.
    py::object array() const { return array_.get(); }
    const Layout &layout() const { return layout_; }
    // Takes an array with the same columns; rows beyond the shorter length are inserted or removed
    // at the end, and the rows both have are announced as changed.
    void replace(py::object array);
    void announceRows(int first, int last);

private:
    bool layoutCurrent() const;
    QVariant cell(npy_intp row, const Column &column) const;

    Carried array_;
    Carried descr_; // keeps the dtype the layout was read from, so its address identifies it
    Layout layout_;
    bool replacing_ = false;
};


namespace {


bool supportedKind(const PyArray_Descr *descr)
{
    switch (descr->kind) {
    case 'b':
    case 'U':
    case 'S':
        return true;
    case 'i':
    case 'u':
        return descr->elsize == 1 || descr->elsize == 2 || descr->elsize == 4 || descr->elsize == 8;
    case 'f':
        return descr->elsize == 2 || descr->elsize == 4 || descr->elsize == 8 || descr->elsize == int(sizeof(long double));
    default:
        return false;
    }
}

ArrayModel::Column column(QByteArray name, npy_intp offset, PyArray_Descr *descr, const std::string &what)
{
    if (descr->subarray || descr->names || !supportedKind(descr))
        throw py::type_error("ArrayModel: " + what + " has dtype " + std::string(py::str(py::handle(reinterpret_cast<PyObject *>(descr))))
                             + ", which a model cannot show (booleans, integers, floats and fixed-length strings can be shown)");
    return {std::move(name), offset, descr->kind, descr->elsize, !PyArray_ISNBO(descr->byteorder)};
}

constexpr npy_intp maxColumns = 65536;

// The layout of an array a model can show: a structured 1-D array (a column per field), or a 1-D
// or 2-D array of one dtype (columns 0…n-1).
ArrayModel::Layout readLayout(py::handle object)
{
    if (!PyArray_Check(object.ptr()))
        throw py::type_error("ArrayModel: expected a numpy array, not " + typeName(object));
    auto *array = reinterpret_cast<PyArrayObject *>(object.ptr());
    PyArray_Descr *descr = PyArray_DESCR(array);
    ArrayModel::Layout layout;
    layout.ndim = PyArray_NDIM(array);
    layout.descr = descr;
    layout.data = PyArray_BYTES(array);
    const bool structured = descr->names != nullptr;
    if (layout.ndim < 1 || layout.ndim > (structured ? 1 : 2))
        throw py::value_error("ArrayModel: expected a " + std::string(structured ? "1-D structured" : "1-D or 2-D")
                              + " array, got " + std::to_string(layout.ndim) + " dimensions");
    layout.rows = PyArray_DIM(array, 0);
    layout.rowStride = PyArray_STRIDE(array, 0);
    if (layout.rows > INT_MAX)
        throw py::value_error("ArrayModel: a model has at most " + std::to_string(INT_MAX) + " rows, the array has "
                              + std::to_string(layout.rows));
    if (structured) {
        for (py::handle name : py::reinterpret_borrow<py::tuple>(descr->names)) {
            // Each field is (dtype, offset) or (dtype, offset, title).
            const py::tuple field = py::reinterpret_borrow<py::tuple>(PyDict_GetItem(descr->fields, name.ptr()));
            const npy_intp offset = field[1].cast<npy_intp>();
            layout.columns.push_back(column(name.cast<std::string>().c_str(), offset,
                                            reinterpret_cast<PyArray_Descr *>(field[0].ptr()),
                                            "field " + std::string(py::repr(name))));
        }
        return layout;
    }
    layout.width = layout.ndim == 2 ? PyArray_DIM(array, 1) : 1;
    layout.columnStride = layout.ndim == 2 ? PyArray_STRIDE(array, 1) : 0;
    // Each column is a role and a header of its own: an array of a few long rows is most likely
    // the transpose of the table meant, and would take minutes and gigabytes to describe.
    if (layout.width > maxColumns)
        throw py::value_error("ArrayModel: a model has at most " + std::to_string(maxColumns) + " columns, the array of shape ("
                              + std::to_string(layout.rows) + ", " + std::to_string(layout.width) + ") has "
                              + std::to_string(layout.width) + "; rows are the first axis");
    for (npy_intp i = 0; i < layout.width; ++i)
        layout.columns.push_back(column(QByteArray::number(qlonglong(i)), i * layout.columnStride, descr, "the array"));
    return layout;
}

std::vector<QByteArray> columnNames(const ArrayModel::Layout &layout)
{
    std::vector<QByteArray> names;
    for (const auto &column : layout.columns)
        names.push_back(column.name);
    return names;
}

template <class T>
T load(const char *address, bool swapped)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, address, sizeof(T));
    if (swapped)
        std::reverse(bytes, bytes + sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

QVariant integer(const char *address, const ArrayModel::Column &column)
{
    const bool s = column.swapped;
    if (column.kind == 'i') {
        switch (column.itemSize) {
        case 1: return int(load<qint8>(address, s));
        case 2: return int(load<qint16>(address, s));
        case 4: return int(load<qint32>(address, s));
        default: return qlonglong(load<qint64>(address, s));
        }
    }
    switch (column.itemSize) {
    case 1: return int(load<quint8>(address, s));
    case 2: return int(load<quint16>(address, s));
    case 4: return uint(load<quint32>(address, s));
    default: return qulonglong(load<quint64>(address, s));
    }
}

QVariant floating(const char *address, const ArrayModel::Column &column)
{
    const bool s = column.swapped;
    switch (column.itemSize) {
    case 2: return double(float(load<qfloat16>(address, s)));
    case 4: return double(load<float>(address, s));
    case 8: return load<double>(address, s);
    default: return double(load<long double>(address, s));
    }
}

// numpy leaves the unused end of a fixed-length string as zeros, and drops them when it reads it.
QVariant text(const char *address, const ArrayModel::Column &column)
{
    if (column.kind == 'S')
        return QString::fromUtf8(address, int(qstrnlen(address, uint(column.itemSize))));
    const int capacity = column.itemSize / 4;
    QVarLengthArray<char32_t, 64> units(capacity);
    std::memcpy(units.data(), address, size_t(capacity) * 4);
    int length = 0;
    while (length < capacity && units[length] != 0) {
        if (column.swapped)
            units[length] = char32_t(qbswap(quint32(units[length])));
        ++length;
    }
    return QString::fromUcs4(units.data(), length);
}

} // namespace

ArrayModel::ArrayModel(py::object array)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    layout_ = readLayout(array);
    descr_ = Carried(py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject *>(layout_.descr)));
    array_ = Carried(std::move(array));
}

int ArrayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(layout_.rows);
}

int ArrayModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(layout_.columns.size());
}

// Python code may have reshaped the array, given it another dtype or (resize with refcheck=False)
// other memory since the layout was read; until the layout is read again, nothing is read from it.
bool ArrayModel::layoutCurrent() const
{
    auto *array = reinterpret_cast<PyArrayObject *>(array_.ref().ptr());
    if (PyArray_BYTES(array) != layout_.data || PyArray_DESCR(array) != layout_.descr || PyArray_NDIM(array) != layout_.ndim
        || PyArray_DIM(array, 0) != layout_.rows || PyArray_STRIDE(array, 0) != layout_.rowStride)
        return false;
    return layout_.ndim == 1 || (PyArray_DIM(array, 1) == layout_.width && PyArray_STRIDE(array, 1) == layout_.columnStride);
}

QVariant ArrayModel::cell(npy_intp row, const Column &column) const
{
    const char *address = layout_.data + row * layout_.rowStride + column.offset;
    switch (column.kind) {
    case 'b': return *address != 0;
    case 'i':
    case 'u': return integer(address, column);
    case 'f': return floating(address, column);
    default: return text(address, column);
    }
}

QVariant ArrayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= layout_.rows || !layoutCurrent())
        return QVariant();
    const size_t column = role == Qt::DisplayRole ? size_t(index.column()) : size_t(role - Qt::UserRole);
    if ((role != Qt::DisplayRole && role < Qt::UserRole) || column >= layout_.columns.size())
        return QVariant();
    return cell(index.row(), layout_.columns[column]);
}

QVariant ArrayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section;
    return size_t(section) < layout_.columns.size() ? QString::fromUtf8(layout_.columns[size_t(section)].name) : QVariant();
}

QHash<int, QByteArray> ArrayModel::roleNames() const
{
    // Columns of a plain array are roles c0, c1… in a ListView; a TableView reads display.
    const bool structured = layout_.descr->names != nullptr;
    QHash<int, QByteArray> names;
    for (size_t i = 0; i < layout_.columns.size(); ++i)
        names.insert(Qt::UserRole + int(i), structured ? layout_.columns[i].name : "c" + layout_.columns[i].name);
    if (!names.values().contains("display"))
        names.insert(Qt::DisplayRole, "display");
    return names;
}

void ArrayModel::replace(py::object array)
{
    constexpr char unsettled[] = "ArrayModel: the array cannot change while a change of it is being announced";
    Restructuring::requireSettled(replacing_, unsettled);
    Layout layout = readLayout(array);
    if (columnNames(layout) != columnNames(layout_))
        throw py::value_error("ArrayModel: the new array has other columns; a view keeps the columns it was given, so "
                              "make a new ArrayModel for it");
    const npy_intp before = layout_.rows;
    const npy_intp after = layout.rows;
    Carried descr(py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject *>(layout.descr)));
    {
        Restructuring restructuring(replacing_, unsettled);
        if (after < before)
            beginRemoveRows(QModelIndex(), int(after), int(before - 1));
        else if (after > before)
            beginInsertRows(QModelIndex(), int(before), int(after - 1));
        layout_ = std::move(layout);
        descr_ = std::move(descr);
        array_ = Carried(std::move(array));
    }
    if (after < before)
        endRemoveRows();
    else if (after > before)
        endInsertRows();
    if (std::min(before, after) > 0)
        announceRows(0, int(std::min(before, after) - 1));
}

void ArrayModel::announceRows(int first, int last)
{
    if (first <= last && !layout_.columns.empty())
        Q_EMIT dataChanged(index(first, 0), index(last, int(layout_.columns.size()) - 1));
}

namespace {

// Runs a change: errors raised by Python code that its signals ran reach the caller.
template <class Fn>
void announcing(Fn &&change)
{
    CallbackErrors errors;
    change();
    errors.rethrow();
}

py::list columnList(const ArrayModel::Layout &layout)
{
    py::list names;
    for (const auto &column : layout.columns)
        names.append(py::str(column.name.constData(), size_t(column.name.size())));
    return names;
}

void update(ArrayModel &model, py::handle key, py::handle values)
{
    const Py_ssize_t size = Py_ssize_t(model.layout().rows);
    Py_ssize_t first = 0, last = -1;
    if (PySlice_Check(key.ptr())) {
        Py_ssize_t start, stop, step, length;
        if (!py::reinterpret_borrow<py::slice>(key).compute(size, &start, &stop, &step, &length))
            throw py::error_already_set();
        if (length > 0) {
            first = std::min(start, start + (length - 1) * step);
            last = std::max(start, start + (length - 1) * step);
        }
    } else if (PyIndex_Check(key.ptr()) && !PyBool_Check(key.ptr())) {
        Py_ssize_t index = PyNumber_AsSsize_t(key.ptr(), PyExc_IndexError);
        if (index == -1 && PyErr_Occurred())
            throw py::error_already_set();
        if (index < 0)
            index += size;
        if (index < 0 || index >= size)
            throw py::index_error("ArrayModel index " + std::string(py::repr(key)) + " out of range for "
                                  + std::to_string(size) + " rows");
        first = last = index;
    } else {
        throw py::type_error("ArrayModel.update: rows are given by an int or a slice, not " + typeName(key));
    }
    model.array()[key] = values;
    announcing([&] { model.announceRows(int(first), int(last)); });
}

void append(ArrayModel &model, py::handle rows)
{
    const py::module_ numpy = py::module_::import("numpy");
    const py::object array = model.array();
    py::object added = numpy.attr("asarray")(rows, py::arg("dtype") = array.attr("dtype"));
    if (added.attr("ndim").cast<int>() == array.attr("ndim").cast<int>() - 1)
        added = added[py::make_tuple(py::none())]; // one row
    py::object joined = numpy.attr("concatenate")(py::make_tuple(array, added));
    announcing([&] { model.replace(std::move(joined)); });
}

} // namespace

void registerArrayModel(py::module_ &module)
{
    wrapperClass<ArrayModel, QObject>(module, "ArrayModel",
                                      "A model over a numpy array, read in place: fields or columns are roles and columns.")
        .def(py::init([](py::object array) { return ObjectPtr<ArrayModel>::owning(new ArrayModel(std::move(array))); }),
             py::arg("array"))
        .def_property_readonly("array", &ArrayModel::array)
        .def_property_readonly("columns", [](const ArrayModel &model) { return columnList(model.layout()); })
        .def("__len__", [](const ArrayModel &model) { return model.layout().rows; })
        .def("update", &update, py::arg("index"), py::arg("values"))
        .def("set_array", [](ArrayModel &model, py::object array) {
            announcing([&] { model.replace(std::move(array)); });
        }, py::arg("array"))
        .def("append", &append, py::arg("rows"))
        .def("refresh", [](ArrayModel &model) { announcing([&] { model.replace(model.array()); }); })
        .def("__repr__", [](const ArrayModel &model) {
            return "vela.ArrayModel(" + std::to_string(model.layout().rows) + " rows, columns "
                + std::string(py::repr(columnList(model.layout()))) + ")";
        });
}

} // namespace vela

#include "arraymodel.moc"
