// CProtocolLog: a text trace of the boot-loader link, ended 200 seconds after it was opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "tw4800/serial_line.h"

namespace tw4800::devicelink {

class CProtocolLog {
 public:
  explicit CProtocolLog(serial::Clock& clock) : clock_(clock) {}
  ~CProtocolLog() { Close(); }
  CProtocolLog(const CProtocolLog&) = delete;
  CProtocolLog& operator=(const CProtocolLog&) = delete;

  void SetOn(bool on) { on_ = on; }
  bool IsOn() const { return on_; }
  bool IsOpen() const { return file_ != nullptr; }
  // Creates the file anew and writes its head; a file whose folder is missing is not created.
  void Open(const std::filesystem::path& path);
  void LogText(std::string_view text);
  void LogByte(std::uint8_t byte);
  // Starts a new line with the milliseconds since the file was opened; from 200 s on the file
  // is ended instead.
  void LogTimeStamp();
  void Close();

 private:
  serial::Clock& clock_;
  bool on_ = false;
  std::FILE* file_ = nullptr;
  std::uint64_t timeBase_ = 0;
};

}  // namespace tw4800::devicelink
