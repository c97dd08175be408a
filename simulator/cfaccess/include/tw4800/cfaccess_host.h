// Hooks of the host stand-ins for the kernel operations that the image reader calls
// (tw4800_cfaccess_host: the translator's build and the tests).
#pragma once

#include <cstdint>

namespace tw4800::cfhost {

// OS_Delay does not wait on the host; it adds the time here and calls the hook, if set.
using DelayHook = void (*)(int ms);
void setDelayHook(DelayHook hook);
long long delayedMs();
void resetDelayedMs();

// Depth of nested critical regions (0 outside any) and the number of regions entered.
int regionDepth();
long regionsEntered();

// The edition identifier GetOemId answers (kEditionTW4800 unless set).
void setOemId(std::uint16_t id);

}  // namespace tw4800::cfhost
