/*
 * Checks the action classes on their own, with no document attached: initial values, setters that
 * refuse or adjust input, copying, and who deletes an action held in a set. Each test builds its
 * own objects. The set tests use an action that counts its deletions through a counter in the
 * test, so ownership shows up as a number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/Action.h"
#include "model/SystemProperties.h"

namespace {

TEST(Action, NewActionsAreUntyped) {
  std::unique_ptr<CAction> kinds[] = {std::make_unique<CActionIRCode>(), std::make_unique<CActionAlias>(),
                                      std::make_unique<CActionBeep>(), std::make_unique<CActionDelay>()};
  for (auto& a : kinds) {
    EXPECT_EQ(a->GetActionType(), -1);
    EXPECT_EQ(a->GetDocument(), nullptr);
  }
}

// The good value goes in first and the bad one second, so reading back the good one proves that a
// refused call leaves the field alone.
TEST(Action, EnumeratedSettersRejectOutsideValues) {
  CActionIRCode ir;
  CActionAlias alias;
  struct Case {
    const char* what;
    std::function<bool(int)> set;
    std::function<int()> get;
    int good, bad;
  };
  const Case cases[] = {
      {"action type", [&](int v) { return ir.SetActionType(v); }, [&] { return ir.GetActionType(); }, 3, 4},
      {"action type low", [&](int v) { return ir.SetActionType(v); }, [&] { return ir.GetActionType(); }, 0, -1},
      {"IR code type", [&](int v) { return ir.SetIRCodeType(v); }, [&] { return ir.GetIRCodeType(); }, 2, 3},
      {"duration type", [&](int v) { return ir.SetDurationType(v); }, [&] { return ir.GetDurationType(); }, 1, 2},
      {"alias type", [&](int v) { return alias.SetAliasType(v); }, [&] { return alias.GetAliasType(); }, 2, -1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.set(c.good)) << c.what;
    EXPECT_FALSE(c.set(c.bad)) << c.what;
    EXPECT_EQ(c.get(), c.good) << c.what;
  }
}

TEST(ActionIRCode, NegativeDurationStoresZero) {
  CActionIRCode ir;
  ir.SetDuraration(-5);
  EXPECT_EQ(ir.GetDuration(), 0);
  ir.SetDuraration(7);
  EXPECT_EQ(ir.GetDuration(), 7);
  // The element added after SetCode must not show up in the action, which proves that the action
  // holds its own copy: one element, not two.
  CCode code;
  code.AddCodeElement(0xAB);
  ir.SetCode(code);
  code.AddCodeElement(0xCD);
  EXPECT_EQ(ir.GetCode().GetNrOfCodeElements(), 1);
}

TEST(ActionBeep, DurationAndAssignment) {
  CActionBeep beep;
  beep.SetActionType(kActionBeep);
  beep.SetDuration(15);
  beep.SetFrequency(2000);
  beep.SetVolume(84);
  EXPECT_FLOAT_EQ(beep.GetDuration(), 15.0f);

  CActionBeep target;  // assignment copies the values, not the type or the document
  target = beep;
  EXPECT_EQ(target.GetFrequency(), 2000);
  EXPECT_FLOAT_EQ(target.GetDuration(), 15.0f);
  EXPECT_FLOAT_EQ(target.GetVolume(), 84.0f);
  EXPECT_EQ(target.GetActionType(), -1);
}

// 0.7f and 2.3f lie just below their decimal values, so cutting off the exact product would give
// 699 and 2299.
TEST(ActionDelay, MillisecondsRoundToNearest) {
  const struct {
    float seconds;
    int ms;
  } cases[] = {{0.5f, 500}, {0.7f, 700}, {0.1f, 100}, {32.0f, 32000}, {2.3f, 2300}};
  for (const auto& c : cases) {
    CActionDelay d;
    d.SetDelay(c.seconds);
    EXPECT_EQ(d.GetDelayMilliseconds(), c.ms) << c.seconds;
  }
}

// Setting null is ignored rather than clearing the target: the page survives, and a device that
// was never set stays null.
TEST(ActionAlias, NullTargetKeepsOldTarget) {
  CActionAlias alias;
  auto* page = reinterpret_cast<CFolderPage*>(0x1000);  // never dereferenced: no document
  alias.SetFolderPage(page);
  alias.SetFolderPage(nullptr);
  EXPECT_EQ(alias.GetFolderPage(), page);
  alias.SetFolderDevice(nullptr);
  EXPECT_EQ(alias.GetFolderDevice(), nullptr);
}

// An action that counts its deletions.
struct Counted : CActionDelay {
  explicit Counted(int* deaths) : deaths(deaths) {}
  // Overrides the base destructor, so deletion through a CAction pointer is counted too. The
  // counter has to outlive the action.
  ~Counted() override { ++*deaths; }
  int* deaths;
};

TEST(ActionSet, SetActionReplacesWithoutDeleting) {
  int deaths = 0;
  auto* x = new Counted(&deaths);
  auto* y = new Counted(&deaths);
  auto* z = new Counted(&deaths);
  auto* a = new Counted(&deaths);
  {
    // The inner block ends the set's life before the final count is checked.
    CActionSet set;
    set.AddAction(x);
    set.AddAction(y);
    set.AddAction(z);
    EXPECT_FALSE(set.SetAction(1, nullptr));
    // Index 3 is one past the end. A refused call does not take the action, so it can still be
    // stored at index 1 below.
    EXPECT_FALSE(set.SetAction(3, a));
    EXPECT_FALSE(set.SetAction(-1, a));
    EXPECT_TRUE(set.SetAction(1, a));
    EXPECT_EQ(set.GetAction(0), x);
    EXPECT_EQ(set.GetAction(1), a);
    EXPECT_EQ(set.GetAction(2), z);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 3);  // x, a and z; y is still the caller's
  delete y;
}

TEST(ActionSet, OwningSetRules) {
  int deaths = 0;
  // Declared after the counter, so the set is destroyed first and anything it still held could
  // count safely.
  CActionSet set;
  EXPECT_EQ(set.AddAction(nullptr), -1);
  auto* x = new Counted(&deaths);
  auto* y = new Counted(&deaths);
  EXPECT_EQ(set.AddAction(x), 0);
  EXPECT_EQ(set.AddAction(y), 1);
  EXPECT_EQ(set.GetAction(-1), nullptr);
  EXPECT_EQ(set.GetAction(2), nullptr);
  EXPECT_FALSE(set.RemoveAction(2));
  EXPECT_TRUE(set.RemoveAction(0));
  EXPECT_EQ(deaths, 1);
  // Removing index 0 moves the later action down from 1 to 0.
  EXPECT_EQ(set.GetAction(0), y);
  EXPECT_EQ(set.GetNrOfActions(), 1);
  set.RemoveAllActions();
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(set.GetNrOfActions(), 0);
}

}  // namespace
