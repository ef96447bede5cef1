// The conversions by type id (toVariant, isConvertible, toPython), derived from the value type
// descriptions of convert/valuetypes.h.
#pragma once

#include "convert/registry.h"

namespace vela {

// Fills the table of conversions by type id; part of registerValueConversion.
void registerConversions();

} // namespace vela
