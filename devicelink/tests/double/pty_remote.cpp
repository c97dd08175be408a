#include "pty_remote.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace tw4800::testdouble {
namespace {

std::uint64_t nowUs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

int baudOf(speed_t s) {
  switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

}  // namespace

PtyRemote::PtyRemote(RemoteDouble& remote) : remote_(remote) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return;
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    ::close(master_);
    master_ = -1;
    return;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    ::close(master_);
    master_ = -1;
    return;
  }
  slavePath_ = name;
  keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  thread_ = std::thread([this] { run(); });
}

PtyRemote::~PtyRemote() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (keep_ >= 0) ::close(keep_);
  if (master_ >= 0) ::close(master_);
}

void PtyRemote::run() {
  // The double's bytes leave when they fall due on its line, not at a coarser granularity.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  std::uint8_t buf[4096];
  while (!stop_) {
    std::uint64_t waitUs = 2000;  // looks at the stop flag this often
    if (const auto due = remote_.nextDue()) {
      const std::uint64_t now = nowUs();
      waitUs = *due > now ? std::min<std::uint64_t>(*due - now, waitUs) : 0;
    }
    pollfd p{master_, POLLIN, 0};
    const timespec wait{0, static_cast<long>(waitUs) * 1000};
    ::ppoll(&p, 1, &wait, nullptr);
    const long n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      // The settings the host gave the line (a master's termios calls reach its slave).
      termios t{};
      if (tcgetattr(master_, &t) == 0) {
        const bool raw = (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_oflag & OPOST) == 0 &&
                         (t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF)) == 0;
        remote_.lineSettings(baudOf(cfgetospeed(&t)), raw);
      }
      remote_.receive(buf, static_cast<std::size_t>(n), nowUs());
    }
    const auto out = remote_.takeDue(nowUs());
    std::size_t done = 0;
    // A host that reads nothing for a while loses the rest, as a real line would.
    for (int waits = 0; done < out.size() && !stop_ && waits < 200;) {
      const long w = ::write(master_, out.data() + done, out.size() - done);
      if (w > 0) {
        done += static_cast<std::size_t>(w);
      } else {
        pollfd q{master_, POLLOUT, 0};
        ::poll(&q, 1, 1);
        ++waits;
      }
    }
  }
}

}  // namespace tw4800::testdouble
