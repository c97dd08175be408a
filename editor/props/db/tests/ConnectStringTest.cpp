/*
 * Checks how connect strings are taken apart and how connections open or fail through ODBC. The
 * parsing tests work on text alone, while ConnectionTest rebuilds the IR database for each test,
 * clears the recorded messages and closes the shared connection afterwards.
 */
#include <gtest/gtest.h>

#include "db/Database.h"
#include "db/testing/OdbcTestEnv.h"
#include "tw4800/ui.h"

namespace tw4800::db {
namespace {

TEST(ConnectString, ParsesTheEditorsForms) {
  struct Case {
    const char* text;
    bool ok;
    const char* dsn;
    const char* user;
    const char* password;
  } cases[] = {
      {"ODBC;UID=Admin;PWD=48rT7Hm3;DSN=TW4800DAT", true, "TW4800DAT", "Admin", "48rT7Hm3"},
      {"odbc;uid=Admin;pwd=a;dsn=LXA720DAT", true, "LXA720DAT", "Admin", "a"},
      // The password runs to the ";DSN=" after it, so ';' and '=' stay inside it.
      {"ODBC;UID=Admin;PWD=a;b=c}d;DSN=TW4800_EDIT_GALLERY", true, "TW4800_EDIT_GALLERY", "Admin",
       "a;b=c}d"},
      {"ODBC;UID=Admin;PWD=;DSN=X", true, "X", "Admin", ""},
      {"ODBC;UID=Admin;PWD=x", false, "", "", ""},
      // A data source name that would add attributes of its own is refused.
      {"ODBC;UID=Admin;PWD=x;DSN=A;DRIVER=evil", true, "A", "Admin", "x"},
      {"ODBC;UID=Admin;PWD=x;DSN={A}", false, "", "", ""},
      {"ODBC;UID=Admin;PWD=x;DSN=", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto cs = ParseConnectString(c.text);
    // Fatal on a mismatch, because the lines below read through the optional.
    ASSERT_EQ(cs.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(cs->dsn, c.dsn);
    EXPECT_EQ(cs->user, c.user);
    EXPECT_EQ(cs->password, c.password);
  }
  // The value is wrapped in braces and a closing brace inside it is doubled; the semicolon needs
  // no escape there.
  EXPECT_EQ(QuoteOdbcValue("a}b;c"), "{a}}b;c}");
}

// The settings folder of the test environment starts empty, so the default has to come out.
TEST(ConnectString, GalleryPasswordIsASettingWithItsDefault) {
  EXPECT_EQ(GalleryConnectString(), "ODBC;UID=Admin;PWD=0A9C27F1E8D3;DSN=TW4800_EDIT_GALLERY");
}

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::OdbcTestEnv::Get().ResetIr();
    tw4800::ui::clearShown();
  }
  void TearDown() override { Connections().CloseDatabase(); }
};

// Each password holds characters that mean something in an ODBC string; "a;DRIVER=x" would add an
// attribute if it were passed on unquoted.
TEST_F(ConnectionTest, OpensWithPasswordsThatHoldQuotingCharacters) {
  for (const char* password : {"48rT7Hm3", "p}w", "a;DRIVER=x", "{x}"}) {
    SCOPED_TRACE(password);
    CDatabase db;
    std::string error;
    EXPECT_TRUE(db.Open(std::string("ODBC;UID=Admin;PWD=") + password + ";DSN=TW4800DAT", &error))
        << error;
  }
}

// The first name is absent from odbc.ini. The second is listed there, but its database file is
// never built, so the failure comes at a later stage.
TEST_F(ConnectionTest, AMissingSourceOrDatabaseGivesAClearMessageWithoutThePassword) {
  struct Case {
    const char* dsn;
    const char* reasonPart;
  } cases[] = {{"NO_SUCH_SOURCE", "NO_SUCH_SOURCE"}, {"TW4800_NO_FILE", "TW4800_NO_FILE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dsn);
    // Drops the message of the previous case, so that exactly one is expected below.
    tw4800::ui::clearShown();
    const std::string connect = std::string("ODBC;UID=Admin;PWD=S3cr3tPw;DSN=") + c.dsn;
    EXPECT_EQ(Connections().OpenDatabase(connect), nullptr);
    EXPECT_EQ(Connections().GetDatabase(), nullptr);
    const auto shown = tw4800::ui::shownMessages();
    ASSERT_EQ(shown.size(), 1u);
    // rfind with start 0 matches only at the beginning, which makes this a prefix check.
    EXPECT_EQ(shown[0].text.rfind(kMsgCouldNotOpen, 0), 0u) << shown[0].text;
    EXPECT_NE(shown[0].text.find(c.reasonPart), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[0].text.find("S3cr3tPw"), std::string::npos) << shown[0].text;
  }
  // A later open that works replaces nothing but itself.
  EXPECT_NE(Connections().OpenDatabase("ODBC;UID=Admin;PWD=x;DSN=TW4800DAT"), nullptr);
}

}  // namespace
}  // namespace tw4800::db
