/*
 * Holds one process-wide host pointer, which SetDocHost swaps atomically without taking ownership;
 * until one is set, DocHost answers with a static default.
 */
#include "model/DocHost.h"

#include <atomic>

#include "tw4800/paths.h"

std::filesystem::path CDocHost::GetApplicationPath() const { return tw4800::paths::executableDir(); }

namespace tw4800::editor {
namespace {
std::atomic<CDocHost*> g_host{nullptr};
}
CDocHost& DocHost() {
  CDocHost* h = g_host.load(std::memory_order_acquire);
  if (h) return *h;
  static CDocHost fallback;
  return fallback;
}
void SetDocHost(CDocHost* host) { g_host.store(host, std::memory_order_release); }
}  // namespace tw4800::editor
