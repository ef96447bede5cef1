#include "process/process.h"

namespace vela {

std::atomic<Process *> Process::made{nullptr};

Process &Process::make()
{
    // Never deleted: see the header.
    static Process *const state = new Process;
    made.store(state, std::memory_order_release);
    return *state;
}

} // namespace vela
