/*
 * Checks that the settings and header objects behave as plain values: a copy carries the fields
 * and then lives its own life. The property object hands out its parts through getters, so a
 * change is made on a local copy and counts only once it is set back.
 */
#include <gtest/gtest.h>

#include "model/SystemProperties.h"

namespace {

TEST(CFSettings, DefaultsAndIndependentCopies) {
  CCFSettings s;
  EXPECT_EQ(s.GetLCDTimeOut(), 0);
  EXPECT_EQ(s.GetBackLightTimeOut(), 0);
  s.SetLCDTimeOut(10);
  s.SetBackLightTimeOut(4);
  CCFSettings copy(s);
  CCFSettings assigned;
  assigned = s;
  copy.SetLCDTimeOut(99);
  EXPECT_EQ(s.GetLCDTimeOut(), 10);
  EXPECT_EQ(assigned.GetLCDTimeOut(), 10);
  EXPECT_EQ(assigned.GetBackLightTimeOut(), 4);
}

TEST(CFSegHeader, SelfAssignmentAndCopyCarryValues) {
  CCFSegHeader h;
  h.SetVersionString("V 1.07");
  // Going through a reference makes the next line a self-assignment without writing the same name
  // twice, which compilers may warn about.
  CCFSegHeader& self = h;
  h = self;
  EXPECT_EQ(h.GetVersionString(), "V 1.07");
  CCFSegHeader copy(h);
  EXPECT_EQ(copy.GetVersionString(), "V 1.07");
  EXPECT_EQ(copy.GetCreationTime(), h.GetCreationTime());
  CCFSegHeader later;
  later = h;
  EXPECT_EQ(later.GetCreationTime(), h.GetCreationTime());
}

TEST(CFSegHeader, CreationTimeIsNowAsDayCount) {
  const CCFSegHeader h;
  const COleDateTime t = h.GetCreationTime();
  // Status 0 is the valid state of a COleDateTime, so the day count below can be trusted.
  EXPECT_EQ(t.GetStatus(), 0);
  // Any moment after 2020-01-01 (day 43831) and before 2200.
  EXPECT_GT(t.GetDays(), 43831.0);
  EXPECT_LT(t.GetDays(), 110000.0);
}

TEST(SysProps, ChangeByCopy) {
  CSysPropsLXA720 props;
  CCFSettings s = props.GetCCFSettings();
  s.SetBackLightTimeOut(4);
  s.SetLCDTimeOut(10);
  // Only the local copy has changed so far, so the property object still reads its default 0.
  EXPECT_EQ(props.GetCCFSettings().GetLCDTimeOut(), 0);
  props.SetCCFSettings(s);
  EXPECT_EQ(props.GetCCFSettings().GetLCDTimeOut(), 10);
  CCFSegHeader h = props.GetCCFSegHeader();
  h.SetVersionString("abc");
  props.SetCCFSegHeader(h);
  CSysPropsLXA720 copy(props);
  EXPECT_EQ(copy.GetCCFSegHeader().GetVersionString(), "abc");
  EXPECT_EQ(copy.GetCCFSettings().GetBackLightTimeOut(), 4);
}

}  // namespace
