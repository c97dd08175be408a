#include "device/UploadBody.h"

#include <system_error>

#include "core/TraceLog.h"
#include "device/Communicator.h"
#include "files/Compression.h"
#include "files/Factory.h"
#include "files/WorkFolders.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;
using tw4800::editor::Trace;

namespace tw4800::device {

namespace {
constexpr int kUploadArchiveType = 1;  // the TW4800 edition

bool fail(const char* why) {
  Trace(std::string("CMainFrame::OnStartUpload, failure => ") + why, 0);
  return false;
}
}  // namespace

bool RunUpload(const std::function<void(std::string)>& setProgressText, fs::path& archive) {
  Trace("CMainFrame::OnStartUpload", 40);
  setProgressText("Checking connected device");
  const fs::path upload = config::dataUploadFolder(), data = config::dataFolder();
  std::error_code ec;
  fs::create_directories(upload, ec);
  fs::create_directories(data, ec);
  config::cleanUpDir(upload);
  config::cleanUpDir(data);

  if (CCommunicatorTW4800 probe; probe.GetConnectedOEM() != CCommunicatorTW4800::kEditionId) {
    ui::messageBox(std::string(res::ResourceString(kStrDeviceNotRecognized)));
    return fail("unknown device");
  }
  setProgressText("Uploading");
  if (!CCommunicatorTW4800().UploadCF()) return fail("transfer");

  setProgressText("Converting data");
  if (CFactoryTW4800().TranslateToXML() != 1) return fail("translation");
  fs::remove(upload / config::kBinFileName, ec);

  // The archive is built beside the translator's files (its scratch file is not packed), never
  // in DATA, where a configuration of that name may be the user's.
  const fs::path target = upload / config::kUploadArchiveName;
  setProgressText("converting data...");
  if (fs::symlink_status(target, ec).type() != fs::file_type::not_found)
    return fail("the archive's place is taken by an open document's file");
  // Only the translator's files: anything else in the folder is not the remote's.
  if (!CCompression().Compress(upload.string(), target.string(),
                               config::archiveComment(kUploadArchiveType),
                               [](const std::string& name) { return config::isWorkFile(name); }))
    return fail("archive");
  archive = target;
  return true;
}

}  // namespace tw4800::device
