// Meta-objects made at run time, for classes that Python code defines.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>

#include <vector>

namespace vela {

struct MetaDescription {
    struct Signal {
        QByteArray signature;
        QList<QByteArray> parameterNames;
    };
    struct Slot {
        QByteArray signature;
        QByteArray returnType; // empty for none
    };
    struct Property {
        QByteArray name;
        QByteArray type;
        int notifySignal; // index into signals
        bool writable;
    };
    QByteArray className;
    const QMetaObject *superClass;
    std::vector<Signal> signalList;
    std::vector<Slot> slotList;
    std::vector<Property> properties;
};

// A meta-object with the signals first (as Qt requires), then the slots, then the properties. It is
// never freed: Qt and QML keep meta-object pointers in caches for as long as the process runs.
const QMetaObject *buildMetaObject(const MetaDescription &description);

} // namespace vela
