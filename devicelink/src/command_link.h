// CCommandLink: the host side of the ASCII command link to the remote's application firmware.
#pragma once

#include <string>
#include <vector>

#include "tw4800/serial_port.h"

namespace tw4800::devicelink {

class CCommandLink {
 public:
  CCommandLink() = default;
  CCommandLink(serial::LineOpener& opener, serial::Clock& clock) : port_(opener, clock) {}
  virtual ~CCommandLink() = default;

  void Open(int port);
  bool Close();
  bool IsOpen() const;
  void SendCommand(const std::string& word);
  void WakeUp();
  std::string GetCFInfo();
  std::string GetBootVersion();
  std::string GetAppVersion();
  void ParseCFInfo(const std::string& reply);
  std::string GetLine(int i) const;
  std::string GetValue(int i) const;
  int GetCount() const { return static_cast<int>(values_.size()); }
  bool PrepareDownload();
  bool EnterBootLoader();
  bool WaitForA();

  CSerialPort& Port() { return port_; }

 private:
  std::string readReply();
  void drain();

  CSerialPort port_;
  std::vector<std::string> lines_, values_;
};

// The decimal number at the start of a value: leading blanks skipped, ending at the first
// non-digit; 0 for none. Values beyond 32 bits read as 0 (no usable number).
unsigned long ParseDecimal(const std::string& value);

}  // namespace tw4800::devicelink
