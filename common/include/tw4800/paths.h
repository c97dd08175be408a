// Path helpers shared by the deliverables.
//
// The separator is '/'. Paths that come from files (XML fields, archive entry names) may use
// '\', which maps to '/'. A path that comes from a file never reaches outside the folder it
// belongs to: resolveInside() refuses "..", absolute paths and symbolic links, and looks each
// component up without regard to case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw4800::paths {

namespace fs = std::filesystem;

// Position of the last '/' or '\', or npos.
size_t lastSeparator(std::string_view p);

// The part after the last separator (the whole text when there is none).
std::string fileName(std::string_view p);

// The part before the last separator ("" when there is none).
std::string folderOf(std::string_view p);

// Every '\' replaced by '/'.
std::string toSlashes(std::string_view p);

// Splits a relative path from a file into its components, refusing anything that could leave
// its folder: an empty path, an absolute one (leading separator or a drive letter "c:"),
// and any ".." component. "." and empty components are dropped.
std::optional<std::vector<std::string>> safeComponents(std::string_view relative);

// Resolves a relative path from a file inside `base`: each component is matched exactly or,
// failing that, without regard to ASCII case among the entries of its folder. No component
// may be a symbolic link. With `mustExist` false the last component may be missing (its name is
// then kept as given). Returns nullopt when the path is unsafe or cannot be resolved.
std::optional<fs::path> resolveInside(const fs::path& base, std::string_view relative,
                                      bool mustExist = true);

// True when resolving `relative` inside `base` (as resolveInside does) meets a symbolic link:
// the reason resolveInside refused a path whose components are all there.
bool resolvesThroughLink(const fs::path& base, std::string_view relative);

// Case-insensitive lookup of one name inside a folder (exact match first).
std::optional<fs::path> findNoCase(const fs::path& folder, std::string_view name);

// Writes `data` to `target` through a scratch file in the same folder (createScratchFile) that
// is flushed and renamed over it; the folder is flushed after the rename. A failed write leaves
// the old file whole. A `target` that is a symbolic link is replaced by a plain file, unless
// `followLink`: then the file it names is replaced (beside which the scratch file is written)
// and the link stays. Returns false on any failure (the scratch file is removed).
bool writeFileAtomic(const fs::path& target, std::string_view data, bool followLink = false);

// The file that `p` names after following every symbolic link of its last part (`p` itself
// when it is no link, also when it names nothing); nullopt for a loop or an unreadable link.
std::optional<fs::path> followLinks(fs::path p);

// A new empty file (mode 0600, O_EXCL) in `folder` with a name of fixed length, whatever the
// name of the file it stands in for: ".tw4800-<pid, 8 hex digits>-<8 hex digits>.tmp".
std::optional<fs::path> createScratchFile(const fs::path& folder);
inline constexpr std::string_view kScratchPrefix = ".tw4800-";
inline constexpr std::string_view kScratchSuffix = ".tmp";

// Flushes a file's or a folder's contents to the disk (fsync). False when that fails.
bool syncPath(const fs::path& p);

// Renames `from` to `to`, failing (false, errno EEXIST) when `to` exists.
bool renameNoReplace(const fs::path& from, const fs::path& to);

// Reads a whole file; nullopt when it cannot be read or is larger than `maxBytes`.
std::optional<std::string> readFile(const fs::path& p, std::uintmax_t maxBytes = UINTMAX_MAX);

// readFile for any container: a regular file (opened without waiting, so a FIFO is refused
// rather than read) is measured, `buffer(size)` gives the place for its bytes, and they are
// read in one go. A `buffer` that throws leaves its exception to the caller.
enum class ReadResult { Read, Unreadable, TooLarge };
ReadResult readWholeFile(const fs::path& p, std::uintmax_t maxBytes, const std::function<char*(size_t)>& buffer);

// The folder of the running executable.
fs::path executableDir();

// Private per-user folder for temporary files (mode 0700), created on demand:
// $XDG_RUNTIME_DIR/tw4800 when set, else $XDG_CACHE_HOME/tw4800/tmp (default ~/.cache).
fs::path userTempDir();

// Per-user state folder for logs, created on demand: $XDG_STATE_HOME/tw4800
// (default ~/.local/state/tw4800).
fs::path userStateDir();

// Per-user configuration root: $XDG_CONFIG_HOME (default ~/.config).
fs::path userConfigDir();

// A file name in `folder` that did not exist when it was made: prefix, a unique part, suffix.
// The file is created empty (O_EXCL) so that no one else can take the name.
std::optional<fs::path> createUniqueFile(const fs::path& folder, std::string_view prefix,
                                         std::string_view suffix);

// Writes all `size` bytes to `fd`, again after an interruption; false on an error.
bool writeAll(int fd, const void* data, size_t size);

}  // namespace tw4800::paths
