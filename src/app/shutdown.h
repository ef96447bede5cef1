#pragma once

namespace vela {

// What happens to the objects Python owns at interpreter exit, in order: see shutdown.cpp.
void shutDown();

} // namespace vela
