/*
 * Runs the trace log against real files in a temporary folder and compares what they hold with
 * what was written. Tests that read a file back keep the log in an inner block, so its destructor
 * has closed the file by then. ConfigHome serves here only as the source of the temporary folder.
 * The last test goes through the process-wide functions instead of a log object's own Write.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "core/TraceLog.h"
#include "core/testing/ConfigHome.h"
#include "tw4800/paths.h"

namespace {

TEST(TraceLog, LevelFilter) {
  struct Case {
    int threshold;
    int level;
    bool written;
  };
  // A line is written when level <= threshold: 5 passes 40, 50 does not. Threshold -1 silences
  // even level 0 and lets only negative levels through.
  const Case cases[] = {{0, 0, true},   {0, 40, false}, {40, 40, true}, {40, 50, false},
                        {40, 5, true},  {-1, 0, false}, {-1, -1, true}, {50, 50, true}};
  ConfigHome tmp;
  for (const Case& c : cases) {
    // All rounds share this name. Open truncates the file, so a line from the round before cannot
    // make a filtered case look written.
    const auto file = tmp.path() / "t.log";
    {
      CTraceLog log;
      ASSERT_TRUE(log.Open(file, c.threshold));
      log.Write("CMainFrame::OnFileNew", c.level);
    }
    const auto text = tw4800::paths::readFile(file);
    ASSERT_TRUE(text);
    EXPECT_EQ(!text->empty(), c.written) << "threshold " << c.threshold << " level " << c.level;
  }
}

TEST(TraceLog, LineFormat) {
  ConfigHome tmp;
  const auto file = tmp.path() / "t.log";
  {
    CTraceLog log;
    ASSERT_TRUE(log.Open(file, 40));
    log.Write("CRegistry::GetRegistryValue", 40);
    // An empty text still makes a line: the 22 characters of stamp and separator, then the line
    // feed.
    log.Write("", 0);
  }
  const auto text = tw4800::paths::readFile(file);
  ASSERT_TRUE(text);
  // "dd/mm/YYYY HH:MM:SS - " then the text, each line ended by a line feed alone.
  const std::string shape = "00/00/0000 00:00:00 - ";
  const std::string texts[] = {"CRegistry::GetRegistryValue", ""};
  size_t pos = 0;
  for (const std::string& t : texts) {
    // Guards the indexing below. The first line takes 22 + 27 + 1 = 50 bytes and the second 22 + 0
    // + 1 = 23, so pos ends at 73.
    ASSERT_LE(pos + shape.size() + t.size() + 1, text->size()) << *text;
    for (size_t i = 0; i < shape.size(); ++i) {
      const char c = (*text)[pos + i];
      // A '0' in the shape accepts any digit. The cast is needed because isdigit is undefined for
      // negative char values.
      if (shape[i] == '0') EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << *text;
      else EXPECT_EQ(c, shape[i]) << *text;
    }
    EXPECT_EQ(text->substr(pos + shape.size(), t.size()), t);
    EXPECT_EQ((*text)[pos + shape.size() + t.size()], '\n');
    pos += shape.size() + t.size() + 1;
  }
  // Nothing may follow the second line.
  EXPECT_EQ(pos, text->size());
  EXPECT_EQ(text->find('\r'), std::string::npos);
}

TEST(TraceLog, FormatOfAKnownTime) {
  const char* oldTz = std::getenv("TZ");
  // Copied because setenv may invalidate the text getenv pointed to; afterwards oldTz only tells
  // whether TZ was set.
  const std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  // localtime_r need not look at TZ itself, so the new zone is loaded here, and the old one again
  // after the restore.
  tzset();
  // 5 March 2002, 14:07:09 UTC.
  EXPECT_EQ(CTraceLog::FormatLine("CMainFrame::OnFileNew", 1015337229),
            "05/03/2002 14:07:09 - CMainFrame::OnFileNew\n");
  if (oldTz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(TraceLog, ReopeningTruncates) {
  ConfigHome tmp;
  const auto file = tmp.path() / "t.log";
  {
    CTraceLog first;
    ASSERT_TRUE(first.Open(file, 0));
    first.Write("first run", 0);
  }
  {
    CTraceLog second;
    ASSERT_TRUE(second.Open(file, 0));
    second.Write("second run", 0);
  }
  const auto text = tw4800::paths::readFile(file);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("first run"), std::string::npos);
  EXPECT_NE(text->find("second run"), std::string::npos);
}

TEST(TraceLog, UnopenedLogDropsLines) {
  ConfigHome tmp;
  CTraceLog log;
  EXPECT_FALSE(log.Open(tmp.path() / "no-such-folder" / "t.log", 40));
  EXPECT_FALSE(log.IsOpen());
  log.Write("dropped", 0);  // must not fail
  // Open stores the threshold before it tries the file, so a failed open still changes it. The
  // line above therefore passed the level test and was dropped for want of a descriptor.
  EXPECT_EQ(log.GetThreshold(), 40);
}

TEST(TraceLog, FileBesideTheProgram) {
  EXPECT_EQ(TraceLogPathFor("/opt/tw/TW4800Setup"), "/opt/tw/TW4800Setup.log");
  EXPECT_EQ(TraceLogPathFor("/opt/tw/TW4800Setup.exe"), "/opt/tw/TW4800Setup.log");
  // Only the last path component is searched for an extension, so the dot in "t.w" stays.
  EXPECT_EQ(TraceLogPathFor("/opt/t.w/TW4800Setup"), "/opt/t.w/TW4800Setup.log");
}

TEST(TraceLog, ProcessWideAccess) {
  ConfigHome tmp;
  const auto file = tmp.path() / "t.log";
  // Level 0 passes the default threshold 0; the line is dropped because the default log has no
  // file.
  tw4800::editor::Trace("before any log is installed", 0);  // the default drops it
  {
    CTraceLog log;
    ASSERT_TRUE(log.Open(file, 10));
    tw4800::editor::SetTraceLog(&log);
    EXPECT_TRUE(tw4800::editor::TraceEnabled(10));
    EXPECT_FALSE(tw4800::editor::TraceEnabled(40));
    tw4800::editor::Trace("CDocBase::OnFileClose", 10);
    tw4800::editor::Trace("CDocBase::GetFolder", 40);
    // Must come before the block ends, or the global pointer would name a destroyed log.
    tw4800::editor::SetTraceLog(nullptr);
  }
  const auto text = tw4800::paths::readFile(file);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(" - CDocBase::OnFileClose\n"), std::string::npos);
  EXPECT_EQ(text->find("GetFolder"), std::string::npos);
}

}  // namespace
