#include "bridge/collection.h"

#include "bridge/heldreferences.h"
#include "bridge/objectptr.h"
#include "convert/internals.h"
#include "process/process.h"

#include <QThread>

namespace vela {

namespace {

// Visits the references held in the tree of an owned object. Subtrees that other wrappers own are
// theirs to report: the collector must see each reference once.
int visitTree(const QObject *object, visitproc visit, void *arg)
{
    if (const int result = visitHeldReferences(object, visit, arg))
        return result;
    for (const QObject *child : object->children()) {
        // A parent deleting its children nulls each entry first; a collection can run meanwhile.
        if (!child || ownedByWrapper(child))
            continue;
        if (const int result = visitTree(child, visit, arg))
            return result;
    }
    return 0;
}

int traverseWrapper(PyObject *self, visitproc visit, void *arg)
{
    Py_VISIT(Py_TYPE(self));
    const ObjectPtrBase *holder = internals::holderOf<ObjectPtrBase>(self);
    const QObject *object = holder && holder->owned() ? holder->object() : nullptr;
    // The tree is walked only on its own thread, where nothing changes it meanwhile; elsewhere its
    // references stay unreported, which only keeps objects alive longer.
    if (object && object->thread() == QThread::currentThread())
        return visitTree(object, visit, arg);
    return 0;
}

// Deleting the object releases what its tree holds, which breaks the cycle.
int clearWrapper(PyObject *self)
{
    if (ObjectPtrBase *holder = internals::holderOf<ObjectPtrBase>(self))
        holder->deleteOwned();
    return 0;
}

void deallocateWrapper(PyObject *self)
{
    // The holder's destructor runs Python code, which may start a collection: it must not meet
    // this half-destroyed instance.
    PyObject_GC_UnTrack(self);
    process().deallocateInstance(self);
}

} // namespace

void makeCollectable(PyHeapTypeObject *heapType)
{
    PyTypeObject *type = &heapType->ht_type;
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = traverseWrapper;
    type->tp_clear = clearWrapper;
    // pybind11's deallocation of instances, which leaves them tracked by the collector.
    process().deallocateInstance = type->tp_base->tp_dealloc;
    type->tp_dealloc = deallocateWrapper;
}

} // namespace vela
