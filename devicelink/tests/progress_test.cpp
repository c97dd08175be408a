/*
 * Runs the progress dialog against a recording user interface instead of a real window. The dialog
 * passes a title and a poll function to the backend, which lets simulated time pass, polls and
 * keeps each state until one reports that the job is done. The backend is set globally and points
 * to a local object, so it is cleared at the end of the test.
 */
#include <gtest/gtest.h>

#include "engine_rig.h"
#include "loader_link.h"
#include "tw4800/ui.h"

namespace tw4800::devicelink::test {
namespace {

// A form that records the progress windows and looks at them a few times.
struct Recorder final : ui::Backend {
  std::vector<std::string> titles;
  std::vector<ui::ProgressState> looks;
  std::function<void(int)> between;
  int messageBox(const ui::Message&) override { return ui::kOk; }
  void runProgress(const ui::ProgressSpec& spec) override {
    titles.push_back(spec.title);
    EXPECT_EQ(spec.periodMs, 1000);
    EXPECT_FALSE(spec.userCanClose);
    EXPECT_EQ(spec.initialText, " 0% finished");
    // The limit ends the test even if the job never finishes; the last look then lacks `done` and
    // the check on it fails.
    for (int i = 0; i < 10; ++i) {
      // Time must pass before the look, or the queue would stand still between polls.
      if (between) between(i);
      looks.push_back(spec.poll());
      if (looks.back().done) return;
    }
  }
};

TEST(LoaderProgress, ShowsTheJobsProgressUntilTheQueueIsEmpty) {
  Recorder r;
  ui::setBackend(&r);
  EngineRig rig;
  ASSERT_TRUE(rig.ready());
  // Ten blocks of 240 bytes, enough to be seen at several stages.
  const std::vector<std::uint8_t> cf(2400, 0x11);
  rig.engine.Image().Add(RemoteDouble::kCfStart, cf.size(), cf.data());
  rig.engine.QueueProgram();
  r.between = [&](int) { rig.runMs(60); };  // a few blocks a look at the line's pace
  CDlgLoaderProgress dlg;
  dlg.SetTitle("Downloading to device");
  dlg.Show(rig.engine);
  ASSERT_FALSE(r.looks.empty());
  EXPECT_TRUE(r.looks.back().done);
  EXPECT_EQ(r.titles, (std::vector<std::string>{"Downloading to device"}));
  // Stops before the last look, whose text and percentage are left open.
  for (std::size_t i = 0; i + 1 < r.looks.size(); ++i) {
    EXPECT_EQ(r.looks[i].text, CDlgLoaderProgress::Text(r.looks[i].percent));
    if (i > 0) {
      EXPECT_GE(r.looks[i].percent, r.looks[i - 1].percent);
    }
  }
  EXPECT_GT(r.looks.size(), 2u);
  CDlgLoaderProgress untitled;
  untitled.Show(rig.engine);
  EXPECT_EQ(r.titles.back(), "Progress");
  ui::setBackend(nullptr);
}

TEST(LoaderProgress, TextFormat) {
  EXPECT_EQ(CDlgLoaderProgress::Text(0), " 0% finished");
  EXPECT_EQ(CDlgLoaderProgress::Text(57), " 57% finished");
}

}  // namespace
}  // namespace tw4800::devicelink::test
