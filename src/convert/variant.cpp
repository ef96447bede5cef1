#include "convert/variant.h"

#include "convert/casters.h"
#include "convert/conversions.h"
#include "convert/internals.h"
#include "convert/valuetypes.h"

namespace vela {

VariantHolder *variantHolderOf(py::handle object)
{
    if (!py::isinstance<VariantHolder>(object))
        return nullptr;
    return &internals::valueOf<VariantHolder>(object.ptr());
}

void registerVariantClass(py::module_ &module)
{
    py::class_<VariantHolder>(module, "Variant")
        .def(py::init<>())
        .def(py::init<const VariantHolder &>())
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
    forEachValueType([&](auto tag) {
        using T = typename decltype(tag)::type;
        if constexpr (hasFactory<ValueType<T>>::value)
            module.def(ValueType<T>::factory,
                       [](py::object value) { return VariantHolder{QVariant::fromValue(ValueType<T>::read(value))}; });
    });
}

void registerValueConversion(py::module_ &module)
{
    registerVariantClass(module);
    registerHolderMetaTypes();
    registerConversions();
    registerHolderConverters();
    registerVariantFactories(module);
}

} // namespace vela
