// Every pybind11 type caster of the module. Each binding file includes this header, so all code
// sees one definition of each conversion. A caster's load answers false for an object it does
// not accept, so that pybind11 goes on to the next overload.
#pragma once

#include "bridge/objectptr.h"
#include "convert/image.h"
#include "convert/readers.h"
#include "convert/topython.h"
#include "convert/tovariant.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <QTimer>

namespace pybind11 {

// A QObject handed to Python is wrapped as the registered class of its own C++ class. QML makes
// its elements as private subclasses of the registered types, so the class is taken from the
// object's meta-object when its C++ type is not registered itself.
template <>
struct polymorphic_type_hook<QObject> {
    static const void *get(const QObject *src, const std::type_info *&type)
    {
        type = src ? vela::registeredType(src) : nullptr;
        return src; // QObject is the first base of every registered class
    }
};

namespace detail {

template <>
struct type_caster<QString> {
    PYBIND11_TYPE_CASTER(QString, const_name("QString"));
    bool load(handle src, bool)
    {
        if (!PyUnicode_Check(src.ptr()))
            return false;
        value = vela::readString(src);
        return true;
    }
    static handle cast(const QString &text, return_value_policy, handle) { return vela::pyFrom(text).release(); }
};

template <>
struct type_caster<QUrl> {
    PYBIND11_TYPE_CASTER(QUrl, const_name("QUrl"));
    bool load(handle src, bool)
    {
        if (!PyUnicode_Check(src.ptr()))
            return false;
        value = vela::readUrl(src);
        return true;
    }
    static handle cast(const QUrl &url, return_value_policy, handle) { return vela::pyFrom(url).release(); }
};

template <>
struct type_caster<QVariant> {
    PYBIND11_TYPE_CASTER(QVariant, const_name("QVariant"));
    bool load(handle src, bool)
    {
        value = vela::toVariantAuto(src);
        return true;
    }
    // An empty result (an empty holder) makes pybind11 report an unconvertible return value.
    static handle cast(const QVariant &v, return_value_policy, handle) { return vela::toPython(v.userType(), v).release(); }
};

template <>
struct type_caster<QColor> {
    PYBIND11_TYPE_CASTER(QColor, const_name("QColor"));
    bool load(handle src, bool)
    {
        if (!vela::isColorLike(src))
            return false;
        value = vela::toColor(src);
        return true;
    }
    static handle cast(const QColor &color, return_value_policy, handle) { return vela::colorToArray(color).release(); }
};

template <>
struct type_caster<QImage> {
    PYBIND11_TYPE_CASTER(QImage, const_name("QImage"));
    bool load(handle src, bool)
    {
        if (!vela::isImageLike(src))
            return false;
        value = vela::imageFromArray(src);
        return true;
    }
    static handle cast(const QImage &image, return_value_policy, handle) { return vela::arrayFromImage(image).release(); }
};

template <>
struct type_caster<QStringList> {
    PYBIND11_TYPE_CASTER(QStringList, const_name("QStringList"));
    static handle cast(const QStringList &list, return_value_policy, handle) { return vela::pyFrom(list).release(); }
};

template <>
struct type_caster<QSize> {
    PYBIND11_TYPE_CASTER(QSize, const_name("QSize"));
    static handle cast(const QSize &size, return_value_policy, handle) { return vela::pyFrom(size).release(); }
};

// Painter arguments: a sequence of exactly 2 or 4 numbers, an (N, 2) or (3, 3) numeric array-like.
template <>
struct type_caster<QPointF> {
    PYBIND11_TYPE_CASTER(QPointF, const_name("QPointF"));
    bool load(handle src, bool)
    {
        if (vela::sequenceLength(src) != 2)
            return false;
        value = vela::readPointF(src);
        return true;
    }
};

template <>
struct type_caster<QRectF> {
    PYBIND11_TYPE_CASTER(QRectF, const_name("QRectF"));
    bool load(handle src, bool)
    {
        if (vela::sequenceLength(src) != 4)
            return false;
        value = vela::readRectF(src);
        return true;
    }
};

template <>
struct type_caster<QPolygonF> {
    PYBIND11_TYPE_CASTER(QPolygonF, const_name("QPolygonF"));
    bool load(handle src, bool)
    {
        if (!vela::hasShape(src, {-1, 2}))
            return false;
        value = QPolygonF(vela::readRows<QPointF>(src));
        return true;
    }
};

template <>
struct type_caster<QTransform> {
    PYBIND11_TYPE_CASTER(QTransform, const_name("QTransform"));
    bool load(handle src, bool)
    {
        if (!vela::hasShape(src, {3, 3}))
            return false;
        value = vela::readMatrix3x3(src);
        return true;
    }
    static handle cast(const QTransform &t, return_value_policy, handle) { return vela::pyFrom(t).release(); }
};

// QObject classes: a wrapper whose object Qt destroyed, or that belongs to another thread, is
// refused with RuntimeError before any member runs.
template <class T>
struct LiveObjectCaster : type_caster_base<T> {
    bool load(handle src, bool convert)
    {
        if (!type_caster_base<T>::load(src, convert))
            return false;
        if (this->value)
            vela::liveObject(src);
        return true;
    }
};

#define VELA_LIVE_OBJECT_CASTER(T) \
    template <> \
    struct type_caster<T> : LiveObjectCaster<T> {};

VELA_LIVE_OBJECT_CASTER(QObject)
VELA_LIVE_OBJECT_CASTER(QCoreApplication)
VELA_LIVE_OBJECT_CASTER(QGuiApplication)
VELA_LIVE_OBJECT_CASTER(QApplication)
VELA_LIVE_OBJECT_CASTER(QTimer)
VELA_LIVE_OBJECT_CASTER(QQuickView)
VELA_LIVE_OBJECT_CASTER(QQmlEngine)
VELA_LIVE_OBJECT_CASTER(QQuickItem)
VELA_LIVE_OBJECT_CASTER(QQuickPaintedItem)

#undef VELA_LIVE_OBJECT_CASTER

} // namespace detail
} // namespace pybind11
