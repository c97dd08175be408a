#include "device_link_app.h"

#include <cstring>
#include <fstream>

#include "tw4800/ui.h"

namespace tw4800::devicelink {
namespace {

constexpr char kOccupied[] = "Serial Port is occupied!";
constexpr char kConnected[] = "Are you sure your\nOxaTavelo is properly connected?";
constexpr char kNoBootLoader[] =
    "The device did not enter its boot loader.\nPlease check the connection and try again.";
constexpr char kResetDevice[] =
    "Device is not responding\nPlease reset the device first and click RETRY\nor start the "
    "download again.";
constexpr char kNoSize[] = "The device reported no usable configuration size.";

// What must hold before "DLCF" erases the remote: a port the boot-loader link takes and a
// readable image that is not empty (nothing to program would end the job at once, as if it had
// been programmed). Its length goes into `length`.
ErrorText checkDownload(const std::string& path, int port, std::uint64_t& length) {
  if (auto e = CheckPortSetting(port)) return e;
  std::ifstream f;
  return OpenImageFile(path, f, length);
}

}  // namespace

void CopyToBuffer(char* buffer, const std::string& text) {
  if (!buffer) return;
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

CDeviceLinkApp::CDeviceLinkApp(serial::LineOpener& opener, serial::Clock& clock)
    : clock_(clock),
      command_(opener, clock),
      engine_(opener, clock),
      loader_(engine_, progress_, clock) {}

CDeviceLinkApp::~CDeviceLinkApp() { command_.Close(); }

// Opens the command link, wakes the remote and reads its configuration-file information,
// asking the user while no accepted reply comes. Accepted: the reply is parsed and the link
// is open.
CDeviceLinkApp::Head CDeviceLinkApp::commandHead(int port) {
  for (;;) {
    if (command_.IsOpen()) {
      ui::messageBox(kOccupied, kLibraryTitle, ui::Buttons::Ok);
      return Head::Stop;
    }
    command_.Open(port);
    command_.WakeUp();
    const std::string reply = command_.GetCFInfo();
    clock_.sleepMs(200);
    if (!reply.empty()) {
      command_.ParseCFInfo(reply);
      return Head::Accepted;
    }
    const int answer = ui::messageBox(kConnected, kLibraryTitle, ui::Buttons::RetryCancel);
    command_.Close();
    if (answer != ui::kRetry) return Head::Stop;
  }
}

// After a round whose boot-loader entry failed: true to go on with another round.
bool CDeviceLinkApp::askBootEntry(int& failedRounds) {
  if (++failedRounds < kBootEntryRounds) return true;
  failedRounds = 0;
  return ui::messageBox(kNoBootLoader, kLibraryTitle, ui::Buttons::RetryCancel,
                        ui::Icon::Warning) == ui::kRetry;
}

unsigned char CDeviceLinkApp::Download(const std::string& path, int port) {
  unsigned char result = 0;
  std::uint64_t length = 0;
  // An image the configuration area cannot hold is refused as one longer than the remote's
  // maximum is (0 without a message), whatever maximum the remote reports.
  if (command_.IsOpen()) {
    ui::messageBox(kOccupied, kLibraryTitle, ui::Buttons::Ok);
  } else if (!ShowEngineError(checkDownload(path, port, length)) && length <= kCfAreaSize) {
    int failedRounds = 0;
    bool entered = false;
    while (commandHead(port) == Head::Accepted) {
      const unsigned long maxSize = ParseDecimal(command_.GetValue(8));
      if (maxSize < length) break;  // longer than the remote takes: 0 without a message
      if (command_.PrepareDownload()) {
        entered = true;
        break;
      }
      command_.Close();
      if (!askBootEntry(failedRounds)) break;
    }
    if (entered) {
      result = loader_.Download(path, port);
      loader_.Stop();
    }
  }
  command_.Close();
  return result;
}

unsigned char CDeviceLinkApp::Upload(const std::string& path, int port) {
  // A port the boot-loader link cannot take is refused before "BOOT" leaves the remote in its
  // boot loader (an open command link is reported by the head).
  if (!command_.IsOpen() && ShowEngineError(CheckPortSetting(port))) return 0;
  unsigned char result = 0;
  int failedRounds = 0;
  bool entered = false;
  unsigned long size = 0;
  while (commandHead(port) == Head::Accepted) {
    size = ParseDecimal(command_.GetValue(8));
    if (size == 0 || size > kMaxUploadSize) {
      // Without a usable size there is nothing to read: never an empty file and success.
      ShowEngineError(std::string(kNoSize));
      break;
    }
    if (command_.EnterBootLoader()) {
      entered = true;
      break;
    }
    command_.Close();
    if (!askBootEntry(failedRounds)) break;
  }
  if (entered) {
    result = loader_.Upload(path, static_cast<std::uint32_t>(size), port);
    loader_.Stop();
  }
  command_.Close();
  return result;
}

unsigned char CDeviceLinkApp::StartComm(int port) {
  if (!command_.IsOpen()) {
    command_.Open(port);
    command_.WakeUp();
  }
  return 1;
}

unsigned char CDeviceLinkApp::CloseComm() {
  command_.Close();
  return 1;
}

unsigned char CDeviceLinkApp::Get_GCFI_Substring(int index, char* buffer, int port) {
  if (port != 0) StartComm(port);
  if (command_.IsOpen() && buffer) {
    const std::string reply = command_.GetCFInfo();
    if (!reply.empty()) {
      command_.ParseCFInfo(reply);
      if (index != 0) {
        CopyToBuffer(buffer, command_.GetValue(index));
      } else {
        std::string text(buffer, strnlen(buffer, 255));
        for (int i = 1; i <= 8; ++i) text += command_.GetLine(i) + "\n";
        CopyToBuffer(buffer, text);
      }
    }
  }
  if (port != 0) CloseComm();
  return 1;
}

unsigned char CDeviceLinkApp::Get_GBOV_Substring(char* buffer, int port) {
  if (port != 0) {
    StartComm(port);
    CloseComm();
    StartComm(port);
  }
  if (command_.IsOpen() && buffer) {
    const std::string reply = command_.GetBootVersion();
    if (!reply.empty()) CopyToBuffer(buffer, reply);
  }
  if (port != 0) CloseComm();
  return 1;
}

unsigned char CDeviceLinkApp::Get_GAPV_Substring(char* buffer, int port) {
  if (port != 0) StartComm(port);
  if (command_.IsOpen() && buffer) {
    const std::string reply = command_.GetAppVersion();
    if (!reply.empty()) CopyToBuffer(buffer, reply);
  }
  if (port != 0) CloseComm();
  return 1;
}

unsigned char CDeviceLinkApp::StartMorvik(int port) {
  if (!loader_.IsStarted()) loader_.Start(port);
  return 1;
}

unsigned char CDeviceLinkApp::CloseMorvik() {
  loader_.Stop();
  return 1;
}

int CDeviceLinkApp::BootMode(int port, char* buffer) {
  if (loader_.IsStarted()) loader_.Stop();
  for (;;) {
    // The caller's title: this box belongs to the calling program.
    if (ui::messageBox(kResetDevice, {}, ui::Buttons::RetryCancel) != ui::kRetry) return 0;
    loader_.Start(port);
    bool ready = false;
    for (int i = 0; i < 100 && !ready; ++i) {
      ready = engine_.GetLinkStatus() == LINK_READY;
      if (!ready) clock_.sleepMs(20);
    }
    if (ready && loader_.IsStarted()) {
      loader_.RefreshTargetInfo();
      CopyToBuffer(buffer, loader_.TargetName().substr(0, 50));
      return 1;
    }
    loader_.Stop();
  }
}

unsigned char CDeviceLinkApp::GetMorvikBootInfo(char* buffer) {
  if (loader_.IsStarted()) {
    loader_.RefreshTargetInfo();
    CopyToBuffer(buffer, loader_.VersionText());
  }
  return 1;
}

unsigned char CDeviceLinkApp::ResetApplication(const std::string& appPath,
                                               const std::string& imagePath, int port) {
  // The port, then both files, are checked before the command link says anything.
  if (ShowEngineError(CheckPortSetting(port)) ||
      ShowEngineError(CheckResetFiles(appPath, imagePath)))
    return 0;
  unsigned char result = 0;
  if (port != 0) StartComm(port);
  if (command_.IsOpen()) {
    if (command_.PrepareDownload()) {
      result = loader_.ResetApplication(appPath, imagePath, port);
      loader_.Stop();
    }
  }
  if (port != 0) CloseComm();
  return result;
}

unsigned char CDeviceLinkApp::RestoreApplication(const std::string& appPath,
                                                 const std::string& imagePath) {
  if (!loader_.IsStarted()) return 0;
  return loader_.RestoreApplication(appPath, imagePath);
}

}  // namespace tw4800::devicelink
