/*
 * Defines the process-wide state and the per-thread callback and nesting counters.
 */
#include "lifetime/lifetime.h"

namespace vela {

std::atomic<Process *> Process::made{nullptr};

Process &Process::make()
{
    // Never deleted: see the header.
    static Process *const state = new Process;
    // Release order: a thread that loads the pointer with acquire sees a fully constructed
    // Process.
    made.store(state, std::memory_order_release);
    return *state;
}

thread_local __constinit CallbackErrors *innermostCallbackErrors VELA_FAST_TLS = nullptr;
thread_local __constinit int openCallbacks VELA_FAST_TLS = 0;
thread_local int jsValueNesting = 0;
thread_local int nestedQmlWrites = 0;

} // namespace vela
