// The application controller's mode loop on a translator-made image, in virtual time: the stop
// of the shutdown, and a loop that finds no memory for the GUI or for a mode.
#include <algorithm>

#include "app_fixture.h"

namespace fwapp {
namespace {

class Controller : public AppTest {
 protected:
  void TearDown() override {
    release();
    AppTest::TearDown();
  }

  // Takes every block of the heap that is larger than a Message: Messages, list slots and
  // event entries still fit, so events flow, but no coordinator and no GUI can be built.
  void exhaustAboveMessages() {
    using tw4800::firmware::kPoolBlockSize;
    for (std::size_t size : {kPoolBlockSize[3] * 4, kPoolBlockSize[3] + 1, kPoolBlockSize[3],
                             kPoolBlockSize[2], kPoolBlockSize[1], kPoolBlockSize[0] + 1})
      for (void* p; (p = MemAlloc(size)) != nullptr;) taken_.push_back(p);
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
  static void post(std::uint32_t code) {
    tw4800::firmware::Message m;
    tw4800::firmware::Message_Init(&m, code, 0, 0, 0);
    ASSERT_EQ(OS_PutMailCond(tw4800::firmware::AppMailbox(), &m), 0);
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

}  // namespace
}  // namespace fwapp
