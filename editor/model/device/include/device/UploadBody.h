// The work of the upload command, run on the upload worker: the edition check, the transfer of
// the remote's configuration area into DATA_UPLOAD, its reverse translation and the archive
// that the main frame then opens as a new document.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tw4800::device {

// Runs the upload's steps, each only when the one before succeeded, telling each step through
// `setProgressText`. DATA_UPLOAD and DATA are emptied first, so that nothing left by an earlier
// run is packed or opened. True with `archive` set to DATA_UPLOAD/panelsmith.zcf when the
// archive is complete.
bool RunUpload(const std::function<void(std::string)>& setProgressText, std::filesystem::path& archive);

}  // namespace tw4800::device
