// The serial link library's command link talks to the firmware over a pseudo-terminal: a
// bridge turns the host's lines into the firmware's received command lines (test hooks) and
// copies the firmware's serial output back, while the firmware runs in virtual time.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app_fixture.h"
#include "command_link.h"
#include "tw4800/cfaccess.h"

namespace fwapp {
namespace {

namespace hooks = tw4800::firmware::hooks;

class SerialBridge : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    char name[128];
    ASSERT_EQ(ptsname_r(master_, name, sizeof name), 0);
    keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);  // the host's close is then no hang-up
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::setenv("TW4800_COM7", name, 1);
  }
  void TearDown() override {
    ::unsetenv("TW4800_COM7");
    if (keep_ >= 0) ::close(keep_);
    if (master_ >= 0) ::close(master_);
    AppTest::TearDown();
  }

  // Runs `host` on a thread of its own and bridges until it returns (at most 30 s).
  void bridge(const std::function<void()>& host) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      host();
      done = true;
    });
    hooks::ClearSerialOutput();
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < until) {
      char buf[256];
      const long n = ::read(master_, buf, sizeof buf);
      for (long i = 0; i < n; ++i) {
        if (buf[i] == '\n') continue;  // the host ends its lines with CR LF
        if (buf[i] != '\r') {
          line += buf[i];
          continue;
        }
        EXPECT_TRUE(hooks::PostSerialLine(line));
        lines_.push_back(line);
        line.clear();
      }
      advance(10);
      const std::string out = hooks::SerialOutput();
      hooks::ClearSerialOutput();
      for (std::size_t done = 0; done < out.size();) {
        const long w = ::write(master_, out.data() + done, out.size() - done);
        if (w > 0) done += static_cast<std::size_t>(w);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t.join();
  }

  int master_ = -1, keep_ = -1;
  std::vector<std::string> lines_;  // what the host sent, line by line
};

TEST_F(SerialBridge, CommandLinkGetsTheFirmwaresOwnAnswers) {
  bootSample();
  std::string cfi, bov, apv;
  tw4800::devicelink::CCommandLink link;
  bridge([&] {
    link.Open(7);
    if (!link.IsOpen()) return;
    link.WakeUp();
    cfi = link.GetCFInfo();
    bov = link.GetBootVersion();
    apv = link.GetAppVersion();
    link.Close();
  });
  ASSERT_GE(lines_.size(), 5u);
  EXPECT_EQ(lines_[0], "DUMMY");  // answered with NAK and drained by the host

  ASSERT_FALSE(cfi.empty());
  link.ParseCFInfo(cfi);
  EXPECT_EQ(link.GetLine(0), "ACK");
  char version[40];
  std::snprintf(version, sizeof version, "CF_Version v%02u.%02u", CfVersionMajor(), CfVersionMinor());
  EXPECT_EQ(link.GetLine(1), version);
  EXPECT_EQ(tw4800::devicelink::ParseDecimal(link.GetValue(2)), CfProductId());
  EXPECT_EQ(tw4800::devicelink::ParseDecimal(link.GetValue(3)), CfOemId());
  EXPECT_EQ(link.GetLine(4), std::string("CF_VersionString \"") + CfVersionString() + "\"");
  EXPECT_EQ(tw4800::devicelink::ParseDecimal(link.GetValue(5)), CfImageSize());
  EXPECT_EQ(link.GetLine(8), "CF_MaximumSize 524288");

  EXPECT_EQ(bov, std::string("ACK\n\r") + SysVersionString(7) + " OEM " + std::to_string(SysOemId()) + "\n\r");
  EXPECT_EQ(apv, std::string("ACK\n\r") + SysVersionString(1) + "\n\r");
}

}  // namespace
}  // namespace fwapp
