/*
 * Registers functions that create a TestObject for Python and emit its typed signal, either on the
 * calling thread or on a new one.
 */
#include "testobject.h"

#include "bridge/casters.h"

#include <thread>

void registerTestObject(py::module_ &m)
{
    m.def("make_test_object", [] { return vela::ObjectPtr<QObject>::owning(new TestObject); });
    // Emits typed(...) from a thread that is not the object's own.
    m.def("emit_from_thread", [](QObject &object) {
        auto *test = qobject_cast<TestObject *>(&object);
        // join() waits for the emission to finish, so a receiver needing the lock on the new
        // thread could never get it if the caller kept it.
        vela::withLockReleased([test] { std::thread([test] { Q_EMIT test->typed(7, "thread", QPointF(1, 2), 0.5); }).join(); });
    });
    m.def("emit_typed", [](QObject &object) {
        Q_EMIT qobject_cast<TestObject *>(&object)->typed(3, "text", QPointF(1.5, 2.5), 4.25);
    });
}
