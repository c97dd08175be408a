// The per-user settings store that stands in for the registry key
// "Software\Delvian\TW4800 Setup\<version>\Settings".
//
// One file, $XDG_CONFIG_HOME/Delvian/TW4800 Setup/<version>/Settings.ini (default ~/.config),
// holding one value per line: "Name=123" for a 32-bit number and "Name=\"text\"" for a string
// (backslash escapes \\ \" \n). The file is read afresh at every access and written at once
// (through a temporary file renamed over it). The store never creates the file unless asked to
// with `create`; a missing file or value reads as absent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tw4800 {

inline constexpr const char kProductVersion[] = "1, 3, 6, 0";

class SettingsStore {
 public:
  using Value = std::variant<std::uint32_t, std::string>;

  // The store of `productVersion` under the user's configuration folder.
  explicit SettingsStore(std::string_view productVersion = kProductVersion);
  // A store at an explicit file (tests, the installation step).
  explicit SettingsStore(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }

  // True when the settings file exists and is readable and writable.
  bool exists() const;

  // What the settings file is: missing, a settings file that can be read and written, one that
  // can only be read (values written are not kept), or something that is no settings file (a
  // folder, an unreadable or oversized file, bytes that are not lines of values).
  enum class State { Missing, ReadWrite, ReadOnly, NotASettingsFile };
  State check() const;

  // The number stored under `name`; nullopt when the file or the value is missing or the value
  // is not a number.
  std::optional<std::uint32_t> readDword(std::string_view name) const;
  // The text stored under `name` (a number reads as its decimal text).
  std::optional<std::string> readString(std::string_view name) const;

  // Writes one value. Without `create` the call fails (false) when the file does not exist.
  bool writeDword(std::string_view name, std::uint32_t value, bool create = false);
  bool writeString(std::string_view name, std::string_view value, bool create = false);

  // All values of the file (empty when it is missing).
  std::map<std::string, Value, std::less<>> readAll() const;

 private:
  bool write(std::string_view name, Value v, bool create);
  std::filesystem::path file_;
};

}  // namespace tw4800
