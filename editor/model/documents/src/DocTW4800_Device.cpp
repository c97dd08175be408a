// The device commands of the TW4800 document: download, revert and the simulator launch.
#include <filesystem>
#include <system_error>

#include "core/TraceLog.h"
#include "device/Communicator.h"
#include "device/EmulatorLaunch.h"
#include "device/ProgressHandshake.h"
#include "documents/DocTW4800.h"
#include "files/Factory.h"
#include "files/WorkFolders.h"
#include "model/DocHost.h"
#include "res/Resource.h"
#include "tw4800/cf_format.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;
namespace fs = std::filesystem;

namespace {

std::string text(unsigned id) { return std::string(tw4800::res::ResourceString(id)); }

void okBox(unsigned id) { tw4800::ui::messageBox(text(id)); }

// DATA, there and empty.
void emptyDataFolder() {
  std::error_code ec;
  fs::create_directories(tw4800::config::dataFolder(), ec);
  tw4800::config::cleanUpDir(tw4800::config::dataFolder());
}

// The XML and bitmaps written into DATA and translated into DATA/panelsmith.cf; the reason
// in `why` when a step failed.
template <typename Factory>
bool buildWith(CDocTW4800& doc, std::string& why) {
  Factory factory;
  if (factory.SaveArchitecture(&doc, false) != 1) {
    why = factory.GetLastError().empty() ? "the XML could not be written" : factory.GetLastError();
    return false;
  }
  if (factory.TranslateToCF() != 1) {
    why = "the translation failed";
    return false;
  }
  return true;
}

// The second edition has no translator: its factory's translation always fails.
bool buildImage(CDocTW4800& doc, std::string& why) {
  return doc.GetEdition() == Edition::LXA720 ? buildWith<CFactoryLXA720>(doc, why)
                                             : buildWith<CFactoryTW4800>(doc, why);
}

// The progress dialog of the kind for the document, with `busy` in the status bar while it
// runs; nothing without a main frame.
void runWithProgress(int kind, unsigned busy, CDocBase* doc) {
  auto& host = tw4800::editor::DocHost();
  if (!host.HasMainFrame()) return;
  host.SetStatusText(0, text(busy));
  tw4800::device::RunProgressDialog(kind, doc, nullptr);
  host.SetStatusText(0, text(kStrReady));
}

}  // namespace

void CDocTW4800::OnToolsDownload() {
  Trace("CDocTW4800::OnToolsDownload", 10);
  runWithProgress(PROG_DOWNLOAD, kStrDownloading, this);
}

void CDocTW4800::StartDownload() {
  Trace("CDocTW4800::StartDownload", 40);
  emptyDataFolder();
  // The overview pages are rebuilt on the GUI thread, where their views repaint.
  if (GetModified()) tw4800::device::RunOnGuiThread([this] { GenerateDeviceOverview(); });
  std::string why;
  if (!buildImage(*this, why)) {
    // Nothing is transferred, and the user learns why; DATA keeps the files for a look.
    Trace("CDocTW4800::StartDownload, failure => " + why, 0);
    tw4800::ui::messageBox(tw4800::res::FormatResourceString(kStrImageNotBuilt, why), {},
                           tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
    return;
  }
  // An image larger than the remote's configuration area is refused before the link is touched.
  std::error_code ec;
  const auto size = fs::file_size(tw4800::config::dataFolder() / tw4800::config::kCfFileName, ec);
  if (!ec && size > tw4800::cf::kMaxImageSize) {
    Trace("CDocTW4800::StartDownload, failure => image of " + std::to_string(size) + " bytes", 0);
    tw4800::ui::messageBox(
        tw4800::res::FormatResourceString(kStrImageTooLarge, std::to_string(size),
                                          std::to_string(tw4800::cf::kMaxImageSize)),
        {}, tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
    tw4800::config::cleanUpDir(tw4800::config::dataFolder());
    return;
  }
  const bool done = CCommunicatorTW4800().DownloadCF();
  okBox(done ? kStrDownloadOk : kStrDownloadFailed);
  tw4800::config::cleanUpDir(tw4800::config::dataFolder());
}

void CDocTW4800::OnToolsRevert() {
  Trace("CDocTW4800::OnToolsRevert", 10);
  if (tw4800::ui::messageBox(text(kStrRevertQuestion), {}, tw4800::ui::Buttons::YesNo,
                             tw4800::ui::Icon::Warning) != tw4800::ui::kYes)
    return;
  runWithProgress(PROG_REVERT, kStrReverting, this);
}

void CDocTW4800::StartRevert() {
  Trace("CDocTW4800::StartRevert", 40);
  okBox(CCommunicatorTW4800().Revert() ? kStrDownloadOk : kStrDownloadFailed);
}

void CDocTW4800::OnToolsEmulator() {
  Trace("CDocTW4800::OnToolsEmulator", 10);
  if (!StartupEmulator("TW4800")) okBox(kStrEmulatorNotLoaded);
}

bool CDocTW4800::StartupEmulator(const std::string& editionFolder) {
  Trace("CDocTW4800::StartupEmulator", 40);
  auto* launcher = tw4800::device::EmulatorLauncher();
  if (launcher) launcher->Terminate();
  emptyDataFolder();
  if (GetModified()) GenerateDeviceOverview();
  std::string why;
  if (!buildImage(*this, why)) {
    Trace("CDocTW4800::StartupEmulator, failure => " + why, 0);
    return false;
  }
  if (!launcher) return false;
  const auto launch = tw4800::device::PlanEmulatorLaunch(
      tw4800::config::applicationFolder(), editionFolder,
      tw4800::config::dataFolder() / tw4800::config::kCfFileName, tw4800::device::CurrentEnvironment());
  return launcher->Start(launch);
}
