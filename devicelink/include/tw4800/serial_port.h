// CSerialPort: the blocking COM-port object of the ASCII command link, also used by the
// editor's connection dialog to find the ports that open.
#pragma once

#include <memory>

#include "tw4800/serial_line.h"

class CSerialPort {
 public:
  // A port on the machine's terminal devices.
  CSerialPort();
  // A port on other lines and another clock (tests). Both must outlive the object.
  CSerialPort(tw4800::serial::LineOpener& opener, tw4800::serial::Clock& clock);
  virtual ~CSerialPort();

  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // Opens COMn at 19200 baud 8N1, no flow control, with read and write time-outs of
  // `timeoutMs` (0: reads return at once with what has arrived). True once the device opened,
  // even when a setting was refused; an open object stays as it is and answers true.
  bool Open(int port, int timeoutMs);
  // False when nothing was open.
  bool Close();
  bool IsOpen() const;
  // Reads and discards what has already been received.
  bool Purge();
  // One read of up to `count` bytes under the current time-outs. Always true; `read` gets the
  // number of bytes only when the read succeeded.
  bool Read(void* buffer, unsigned count, unsigned* read = nullptr);
  // True only when every byte was written; `written` gets the number written.
  bool Write(const void* buffer, unsigned count, unsigned* written = nullptr);
  // Sets the read and write time-outs to `timeoutMs`; `previous` gets the old read time-out.
  bool SetTimeout(int timeoutMs, int* previous = nullptr);
  // One byte (0..255), or -1 when the port is closed, the read failed or nothing came in time.
  int ReadByte();
  // The port last opened with all its settings applied (0: none).
  int GetPortNumber() const { return portNumber_; }

 private:
  tw4800::serial::LineOpener& opener_;
  tw4800::serial::Clock& clock_;
  std::unique_ptr<tw4800::serial::Line> line_;
  int portNumber_ = 0;
  int readTimeout_ = 0;   // total read time-out; 0: return at once
  int writeTimeout_ = 0;  // total write time-out; 0: no time-out of its own
};
