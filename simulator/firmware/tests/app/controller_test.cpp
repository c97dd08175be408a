// The application controller's mode loop on a translator-made image, in virtual time: the stop
// of the shutdown, and a loop that finds no memory for the GUI or for a mode.
#include <algorithm>

#include "app_fixture.h"

namespace fwapp {
namespace {

// How a test ends a loop that finds no memory: memory comes back, or the shutdown stops it.
struct Ending {
  const char* name;
  bool stop;
};
constexpr Ending kEndings[] = {{"memory comes back", false}, {"the firmware stops", true}};

class Controller : public AppTest {
 protected:
  void TearDown() override {
    release();
    AppTest::TearDown();
  }

  // Takes every block of the heap that is larger than a Message: Messages, list slots and
  // event entries still fit, so events flow, but no coordinator and no GUI can be built.
  // `spare` blocks of the second pool's size are given back.
  void exhaustAboveMessages(int spare = 0) {
    using tw4800::firmware::kPoolBlockSize;
    std::vector<void*> kept;
    for (std::size_t size : {kPoolBlockSize[3] * 4, kPoolBlockSize[3] + 1, kPoolBlockSize[3],
                             kPoolBlockSize[2], kPoolBlockSize[1], kPoolBlockSize[0] + 1})
      for (void* p; (p = MemAlloc(size)) != nullptr;)
        (size == kPoolBlockSize[1] && static_cast<int>(kept.size()) < spare ? kept : taken_)
            .push_back(p);
    for (void* p : kept) MemFree(p);
  }
  void release() {
    for (void* p : taken_) MemFree(p);
    taken_.clear();
  }
  static int heapFailures() { return tw4800::firmware::MemStats().failures; }
  static bool logged(const std::string& text) {
    const auto lines = tw4800::sim::LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  // Boots on the image and stops while the APP task waits after its start beeps, before it
  // runs the controller.
  void bootUntilTheBeeps(const fs::path& image) { boot(image, 1500); }
  static CfAddress homeModule() { return CfNthHomeModule(CfUserRoot(), 1); }
  static void post(std::uint32_t code) {
    tw4800::firmware::Message m;
    tw4800::firmware::Message_Init(&m, code, 0, 0, 0);
    ASSERT_EQ(OS_PutMailCond(tw4800::firmware::AppMailbox(), &m), 0);
  }

  // Ends a loop that waits for memory as `e` says and checks that the controller goes on into
  // the use mode or ends, then shuts the firmware down.
  void end(const Ending& e) {
    if (e.stop) {
      ControllerStop();
      advance(1000);
      EXPECT_EQ(ControllerGetModeType(), 0) << "the controller ended and was destroyed";
    } else {
      release();
      advance(1000);
      EXPECT_EQ(ControllerGetModeType(), kModeUse);
      EXPECT_EQ(GuiGetShownModule(), homeModule());
    }
    release();
    EXPECT_EQ(ShutdownFirmware(), 0);
  }

 private:
  std::vector<void*> taken_;
};

// The shutdown's stop ends the mode loop even when the running mode names another next state
// before it takes the stop.
TEST_F(Controller, AStopEndsTheLoopWhateverStateTheModeSetsBeforeIt) {
  bootSample();
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  post(tw4800::firmware::EvSciSTDM);  // queued first: the use mode asks for the factory mode
  ControllerStop();
  advance(1000);
  EXPECT_EQ(ControllerGetModeType(), 0) << "the controller ended and was destroyed";
  EXPECT_FALSE(CfIsValid()) << "the APP task went on to unload the image";
  EXPECT_EQ(ShutdownFirmware(), 0);
}

// Without memory for the GUI no mode can run: the controller says so once and tries again
// after a wait, never busy, until the GUI starts or the firmware stops.
TEST_F(Controller, AGuiWithoutMemoryIsReportedAndTriedAgainAfterAWait) {
  const fs::path image = translate(sampleConfig());
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    tw4800::sim::ClearLog();
    bootUntilTheBeeps(image);
    exhaustAboveMessages(1);  // room for the mode event receiver only
    const int failures = heapFailures();
    advance(3000);
    EXPECT_TRUE(logged("No memory for the display: the application waits."));
    EXPECT_LE(heapFailures() - failures, 3 * 8) << "a few tries in 3 s, each a few allocations";
    EXPECT_EQ(GuiGetShownModule(), 0u);
    end(e);
  }
}

// A mode whose coordinator finds no memory: the controller says so on the screen and in the
// log, and the next pass comes after a wait.
TEST_F(Controller, AModeWithoutMemoryIsReportedAndTriedAgainAfterAWait) {
  const fs::path image = translate(sampleConfig());
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    tw4800::sim::ClearLog();
    boot(image);
    ControllerRequestState(5);
    advance(300);
    ASSERT_EQ(ControllerGetModeType(), kModeMenu);
    exhaustAboveMessages();
    ControllerRequestState(3);  // the use mode finds no memory
    advance(100);
    EXPECT_TRUE(logged("No memory for the mode: the remote tries again."));
    EXPECT_EQ(GuiGetShownModule(), CfNthSysPageModule(CfSystemRoot(), 1)) << "the memory message";
    exhaustAboveMessages();  // also what the message page gave back
    const int failures = heapFailures();
    advance(3000);
    EXPECT_LE(heapFailures() - failures, 3 * 8) << "a few tries in 3 s, each a few allocations";
    EXPECT_NE(GuiGetShownModule(), homeModule());
    end(e);
  }
}

}  // namespace
}  // namespace fwapp
