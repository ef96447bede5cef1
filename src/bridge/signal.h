// Signals seen from Python, and the receiver objects that deliver them to Python callables.
#pragma once

#include "bridge/heldreferences.h"

#include <QMetaMethod>
#include <QObject>
#include <QPointer>

// What a signal of any arity connects to, as Qt names it. Connections are made by index, so Qt
// reaches the slot through qt_metacall with the emission's whole argument array; CallableConnection
// reads it there, and the slot's own body never runs.
class Connection : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void receive() {}
};

// One Python callable connected to one signal. It lives in the Qt tree of its sender, under the
// sender's Connections child, so Qt removes it with the sender.
// It has no meta-object of its own: overriding qt_metacall is what it is for.
class CallableConnection final : public Connection {
public:
    CallableConnection(QObject *sender, const QMetaMethod &signal, py::object callable);
    ~CallableConnection() override;

    const vela::Carried &callable() const { return callable_; }

    int qt_metacall(QMetaObject::Call call, int id, void **argv) override;

private:
    void deliver(void **argv);
    // Calls the callable with the Python values of the arguments, the one of parameter i at address(i).
    template <class Address>
    void call(Address address);

    vela::Carried callable_;
    vela::HeldReference held_{this, callable_};
    QMetaMethod signal_;
    // QObject::destroyed, whose argument is the sender in the middle of its destruction.
    bool senderDying_;
    QMetaObject::Connection qtConnection_;
};

// The parent of every Connection of one sender.
class Connections : public QObject {
    Q_OBJECT
};

namespace vela {

struct Signal {
    QPointer<QObject> object;
    QMetaMethod signal;
};

struct SignalConnection {
    QPointer<Connection> target;
};

void registerSignal(py::module_ &types);

} // namespace vela
