// Meta-objects made at run time, for classes that Python code defines.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>

#include <utility>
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
        QList<QByteArray> parameterNames; // empty, or one per parameter
    };
    struct Property {
        QByteArray name;
        QByteArray type;
        int notifySignal; // index into signals
        bool writable;
        bool enumeration; // of a type among the enumerators of the class or its bases
    };
    struct Enumerator {
        QByteArray name;
        std::vector<std::pair<QByteArray, int>> keys;
    };
    QByteArray className;
    const QMetaObject *superClass;
    std::vector<Signal> signalList;
    std::vector<Slot> slotList;
    std::vector<Property> properties;
    std::vector<Enumerator> enumerators;
};

// A meta-object with its enumerators (scoped, as Python's are), the signals first (as Qt requires), then the slots, then the properties. It is
// never freed: Qt and QML keep meta-object pointers in caches for as long as the process runs.
const QMetaObject *buildMetaObject(const MetaDescription &description);

} // namespace vela
