// The files of a reverse call: written without waiting for the disk, since the caller reads
// them at once; only a file that replaces one that was there is synced, once, before the
// replace (SyncBeforeReplace).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tw4800::reverse {

enum class NewFile { Written, Exists, Failed };

// Creates `path` (it must not exist yet) and writes `data` into it. Exists: something is there
// (nothing was touched); Failed: nothing stays behind.
NewFile WriteNewFile(const std::string& path, std::string_view data);

// Writes `data` into a new file of a unique name in `folder`, `prefix` + unique + `suffix`,
// with the permission bits `mode`; its path, or nothing when it cannot be written (nothing
// stays behind).
std::optional<std::string> WriteUniqueFile(const std::string& folder, std::string_view prefix,
                                           std::string_view suffix, std::string_view data,
                                           mode_t mode);

// Puts what was written on the file system holding `path` on its disk: the one sync before
// files that were there are replaced.
bool SyncBeforeReplace(const std::string& path);

}  // namespace tw4800::reverse
