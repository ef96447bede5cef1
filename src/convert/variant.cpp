/*
 * Exposes one QVariant to Python as a garbage-collected class, together with module functions that
 * build it with a chosen Qt type. Each factory reads its Python argument through ValueType<T>, so
 * the function called fixes the Qt type, not the argument. C++ code reaches the value again
 * through variantHolderOf. registerValueConversion runs all the registration steps.
 */
#include "convert/variant.h"

#include "convert/casters.h"
#include "convert/conversions.h"
#include "convert/internals.h"
#include "convert/jsvalues.h"
#include "convert/valuetypes.h"

#include <memory>

namespace vela {

VariantHolder *variantHolderOf(py::handle object)
{
    if (!py::isinstance<VariantHolder>(object))
        return nullptr;
    // Borrowed from the Python instance, which has to stay alive while the pointer is used.
    return &internals::valueOf<VariantHolder>(object.ptr());
}

namespace {

// The Python objects a Variant's value holds (a vela.js value's objects, Python values in a list):
// the collector sees them, and clearing the Variant breaks a cycle through it.
int traverseVariant(PyObject *self, visitproc visit, void *arg)
{
    // An instance of a heap type owns a reference to its type, so the collector has to see that
    // one too.
    Py_VISIT(Py_TYPE(self));
    if (auto *holder = internals::holderOf<std::unique_ptr<VariantHolder>>(self))
        return visitKept((*holder)->value, visit, arg);
    return 0;
}

int clearVariant(PyObject *self)
{
    if (auto *holder = internals::holderOf<std::unique_ptr<VariantHolder>>(self))
        (*holder)->value.clear();
    return 0;
}

} // namespace

void registerVariantClass(py::module_ &module)
{
    py::class_<VariantHolder>(module, "Variant", py::custom_type_setup([](PyHeapTypeObject *heapType) {
                                  PyTypeObject *type = &heapType->ht_type;
                                  // Without this flag the collector would not track instances, and
                                  // the two slots below would go unused.
                                  type->tp_flags |= Py_TPFLAGS_HAVE_GC;
                                  type->tp_traverse = traverseVariant;
                                  type->tp_clear = clearVariant;
                              }))
        .def(py::init<>())
        // A copy holds references of its own, which it reports itself.
        .def(py::init([](const VariantHolder &other) { return VariantHolder{copiedToKeep(other.value)}; }))
        .def("get", [](const VariantHolder &self) { return self.value; })
        .def("clear", [](VariantHolder &self) { self.value.clear(); })
        .def_property_readonly("type", [](const VariantHolder &self) { return QString::fromLatin1(self.value.typeName()); })
        .def_property_readonly("is_valid", [](const VariantHolder &self) { return self.value.isValid(); })
        .def("__str__", [](const VariantHolder &self) {
            return QStringLiteral("VariantHolder(%1)").arg(QString::fromLatin1(self.value.typeName()));
        });
}

void registerVariantFactories(py::module_ &module)
{
    forEachValueType(FactoryTypes{}, [&](auto tag) {
        using T = typename decltype(tag)::type;
        // A type without a factory adds no function; the discarded branch is not instantiated, so
        // ValueType<T>::factory need not exist for it.
        if constexpr (hasFactory<ValueType<T>>::value)
            module.def(ValueType<T>::factory,
                       [](py::object value) { return VariantHolder{QVariant::fromValue(ValueType<T>::read(value))}; });
    });
}

void registerValueConversion(py::module_ &module)
{
    // The class comes before the factories, whose return type pybind11 then knows as Variant.
    registerVariantClass(module);
    registerHolderMetaTypes();
    registerConversions();
    registerHolderConverters();
    registerVariantFactories(module);
}

} // namespace vela
