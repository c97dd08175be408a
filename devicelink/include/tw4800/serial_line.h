// The OS side of a COM port, behind small interfaces so that the serial layers can run against
// a fake line and a fake clock in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tw4800::serial {

// Milliseconds and sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t nowMs() = 0;
  // Microseconds of the same clock (a clock that has only milliseconds multiplies them).
  virtual std::uint64_t nowUs() { return nowMs() * 1000; }
  virtual void sleepMs(int ms) = 0;
  // The monotonic clock of the machine.
  static Clock& system();
};

enum class Parity { None, Odd, Even };

struct LineSettings {
  int baud = 19200;
  int dataBits = 8;
  Parity parity = Parity::None;
  int stopBits = 1;
};

// One open port.
class Line {
 public:
  virtual ~Line() = default;
  // Raw mode (no echo, no CR/LF or XON/XOFF translation, no flow control) with these
  // settings. False when the OS refused; the line stays usable with what it had.
  virtual bool configure(const LineSettings& settings) = 0;
  // Sets the DTR and RTS outputs; false when the line has none (pseudo-terminals).
  virtual bool setControlLines(bool dtr, bool rts) {
    (void)dtr;
    (void)rts;
    return false;
  }
  // Reads up to n bytes, waiting up to waitMs for the first of them (0: no wait).
  // Returns the count (0 when nothing came) or -1 when the line failed.
  virtual long read(std::uint8_t* buf, std::size_t n, int waitMs) = 0;
  // Writes up to n bytes, waiting up to waitMs for room. Returns the count or -1.
  virtual long write(const std::uint8_t* buf, std::size_t n, int waitMs) = 0;
  // The descriptor that poll() can wait on for input; -1 for a line without one.
  virtual int pollDescriptor() const { return -1; }
};

// Opens ports by their number n (COMn).
class LineOpener {
 public:
  virtual ~LineOpener() = default;
  // Opens COMn for exclusive use; nullptr (and a reason in `error`) when it does not open.
  virtual std::unique_ptr<Line> open(int port, std::string* error = nullptr) = 0;
  // Terminal devices of the machine, found through devicePath().
  static LineOpener& system();
};

// The device path of COMn: the environment variable TW4800_COM<n>, else the string value
// "COM<n>" of the settings store, else /dev/ttyS<n-1>. Empty for n below 1.
std::string devicePath(int port);

}  // namespace tw4800::serial
