#include "package/jsvalue.h"

#include "convert/tovariant.h"
#include "convert/variant.h"

#include <QVariantList>
#include <QVariantMap>

namespace vela {

namespace {

constexpr int maxDepth = 256;

QVariant convert(py::handle value, int depth)
{
    if (depth > maxDepth)
        throw py::value_error("vela.js: the value is nested more than " + std::to_string(maxDepth) + " levels deep");
    PyObject *v = value.ptr();
    if (v == Py_None)
        return QVariant::fromValue(nullptr);
    if (PyList_Check(v) || PyTuple_Check(v)) {
        const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
        QVariantList list;
        list.reserve(int(items.size()));
        for (py::handle item : items)
            list.append(convert(item, depth + 1));
        return list;
    }
    if (PyDict_Check(v)) {
        QVariantMap map;
        for (auto [key, item] : py::reinterpret_borrow<py::dict>(value)) {
            if (!PyUnicode_Check(key.ptr()))
                throw py::type_error("vela.js: dict keys must be str, not " + typeName(key));
            map.insert(key.cast<QString>(), convert(item, depth + 1));
        }
        return map;
    }
    if (PyArray_Check(v)) {
        auto *array = reinterpret_cast<PyArrayObject *>(v);
        const char kind = PyArray_DESCR(array)->kind;
        if (PyArray_NDIM(array) == 1 && (kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f'))
            return convert(value.attr("tolist")(), depth);
    } else if (PyArray_IsScalar(v, Generic)) {
        return convert(value.attr("item")(), depth);
    }
    return toVariantAuto(value);
}

} // namespace

QVariant jsVariant(py::handle value)
{
    return convert(value, 0);
}

void registerJsValues(py::module_ &module)
{
    module.def("js", [](py::handle value) { return py::cast(VariantHolder{jsVariant(value)}); }, py::arg("value"),
               "A value QML sees as a JavaScript value: lists and tuples become arrays, dicts objects, deeply.");
}

} // namespace vela
