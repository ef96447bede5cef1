#include "bridge/heldreferences.h"

#include "lifetime/lifetime.h"

#include <mutex>

namespace vela {

HeldReference::HeldReference(const QObject *holder, const Carried &reference) : holder_(holder), reference_(&reference)
{
    Process &state = process();
    std::lock_guard<std::mutex> lock(state.heldReferencesMutex);
    state.heldReferences.emplace(holder_, reference_);
}

HeldReference::~HeldReference()
{
    Process &state = process();
    std::lock_guard<std::mutex> lock(state.heldReferencesMutex);
    auto range = state.heldReferences.equal_range(holder_);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == reference_) {
            state.heldReferences.erase(it);
            return;
        }
    }
}

int visitHeldReferences(const QObject *holder, visitproc visit, void *arg)
{
    Process &state = process();
    std::lock_guard<std::mutex> lock(state.heldReferencesMutex);
    auto range = state.heldReferences.equal_range(holder);
    for (auto it = range.first; it != range.second; ++it)
        Py_VISIT(it->second->ref().ptr());
    return 0;
}

} // namespace vela
