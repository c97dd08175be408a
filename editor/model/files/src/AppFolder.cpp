/*
 * Derives the data and upload folders as fixed subfolders of the application path that the
 * document host reports.
 */
#include "files/WorkFolders.h"
#include "model/DocHost.h"

namespace tw4800::config {

std::filesystem::path applicationFolder() { return tw4800::editor::DocHost().GetApplicationPath(); }
std::filesystem::path dataFolder() { return applicationFolder() / "DATA"; }
std::filesystem::path dataUploadFolder() { return applicationFolder() / "DATA_UPLOAD"; }

}  // namespace tw4800::config
