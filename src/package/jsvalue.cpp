/*
 * Binds js, which converts a Python value with jsVariantToKeep during the call and returns it
 * wrapped in a VariantHolder.
 */
#include "package/jsvalue.h"

#include "convert/jsvalues.h"
#include "convert/variant.h"

namespace vela {

void registerJsValues(py::module_ &module)
{
    module.def("js", [](py::handle value) { return py::cast(VariantHolder{jsVariantToKeep(value)}); }, py::arg("value"),
               "A value QML sees as a JavaScript value: lists and tuples become arrays, dicts objects, deeply.");
}

} // namespace vela
