#include "convert/variant.h"

#include "convert/casters.h"

namespace vela {

VariantHolder *variantHolderOf(py::handle object)
{
    const py::handle type = py::detail::get_type_handle(typeid(VariantHolder), false);
    if (!type || !PyObject_TypeCheck(object.ptr(), reinterpret_cast<PyTypeObject *>(type.ptr())))
        return nullptr;
    return object.cast<VariantHolder *>();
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

namespace {

template <class Read>
void factory(py::module_ &module, const char *name, Read read)
{
    module.def(name, [read](py::object value) { return VariantHolder{QVariant::fromValue(read(value))}; });
}

} // namespace

void registerVariantFactories(py::module_ &module)
{
    factory(module, "QString", readString);
    factory(module, "QUrl", readUrl);
    factory(module, "QByteArray", readBytes);
    factory(module, "QSize", readSize);
    factory(module, "QSizeF", readSizeF);
    factory(module, "QRect", readRect);
    factory(module, "QRectF", readRectF);
    factory(module, "QPoint", readPoint);
    factory(module, "QPointF", readPointF);
    factory(module, "QMatrix", readMatrix2x3);
    factory(module, "QMatrix4x4", readMatrix4x4);
    factory(module, "QTransform", readMatrix3x3);
    factory(module, "QQutaernion", readQuaternion);
    factory(module, "QVector2D", readVector2D);
    factory(module, "QVector3D", readVector3D);
    factory(module, "QVector4D", readVector4D);
    factory(module, "QPolygon", [](py::handle v) { return QPolygon(readRows<QPoint>(v)); });
    factory(module, "QPolygonF", [](py::handle v) { return QPolygonF(readRows<QPointF>(v)); });
    factory(module, "QColor", toColor);
    factory(module, "QDateTime", readDateTime);
    factory(module, "QImage", imageFromArray);
    factory(module, "QPointVector", readRows<QPoint>);
    factory(module, "QPointFVector", readRows<QPointF>);
    factory(module, "QVector2DVector", readRows<QVector2D>);
    factory(module, "QVector3DVector", readRows<QVector3D>);
    factory(module, "QVector4DVector", readRows<QVector4D>);
    factory(module, "QStringList_", readStringList);
    factory(module, "QStringList", [](py::handle v) { return QStringList(readStringList(v)); });
    module.def("QJSValue", [](py::object) -> VariantHolder { throw std::runtime_error("Cannot convert QJSValue"); });
}

void registerValueConversion(py::module_ &module)
{
    registerVariantClass(module);
    registerHolderMetaTypes();
    registerHolderConverters();
    registerVariantFactories(module);
}

} // namespace vela
