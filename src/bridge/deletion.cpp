#include "bridge/deletion.h"

#include "bridge/objectptr.h"
#include "convert/errors.h"
#include "process/process.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace vela {

namespace {

// Deleting a view or an engine waits for threads that may need the interpreter lock (image
// readers, a threaded render loop), so the lock is released meanwhile.
void deleteNow(QObject *object)
{
    if (PyGILState_Check())
        withLockReleased([object] { delete object; });
    else
        delete object;
}

// Windows and engines go before the other objects: their bindings would otherwise run, and report
// errors, as each object they read goes.
void deleteAll(std::vector<QPointer<QObject>> objects)
{
    std::stable_partition(objects.begin(), objects.end(), [](const QPointer<QObject> &object) {
        return qobject_cast<QWindow *>(object.data()) || qobject_cast<QQmlEngine *>(object.data());
    });
    for (const QPointer<QObject> &object : objects)
        deleteNow(object.data());
}

} // namespace

// While Python code runs inside Qt code, the object may be on the stack below: the application is
// then deleted once its event loop has returned, any other object once control is back in the
// event loop.
void deleteOwnedObject(QObject *object)
{
    Process &state = process();
    const bool application = qobject_cast<QCoreApplication *>(object) != nullptr;
    if (callbackDepth() > 0) {
        if (application) {
            state.pendingApplication = object;
        } else {
            auto &pending = state.pendingDeletions;
            pending.erase(std::remove(pending.begin(), pending.end(), QPointer<QObject>()), pending.end());
            pending.emplace_back(object);
            object->deleteLater();
        }
        return;
    }
    if (application) {
        // Windows, engines and items cannot outlive the application: they go first, whatever
        // order Python releases them in.
        std::vector<QPointer<QObject>> others = std::exchange(state.pendingDeletions, {});
        for (ObjectPtrBase *other : state.owningHolders)
            if (QObject *owned = other->takeOwned())
                others.emplace_back(owned);
        deleteAll(std::move(others));
    }
    if (object->thread() == QThread::currentThread())
        deleteNow(object);
    else
        object->deleteLater();
}

void deletePendingApplication()
{
    const QPointer<QObject> &pending = process().pendingApplication;
    if (pending && callbackDepth() == 0)
        deleteOwnedObject(pending.data());
}

void deleteOwnedObjects()
{
    Process &state = process();
    // Every holder lets go first: deleting runs Python code that may release holders.
    std::vector<QPointer<QObject>> applications;
    std::vector<QPointer<QObject>> others = std::exchange(state.pendingDeletions, {});
    for (ObjectPtrBase *owner : state.owningHolders)
        if (QObject *object = owner->takeOwned())
            (qobject_cast<QCoreApplication *>(object) ? applications : others).emplace_back(object);
    deleteAll(std::move(others));
    for (const QPointer<QObject> &application : applications)
        deleteNow(application.data());
    deleteNow(state.pendingApplication.data());
}

} // namespace vela
