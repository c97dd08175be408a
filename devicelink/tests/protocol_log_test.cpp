/*
 * Checks the protocol log, first on its own with a simulated clock and then as the engine fills it
 * during a run. A log must be switched on before it is opened, takes time stamps, bytes and text
 * in call order, and is read back from disk after it is closed. The files live in a temporary
 * folder that is made and removed around each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <cstdio>

#include "engine_rig.h"
#include "protocol_log.h"
#include "tw4800/paths.h"

namespace tw4800::devicelink {
namespace {

namespace fs = std::filesystem;

struct ProtocolLogTest : ::testing::Test {
  testdouble::FakeClock clock;
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("tw4800_log_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string read(const fs::path& p) { return paths::readFile(p).value_or("<none>"); }
};

TEST_F(ProtocolLogTest, HeadTimeStampsAndEnd) {
  CProtocolLog log(clock);
  log.SetOn(true);
  log.Open(dir / "a.log");
  clock.sleepMs(1234);
  log.LogTimeStamp();
  log.LogByte(0x0A);
  log.LogText("!");
  log.Close();
  const std::string text = read(dir / "a.log");
  const std::string head = "Morvik Protocoll file (Morvik, compiled ";
  ASSERT_EQ(text.rfind(head, 0), 0u);
  // The compile date and time take 11 + 1 + 8 = 20 characters, so the bracket must close right
  // after them.
  EXPECT_EQ(text.substr(head.size() + 20, 5), ")\r\n\r\n");  // "Nov 29 2001 16:40:27"
  const auto date = text.find("\t\t-------------------\r\n\t\t");
  ASSERT_NE(date, std::string::npos);
  int d = 0, mo = 0, y = 0, h = 0, mi = 0, se = 0;
  char tail[8] = {};
  // The marker is 2 tabs, 19 dashes, CR LF and 2 tabs, 25 characters. The seventh field takes the
  // two characters after the seconds; %2c adds no terminator, which the zeroed array supplies.
  ASSERT_EQ(std::sscanf(text.c_str() + date + 25, "%2d-%2d-%4d %2d:%2d:%2d%2c", &d, &mo, &y, &h, &mi,
                        &se, tail),
            7);
  EXPECT_EQ(text.substr(date + 25 + 19, 2 + 2 + 56), "\r\n\r\n" + std::string(56, '*'));
  // The 1234 ms slept since Open appear as seconds and milliseconds, 001:234.
  EXPECT_NE(text.find("\r\n001:234  0A!\r\n\r\n*** End of log ***"), std::string::npos);
}

TEST_F(ProtocolLogTest, EndsItselfAfter200Seconds) {
  CProtocolLog log(clock);
  log.SetOn(true);
  log.Open(dir / "b.log");
  clock.sleepMs(199999);
  log.LogTimeStamp();
  // This millisecond makes it 200000. The stamp that follows ends the log instead of being
  // written, later text is dropped, and Close must not add a second end mark.
  clock.sleepMs(1);
  log.LogTimeStamp();
  log.LogText("late");
  log.LogTimeStamp();
  log.Close();
  const std::string text = read(dir / "b.log");
  EXPECT_NE(text.find("199:999 "), std::string::npos);
  EXPECT_EQ(text.find("late"), std::string::npos);
  const auto end = text.find("*** End of log ***");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(text.find("*** End of log ***", end + 1), std::string::npos);
}

TEST_F(ProtocolLogTest, MissingFolderOrSwitchedOffWritesNothing) {
  CProtocolLog log(clock);
  log.SetOn(true);
  log.Open(dir / "missing" / "c.log");
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(fs::exists(dir / "missing"));
  CProtocolLog off(clock);
  off.Open(dir / "d.log");
  EXPECT_FALSE(fs::exists(dir / "d.log"));
}

TEST_F(ProtocolLogTest, EngineWritesPortsBytesAndBaudRate) {
  testdouble::FakeClock c;
  testdouble::FakeOpener opener(c);
  testdouble::RemoteDouble remote;
  remote.setMode(testdouble::RemoteDouble::Mode::BootLoader);
  opener.wire(2, &remote);
  CLoaderEngine engine(opener, c);
  engine.StartLog(dir / "e.log");
  // Port 0 tries all ports. Only port 2 is wired, so the log gets both an open line and failures.
  ASSERT_FALSE(engine.BeginRun(0, 115200));
  for (int i = 0; i < 30; ++i) {
    engine.WorkerPass();
    c.sleepMs(2);
  }
  // The run ends before the log stops, otherwise the line about the closed ports would be lost.
  engine.EndRun();
  engine.StopLog();
  const std::string text = read(dir / "e.log");
  EXPECT_NE(text.find(" COM Port 2 open\r\n"), std::string::npos);
  EXPECT_NE(text.find("Can not open com-port\r\n"), std::string::npos);
  EXPECT_NE(text.find("Baudrate changed detected: 0 baud -->  115200"), std::string::npos);
  // An idle poll without data: start byte, length twice, start byte, three zero header bytes,
  // their checksum 00 and the end byte, 9 in all.
  EXPECT_NE(text.find("  9 >>>>   68 00 00 68 00 00 00 00 16"), std::string::npos);
  EXPECT_NE(text.find("  <<<< "), std::string::npos);
  EXPECT_NE(text.find("\r\n\r\n All COMPORTS closed \r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tw4800::devicelink
