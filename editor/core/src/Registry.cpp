/*
 * Turns each settings call into a fresh operation on the settings file: the version text gives the
 * path, and a short-lived SettingsStore on that path reads or writes. The object keeps nothing
 * between calls. An unusable version gives an empty path, which the operations test for before
 * they use a store. The process-wide pointer at the end leads callers to the installed object or
 * to a built-in one.
 */
#include "core/Registry.h"

#include <atomic>

#include "core/FileVersionInfo.h"
#include "core/TraceLog.h"
#include "tw4800/paths.h"
#include "tw4800/settings_store.h"

using tw4800::editor::Trace;

CRegistry::CRegistry() { Trace("CRegistry::CRegistry"); }

// Tracing here means that an installed trace log must outlive this object or be uninstalled first.
CRegistry::~CRegistry() { Trace("CRegistry::~CRegistry"); }

std::string CRegistry::KeyVersion() { return CFileVersionInfo().GetProductVersion(); }

std::filesystem::path CRegistry::GetSettingsFile() {
  // The version becomes one folder of the path: ".." would climb out of it and "a/b" would add a
  // level.
  const std::string version = KeyVersion();
  // An empty or unusable version text names no key.
  if (version.empty() || version == "." || version == ".." ||
      version.find_first_of("/\\") != std::string::npos)
    return {};
  // The string_view marks the text as a version; the other calls hand the store a ready path.
  return tw4800::SettingsStore(std::string_view(version)).file();
}

bool CRegistry::InitRegistry() {
  Trace("CRegistry::InitRegistry");
  const auto file = GetSettingsFile();
  if (file.empty()) return false;
  const auto state = tw4800::SettingsStore(file).check();
  return state == tw4800::SettingsStore::State::ReadWrite ||
         state == tw4800::SettingsStore::State::ReadOnly;
}

bool CRegistry::IsReadOnly() {
  const auto file = GetSettingsFile();
  return !file.empty() &&
         tw4800::SettingsStore(file).check() == tw4800::SettingsStore::State::ReadOnly;
}

std::uint32_t CRegistry::GetRegistryValue(const std::string& name) {
  Trace("CRegistry::GetRegistryValue");
  const auto file = GetSettingsFile();
  if (file.empty()) return 0;
  return tw4800::SettingsStore(file).readDword(name).value_or(0);
}

bool CRegistry::SaveRegistryValue(const std::string& name, std::uint32_t value) {
  Trace("CRegistry::SaveRegistryValue");
  const auto file = GetSettingsFile();
  if (file.empty()) return false;
  tw4800::SettingsStore store(file);
  if (!store.exists()) return false;
  store.writeDword(name, value);  // the outcome of the write itself is not reported
  return true;
}

// A stored 2 gives 1, a stored 1 gives 0. Without the file, old reads 0, the save returns false
// and 0 comes back.
std::uint32_t CRegistry::ToggleRegistryValue(const std::string& name) {
  const std::uint32_t old = GetRegistryValue(name);
  const std::uint32_t now = old == 1 ? 0 : 1;
  return SaveRegistryValue(name, now) ? now : old;
}

std::string CRegistry::GetRegistryString(const std::string& name, const std::string& fallback) {
  Trace("CRegistry::GetRegistryString");
  const auto file = GetSettingsFile();
  if (file.empty()) return fallback;
  return tw4800::SettingsStore(file).readString(name).value_or(fallback);
}

namespace tw4800::editor {
namespace {
std::atomic<CRegistry*> g_registry{nullptr};
}

CRegistry& Registry() {
  // Acquire pairs with the release in SetRegistry, so a thread that sees the pointer also sees the
  // finished object behind it.
  CRegistry* r = g_registry.load(std::memory_order_acquire);
  if (r) return *r;
  // Built at the first call that finds nothing installed; C++ makes this initialisation
  // thread-safe.
  static CRegistry fallback;
  return fallback;
}

void SetRegistry(CRegistry* registry) { g_registry.store(registry, std::memory_order_release); }

}  // namespace tw4800::editor
