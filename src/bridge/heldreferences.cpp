/*
 * Indexes HeldReference entries by their Qt holder, so that a collector traversal can look them
 * up. Entries join on construction and leave on destruction, under one mutex.
 */
#include "bridge/heldreferences.h"

#include "process/process.h"

#include <mutex>
#include <utility>

namespace vela {

HeldReference::HeldReference(const QObject *holder, const Carried &reference)
    : HeldReference(holder, [&reference](visitproc visit, void *arg) {
          // Captured by address, so the Carried must outlive this entry. Py_VISIT returns a
          // non-zero result from the lambda.
          Py_VISIT(reference.ref().ptr());
          return 0;
      })
{
}

HeldReference::HeldReference(const QObject *holder, Visitor visitor) : holder_(holder), visitor_(std::move(visitor))
{
    Process &state = process();
    std::lock_guard<std::mutex> lock(state.heldReferencesMutex);
    state.heldReferences.emplace(holder_, this);
}

HeldReference::~HeldReference()
{
    Process &state = process();
    std::lock_guard<std::mutex> lock(state.heldReferencesMutex);
    auto range = state.heldReferences.equal_range(holder_);
    for (auto it = range.first; it != range.second; ++it) {
        // One holder can have several entries: erase only this one.
        if (it->second == this) {
            state.heldReferences.erase(it);
            return;
        }
    }
}

int visitHeldReferences(const QObject *holder, visitproc visit, void *arg)
{
    Process &state = process();
    // Stays locked during the visits, so a visitor must not create or destroy a HeldReference.
    std::lock_guard<std::mutex> lock(state.heldReferencesMutex);
    auto range = state.heldReferences.equal_range(holder);
    for (auto it = range.first; it != range.second; ++it)
        if (const int result = it->second->visit(visit, arg))
            return result;
    return 0;
}

} // namespace vela
