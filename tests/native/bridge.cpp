#include "testmodule.h"

#include "bridge/casters.h"

#include <QQmlProperty>

using namespace vela;

void registerBridgeTests(py::module_ &m)
{
    // What QML's own property access reads, for comparison with attribute lookup.
    m.def("qml_is_property", [](QObject &object, const QString &name) { return QQmlProperty(&object, name).isProperty(); });
    m.def("qml_read", [](QObject &object, const QString &name) {
        const QVariant value = QQmlProperty(&object, name).read();
        return vela::toPython(value.userType(), value);
    });
}
