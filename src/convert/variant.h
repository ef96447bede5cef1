// The Python class Variant: one QVariant whose Qt type the program fixed itself.
#pragma once

#include "convert/registry.h"

namespace vela {

struct VariantHolder {
    QVariant value;
};

// The holder of a Variant instance, or null for any other object.
VariantHolder *variantHolderOf(py::handle object);

void registerVariantClass(py::module_ &module);
void registerVariantFactories(py::module_ &module);

// registerValueConversion: the class Variant, the holder meta types and converters, the factories.
void registerValueConversion(py::module_ &module);

} // namespace vela
