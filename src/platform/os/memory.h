#pragma once

namespace incorpora::os {

// Hands back to the system the memory freed so far that the C library keeps for reuse: after a
// phase that held much, before one that needs much.
void returnFreedMemory();

}  // namespace incorpora::os
