/*
 * Checks and describes the arguments of plot calls, so that a wrong one raises an error naming the
 * call and what it was given.
 */
#include "plot/arguments.h"

#include "plot/plotitem.h"

#include "bridge/casters.h"
#include "bridge/wrappers.h"

#include <cstring>

namespace vela {

bool holdsReals(const py::array &array)
{
    const char kind = array.dtype().kind();
    // The test of kind comes first because strchr also finds the terminating zero.
    return kind && std::strchr("biuf", kind);
}

std::string arrayDescription(py::handle object, const py::array &array)
{
    std::string given = typeName(object);
    // A list that numpy could only hold as objects is described by its type alone.
    if (array.dtype().kind() != 'O' || py::isinstance<py::array>(object))
        given += " of " + std::string(py::str(py::handle(array.dtype())));
    return given;
}

PlotItem &readPlot(py::handle object, const std::string &where)
{
    if (py::isinstance<PlotItem>(object))
        return py::cast<PlotItem &>(object);
    const std::string given = py::isinstance<QObject>(object) ? describeObject(*py::cast<QObject *>(object)) : typeName(object);
    throw py::type_error(where + "plot must be a PlotView, got " + given);
}

} // namespace vela
