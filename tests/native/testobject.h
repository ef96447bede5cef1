// A QObject with properties, methods and signals of the Qt types QML cannot declare.
#pragma once

#include "testmodule.h"

#include "convert/python.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#if QT_VERSION_MAJOR == 5
#include <QMatrix>
#endif
#include <QObject>
#include <QPolygonF>
#include <QQuickItem>
#include <QSizeF>
#include <QStringList>
#include <QTransform>
#include <QVariant>
#include <QVector2D>
#include <QVector3D>
#include <QVector>

// A type Qt's meta-type system does not know.
struct Opaque;

// Each property is a plain member behind the meta-object: a write through the property emits
// changed() only when the value differs, while C++ code that assigns the member directly emits
// nothing. All properties share that one signal, so a receiver can't tell from it which one
// changed.
class TestObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(short shortValue MEMBER shortValue NOTIFY changed)
    Q_PROPERTY(unsigned char ucharValue MEMBER ucharValue NOTIFY changed)
    Q_PROPERTY(qulonglong ulonglongValue MEMBER ulonglongValue NOTIFY changed)
    Q_PROPERTY(float floatValue MEMBER floatValue NOTIFY changed)
#if QT_VERSION_MAJOR == 5
    Q_PROPERTY(QMatrix matrix MEMBER matrix NOTIFY changed)
#endif
    Q_PROPERTY(QTransform transform MEMBER transform NOTIFY changed)
    Q_PROPERTY(QPolygonF polygonF MEMBER polygonF NOTIFY changed)
    Q_PROPERTY(QPolygon polygon MEMBER polygon NOTIFY changed)
    Q_PROPERTY(QImage image MEMBER image NOTIFY changed)
    Q_PROPERTY(QByteArray bytes MEMBER bytes NOTIFY changed)
    Q_PROPERTY(QVector<QPoint> points MEMBER points NOTIFY changed)
    Q_PROPERTY(QVector<QPointF> pointsF MEMBER pointsF NOTIFY changed)
    Q_PROPERTY(QVector<QVector2D> vectors2D MEMBER vectors2D NOTIFY changed)
    Q_PROPERTY(QVector<QVector3D> vectors3D MEMBER vectors3D NOTIFY changed)
    Q_PROPERTY(QSizeF sizeF MEMBER sizeF NOTIFY changed)
    Q_PROPERTY(QDateTime dateTime MEMBER dateTime NOTIFY changed)
    Q_PROPERTY(QStringList stringList MEMBER stringList NOTIFY changed)
    Q_PROPERTY(QVariant variant MEMBER variant NOTIFY changed)
    Q_PROPERTY(QString lastCall MEMBER lastCall NOTIFY changed)
    Q_PROPERTY(QQuickItem *item MEMBER item NOTIFY changed)
public:
    short shortValue = 0;
    unsigned char ucharValue = 0;
    qulonglong ulonglongValue = 0;
    float floatValue = 0;
#if QT_VERSION_MAJOR == 5
    QMatrix matrix;
#endif
    QTransform transform;
    QPolygonF polygonF;
    QPolygon polygon;
    QImage image;
    QByteArray bytes;
    QVector<QPoint> points;
    QVector<QPointF> pointsF;
    QVector<QVector2D> vectors2D;
    QVector<QVector3D> vectors3D;
    QSizeF sizeF;
    QDateTime dateTime;
    QStringList stringList;
    QVariant variant;
    // Holds a trace of the latest recording method or slot, so a caller can tell which overload
    // ran and with what. Those methods assign it directly, so it must be read after the call
    // rather than awaited through changed(). echo, emitList and sum leave it as it was.
    QString lastCall;
    // A plain pointer that doesn't own the item; whoever sets it keeps the item alive while it is
    // in use.
    QQuickItem *item = nullptr;

    Q_INVOKABLE QVariant echo(const QVariant &value) { return value; }
    Q_INVOKABLE int intResult() { lastCall = "intResult"; return 1; }
    Q_INVOKABLE QPointF pointResult() { lastCall = "pointResult"; return {1.5, -2}; }
    Q_INVOKABLE QStringList listResult() { lastCall = "listResult"; return {"a"}; }
    // Opaque is only declared, so nothing but a pointer to it can be returned. The trace is set
    // before the null result, which shows that the body ran even if the caller can't convert the
    // return type.
    Q_INVOKABLE Opaque *opaqueResult() { lastCall = "opaqueResult"; return nullptr; }
    // The argument's type picks the overload: the number 5 leaves "over(int 5)", the string "5"
    // leaves "over(QString 5)".
    Q_INVOKABLE void over(int value) { lastCall = QString("over(int %1)").arg(value); }
    Q_INVOKABLE void over(const QString &value) { lastCall = "over(QString " + value + ")"; }
    Q_INVOKABLE void pick(const QStringList &) { lastCall = "pick(QStringList)"; }
    Q_INVOKABLE void pick(const QString &value) { lastCall = "pick(QString " + value + ")"; }
    // One argument more than the ten that QMetaObject::invokeMethod accepts as QGenericArgument.
    Q_INVOKABLE void eleven(int, int, int, int, int, int, int, int, int, int, int) { lastCall = "eleven"; }
    Q_INVOKABLE void emitList() { Q_EMIT listSignal({"a"}); }
    Q_INVOKABLE void takeItem(QQuickItem *value) { item = value; lastCall = "takeItem"; }
    Q_INVOKABLE void takeTyped(short s, const QPointF &p, const QColor &c)
    {
        // Short 3, point (1.5, 2) and opaque red give "takeTyped 3 1.5,2 #ffff0000", with alpha
        // first in the colour.
        lastCall = QString("takeTyped %1 %2,%3 %4").arg(s).arg(p.x()).arg(p.y()).arg(c.name(QColor::HexArgb));
    }

public Q_SLOTS:
    void reset() { lastCall = "reset"; }
    // The result is a double even for two integers, and an operand that can't be converted counts
    // as 0: "2" and 3 give 5.0, "x" and 3 give 3.0.
    QVariant sum(const QVariant &a, const QVariant &b) { return a.toDouble() + b.toDouble(); }

Q_SIGNALS:
    void changed();
    void typed(short s, const QString &text, const QPointF &point, double value);
    void variantSignal(const QVariant &value);
    void fiveArgs(int, int, int, int, int);
    void sixArgs(int, int, int, int, int, int);
    void listSignal(const QStringList &list);
};

