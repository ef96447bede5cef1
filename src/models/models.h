// Qt item models that QML views read from C++: vela.ListModel (rows of dicts) and vela.ArrayModel
// (a numpy array, read in place). Their classes stay in their source files, which the package's
// module alone compiles.
#pragma once

#include "convert/python.h"

namespace vela {

void registerModels(py::module_ &module);
void registerListModel(py::module_ &module);
void registerArrayModel(py::module_ &module);

} // namespace vela
