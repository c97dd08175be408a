// CDeviceLinkApp: the library's objects and the bodies of its exports.
#pragma once

#include <string>

#include "command_link.h"
#include "loader_link.h"

namespace tw4800::devicelink {

// Rounds in which the remote answers "GCFI" but does not enter its boot loader before the
// user is asked whether to go on.
inline constexpr int kBootEntryRounds = 3;
// Largest configuration area an upload reads (the CF address space of the image).
inline constexpr unsigned long kMaxUploadSize = 0x800000;

class CDeviceLinkApp {
 public:
  CDeviceLinkApp(serial::LineOpener& opener = serial::LineOpener::system(),
                 serial::Clock& clock = serial::Clock::system());
  ~CDeviceLinkApp();

  unsigned char Download(const std::string& path, int port);
  unsigned char Upload(const std::string& path, int port);
  unsigned char StartComm(int port);
  unsigned char CloseComm();
  unsigned char Get_GCFI_Substring(int index, char* buffer, int port);
  unsigned char Get_GBOV_Substring(char* buffer, int port);
  unsigned char Get_GAPV_Substring(char* buffer, int port);
  unsigned char StartMorvik(int port);
  unsigned char CloseMorvik();
  int BootMode(int port, char* buffer);
  unsigned char GetMorvikBootInfo(char* buffer);
  unsigned char ResetApplication(const std::string& appPath, const std::string& imagePath, int port);
  unsigned char RestoreApplication(const std::string& appPath, const std::string& imagePath);

  CCommandLink& Command() { return command_; }
  CLoaderEngine& Engine() { return engine_; }
  CLoaderLink& Loader() { return loader_; }

 private:
  enum class Head { Accepted, Stop };
  Head commandHead(int port);
  bool askBootEntry(int& failedRounds);

  serial::Clock& clock_;
  CCommandLink command_;
  CLoaderEngine engine_;
  CDlgLoaderProgress progress_;
  CLoaderLink loader_;
};

// Copies at most 255 characters and a zero into the caller's 256-byte buffer.
void CopyToBuffer(char* buffer, const std::string& text);

}  // namespace tw4800::devicelink
