/*
 * Tests the serial port class in two ways. With a fake opener, clock and remote device it checks
 * time-outs, purging and the results on a closed port without real waiting. With a pseudo-terminal
 * it checks the terminal settings, exclusive use and the mapping of COM numbers to device paths,
 * which the tests steer through environment variables.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fake_line.h"
#include "tw4800/serial_port.h"
#include "tw4800/settings_store.h"

namespace {

using tw4800::testdouble::FakeClock;
using tw4800::testdouble::FakeOpener;
using tw4800::testdouble::RemoteDouble;

struct SerialPortFake : ::testing::Test {
  FakeClock clock;
  // The opener and the port are built from the members above them, so the order of declaration
  // matters.
  FakeOpener opener{clock};
  RemoteDouble remote;
  CSerialPort port{opener, clock};
  void SetUp() override { opener.wire(3, &remote); }
};

TEST_F(SerialPortFake, MissingPortDoesNotOpen) {
  EXPECT_FALSE(port.Open(4, 1000));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.Close());
  EXPECT_EQ(port.ReadByte(), -1);
  EXPECT_FALSE(port.Purge());
  EXPECT_FALSE(port.SetTimeout(5));
  EXPECT_FALSE(port.Write("x", 1));
  // An unlikely start value, so that an untouched count can be told from a count of 0.
  unsigned n = 77;
  char buf[4];
  EXPECT_TRUE(port.Read(buf, 4, &n));  // a closed port reads nothing and says so only by n
  EXPECT_EQ(n, 77u);
}

TEST_F(SerialPortFake, OpensAtCommandLinkSettingsAndKeepsTheFirstPort) {
  ASSERT_TRUE(port.Open(3, 1000));
  EXPECT_EQ(port.GetPortNumber(), 3);
  opener.wire(5, &remote);
  // Opening an open port succeeds without doing anything, even for another number: port 3 stays.
  // To change ports, close first.
  EXPECT_TRUE(port.Open(5, 1000));
  EXPECT_EQ(port.GetPortNumber(), 3);
  EXPECT_EQ(opener.opens, 1);
  EXPECT_TRUE(port.Close());
  EXPECT_FALSE(port.Close());
}

TEST_F(SerialPortFake, ReadByteWaitsTheReadTimeOut) {
  ASSERT_TRUE(port.Open(3, 1000));
  const auto t0 = clock.nowMs();
  EXPECT_EQ(port.ReadByte(), -1);
  EXPECT_EQ(clock.nowMs() - t0, 1000u);
}

TEST_F(SerialPortFake, ZeroTimeOutReturnsAtOnce) {
  ASSERT_TRUE(port.Open(3, 0));
  const auto t0 = clock.nowMs();
  char buf[8];
  unsigned n = 9;
  EXPECT_TRUE(port.Read(buf, 8, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(clock.nowMs(), t0);
}

TEST_F(SerialPortFake, ReadEndsWhenTheCountHasArrived) {
  ASSERT_TRUE(port.Open(3, 1000));
  ASSERT_TRUE(port.Write("GAPV\r", 5));
  char buf[5] = {};
  unsigned n = 0;
  const auto t0 = clock.nowMs();
  // The answer is exactly the 5 bytes asked for, so Read returns without using its 1000 ms; asking
  // for more would have to wait.
  port.Read(buf, 5, &n);
  EXPECT_EQ(std::string(buf, n), "ACK\n\r");
  EXPECT_EQ(clock.nowMs(), t0);
  EXPECT_TRUE(port.Write("", 0));
}

TEST_F(SerialPortFake, PurgeDiscardsInputAndRestoresTheTimeOut) {
  ASSERT_TRUE(port.Open(3, 1000));
  port.Write("GAPV\r", 5);
  EXPECT_TRUE(port.Purge());
  int previous = 0;
  // The previous value shows that Purge left the time-out at 1000. The full wait of ReadByte below
  // then shows that no byte of the 5-byte answer was left.
  EXPECT_TRUE(port.SetTimeout(1000, &previous));
  EXPECT_EQ(previous, 1000);
  const auto t0 = clock.nowMs();
  EXPECT_EQ(port.ReadByte(), -1);
  EXPECT_EQ(clock.nowMs() - t0, 1000u);
}

// ---- terminal devices ----

struct Pty {
  int master = -1;
  std::string path;
  Pty() {
    // The test holds the master end and the port opens the other end by its path. That end can be
    // opened only after unlockpt, and O_NOCTTY keeps the terminal from becoming the controlling
    // one of the test process.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    path = ptsname(master);
  }
  ~Pty() { close(master); }
};

TEST(SerialPortTty, OpensAPseudoTerminalRawAndExclusively) {
  Pty pty;
  setenv("TW4800_COM9", pty.path.c_str(), 1);
  CSerialPort a, b;
  ASSERT_TRUE(a.Open(9, 100));
  EXPECT_EQ(a.GetPortNumber(), 9);
  termios t{};
  // Both ends share one set of terminal settings, so what the port has set can be read from the
  // master.
  ASSERT_EQ(tcgetattr(pty.master, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_FALSE(b.Open(9, 100));  // held by `a`
  // Bytes pass unchanged both ways (no CR/LF translation).
  ASSERT_TRUE(a.Write("A\r\n", 3));
  char got[3];
  ASSERT_EQ(read(pty.master, got, 3), 3);
  EXPECT_EQ(std::string(got, 3), "A\r\n");
  // With ICRNL the CR would arrive as LF, and with IXON the 0x11 would be taken as a flow control
  // character and never arrive.
  ASSERT_EQ(write(pty.master, "\r\n\x11", 3), 3);
  char back[3] = {};
  unsigned n = 0;
  a.Read(back, 3, &n);
  EXPECT_EQ(std::string(back, n), "\r\n\x11");
  a.Close();
  EXPECT_TRUE(b.Open(9, 100));  // released on close
  unsetenv("TW4800_COM9");
}

TEST(SerialPortTty, RefusesWhatIsNoTerminal) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("tw4800_not_a_tty_" + std::to_string(::getpid()));
  // The file exists and can be opened, so the refusal must come from its not being a terminal; the
  // second path fails because nothing is there.
  std::ofstream(file) << "x";
  setenv("TW4800_COM9", file.c_str(), 1);
  CSerialPort p;
  EXPECT_FALSE(p.Open(9, 100));
  setenv("TW4800_COM9", "/nonexistent/tty", 1);
  EXPECT_FALSE(p.Open(9, 100));
  unsetenv("TW4800_COM9");
  std::filesystem::remove(file);
}

TEST(SerialPortTty, ComNumbersMapToDevicePaths) {
  // The variable wins over the stored setting, and that over the default /dev/ttyS(n-1), so it
  // must be gone before the default can be seen. The steps below add the sources from weakest to
  // strongest.
  unsetenv("TW4800_COM2");
  const auto config = std::filesystem::temp_directory_path() /
                      ("tw4800_com_config_" + std::to_string(::getpid()));
  // Points the settings at a folder of this process, so that the write below leaves the user's own
  // settings alone.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(tw4800::serial::devicePath(2), "/dev/ttyS1");
  EXPECT_EQ(tw4800::serial::devicePath(0), "");
  tw4800::SettingsStore store;
  ASSERT_TRUE(store.writeString("COM2", "/dev/ttyUSB0", true));
  EXPECT_EQ(tw4800::serial::devicePath(2), "/dev/ttyUSB0");
  setenv("TW4800_COM2", "/dev/pts/77", 1);
  EXPECT_EQ(tw4800::serial::devicePath(2), "/dev/pts/77");
  unsetenv("TW4800_COM2");
  std::filesystem::remove_all(config);
}

}  // namespace
