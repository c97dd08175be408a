// CLoaderLink: the download, upload, reset and restore sequences on the boot-loader engine.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "loader_engine.h"

namespace tw4800::devicelink {

inline constexpr std::uint32_t CF_IMAGE_ADDRESS = 0xF00000;
// The configuration area from CF_IMAGE_ADDRESS: no image longer than this fits it, whatever
// size the remote reports.
inline constexpr std::uint32_t kCfAreaSize = 0x80000;
inline constexpr int kLoaderBaud = 115200;
inline constexpr char kLibraryTitle[] = "Morvik_TW4800";

// The protocol logs, in the per-user state folder.
std::filesystem::path LoadLogPath();   // Morviklog/MorvikLoad.log (only when Morviklog exists)
std::filesystem::path LinkLogPath();   // MorvikLink.txt

// Opens a file the library reads: only a regular file (a FIFO would block the open, a folder
// reads as nothing). "Can not open file <path>" when it is none or does not open.
ErrorText OpenInputFile(const std::string& path, std::ifstream& in);
// Opens a configuration image as OpenInputFile does, its length into `length`; "Empty image
// file <path>" when it holds nothing.
ErrorText OpenImageFile(const std::string& path, std::ifstream& in, std::uint64_t& length);

// Reads the application file (Intel HEX or S-record) and the configuration image as the reset
// sequence would, without touching the device: the first error text, or none. An empty image,
// or one longer than the configuration area, is refused.
ErrorText CheckResetFiles(const std::string& appPath, const std::string& imagePath,
                          CMemoryImage* loaded = nullptr);

// The text in the "Error occured" box; false (and nothing shown) for none.
bool ShowEngineError(const ErrorText& text);

// The loader progress window: title, bar and " %d%% finished" until the engine's queue is
// empty, looked at once a second.
class CDlgLoaderProgress {
 public:
  void SetTitle(std::string title) { title_ = std::move(title); }
  void Show(CLoaderEngine& engine);
  // The text shown for a percentage.
  static std::string Text(int percent);

 private:
  std::string title_;
};

class CLoaderLink {
 public:
  CLoaderLink(CLoaderEngine& engine, CDlgLoaderProgress& progress, serial::Clock& clock);
  virtual ~CLoaderLink();

  bool Start(int port);
  bool Stop();
  bool IsStarted() const { return started_; }
  bool RefreshTargetInfo();
  const std::string& TargetName() const { return targetName_; }
  const std::string& VersionText() const { return versionText_; }

  unsigned char Download(const std::string& imagePath, int port);
  unsigned char Upload(const std::string& outputPath, std::uint32_t size, int port);
  unsigned char ResetApplication(const std::string& appPath, const std::string& imagePath, int port);
  unsigned char RestoreApplication(const std::string& appPath, const std::string& imagePath);

  void WaitWhileBusy();

 private:
  bool readyWait();
  void pause(int ms) { clock_.sleepMs(ms); }
  bool jobStep(void (CLoaderEngine::*queue)(), const char* progressTitle);
  bool resetJobs(const std::string& appPath, const std::string& imagePath, bool firstPause);
  void endLinkLog();

  CLoaderEngine& engine_;
  CDlgLoaderProgress& progress_;
  serial::Clock& clock_;
  std::string targetName_, versionText_;
  bool started_ = false;
};

}  // namespace tw4800::devicelink
