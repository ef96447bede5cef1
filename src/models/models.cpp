/*
 * Adds ListModel's Python class to the module, then calls registerArrayModel on it.
 */
#include "models/models.h"

namespace vela {

void registerModels(py::module_ &module)
{
    registerListModel(module);
    registerArrayModel(module);
}

} // namespace vela
