/*
 * Drives the boot-loader engine through whole device jobs: writing an image, reading one back, and
 * replacing the application together with its configuration image. A sequence needs a started
 * link, then queues one job at a time and waits for the queue to drain before it looks at the
 * engine's error text. Data passes through the engine's own image, filled from a file before
 * programming or by the read job before saving, so the sequences clear it around their work. The
 * member started_ records whether the engine was started for this link; Start and Stop maintain
 * it, and readyWait and RestoreApplication depend on it.
 */
#include "loader_link.h"

#include <cstdio>
#include <fstream>

#include "tw4800/paths.h"
#include "tw4800/ui.h"

namespace tw4800::devicelink {
namespace {

constexpr char kConnectionFailed[] =
    "Connection with device failed, please reboot device just after pressing OK";

void plainBox(const std::string& text) {
  ui::messageBox(text, kLibraryTitle, ui::Buttons::Ok, ui::Icon::None);
}

}  // namespace

std::filesystem::path LoadLogPath() {
  return paths::userStateDir() / "Morviklog" / "MorvikLoad.log";
}

std::filesystem::path LinkLogPath() { return paths::userStateDir() / "MorvikLink.txt"; }

// True means there was an error and the user has now seen it, so callers use the call itself as
// their failure test.
bool ShowEngineError(const ErrorText& text) {
  if (!text) return false;
  ui::Message m;
  m.text = *text;
  m.title = "Error occured";
  m.buttons = ui::Buttons::Ok;
  m.icon = ui::Icon::Error;
  m.systemModal = true;
  ui::messageBox(m);
  return true;
}

std::string CDlgLoaderProgress::Text(int percent) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " %d%% finished", percent);
  return buf;
}

// The poll reports done once the job count is zero, whether the job worked or failed, so the
// caller still has to read the engine's error text. The lambda holds a reference to the engine,
// which must outlive the window.
void CDlgLoaderProgress::Show(CLoaderEngine& engine) {
  ui::ProgressSpec spec;
  spec.title = title_.empty() ? "Progress" : title_;
  spec.periodMs = 1000;
  spec.userCanClose = false;
  spec.initialText = Text(0);
  spec.poll = [&engine] {
    ui::ProgressState s;
    if (engine.GetJobCount() == 0) {
      s.done = true;
      return s;
    }
    s.percent = engine.GetProgress();
    s.text = Text(s.percent);
    return s;
  };
  ui::runProgress(spec);
}

CLoaderLink::CLoaderLink(CLoaderEngine& engine, CDlgLoaderProgress& progress, serial::Clock& clock)
    : engine_(engine), progress_(progress), clock_(clock) {
  engine_.StartLog(LoadLogPath());
}

CLoaderLink::~CLoaderLink() {
  if (started_) Stop();
  engine_.StopLog();
}

// A call while already started returns false and leaves the engine alone. An engine error is shown
// here, so callers only need to give up.
bool CLoaderLink::Start(int port) {
  targetName_.clear();
  versionText_.clear();
  if (started_) return false;
  if (ShowEngineError(engine_.Start(port, kLoaderBaud))) return false;
  started_ = true;
  return true;
}

// Can also be called after a failed Start: the engine is stopped only if this link started it, and
// the result is true either way.
bool CLoaderLink::Stop() {
  if (started_) engine_.Stop();
  started_ = false;
  return true;
}

bool CLoaderLink::RefreshTargetInfo() {
  if (engine_.GetLinkStatus() != LINK_READY) return false;
  targetName_ = engine_.GetTargetName();
  // The version holds the major number in its hundreds: 205 gives 205 / 100 = 2 and 205 % 100 = 5,
  // printed as "BTL V2.05".
  const int v = engine_.GetBootLoaderVersion();
  char buf[32];
  std::snprintf(buf, sizeof buf, "BTL V%d.%.2d", v / 100, v % 100);
  versionText_ = buf;
  return true;
}

bool CLoaderLink::readyWait() {
  // A link whose restart failed has no worker: its last status is no answer of a target.
  if (!started_) return false;
  // 100 polls with a 10 ms pause after each failed one give the target about one second to answer.
  for (int i = 0; i < 100; ++i) {
    if (RefreshTargetInfo()) return true;
    pause(10);
  }
  return false;
}

// The job count alone is not enough: if the worker ended with jobs still queued, the loop would
// never finish.
void CLoaderLink::WaitWhileBusy() {
  while (engine_.IsRunning() && engine_.GetJobCount() != 0) pause(2);
}

// Runs one job to its end, with a progress window only when a title is given. False means it
// failed and the error has been shown, so the next step must not be queued.
bool CLoaderLink::jobStep(void (CLoaderEngine::*queue)(), const char* progressTitle) {
  (engine_.*queue)();
  if (progressTitle) {
    progress_.SetTitle(progressTitle);
    progress_.Show(engine_);
  }
  WaitWhileBusy();
  return !ShowEngineError(engine_.GetErrorText());
}

// Returns 1 when the image was programmed and the application start succeeded, else 0. A failed
// connection gets up to three tries; a load or job error ends the download at once.
unsigned char CLoaderLink::Download(const std::string& imagePath, int port) {
  engine_.ClearImage();
  if (!Start(port)) return 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::ifstream file;
    const bool ready = readyWait();
    if (ready) {
      pause(200);
      OpenInputFile(imagePath, file);
    }
    if (!ready || !file) {
      Stop();
      pause(100);
      plainBox(kConnectionFailed);
      // The link stays down while the box is open and comes back only after OK. The result needs
      // no test: if this Start fails, started_ is false and the next readyWait returns at once.
      Start(port);
      continue;
    }
    pause(200);
    if (ShowEngineError(engine_.LoadFile(file, CF_IMAGE_ADDRESS))) {
      engine_.ClearImage();
      Stop();
      return 0;
    }
    pause(200);
    bool ok = jobStep(&CLoaderEngine::QueueProgram, "Downloading to device");
    // The start job is queued only after programming succeeded, so a failed write is not followed
    // by a start.
    if (ok) {
      pause(200);
      ok = jobStep(&CLoaderEngine::QueueStartApplication, nullptr);
    }
    engine_.ClearImage();
    Stop();
    return ok ? 1 : 0;
  }
  engine_.ClearImage();
  Stop();
  return 0;
}

unsigned char CLoaderLink::Upload(const std::string& outputPath, std::uint32_t size, int port) {
  engine_.ClearImage();
  if (!Start(port)) return 0;
  bool ready = false;
  for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
    ready = readyWait();
    if (!ready) {
      Stop();
      pause(100);
      plainBox(kConnectionFailed);
      Start(port);
    }
  }
  if (!ready) {
    engine_.ClearImage();
    Stop();
    return 0;
  }
  pause(200);
  // The read job takes a start and a size, the save below a start and a last address: size 0x80000
  // covers 0xF00000 to 0xF7FFFF.
  engine_.QueueReadRange(CF_IMAGE_ADDRESS, size);
  progress_.SetTitle("Uploading");
  progress_.Show(engine_);
  WaitWhileBusy();
  // After a read error nothing is saved, because the image may hold only part of the range.
  if (auto e = engine_.GetErrorText()) {
    plainBox(*e);
    engine_.ClearImage();
    Stop();
    return 0;
  }
  // The file gets exactly `size` bytes (none for size 0); it is written whole or not at all.
  const unsigned char result =
      ShowEngineError(engine_.SaveFile(outputPath, 3, CF_IMAGE_ADDRESS,
                                       CF_IMAGE_ADDRESS + size - 1))
          ? 0
          : 1;
  engine_.ClearImage();
  Stop();
  return result;
}

// Ends the link as well as the log, also for RestoreApplication, which did not start it. Removal
// errors go into ec and are ignored, so a log that does not exist is no problem.
void CLoaderLink::endLinkLog() {
  engine_.StopLog();
  Stop();
  std::error_code ec;
  std::filesystem::remove(LinkLogPath(), ec);
}

// Steps 2 to 10 of one reset try: clear, blank check, application, sector pass, image, start.
bool CLoaderLink::resetJobs(const std::string& appPath, const std::string& imagePath,
                            bool firstPause) {
  // The files must fit the memory the target reported before anything is cleared.
  CMemoryImage both;
  // Both files are loaded into one image, so an application that overlaps the configuration area
  // is refused here too, before the clear.
  if (ShowEngineError(CheckResetFiles(appPath, imagePath, &both)) ||
      ShowEngineError(engine_.CheckImageInRanges(both)))
    return false;
  if (firstPause) pause(200);
  if (!jobStep(&CLoaderEngine::QueueClearMemory, nullptr)) return false;
  pause(200);
  if (!jobStep(&CLoaderEngine::QueueBlankCheck, nullptr)) return false;
  std::ifstream app;
  if (OpenInputFile(appPath, app)) return false;
  pause(200);
  if (ShowEngineError(engine_.LoadFile(app, -1))) return false;
  pause(200);
  if (!jobStep(&CLoaderEngine::QueueProgram, nullptr)) return false;
  app.close();
  pause(200);
  if (!jobStep(&CLoaderEngine::QueueSectorPass, nullptr)) return false;
  std::ifstream image;
  if (OpenInputFile(imagePath, image)) return false;
  pause(200);
  // The raw image carries no addresses, so it needs the base CF_IMAGE_ADDRESS; the application's
  // records name their own.
  if (ShowEngineError(engine_.LoadFile(image, CF_IMAGE_ADDRESS))) return false;
  pause(200);
  if (!jobStep(&CLoaderEngine::QueueProgram, nullptr)) return false;
  image.close();
  pause(200);
  if (!jobStep(&CLoaderEngine::QueueStartApplication, nullptr)) return false;
  engine_.ClearImage();
  return true;
}

unsigned char CLoaderLink::ResetApplication(const std::string& appPath,
                                            const std::string& imagePath, int port) {
  unsigned char result = 0;
  // Nothing touches the device before both files have been read and checked.
  if (!ShowEngineError(CheckResetFiles(appPath, imagePath))) {
    engine_.StartLog(LinkLogPath());
    engine_.StopLog();
    if (Start(port)) {
      // A try repeats only the wait for the target, about one second each, without restarting the
      // link.
      for (int attempt = 0; attempt < 3 && result == 0; ++attempt) {
        if (!readyWait()) continue;
        if (resetJobs(appPath, imagePath, true)) {
          result = 1;
        } else {
          break;  // a job or load error has been shown; the device is not retried blindly
        }
      }
    }
  }
  engine_.ClearImage();
  endLinkLog();
  return result;
}

// Works on a link that is already started and does not wait for readiness. When not started it
// returns 0 before touching the log; otherwise the link is stopped on return, whatever the result.
unsigned char CLoaderLink::RestoreApplication(const std::string& appPath,
                                              const std::string& imagePath) {
  if (!started_) return 0;
  unsigned char result = 0;
  if (!ShowEngineError(CheckResetFiles(appPath, imagePath))) {
    engine_.StartLog(LinkLogPath());
    engine_.StopLog();
    result = resetJobs(appPath, imagePath, false) ? 1 : 0;
  }
  engine_.ClearImage();
  endLinkLog();
  return result;
}

ErrorText OpenInputFile(const std::string& path, std::ifstream& in) {
  std::error_code ec;
  // The error code overload keeps a missing path from throwing. Success is judged by is_open
  // below, because a stream that was never opened reports no failure; `in` must therefore arrive
  // closed.
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) return "Can not open file " + path;
  return std::nullopt;
}

ErrorText OpenImageFile(const std::string& path, std::ifstream& in, std::uint64_t& length) {
  if (auto e = OpenInputFile(path, in)) return e;
  const auto end = in.seekg(0, std::ios::end).tellg();
  in.seekg(0);
  if (end < 0 || !in) return "Can not open file " + path;
  length = static_cast<std::uint64_t>(end);
  if (length == 0) return "Empty image file " + path;
  return std::nullopt;
}

ErrorText CheckResetFiles(const std::string& appPath, const std::string& imagePath,
                          CMemoryImage* loaded) {
  std::ifstream app, image;
  std::uint64_t length = 0;
  if (auto e = OpenInputFile(appPath, app)) return e;
  if (auto e = OpenImageFile(imagePath, image, length)) return e;
  // Programming would stop at the end of the area, once the remote has been erased.
  if (length > kCfAreaSize) {
    // A length of exactly 0x80000 still fits; one byte more is refused, with the first address
    // past the area, f80000, in the text.
    char text[64];
    std::snprintf(text, sizeof text, "Image data outside the target's memory at %x",
                  CF_IMAGE_ADDRESS + kCfAreaSize);
    return text;
  }
  CMemoryImage scratch;
  CMemoryImage& into = loaded ? *loaded : scratch;
  // The order matters: LoadTextFile clears the image before it reads, so loading the configuration
  // image first would lose it.
  if (auto e = into.LoadTextFile(app)) return e;
  if (auto e = into.LoadBinary(image, CF_IMAGE_ADDRESS)) return e;
  return std::nullopt;
}

}  // namespace tw4800::devicelink
