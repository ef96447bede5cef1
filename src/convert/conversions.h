// The conversions by type id, derived from the value type descriptions (convert/valuetypes.h).
#pragma once

#include "convert/registry.h"

namespace vela {

struct ValueConversion {
    QVariant (*toVariant)(int typeId, py::handle value); // null: Python values do not convert to the type
    py::object (*toPython)(const QVariant &value);       // null: values of the type do not reach Python
};

// The conversions of a type id, or null when it has none.
const ValueConversion *conversionFor(int typeId);

// Fills the table of conversions; part of registerValueConversion.
void registerConversions();

} // namespace vela
