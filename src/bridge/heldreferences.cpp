#include "bridge/heldreferences.h"

#include <mutex>
#include <unordered_map>

namespace vela {

namespace {

// Holders register and unregister on their own threads, Qt's included, without the interpreter
// lock: Qt creates and deletes canvases and connections while the event loop runs.
struct Registry {
    std::mutex mutex;
    std::unordered_multimap<const QObject *, const Carried *> references;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

HeldReference::HeldReference(const QObject *holder, const Carried &reference) : holder_(holder), reference_(&reference)
{
    Registry &all = registry();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.references.emplace(holder_, reference_);
}

HeldReference::~HeldReference()
{
    Registry &all = registry();
    std::lock_guard<std::mutex> lock(all.mutex);
    auto range = all.references.equal_range(holder_);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == reference_) {
            all.references.erase(it);
            return;
        }
    }
}

int visitHeldReferences(const QObject *holder, visitproc visit, void *arg)
{
    Registry &all = registry();
    std::lock_guard<std::mutex> lock(all.mutex);
    auto range = all.references.equal_range(holder);
    for (auto it = range.first; it != range.second; ++it)
        Py_VISIT(it->second->ref().ptr());
    return 0;
}

} // namespace vela
