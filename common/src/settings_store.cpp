/*
 * Keeps named numbers and strings in a text file of name=value lines, with no copy held in memory.
 * A read loads and parses the whole file and picks one name; a write does the same, changes one
 * entry and hands the full formatted map to an atomic replace. Reading is lenient, while check()
 * walks the same lines strictly to tell a settings file from other content. Writing leans on
 * exists(), which demands a regular file that can be both read and written.
 */
#include "tw4800/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <charconv>
#include <sstream>

#include "tw4800/paths.h"

namespace tw4800 {
namespace {

using Map = std::map<std::string, SettingsStore::Value, std::less<>>;
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

std::optional<std::string> unquote(std::string_view v) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    char c = v[i];
    // A backslash takes the next character as it is, except that \n becomes a line feed. The bound
    // keeps the closing quote out: in "a\" the backslash is the last inner character and stays as
    // text.
    if (c == '\\' && i + 2 < v.size()) {
      c = v[++i];
      if (c == 'n') c = '\n';
    }
    out.push_back(c);
  }
  return out;
}

std::string quote(std::string_view v) {
  std::string out = "\"";
  for (char c : v) {
    if (c == '\\' || c == '"') out.push_back('\\');
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Text without control characters but the tab.
bool isPlainText(std::string_view s) {
  for (char c : s) {
    // Where char is signed, a byte such as 0xE9 would be negative and compare below 0x20;
    // unsigned, bytes from 0x80 up pass as text.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F) return false;
  }
  return true;
}

// A value as the store writes it (a number, a string quoted with '"' and '\\' escaped inside),
// or plain text as a person writes it.
bool isStoreValue(std::string_view raw) {
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    bool quoted = true;
    for (size_t i = 1; quoted && i + 1 < raw.size(); ++i) {
      // An escape skips the character after it, which must still lie before the closing quote. A
      // bare inner quote, as in "a"b", ends the quoted form, and the value must then pass as plain
      // text.
      if (raw[i] == '\\')
        quoted = ++i + 1 < raw.size();
      else if (raw[i] == '"')
        quoted = false;
    }
    if (quoted) return true;
  }
  return isPlainText(raw);
}

// Calls `value(name, raw)` for each "name=value" line of the text, passing over blank lines,
// comments and section headers. Any other line is passed over too, or, when `strict`, ends the
// walk with false; `strict` also takes only lines in the store's own syntax, as text.
template <typename F>
bool forEachValueLine(const std::string& text, bool strict, F&& value) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') {
      if (strict && !isPlainText(line)) return false;
      continue;
    }
    const size_t eq = line.find('=');
    // The view points into line, so a callback has to copy what it keeps before the next getline.
    // Only the first '=' splits: A=b=c gives the value b=c.
    const std::string_view raw =
        eq == std::string::npos ? std::string_view() : std::string_view(line).substr(eq + 1);
    if (eq == std::string::npos || eq == 0 ||
        (strict && (!isPlainText(std::string_view(line).substr(0, eq)) || !isStoreValue(raw)))) {
      if (strict) return false;
      continue;
    }
    value(line.substr(0, eq), raw);
  }
  return true;
}

Map parse(const std::string& text) {
  Map values;
  forEachValueLine(text, false, [&](const std::string& name, std::string_view raw) {
    if (auto s = unquote(raw)) {
      values[name] = *s;
      return;
    }
    // Only digits to the very end that fit 32 bits make a number: 40 does, but " 40", "40x" and
    // 4294967296 stay strings. A name given twice keeps its last value.
    std::uint32_t n = 0;
    auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), n);
    if (ec == std::errc() && p == raw.data() + raw.size() && !raw.empty()) values[name] = n;
    else values[name] = std::string(raw);
  });
  return values;
}

std::string format(const Map& values) {
  std::string out;
  // The map holds values alone, so comments and section headers are absent from the text, and
  // lines come out in name order.
  for (const auto& [name, v] : values) {
    out += name;
    out += '=';
    // Strings get quotes and numbers do not, so the string "5" is still a string when parsed
    // again.
    if (const auto* n = std::get_if<std::uint32_t>(&v)) out += std::to_string(*n);
    else out += quote(std::get<std::string>(v));
    out += '\n';
  }
  return out;
}

// Lines of values: blank lines, comments, section headers and "name=value" lines only.
bool isSettingsText(const std::string& text) {
  // A quoted value may hold control characters, so NUL is ruled out for the whole text first.
  return text.find('\0') == std::string::npos &&
         forEachValueLine(text, true, [](const std::string&, std::string_view) {});
}

// A file without any write permission bit counts as read-only, also for a user whom the
// system would let write it anyway.
bool writable(const std::filesystem::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 &&
         ::access(file.c_str(), W_OK) == 0;
}

}  // namespace

SettingsStore::SettingsStore(std::string_view productVersion)
    : file_(paths::userConfigDir() / "Delvian" / "TW4800 Setup" / std::string(productVersion) / "Settings.ini") {}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

bool SettingsStore::exists() const {
  struct stat st {};
  return ::stat(file_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(file_.c_str(), R_OK) == 0 && writable(file_);
}

SettingsStore::State SettingsStore::check() const {
  struct stat st {};
  // stat follows links, so a link whose target is gone counts as Missing too; other failures, such
  // as a folder that may not be searched, do not.
  if (::stat(file_.c_str(), &st) != 0)
    return errno == ENOENT ? State::Missing : State::NotASettingsFile;
  if (!S_ISREG(st.st_mode)) return State::NotASettingsFile;
  const auto text = paths::readFile(file_, kMaxFileSize);
  if (!text || !isSettingsText(*text)) return State::NotASettingsFile;
  return writable(file_) ? State::ReadWrite : State::ReadOnly;
}

std::map<std::string, SettingsStore::Value, std::less<>> SettingsStore::readAll() const {
  auto text = paths::readFile(file_, kMaxFileSize);
  return text ? parse(*text) : Map{};
}

std::optional<std::uint32_t> SettingsStore::readDword(std::string_view name) const {
  const auto values = readAll();
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  if (const auto* n = std::get_if<std::uint32_t>(&it->second)) return *n;
  return std::nullopt;
}

std::optional<std::string> SettingsStore::readString(std::string_view name) const {
  const auto values = readAll();
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  if (const auto* n = std::get_if<std::uint32_t>(&it->second)) return std::to_string(*n);
  return std::get<std::string>(it->second);
}

bool SettingsStore::writeDword(std::string_view name, std::uint32_t value, bool create) {
  return write(name, value, create);
}

bool SettingsStore::writeString(std::string_view name, std::string_view value, bool create) {
  return write(name, std::string(value), create);
}

bool SettingsStore::write(std::string_view name, Value v, bool create) {
  // An '=' would end the name early and a line break would split the entry, so neither could be
  // read back.
  if (name.empty() || name.find_first_of("=\n\r") != std::string_view::npos) return false;
  std::error_code ec;
  if (!exists()) {
    if (!create) return false;
    std::filesystem::create_directories(file_.parent_path(), ec);
  }
  Map values = readAll();
  values[std::string(name)] = std::move(v);
  return paths::writeFileAtomic(file_, format(values), /*followLink=*/true);
}

}  // namespace tw4800
