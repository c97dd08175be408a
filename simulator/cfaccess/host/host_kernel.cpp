// Host stand-ins of the kernel operations the image reader calls: no tasks, so a critical
// region is a nesting counter and a delay only counts its time.
#include <atomic>

#include "tw4800/cf_kernel.h"
#include "tw4800/cfaccess_host.h"
#include "tw4800/edition.h"

namespace {
std::atomic<tw4800::cfhost::DelayHook> gDelayHook{nullptr};
std::atomic<long long> gDelayed{0};
thread_local int gDepth = 0;
std::atomic<long> gEntered{0};
std::atomic<unsigned short> gOemId{tw4800::kEditionTW4800};
}  // namespace

void OS_Delay(int ms) {
  if (ms > 0) gDelayed += ms;
  if (auto hook = gDelayHook.load()) hook(ms);
}

void OS_EnterRegion() {
  ++gDepth;
  ++gEntered;
}

void OS_LeaveRegion() {
  if (gDepth > 0) --gDepth;
}

unsigned short GetOemId() { return gOemId.load(); }

namespace tw4800::cfhost {
void setDelayHook(DelayHook hook) { gDelayHook = hook; }
long long delayedMs() { return gDelayed.load(); }
void resetDelayedMs() { gDelayed = 0; }
int regionDepth() { return gDepth; }
long regionsEntered() { return gEntered.load(); }
void setOemId(std::uint16_t id) { gOemId = id; }
}  // namespace tw4800::cfhost
