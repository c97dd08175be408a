/*
 * Tests the name input dialog, the import dialog with its preview, and the placement of thumbnails
 * in the bitmap list. The dialog tests set text, send keys or call the handlers directly and then
 * read the widgets. The placement tests feed tables of sizes to static functions and need no
 * window.
 */
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "db/testing/OdbcTestEnv.h"
#include "gallery/DlgImportBitmap.h"
#include "gallery/DlgInputString.h"
#include "gallery/EditNameFilter.h"
#include "gallery/ListBoxODBitmaps.h"

namespace {

namespace fs = std::filesystem;

TEST(DlgInputString, OkOnlyForOneTo254CharactersNotBeginningWithASpace) {
  CDlgInputString dlg;
  dlg.SetLabel("Enter new category");
  dlg.SetDlgHeader("Add category");
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.windowTitle(), "Add category");
  // The edit takes up to 255 characters, so the longest case arrives whole and it is the OK rule
  // that refuses it.
  struct Case {
    QString text;
    bool ok;
  } cases[] = {{"", false}, {"a", true}, {" a", false}, {QString(254, 'x'), true},
               {QString(255, 'x'), false}, {"a b", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    dlg.Edit()->setText(c.text);  // as pasted: not filtered
    EXPECT_EQ(dlg.OkButton()->isEnabled(), c.ok);
    EXPECT_EQ(dlg.GetInputString(), c.text);
  }
}

TEST(DlgInputString, TypedPunctuationIsRefused) {
  CDlgInputString dlg;
  dlg.OnInitDialog();
  dlg.show();
  QTest::keyClicks(dlg.Edit(), "a-b c_9!");
  // The hyphen, underscore and exclamation mark are dropped while the space stays. Backspace below
  // must still get through the filter.
  EXPECT_EQ(dlg.Edit()->text(), "ab c9");
  dlg.grab().save(QStringLiteral(TW4800_SHOT_DIR "/input_string.png"));
  QTest::keyClick(dlg.Edit(), Qt::Key_Backspace);
  EXPECT_EQ(dlg.Edit()->text(), "ab c");
  EXPECT_EQ(dlg.Edit()->maxLength(), 255);
}

TEST(DlgImportBitmap, PreviewFollowsTheHighlightedFile) {
  auto& env = tw4800::db::testing::OdbcTestEnv::Get();
  env.ResetGallery(true);
  const fs::path folder = env.folder / "import";
  fs::create_directories(folder);
  // The three files separate name from content: an upper-case extension on a real bitmap, a real
  // bitmap whose last extension is .txt, and a .bmp that holds plain text.
  fs::copy_file(env.GalleryFolder() / "bmp17.bmp", folder / "BIG.BMP", fs::copy_options::overwrite_existing);
  fs::copy_file(env.GalleryFolder() / "bmp4.bmp", folder / "play.bmp.txt", fs::copy_options::overwrite_existing);
  std::ofstream(folder / "broken.bmp") << "not a bitmap";

  CDlgImportBitmap dlg(true, ".bmp", QString(), "Bitmaps (*.bmp)|*.bmp||");
  dlg.FileDialog()->setDirectory(QString::fromStdString(folder.string()));
  dlg.show();
  struct Case {
    const char* file;
    bool picture;
  } cases[] = {{"BIG.BMP", true}, {"play.bmp.txt", false}, {"broken.bmp", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    dlg.OnFileNameChange(QString::fromStdString((folder / c.file).string()));
    EXPECT_EQ(!dlg.Picture().isNull(), c.picture);
    QCoreApplication::processEvents();
    dlg.Preview()->repaint();
    EXPECT_EQ(dlg.Preview()->NoBitmap()->isVisible(), !c.picture);
  }
  // A picture is loaded again before each change of folder or type, so that the null check
  // afterwards proves it was cleared.
  dlg.OnFileNameChange(QString::fromStdString((folder / "BIG.BMP").string()));
  dlg.Preview()->repaint();
  const QImage shot = dlg.grab().toImage();
  shot.save(QStringLiteral(TW4800_SHOT_DIR "/import_bitmap.png"));
  dlg.OnFolderChange();
  EXPECT_TRUE(dlg.Picture().isNull());
  dlg.OnFileNameChange(QString::fromStdString((folder / "BIG.BMP").string()));
  dlg.OnTypeChange();
  EXPECT_TRUE(dlg.Picture().isNull());
}

TEST(DlgImportBitmap, PictureFitsThePanelKeepingItsProportions) {
  const QRect area(10, 20, 100, 80);  // centre (60, 60)
  // Positions are the centre minus half the size in whole numbers. 50 x 160 is halved to 25 x 80,
  // and 60 - 25 / 2 gives 48 as the left edge; halving the free 75 would give 47.
  struct Case {
    QSize picture;
    QRect target;
  } cases[] = {
      {{40, 20}, {40, 50, 40, 20}},     // smaller: own size, centred
      {{100, 80}, {10, 20, 100, 80}},   // exactly the panel
      {{200, 80}, {10, 40, 100, 40}},   // too wide: full width
      {{50, 160}, {48, 20, 25, 80}},    // too high: full height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture.width());
    EXPECT_EQ(CDlgImportBitmap::PreviewTarget(c.picture, area), c.target);
  }
}

TEST(ListBoxODBitmaps, ThumbnailRuleOfTheFourCases) {
  const QRect entry(0, 50, 200, 50);  // left half 100 x 50
  // The numbers fit scaling to the full 100 x 50 half and then taking off 4 for the margins: 200 x
  // 100 becomes 100 x 50, then 96 x 46, and 40 x 100 becomes 20 x 50, then 16 x 46. For 150 x 30
  // the result is 100 x 20 and only the width loses 4.
  struct Case {
    QSize picture;
    QRect target;
  } cases[] = {
      {{30, 20}, {2, 65, 30, 20}},      // fits: unscaled, centred vertically
      {{200, 100}, {2, 52, 96, 46}},    // both too big: scaled by the smaller factor
      {{40, 100}, {2, 52, 16, 46}},     // too high only: full height
      {{150, 30}, {2, 52 + 25 - 10, 96, 20}},   // too wide only: full width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture.width());
    EXPECT_EQ(CListBoxODBitmaps::ThumbnailTarget(c.picture, entry), c.target);
  }
}

}  // namespace
