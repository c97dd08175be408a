// The working folders DATA and DATA_UPLOAD under the application folder, and the folder
// helpers of the configuration archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tw4800::config {

// The application folder (the shell's CDocHost::GetApplicationPath).
std::filesystem::path applicationFolder();

std::filesystem::path dataFolder();        // <application folder>/DATA
std::filesystem::path dataUploadFolder();  // <application folder>/DATA_UPLOAD

inline constexpr const char kXmlFileName[] = "panelsmith.xml";
inline constexpr const char kCfFileName[] = "panelsmith.cf";
inline constexpr const char kBinFileName[] = "panelsmith.bin";
inline constexpr const char kBitmapsFolder[] = "Bitmaps";

inline constexpr const char kUploadArchiveName[] = "panelsmith.zcf";

// Empties `folder` of what the editor itself puts into a working folder: the XML, the CF image
// under both names, the upload's archive and, in the "Bitmaps" folder, the bitmap files
// ("Bitmap_id<n>.bmp"), that folder too once it is empty. Names compare without regard to case.
// Anything else (a configuration the user saved there, files of other programs) stays, and so
// do the file `keep` when given and every file a document is saved as or was opened from
// (CDocBase::DocumentFiles). The folder itself stays. A symbolic link is removed as a link,
// never followed. Errors are ignored; a missing folder is fine.
void cleanUpDir(const std::filesystem::path& folder, const std::filesystem::path& keep = {});

// True when `relative` (a path inside a working folder) names one of the editor's own files
// there, or the "Bitmaps" folder.
bool isWorkFile(const std::filesystem::path& relative);

// True when `file` (after its links) is where the editor writes one of its own files in DATA or
// DATA_UPLOAD: no document may be saved there. "panelsmith.zcf" in DATA is not one.
bool isScratchPath(const std::filesystem::path& file);

// Removes the scratch files that writers of the editor left in `folder` when they were killed
// before they could remove them: files named ".tw4800-<pid, 8 hex digits>-<8 hex digits>.tmp"
// (tw4800::paths::createScratchFile) or, by earlier writers, ".<name>.<pid>-<n>-<16 hex
// digits>.tmp", either optionally followed by "." and six letters or digits (the ZIP library's
// own scratch file of that file),
// that are plain files owned by this user, and whose process <pid> no longer runs. Nothing else
// is touched; errors are ignored.
void removeStaleScratchFiles(const std::filesystem::path& folder);

// Which file a path names (a last symbolic link is not followed): two paths with the same
// identity are one file. nullopt when the path names nothing.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& p);

// The number of three characters after the first `key` in an archive comment ("Type:",
// "Version:"): -1 for an empty comment or one without the key; leading digits only, no digits 0.
int commentNumber(std::string_view comment, std::string_view key);

// The comment of an archive of the given edition type: "Type:%03d\nVersion:001.000\n".
std::string archiveComment(int type);

}  // namespace tw4800::config
