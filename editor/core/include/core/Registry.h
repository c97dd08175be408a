// The editor's settings: named 32-bit values in the per-user settings file that stands in for
// the registry key "Software\Delvian\TW4800 Setup\<ProductVersion>\Settings"
// ($XDG_CONFIG_HOME/Delvian/TW4800 Setup/<ProductVersion>/Settings.ini).
//
// Every call reads the file afresh (no cache) and writes at once. A missing value reads 0. The
// editor never creates the file: the installation step (tw4800-install) does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class CRegistry {
 public:
  CRegistry();
  virtual ~CRegistry();

  // True when the settings file is a settings file that can be read (written too, or only read:
  // IsReadOnly); false when it is missing or something else (a folder, bytes that are no values).
  bool InitRegistry();
  // True when the settings file can be read but not written: settings changed are not kept.
  bool IsReadOnly();
  // The value, or 0 when the file or the value is missing or the value is no number.
  std::uint32_t GetRegistryValue(const std::string& name);
  // False when the file does not exist (nothing is written, nothing created); else writes the
  // value and returns true (the outcome of the write itself is not reported).
  bool SaveRegistryValue(const std::string& name, std::uint32_t value);

  // Toggle rule of the show and snap settings: stores 1 when the old value was not 1 and 0
  // when it was; returns the stored value (the old state when the file is missing).
  std::uint32_t ToggleRegistryValue(const std::string& name);
  // True only for the stored value 1.
  bool IsOn(const std::string& name) { return GetRegistryValue(name) == 1; }

  // String values (the database passwords): the text, or `fallback` when missing. Such values
  // must never be written to the trace log or shown.
  std::string GetRegistryString(const std::string& name, const std::string& fallback);

  // The settings file of the current product version (empty path when the version is empty).
  std::filesystem::path GetSettingsFile();

 protected:
  // The product-version text that names the settings key; read anew at every call.
  virtual std::string KeyVersion();
};

namespace tw4800::editor {

// Message 61446, shown by start-up when InitRegistry fails.
inline constexpr const char kMsgRegistryMissing[] =
    "Could not load information from the registry.\nThe application is not installed properly!\n"
    "Please re-install the application.";

// The one settings access of the process, owned by the application object and installed with
// SetRegistry (and uninstalled with SetRegistry(nullptr) before it is destroyed). Until then a
// built-in CRegistry serves (it has no state of its own).
CRegistry& Registry();
void SetRegistry(CRegistry* registry);

// Names of the settings values.
namespace setting {
inline constexpr const char kLogLevel[] = "Log Level";
inline constexpr const char kWelcome[] = "Welcome";
inline constexpr const char kPropertiesOpenOnStart[] = "Properties open on start";
inline constexpr const char kGalleryOpenOnStart[] = "Gallery open on start";
inline constexpr const char kGridBorderOpenOnStart[] = "GridBorder open on start";
inline constexpr const char kConnection[] = "Connection";
inline constexpr const char kShowGrid[] = "Show Grid";
inline constexpr const char kShowBorder[] = "Show Border";
inline constexpr const char kGridOnTop[] = "Grid on top";
inline constexpr const char kGridSnap[] = "Grid Snap";
inline constexpr const char kGridColumns[] = "Grid Columns";
inline constexpr const char kGridRows[] = "Grid Rows";
inline constexpr const char kBorderMargin[] = "Border Margin";
inline constexpr const char kPropertiesX[] = "Properties_X";
inline constexpr const char kPropertiesY[] = "Properties_Y";
inline constexpr const char kGalleryX[] = "Gallery_X";
inline constexpr const char kGalleryY[] = "Gallery_Y";
inline constexpr const char kGridBorderX[] = "GridBorder_X";
inline constexpr const char kGridBorderY[] = "GridBorder_Y";
inline constexpr const char kWarningDO[] = "Warning DO";
// String values: the passwords of the two databases (defaults below when missing).
inline constexpr const char kIrDatabasePassword[] = "IR Database Password";
inline constexpr const char kGalleryDatabasePassword[] = "Gallery Database Password";
inline constexpr const char kIrDatabasePasswordLXA720[] = "IR Database Password LXA720";
}  // namespace setting

}  // namespace tw4800::editor
