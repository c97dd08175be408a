/*
 * Builds the description of a simulator launch from paths and a filtered copy of the editor's
 * environment, without starting anything. The launcher that does start it is held as an atomic
 * pointer, which is not owned here and is null until one is set.
 */
#include "device/EmulatorLaunch.h"

#include <atomic>
#include <cstring>

extern char** environ;

namespace tw4800::device {

bool IsDesktopVariable(const std::string& name) {
  for (const char* v : kDesktopVariables)
    if (name == v) return true;
  // A bare prefix does not count: "LC_ALL" passes, "LC_" does not.
  for (const char* prefix : kDesktopVariablePrefixes)
    if (name.rfind(prefix, 0) == 0 && name.size() > std::strlen(prefix)) return true;
  return false;
}

EmulatorLaunch PlanEmulatorLaunch(const std::filesystem::path& appFolder, const std::string& editionFolder,
                                  const std::filesystem::path& image,
                                  const std::map<std::string, std::string>& parentEnvironment) {
  EmulatorLaunch launch;
  launch.workingFolder = editionFolder.empty() ? appFolder : appFolder / editionFolder;
  launch.program = launch.workingFolder / "emulator";
  // The image path is one argument as it stands: blanks and quotes need no quoting, since no
  // shell reads it.
  launch.arguments = {image.string()};
  // IsDesktopVariable rejects this name, so the loop below cannot replace it with the parent's
  // value.
  launch.environment["Emulator"] = "";
  for (const auto& [name, value] : parentEnvironment)
    if (IsDesktopVariable(name)) launch.environment[name] = value;
  return launch;
}

std::map<std::string, std::string> CurrentEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    // Splits at the first '=', so a value may itself contain one: "A=b=c" gives A and "b=c". If a
    // name occurs twice, emplace keeps the first.
    const char* eq = std::strchr(*e, '=');
    if (!eq) continue;
    env.emplace(std::string(*e, static_cast<std::size_t>(eq - *e)), std::string(eq + 1));
  }
  return env;
}

namespace {
std::atomic<IEmulatorLauncher*> g_launcher{nullptr};
}

void SetEmulatorLauncher(IEmulatorLauncher* launcher) { g_launcher = launcher; }
IEmulatorLauncher* EmulatorLauncher() { return g_launcher.load(); }

}  // namespace tw4800::device
