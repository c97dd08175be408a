// The edition check and the plain decisions of the simulator launch and the port list.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "core/Registry.h"
#include "device/Communicator.h"
#include "device/ConnectionPorts.h"
#include "device/EmulatorLaunch.h"
#include "device/testing/RemoteOnCom3.h"
#include "model/DocHost.h"
#include "tw4800/settings_store.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/ui.h"

namespace {

using tw4800::testdouble::Faults;
using tw4800::testdouble::RemoteDouble;

// The identifier's length sets how much is compared: for "48001" that is five characters, so
// "4800123" passes and the short "480" does not. The row with "OEM OEM" expects a failure although
// 48001 follows the second OEM.
TEST(OemId, ComparesAsManyCharactersAsTheIdentifierHas) {
  struct Row {
    const char* text;
    const char* expected;
    bool valid;
  };
  for (const Row& r : {Row{"ACK\n\rTW4800 Bootloader V2.34 OEM 48001\n\r", "48001", true},
                       Row{"TW4800 Bootloader V2.34 OEM 4800123", "48001", true},
                       Row{"TW4800 Bootloader V2.34 OEM 47201", "48001", false},
                       Row{"TW4800 Bootloader V2.34 48001", "48001", false},
                       Row{"OEM 480", "48001", false},
                       Row{"OEM OEM 48001", "48001", false},
                       Row{"", "48001", false}})
    EXPECT_EQ(CCommunicator::IsValidOEMID(r.text, r.expected), r.valid) << r.text;
}

// The remote double on a pseudo-terminal as COM3, and a settings file of the test's own.
struct EditionCheck : RemoteOnCom3 {
  tw4800::testing::TempFolder dir{"device"};

  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    tw4800::ui::setHeadlessEcho(false);
    // The list of shown messages is not part of the fixture, so boxes from an earlier test would
    // otherwise be counted in this one.
    tw4800::ui::clearShown();
  }
  // Stores the port before the remote starts. Port 3 leads to the pseudo-terminal; 0 stands for no
  // port set up.
  void connect(int port, Faults f = {}) {
    tw4800::SettingsStore().writeDword("Connection", static_cast<std::uint32_t>(port), true);
    start(std::move(f));
  }
};

constexpr char kNoConnection[] = "The connection is not set-up correctly.\nPlease set-up the connection.";
constexpr char kWrongDevice[] = "Trying to download into a device\nnot designed for this configuration file.";

TEST_F(EditionCheck, NoPortSetUpMeansNoSerialTraffic) {
  // The remote is started even with port 0, so the empty command list below shows that nothing was
  // sent to a remote that was there to hear it.
  connect(0);
  EXPECT_FALSE(CCommunicatorTW4800().UploadCF());
  EXPECT_EQ(boxes(), std::vector<std::string>{kNoConnection});
  EXPECT_TRUE(remote->commands().empty());
  EXPECT_EQ(CCommunicatorTW4800().GetConnectedOEM(), "");
}

// One kind of remote: the faults it is started with, the identifier the query must return, and the
// boxes that the revert, not the query, must show.
struct Answer {
  const char* name;
  Faults faults;
  const char* oem;
  std::vector<std::string> boxes;
};

class EditionAnswers : public EditionCheck, public ::testing::WithParamInterface<Answer> {};

TEST_P(EditionAnswers, DecideTheEdition) {
  const Answer& a = GetParam();
  connect(3, a.faults);
  EXPECT_EQ(CCommunicatorTW4800().GetConnectedOEM(), a.oem);
  // The query reports a silent or garbled remote through its empty result alone. Checking here
  // ties the boxes found further down to Revert.
  EXPECT_TRUE(boxes().empty());
  // The revert's check: on a remote of this edition it goes on to the factory image, which
  // this installation lacks, so it fails there without a box of its own.
  EXPECT_FALSE(CCommunicatorTW4800().Revert());
  EXPECT_EQ(boxes(), a.boxes);
  // The first four bytes of the configuration area still read 0xFF, so the failed revert
  // programmed nothing there.
  EXPECT_EQ(remote->flash(RemoteDouble::kCfStart, 4), std::vector<std::uint8_t>(4, 0xFF));
}

// A readable reply with another identifier, 47201, leads to the wrong-device box. No reply and an
// unreadable one both give an empty identifier and so the no-connection box.
INSTANTIATE_TEST_SUITE_P(
    Remotes, EditionAnswers,
    ::testing::Values(
        Answer{"TW4800", {}, "48001", {}},
        Answer{"LXA720", Faults{.cannedReply = "ACK\n\rTW4800 Bootloader V2.34 OEM 47201\n\r"}, "47201",
               {kWrongDevice}},
        Answer{"Silent", Faults{.silent = true}, "", {kNoConnection}},
        Answer{"Garbled", Faults{.garble = true}, "", {kNoConnection}}),
    [](const auto& info) { return std::string(info.param.name); });

// The image is handed over under its .bin name by a rename that fails when a .bin is already
// there: a stale image is never sent in place of the new one.
TEST_F(EditionCheck, DownloadNeverSendsAStaleImage) {
  // Points the application folder into the test's own folder, so the files written to app/DATA
  // below are the ones the download finds.
  struct Host : CDocHost {
    std::filesystem::path app;
    std::filesystem::path GetApplicationPath() const override { return app; }
  } host;
  host.app = dir / "app";
  tw4800::editor::SetDocHost(&host);
  connect(3);
  dir.write("app/DATA/panelsmith.cf", "new image");
  dir.write("app/DATA/panelsmith.bin", "stale image");
  EXPECT_FALSE(CCommunicatorTW4800().DownloadCF());
  EXPECT_EQ(tw4800::testing::readText(dir / "app/DATA/panelsmith.bin"), "stale image");
  EXPECT_EQ(tw4800::testing::readText(dir / "app/DATA/panelsmith.cf"), "new image");
  // The failure comes before any serial traffic: the remote has seen no command, not even a query
  // for its edition.
  EXPECT_TRUE(remote->commands().empty());
  // The host is a local of this test, so its pointer is withdrawn before it goes out of scope.
  tw4800::editor::SetDocHost(nullptr);
}

// The parent mixes variables to keep with ones to drop. The bare names "LC_", "QT" and "XDG_" are
// edge cases of the prefixes: LC_TIME stays, LC_ alone goes.
TEST(EmulatorLaunch, ProgramFolderArgumentAndOnlyTheDesktopEnvironment) {
  const std::map<std::string, std::string> parent = {
      {"DISPLAY", ":1"},
      {"HOME", "/home/u"},
      {"PATH", "/usr/bin"},
      {"LD_PRELOAD", "x.so"},
      {"XDG_RUNTIME_DIR", "/run/user/1"},
      {"SECRET", "s"},
      {"XAUTHORITY", "/run/user/1/gdm/Xauthority"},
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1/bus"},
      {"XDG_SESSION_TYPE", "x11"},
      {"LANG", "de_DE.UTF-8"},
      {"LANGUAGE", "de"},
      {"LC_TIME", "en_GB.UTF-8"},
      {"LC_", "x"},
      {"QT_SCALE_FACTOR", "2"},
      {"QT_QPA_PLATFORM", "xcb"},
      {"QT", "x"},
      {"XDG_CONFIG_HOME", "/c"},
      {"XDG_PICTURES_DIR", "/home/u/Bilder"},
      {"XDG_DATA_DIRS", "/usr/share"},
      {"XDG_", "x"},
      {"WAYLAND_DISPLAY", "wayland-0"},
      {"SSH_AUTH_SOCK", "/tmp/agent"}};
  // The folder has a space in its name: the paths must come back unquoted, with the configuration
  // file as a single argument.
  const auto l = tw4800::device::PlanEmulatorLaunch("/opt/my app", "TW4800",
                                                    "/opt/my app/DATA/panelsmith.cf", parent);
  EXPECT_EQ(l.program, "/opt/my app/TW4800/emulator");
  EXPECT_EQ(l.workingFolder, "/opt/my app/TW4800");
  EXPECT_EQ(l.arguments, std::vector<std::string>{"/opt/my app/DATA/panelsmith.cf"});
  // The expected environment is the parent's 22 entries less the six named here, plus the added
  // Emulator entry: 17 in all.
  std::map<std::string, std::string> env = parent;
  for (const char* gone : {"LD_PRELOAD", "SECRET", "LC_", "QT", "XDG_", "SSH_AUTH_SOCK"})
    env.erase(gone);
  env["Emulator"] = "";
  EXPECT_EQ(l.environment, env);
  // An empty edition folder puts the program directly in the application folder, without a doubled
  // slash in the path.
  const auto bare = tw4800::device::PlanEmulatorLaunch("/opt/app", "", "/opt/app/DATA/panelsmith.cf", {});
  EXPECT_EQ(bare.program, "/opt/app/emulator");
  EXPECT_EQ(bare.workingFolder, "/opt/app");
}

TEST(ConnectionPorts, EveryPortThatOpensIsListed) {
  struct Row {
    std::vector<int> present;
    std::vector<int> listed;
    std::uint32_t stored;
    int selected;
  };
  // The selection is an index into the list, not a port number: stored port 2 in {1, 2, 3} gives
  // 1. A stored 0 picks the first entry, while a stored port that is not listed gives -1. In the
  // last row ports 6 and 7 open too, but the list ends at 5.
  for (const Row& r : {Row{{1, 2, 3}, {1, 2, 3}, 2, 1}, Row{{2, 4}, {2, 4}, 0, 0}, Row{{1, 3}, {1, 3}, 2, -1},
                       Row{{}, {}, 1, -1}, Row{{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5}, 5, 4}}) {
    const auto ports = tw4800::device::OpenablePorts([&](int p) {
      return std::find(r.present.begin(), r.present.end(), p) != r.present.end();
    });
    EXPECT_EQ(ports, r.listed);
    EXPECT_EQ(tw4800::device::PreselectedEntry(ports, r.stored), r.selected);
  }
  EXPECT_EQ(tw4800::device::PortEntryText(4), "COM4");
}

}  // namespace
