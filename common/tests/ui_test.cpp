/*
 * Checks the message boxes and progress runs of the ui layer with no user present. The tests share
 * the layer's global state, so the fixture resets part of it and each test undoes what else it
 * changed.
 */
#include "tw4800/ui.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ui = tw4800::ui;

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::clearShown();
    ui::setHeadlessEcho(false);
  }
};

TEST_F(UiTest, HeadlessTakesTheSafeAnswerOrTheScriptedOne) {
  struct Case { ui::Buttons buttons; int expected; };
  const Case cases[] = {{ui::Buttons::Ok, ui::kOk},        {ui::Buttons::OkCancel, ui::kCancel},
                        {ui::Buttons::YesNo, ui::kNo},     {ui::Buttons::YesNoCancel, ui::kCancel},
                        {ui::Buttons::RetryCancel, ui::kCancel}, {ui::Buttons::AbortRetryIgnore, ui::kAbort}};
  for (const auto& c : cases) EXPECT_EQ(ui::messageBox("t", "", c.buttons), c.expected);
  ui::scriptAnswers({ui::kRetry, ui::kYes});
  EXPECT_EQ(ui::messageBox("a", "", ui::Buttons::RetryCancel), ui::kRetry);
  EXPECT_EQ(ui::messageBox("b", "", ui::Buttons::YesNo), ui::kYes);
  // The two scripted answers are used up in order, so this third box falls back to the safe
  // answer.
  EXPECT_EQ(ui::messageBox("c", "", ui::Buttons::YesNo), ui::kNo);
  const auto shown = ui::shownMessages();
  // Six boxes from the table and three after it make 9, so index 6 is box "a".
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[6].text, "a");
}

TEST_F(UiTest, InstalledBackendReceivesBoxes) {
  struct Fake : ui::Backend {
    int boxes = 0;
    int messageBox(const ui::Message&) override { return ++boxes, ui::kYes; }
    void runProgress(const ui::ProgressSpec&) override {}
  } fake;
  ui::setBackend(&fake);
  EXPECT_EQ(ui::messageBox("x", "", ui::Buttons::YesNo), ui::kYes);
  // The fixture does not reset the backend, and fake dies with this test.
  ui::setBackend(nullptr);
  EXPECT_EQ(fake.boxes, 1);
  EXPECT_EQ(ui::messageBox("x", "", ui::Buttons::YesNo), ui::kNo);
}

TEST_F(UiTest, HeadlessProgressPollsUntilDone) {
  ui::setHeadlessProgressPeriod(1);
  std::atomic<int> polls{0};
  ui::ProgressSpec spec;
  // Braces evaluate left to right, so the third poll reports done with 30.
  spec.poll = [&] { return ui::ProgressState{++polls >= 3, polls * 10, {}}; };
  ui::runProgress(spec);
  ui::setHeadlessProgressPeriod(0);
  EXPECT_EQ(polls, 3);
}
