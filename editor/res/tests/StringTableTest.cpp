#include <gtest/gtest.h>

#include "res/Resource.h"

namespace {

using tw4800::res::FormatResourceString;
using tw4800::res::ResourceString;

TEST(StringTable, TextsByIdAndFormatting) {
  EXPECT_EQ(ResourceString(kStrSaveChanges), "Do you want to save the changes you made to %s?");
  EXPECT_EQ(ResourceString(12345), "");  // no text: empty, never a crash
  EXPECT_EQ(FormatResourceString(kStrSaveChanges, "a%s.zcf"),
            "Do you want to save the changes you made to a%s.zcf?");  // the argument is not scanned
  EXPECT_EQ(FormatResourceString(kStrFileNameTooLong, "x"), "The file name is too long:\nx");
}

}  // namespace
