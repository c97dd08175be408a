// Terminal devices as lines: termios raw mode, exclusive open, deadlines polled with poll().
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tw4800/serial_line.h"
#include "tw4800/settings_store.h"

namespace tw4800::serial {
namespace {

// A monotonic clock, so setting the system time neither stretches nor shortens a deadline computed
// from it.
class SteadyClock final : public Clock {
 public:
  std::uint64_t nowMs() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  std::uint64_t nowUs() override {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleepMs(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

// B0 marks an unsupported rate. In termios it would mean hanging up, so configure must refuse it
// before applying the settings.
speed_t speedOf(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

class TtyLine final : public Line {
 public:
  // Takes ownership of the descriptor, which the destructor closes.
  explicit TtyLine(int fd) : fd_(fd) {}
  // Exclusive mode belongs to the terminal rather than to the descriptor, so it is cleared while
  // the descriptor can still reach it.
  ~TtyLine() override {
    flock(fd_, LOCK_UN);
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }

  bool configure(const LineSettings& s) override {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return false;
    const speed_t speed = speedOf(s.baud);
    if (speed == B0) return false;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CS7 and CS8 are values within the CSIZE mask, so the old size has to be cleared before a new
    // one is or-ed in.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem status lines, so a missing carrier does not hold up the line; CREAD
    // enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= s.dataBits == 7 ? CS7 : CS8;
    if (s.parity != Parity::None) t.c_cflag |= PARENB;
    if (s.parity == Parity::Odd) t.c_cflag |= PARODD;
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    // With both at 0 a read returns at once with what is there; the waiting is left to poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // tcsetattr reports success if it could make even one of the changes, so this result alone
    // does not prove the settings.
    if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
    // Read back: the speed and raw mode must hold. Pseudo-terminals drop parity and data
    // bits, which is tolerated.
    termios back{};
    if (tcgetattr(fd_, &back) != 0) return false;
    return cfgetospeed(&back) == speed && (back.c_lflag & (ICANON | ECHO)) == 0 &&
           (back.c_oflag & OPOST) == 0;
  }

  // Sorts the two lines into a set mask and a clear mask. Both false gives one TIOCMBIC with both
  // bits and no TIOCMBIS. A refused first call does not keep the second from being tried.
  bool setControlLines(bool dtr, bool rts) override {
    int set = 0, clear = 0;
    (dtr ? set : clear) |= TIOCM_DTR;
    (rts ? set : clear) |= TIOCM_RTS;
    bool ok = true;
    if (set) ok = ioctl(fd_, TIOCMBIS, &set) == 0 && ok;
    if (clear) ok = ioctl(fd_, TIOCMBIC, &clear) == 0 && ok;
    return ok;
  }

  // Returns the bytes read, 0 when none came in time, or -1 on failure. It reads before it polls,
  // so waiting data is taken without delay.
  long read(std::uint8_t* buf, std::size_t n, int waitMs) override {
    if (n == 0) return 0;
    long r = ::read(fd_, buf, n);
    if (r > 0) return r;
    // A result of 0 also goes on to the poll: with VMIN at 0 it can simply mean that no byte is
    // waiting.
    if (r < 0 && errno != EAGAIN && errno != EINTR) return -1;
    if (waitMs <= 0) return 0;
    pollfd p{fd_, POLLIN, 0};
    const int pr = ::poll(&p, 1, waitMs);
    // An interrupted poll counts as no data yet; a caller with a deadline can try again with the
    // time left.
    if (pr <= 0) return pr < 0 && errno != EINTR ? -1 : 0;
    // POLLIN is looked at first, so bytes that arrived before a hang-up are still delivered.
    if (!(p.revents & POLLIN)) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ? -1 : 0;
    r = ::read(fd_, buf, n);
    if (r < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return r;
  }

  // May take fewer than n bytes, or 0 when the line stays full for the whole wait; the caller
  // sends the rest.
  long write(const std::uint8_t* buf, std::size_t n, int waitMs) override {
    if (n == 0) return 0;
    long w = ::write(fd_, buf, n);
    if (w >= 0) return w;
    if (errno != EAGAIN && errno != EINTR) return -1;
    if (waitMs <= 0) return 0;
    pollfd p{fd_, POLLOUT, 0};
    const int pr = ::poll(&p, 1, waitMs);
    if (pr <= 0 || !(p.revents & POLLOUT)) return pr < 0 && errno != EINTR ? -1 : 0;
    w = ::write(fd_, buf, n);
    if (w < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return w;
  }

  int pollDescriptor() const override { return fd_; }

 private:
  int fd_;
};

class TtyOpener final : public LineOpener {
 public:
  std::unique_ptr<Line> open(int port, std::string* error) override {
    auto fail = [&](const char* why) -> std::unique_ptr<Line> {
      if (error) *error = why;
      return nullptr;
    };
    const std::string path = devicePath(port);
    if (path.empty()) return fail("no such port");
    // O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK keeps the open
    // from waiting for a carrier and later reads from blocking.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("can not open the device");
    if (!isatty(fd)) {
      ::close(fd);
      return fail("not a terminal device");
    }
    // The lock is advisory and stops programs that also take it; the exclusive mode set below
    // makes further ordinary opens fail as well.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return fail("the port is in use");
    }
    ioctl(fd, TIOCEXCL);
    return std::make_unique<TtyLine>(fd);
  }
};

}  // namespace

// The static is built on first use, so it is ready even for callers that run during static
// initialisation.
Clock& Clock::system() {
  static SteadyClock c;
  return c;
}

LineOpener& LineOpener::system() {
  static TtyOpener o;
  return o;
}

// Looks in the environment, then in the settings store, then falls back to a default; empty values
// are passed over. Port 3 tries TW4800_COM3, then the stored COM3, then gives /dev/ttyS2. A port
// below 1 gives an empty path.
std::string devicePath(int port) {
  if (port < 1) return {};
  const std::string name = "COM" + std::to_string(port);
  if (const char* env = std::getenv(("TW4800_" + name).c_str()); env && *env) return env;
  if (auto v = SettingsStore().readString(name); v && !v->empty()) return *v;
  return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace tw4800::serial
