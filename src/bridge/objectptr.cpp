#include "bridge/objectptr.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <set>

namespace vela {

namespace {

bool isWrapperInstance(py::detail::instance *inst) { return isWrapper(reinterpret_cast<PyObject *>(inst)); }

// Called when Qt destroys an object that has wrappers: drop them from pybind11's table of live
// instances and mark them unregistered, as pybind11 does when it deallocates an instance.
void forgetWrappers(QObject *object)
{
    if (!interpreterAlive())
        return;
    py::gil_scoped_acquire gil;
    auto &instances = py::detail::get_internals().registered_instances;
    auto range = instances.equal_range(object);
    for (auto it = range.first; it != range.second;) {
        py::detail::instance *inst = it->second;
        auto v_h = inst->get_value_and_holder();
        if (isWrapperInstance(inst) && v_h.holder_constructed()
            && v_h.holder<ObjectPtrBase>().object() == nullptr) {
            v_h.set_instance_registered(false);
            it = instances.erase(it);
        } else {
            ++it;
        }
    }
}

// The holders that own their objects. Windows, engines and items cannot outlive the application,
// so deleting the application deletes them first, whatever order Python releases them in.
std::set<ObjectPtrBase *> &owners()
{
    static std::set<ObjectPtrBase *> all;
    return all;
}

} // namespace

ObjectPtrBase::ObjectPtrBase(QObject *object, bool owned) : raw_(object), object_(object), owned_(owned)
{
    track();
    if (owned_)
        owners().insert(this);
}

void ObjectPtrBase::track()
{
    if (forget_)
        QObject::disconnect(forget_);
    if (QObject *object = object_.data())
        forget_ = QObject::connect(object, &QObject::destroyed, [object] { forgetWrappers(object); });
}

void retrackWrappers(QObject *object)
{
    auto range = py::detail::get_internals().registered_instances.equal_range(object);
    for (auto it = range.first; it != range.second; ++it) {
        auto v_h = it->second->get_value_and_holder();
        if (isWrapperInstance(it->second) && v_h.holder_constructed())
            v_h.holder<ObjectPtrBase>().track();
    }
}

ObjectPtrBase::ObjectPtrBase(ObjectPtrBase &&other) noexcept
    : raw_(other.raw_), object_(std::move(other.object_)), owned_(other.owned_), forget_(std::move(other.forget_))
{
    if (owned_) {
        owners().erase(&other);
        owners().insert(this);
    }
    other.raw_ = nullptr;
    other.object_.clear();
    other.owned_ = false;
}

ObjectPtrBase::~ObjectPtrBase()
{
    if (forget_)
        QObject::disconnect(forget_);
    if (!owned_)
        return;
    owners().erase(this);
    if (!object_)
        return;
    if (qobject_cast<QCoreApplication *>(object_.data())) {
        const std::set<ObjectPtrBase *> others = owners();
        for (ObjectPtrBase *other : others)
            delete other->object_.data();
    }
    if (object_->thread() == QThread::currentThread())
        delete object_.data();
    else
        object_->deleteLater();
}

const std::type_info *registeredType(const QObject *object)
{
    const std::type_info &own = typeid(*object);
    if (py::detail::get_type_info(own))
        return &own;
    static const std::pair<const QMetaObject *, const std::type_info *> classes[] = {
        {&QQuickPaintedItem::staticMetaObject, &typeid(QQuickPaintedItem)},
        {&QQuickItem::staticMetaObject, &typeid(QQuickItem)},
        {&QQuickView::staticMetaObject, &typeid(QQuickView)},
        {&QQmlEngine::staticMetaObject, &typeid(QQmlEngine)},
        {&QTimer::staticMetaObject, &typeid(QTimer)},
        {&QApplication::staticMetaObject, &typeid(QApplication)},
        {&QGuiApplication::staticMetaObject, &typeid(QGuiApplication)},
        {&QCoreApplication::staticMetaObject, &typeid(QCoreApplication)},
    };
    // Skip the meta-objects QML adds for the properties and functions declared in QML.
    const QMetaObject *meta = object->metaObject();
    while (meta && std::strstr(meta->className(), "_QML_"))
        meta = meta->superClass();
    for (const auto &entry : classes)
        if (entry.first == meta)
            return entry.second;
    return nullptr;
}

QObject *liveObject(py::handle wrapper)
{
    auto v_h = reinterpret_cast<py::detail::instance *>(wrapper.ptr())->get_value_and_holder();
    QObject *object = v_h.holder_constructed() ? v_h.holder<ObjectPtrBase>().object() : nullptr;
    return checkedObject(object, [wrapper] { return py::str(py::type::handle_of(wrapper).attr("__name__")).cast<std::string>(); });
}

bool isWrapper(py::handle object)
{
    const py::handle wrapperType = py::detail::get_type_handle(typeid(QObject), false);
    return wrapperType && PyObject_TypeCheck(object.ptr(), reinterpret_cast<PyTypeObject *>(wrapperType.ptr()));
}

} // namespace vela
