/*
 * Converts into a temporary first, so a conversion that throws leaves the stored value untouched.
 */
#include "convert/qtvalue.h"

namespace vela::detail {

void storeConverted(int typeId, py::handle value, void *address)
{
    const QVariant converted = toVariant(typeId, value);
    qt::reconstruct(typeId, address, converted.constData());
}

} // namespace vela::detail
