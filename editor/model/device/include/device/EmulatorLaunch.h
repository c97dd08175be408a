// The simulator launch: what is started (program, arguments, folder, environment) is decided
// here without a GUI toolkit; the shell's launcher starts the process without a shell and owns
// it (one at a time).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tw4800::device {

struct EmulatorLaunch {
  std::filesystem::path program;               // <app folder>/<edition folder>/emulator
  std::vector<std::string> arguments;          // the image path, one argument
  std::filesystem::path workingFolder;         // <app folder>/<edition folder>
  std::map<std::string, std::string> environment;
};

// The variables of the editor's environment that a desktop program needs to reach the display
// (also one that asks for a cookie), the session bus, the user's folders (XDG_PICTURES_DIR for
// the screenshots, XDG_RUNTIME_DIR, ...) and the user's language and Qt settings; the simulator
// gets these and "Emulator" only.
inline constexpr const char* kDesktopVariables[] = {
    "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "HOME", "PATH",
    "LANG",    "LANGUAGE"};
// ... and every variable whose name starts with one of these.
inline constexpr const char* kDesktopVariablePrefixes[] = {"LC_", "QT_", "XDG_"};
bool IsDesktopVariable(const std::string& name);

// The launch of `image` with the simulator of `editionFolder` ("" : the application folder
// itself). `parentEnvironment` is the editor's environment (only the desktop variables are
// taken from it).
EmulatorLaunch PlanEmulatorLaunch(const std::filesystem::path& appFolder, const std::string& editionFolder,
                                  const std::filesystem::path& image,
                                  const std::map<std::string, std::string>& parentEnvironment);
// The calling process's environment as a map.
std::map<std::string, std::string> CurrentEnvironment();

// Starts and owns the simulator process (the shell installs its Qt launcher).
class IEmulatorLauncher {
 public:
  virtual ~IEmulatorLauncher() = default;
  // Ends a simulator that still runs (nothing when none does).
  virtual void Terminate() = 0;
  // Starts the process; true once it runs.
  virtual bool Start(const EmulatorLaunch& launch) = 0;
};
// The installed launcher (nullptr: none, every launch fails).
void SetEmulatorLauncher(IEmulatorLauncher* launcher);
IEmulatorLauncher* EmulatorLauncher();

}  // namespace tw4800::device
