/*
 * Checks the model's small value classes and the conversion of seconds to whole units. New objects
 * start unset, copies share nothing with their source, and the code list answers reads outside its
 * range with zero. The conversions round to the nearest unit, stay within the int range and turn
 * NaN into 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/ValueTypes.h"

namespace {

TEST(ExtendedData, ValidOnlyWithAllThreeIds) {
  CExtendedData d;
  EXPECT_FALSE(d.IsValid());
  CDeviceID dev;
  dev.SetDeviceId(3);
  CBrandID brand;
  brand.SetBrandId(17);
  d.SetDeviceId(dev);
  d.SetBrandId(brand);
  EXPECT_FALSE(d.IsValid());
  CCodeSetID cs;
  cs.SetCodeSetId(0);  // 0 is a set id
  d.SetCodeSetId(cs);
  EXPECT_TRUE(d.IsValid());
  // An id of -1 counts as unset, so storing it again makes the complete set invalid, while 0 above
  // was accepted.
  brand.SetBrandId(-1);
  d.SetBrandId(brand);
  EXPECT_FALSE(d.IsValid());
}

TEST(ExtendedData, CopiesAreIndependent) {
  CExtendedData a;
  CDeviceID dev;
  dev.SetDeviceId(5);
  a.SetDeviceId(dev);
  CExtendedData b(a);
  CExtendedData c;
  c = a;
  dev.SetDeviceId(9);
  // Only a now holds 9; both copies must keep the 5 they took before.
  a.SetDeviceId(dev);
  EXPECT_EQ(b.GetDeviceId().GetDeviceId(), 5);
  EXPECT_EQ(c.GetDeviceId().GetDeviceId(), 5);
  EXPECT_EQ(c.GetBrandId().GetBrandId(), -1);
  CExtendedData& self = c;
  c = self;  // self-assignment keeps the values
  EXPECT_EQ(c.GetDeviceId().GetDeviceId(), 5);
}

TEST(Code, CopyAssignAndSelfAssign) {
  CCode code;
  EXPECT_EQ(code.AddCodeElement(0x10), 0);
  // A zero in the middle shows that it is an ordinary element and does not end the list.
  EXPECT_EQ(code.AddCodeElement(0x00), 1);
  EXPECT_EQ(code.AddCodeElement(0xFF), 2);
  CCode copy(code);
  CCode assigned;
  // The target is not empty, so the assignment must replace its content: appending would give 4
  // elements instead of 3.
  assigned.AddCodeElement(0x77);
  assigned = code;
  for (const CCode* c : {&copy, &assigned}) {
    ASSERT_EQ(c->GetNrOfCodeElements(), 3);
    EXPECT_EQ(c->GetCodeElement(0), 0x10);
    EXPECT_EQ(c->GetCodeElement(1), 0x00);
    EXPECT_EQ(c->GetCodeElement(2), 0xFF);
  }
  copy.AddCodeElement(1);
  EXPECT_EQ(code.GetNrOfCodeElements(), 3);
  CCode& self = code;
  code = self;
  EXPECT_EQ(code.GetNrOfCodeElements(), 3);
  EXPECT_EQ(code.GetCodeElement(2), 0xFF);
}

TEST(Code, OutsideReadsZero) {
  CCode code;
  code.AddCodeElement(9);
  EXPECT_EQ(code.GetCodeElement(-1), 0);
  // Index 1 is just past the single element. A stored zero reads the same, so only the element
  // count tells the two apart.
  EXPECT_EQ(code.GetCodeElement(1), 0);
  code.RemoveAllCodeElements();
  EXPECT_EQ(code.GetNrOfCodeElements(), 0);
  EXPECT_EQ(code.AddCodeElement(4), 0);
}

TEST(ValueDefaults, NewObjectsAreUnset) {
  EXPECT_EQ(CDimension().GetHeight(), -1);
  EXPECT_EQ(CDimension().GetWidth(), -1);
  EXPECT_EQ(CGID().GetGID(), 0);
  EXPECT_EQ(CGID().GetName(), "");
  EXPECT_EQ(CFunctionID().GetFunctionId(), -1);
  EXPECT_EQ(CCodeSetID().GetCodeSetId(), -1);
}

TEST(UnitConversion, RoundsToNearestUnit) {
  struct Case {
    double seconds;
    int ms;
    int tenths;
  };
  // The float forms lie slightly off the decimal value: 0.7 as a float is about 0.69999999, which
  // cut off would give 699 ms, but rounding gives 700. Halves go up: 0.0005 s is 0.5 ms and
  // becomes 1, and 0.05 s is half a tenth and becomes 1.
  const Case cases[] = {
      {0.7, 700, 7},   {static_cast<float>(0.7), 700, 7}, {0.1, 100, 1},
      {static_cast<float>(0.1), 100, 1}, {static_cast<float>(1.3), 1300, 13},
      {32.0, 32000, 320}, {0.0, 0, 0}, {0.0004, 0, 0}, {0.0005, 1, 0}, {0.05, 50, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecondsToMilliseconds(c.seconds), c.ms) << c.seconds;
    EXPECT_EQ(SecondsToTenths(c.seconds), c.tenths) << c.seconds;
  }
  EXPECT_EQ(SecondsToMilliseconds(std::nan("")), 0);
  // 1e12 seconds are 1e15 ms, far beyond an int, so the result stops at the largest value instead
  // of overflowing.
  EXPECT_EQ(SecondsToMilliseconds(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(SecondsToTenths(-1e12), std::numeric_limits<int>::min());
}

}  // namespace
