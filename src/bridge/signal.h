// Signals seen from Python, and the receiver objects that deliver them to Python callables.
#pragma once

#include "bridge/heldreferences.h"

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <vector>

// One Python callable connected to one signal. It lives in the Qt tree of its sender, under the
// sender's Connections child, so Qt removes it with the sender.
class Connection : public QObject {
    Q_OBJECT
public:
    Connection(QObject *sender, const QMetaMethod &signal, py::object callable);
    ~Connection() override;

    const vela::Carried &callable() const { return callable_; }

public Q_SLOTS:
    // Each parameter binds to the storage of the signal's argument, so its address is the
    // argument's address, whatever the argument's type.
    void receive();
    void receive(void *&v1);
    void receive(void *&v1, void *&v2);
    void receive(void *&v1, void *&v2, void *&v3);
    void receive(void *&v1, void *&v2, void *&v3, void *&v4);
    void receive(void *&v1, void *&v2, void *&v3, void *&v4, void *&v5);

private:
    void deliver(std::initializer_list<void *> arguments);
    void call(const std::vector<QVariant> &arguments);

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
