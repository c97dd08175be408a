// The model writes its trace lines through the process-wide log, at the levels the editor's
// log filter relies on.
#include <gtest/gtest.h>

#include <functional>

#include "core/TraceLog.h"
#include "model/DocBase.h"
#include "model/testing/ModelFixtures.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"

using namespace model_test;

namespace {

class TraceLines : public ::testing::Test {
 protected:
  // Installs a log of its own as the process-wide one while the work runs, then returns the whole
  // file as text. An unreadable file gives an empty string, the same result as a run that logged
  // nothing.
  std::string Run(int threshold, const std::function<void()>& work) {
    // The counter gives each run a new file, so several runs in one test do not mix their lines.
    const auto file = dir.path() / ("trace" + std::to_string(n++) + ".log");
    {
      CTraceLog log;
      EXPECT_TRUE(log.Open(file, threshold));
      tw4800::editor::SetTraceLog(&log);
      work();
      // The log is a local of this block, so the process-wide pointer must be cleared before the
      // block ends or later trace calls would use a destroyed object. The file is read only after
      // the log is gone.
      tw4800::editor::SetTraceLog(nullptr);
    }
    return tw4800::paths::readFile(file).value_or("");
  }
  static bool Has(const std::string& log, const std::string& text) {
    // The separator in front and the line break behind make the text match a line's complete
    // message, not just part of a longer one.
    return log.find(" - " + text + "\n") != std::string::npos;
  }
  TempDir dir;
  int n = 0;
};

TEST_F(TraceLines, OrdinaryOperationsAtLevel40) {
  const std::string log = Run(40, [] {
    // The document lives inside the work, so its destructor lines are written while the log is
    // still installed.
    TestDoc doc;
    CFolderDevice* d = AddDevice(doc, "TV", 1, 1);
    auto* beep = new CActionBeep;
    Button(d, 0, 0)->AddAction(beep);
    Button(d, 0, 0)->GetAction(0);
    CCode code;
    CCode copy(code);
    copy = code;
    CExtendedData a, b;
    a = b;
  });
  for (const char* line :
       {"CDocBase::CDocBase", "CDocBase::AddFolder", "CFolderSet::AddFolder", "CFolder::AddFolder",
        "CFolderSet::AddHardkeysTW4800", "CHardkey::CHardkey()", "CHardkeySet::AddHardkey(CHardkey hardkey)",
        "CFolderPage::AddWidget", "CWidgetSet::AddWidget(CWidget widget)", "CWidgetButton::AddAction",
        "CActionSet::AddAction(CAction action)", "CActionSet::GetAction(int iIndex)", "CCode(const CCode &code)",
        "CCode::CopyFolders(...)", "CCode::operator =", "CExtendedData::operator=", "CHardkey::~CHardkey()",
        "CDocBase::~CDocBase"})
    EXPECT_TRUE(Has(log, line)) << line;
}

TEST_F(TraceLines, PoolEventsAtLevel5AndCommandsAtLevel10) {
  const std::string file = dir.write("face.bmp", MakeBmp(Pattern(28, 22), 4));
  const auto work = [&] {
    TestDoc doc;
    doc.SetBitmap(file);
    // The same file again: the first call adds the picture to the pool, this one only raises its
    // count, which gives the two different pool lines.
    doc.SetBitmap(file);
    tw4800::ui::setHeadlessEcho(false);
    doc.OnFileClose();
  };
  const std::string at5 = Run(5, work);
  EXPECT_TRUE(Has(at5, "Bitmap ADDED: " + file));
  EXPECT_TRUE(Has(at5, "Bitmap INCREASED: " + file));
  // A line passes when its level is not above the threshold: the command line at level 10 is
  // missing at 5 and appears at 10.
  EXPECT_FALSE(Has(at5, "CDocBase::OnFileClose"));
  EXPECT_FALSE(Has(at5, "CBitmapSet::AddBitmap"));
  const std::string at10 = Run(10, work);
  EXPECT_TRUE(Has(at10, "CDocBase::OnFileClose"));
  EXPECT_FALSE(Has(at10, "CDocBase::SetBitmap"));
  const std::string at0 = Run(0, work);
  EXPECT_EQ(at0, "");
}

}  // namespace
