// The files of a reverse call. Its pictures go into a folder staged beside the Bitmaps folder
// and its XML under a scratch name, both named after the call's run token (process id and a
// random part). Then the staged folder and Bitmaps are exchanged in one step, the XML is
// renamed into place and the old folder is cleared. Only a call that replaces an earlier
// result flushes what it wrote (its files and the folders it changed) before the exchange.
//
// In the output folder, for token T and an XML named N:
//   .Bitmaps.T        the staged pictures while it holds the marker .run.T, the old ones after
//                     the exchange (the marker is then in Bitmaps)
//   .Bitmaps.T.old    the old pictures, where the exchange had to be done in two renames
//   .N.T.tmp          the new XML, until it is renamed into place
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tw4800::reverse {

// A new run token: "<process id>-<random hex>".
std::string NewRunToken();
std::string StagedFolderName(std::string_view token);       // .Bitmaps.T
std::string MarkerName(std::string_view token);             // .run.T
std::string ScratchXmlName(std::string_view xmlName, std::string_view token);  // .N.T.tmp

enum class NewFile { Written, Exists, Failed };

// Creates `path` (it must not exist yet) and writes `data` into it, with the permission bits
// `mode` when given (else the umask's), synced to the disk before it is closed when `sync`.
// Exists: something is there (nothing was touched); Failed: nothing stays behind.
NewFile WriteNewFile(const std::string& path, std::string_view data, std::optional<mode_t> mode = std::nullopt,
                     bool sync = false);

// Every rename of a reverse call; `flags` as for renameat2 (0, RENAME_NOREPLACE or
// RENAME_EXCHANGE). A failed exchange the file system does not offer is done in two renames
// through `old` (Bitmaps to `old`, then `from` to Bitmaps), when `old` is given.
bool RenamePath(const std::string& from, const std::string& to, unsigned flags = 0,
                const std::string& old = {});

// Test seam: called before every step that changes what the output folder shows (each rename,
// and the clearing of an old folder), with the count of such steps in the process from 1.
void SetStepHook(void (*hook)(int step));
void StepPoint();

// Removes a staged folder and all it holds (new pictures, links to old ones, the marker).
void RemoveStagedFolder(const std::string& folder);

// Links every regular file and symbolic link of `bitmaps` that `staged` lacks into `staged`, so
// that pictures the call does not write stay.
void LinkOldPictures(const std::string& bitmaps, const std::string& staged);

// Clears the old pictures' folder `old` after its exchange with `bitmaps`: an entry that
// `bitmaps` holds too is removed, any other is moved into `bitmaps`; then the folder goes.
void ClearOldFolder(const std::string& old, const std::string& bitmaps);

// Finishes or undoes what writers that no longer live left in `folder` (the XML's folder) for
// the XML named `xmlName`: a run killed before its exchange is undone (the earlier result
// stays), one killed after it is finished (its XML renamed into place); scratch files of such
// runs are removed.
void CleanUpDeadRuns(const std::string& folder, const std::string& xmlName);

}  // namespace tw4800::reverse
