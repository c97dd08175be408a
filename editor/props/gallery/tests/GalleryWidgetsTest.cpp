/*
 * Drives whole gallery sheets against a test database and bitmap folder that the fixture resets
 * before each test. Open or OpenModeless builds a sheet and fills the page, tree and list pointers
 * that the tests work through, while callbacks and scripted answers stand for the user's replies.
 * The tests compare what the widgets show with the rows and files behind them. TearDown checks
 * that rows and files agree if a connection is open, and only then destroys the sheet, because the
 * queries need its connection.
 */
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/Registry.h"
#include "db/Database.h"
#include "db/testing/OdbcTestEnv.h"
#include "editing/Clipboard.h"
#include "gallery/GalleryDrag.h"
#include "gallery/ListBoxODBitmaps.h"
#include "gallery/PropPgeGalBitmap.h"
#include "gallery/PropPgeGalButton.h"
#include "gallery/PropShtGallery.h"
#include "gallery/TreeCtrlCategories.h"
#include "tw4800/settings_store.h"
#include "tw4800/ui.h"

namespace {

namespace fs = std::filesystem;
using tw4800::db::testing::OdbcTestEnv;
using Effect = COleTreeCtrlDropTarget::Effect;

QStringList RootTexts(const QTreeWidget* tree) {
  QStringList out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
  return out;
}

QStringList Entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Saves a picture of a window in the build tree and, with TW4800_UPDATE_DOCS=1, as the
// committed screenshot.
void SaveShot(QWidget* w, const char* name) {
  const QImage image = w->grab().toImage();
  image.save(QStringLiteral(TW4800_SHOT_DIR "/%1").arg(QLatin1String(name)));
  if (qgetenv("TW4800_UPDATE_DOCS") == "1")
    image.save(QStringLiteral(TW4800_DOCS_DIR "/%1").arg(QLatin1String(name)));
}

class GallerySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw4800::db::CGalleryStore::SetDefaultFolder(env.GalleryFolder());
    env.ResetGallery(true);
    // The settings file that the installation creates (the sheet keeps its position there).
    tw4800::SettingsStore(tw4800::editor::Registry().GetSettingsFile()).writeDword("Log Level", 0, true);
    tw4800::ui::clearShown();
    // The drag clipboard is shared between tests, so a type left by an earlier drag is cleared. A
    // finished drop leaves the same -1.
    tw4800::gallery::DragClipboard().SetClipboardType(-1);
  }
  // Whatever a test did through the sheet, rows and files agree afterwards.
  void TearDown() override {
    // Tests that end without a connection, because it never opened or the last sheet closed it,
    // have nothing to query here.
    if (tw4800::db::Connections().GetDatabaseGallery()) {
      std::set<std::string> named;
      // Checked in both directions: a row without its file fails here, a file without a row fails
      // in the loop below. Tests therefore keep their own scratch files out of the gallery folder.
      for (const QString& n : Column("SELECT BMP_FILENAME FROM BITMAPS")) {
        named.insert(n.toStdString());
        EXPECT_TRUE(fs::exists(env.GalleryFolder() / n.toStdString())) << n.toStdString();
      }
      for (const auto& e : fs::directory_iterator(env.GalleryFolder()))
        EXPECT_TRUE(named.count(e.path().filename().string())) << e.path();
      // No link row may point to a missing bitmap or category, and the next query finds categories
      // that belong to no group.
      EXPECT_TRUE(Column("SELECT CBM_ID FROM CAT_BMP WHERE CBM_BMP_ID NOT IN (SELECT BMP_ID FROM "
                         "BITMAPS) OR CBM_CAT_ID NOT IN (SELECT CAT_ID FROM CATEGORIES)").empty());
      EXPECT_TRUE(Column("SELECT CAT_ID FROM CATEGORIES WHERE CAT_ID NOT IN (SELECT GC_CAT_ID "
                         "FROM GRP_CAT)").empty());
    }
    // Last, since destroying the only sheet closes the connection that the queries above use.
    sheet.reset();
  }

  void Open(bool modal = true) {
    sheet = std::make_unique<CPropShtGallery>(QStringLiteral("Gallery"), nullptr, 0);
    // Must come before PrepareModal, which reads the chosen tabs when it adds the pages.
    sheet->ShowTab(0, true);
    if (modal) sheet->PrepareModal();
    // Shown with show() and not DoModal, whose exec() would block the test until the dialog
    // closed.
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    page = sheet->BitmapPage();
    tree = page->Tree();
    list = page->List();
  }
  // The modeless form with both tabs, as the Gallery command opens it (kept by the test).
  void OpenModeless() {
    sheet = std::make_unique<CPropShtGallery>(QStringLiteral("Gallery"), nullptr, 0);
    sheet->Create();
    // Create makes the sheet delete itself on closing; here the unique_ptr owns it, and both
    // together would delete it twice.
    sheet->setAttribute(Qt::WA_DeleteOnClose, false);
    page = sheet->BitmapPage();
    tree = page->Tree();
    list = page->List();
  }
  QTreeWidgetItem* Root(const QString& text) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->topLevelItem(i)->text(0) == text) return tree->topLevelItem(i);
    return nullptr;
  }
  void SelectCategory(const QString& text) {
    tree->setCurrentItem(Root(text));
    QCoreApplication::processEvents();
  }
  QPoint ItemPoint(const QString& text) { return tree->visualItemRect(Root(text)).center(); }
  std::vector<QString> Column(const QString& sql) {
    std::vector<QString> out;
    // Reads through the connection the sheets share, so a sheet must have opened it first.
    QSqlQuery q(tw4800::db::Connections().GetDatabaseGallery()->Handle());
    EXPECT_TRUE(q.exec(sql));
    while (q.next()) out.push_back(q.value(0).toString());
    return out;
  }
  // Gives the first category found. A bitmap linked to none makes at(0) throw, which fails the
  // test.
  QString CategoryOf(const char* file) {
    return Column(QStringLiteral("SELECT CAT_NAME FROM CATEGORIES, CAT_BMP, BITMAPS WHERE CAT_ID = "
                                 "CBM_CAT_ID AND CBM_BMP_ID = BMP_ID AND BMP_FILENAME = '%1'")
                      .arg(QLatin1String(file)))
        .at(0);
  }
  // Prepares what the drop side reads from a drag, namely the file name, the clipboard type and
  // the source rectangle, without running a real drag loop.
  void StartDragOf(int row) {
    list->setCurrentRow(row);
    auto& clip = tw4800::gallery::DragClipboard();
    clip.SetText(list->item(row)->text().toStdString());
    clip.SetClipboardType(tw4800::editing::kClipFile);
    list->SetDragSourceRect();
  }

  OdbcTestEnv& env = OdbcTestEnv::Get();
  std::unique_ptr<CPropShtGallery> sheet;
  CPropPgeGalBitmap* page = nullptr;
  CTreeCtrlCategories* tree = nullptr;
  CListBoxODBitmaps* list = nullptr;
};

TEST_F(GallerySheetTest, BrowsesCategoriesAndGivesTheChosenPath) {
  Open();
  EXPECT_EQ(sheet->Tabs()->count(), 1);
  // The leading space sorts " All" before the category names.
  EXPECT_EQ(RootTexts(tree), QStringList({" All", "Arrows", "Blank buttons", "Media", "Symbols"}));
  EXPECT_FALSE(page->ImportButton()->isEnabled());
  SelectCategory(" All");
  EXPECT_EQ(list->count(), 18);
  // " All" is no category that a new bitmap could be filed under, so import stays off as it does
  // with nothing selected.
  EXPECT_FALSE(page->ImportButton()->isEnabled());
  SelectCategory("Media");
  EXPECT_TRUE(page->ImportButton()->isEnabled());
  EXPECT_EQ(Entries(list), QStringList({"bmp4.bmp", "bmp5.bmp", "bmp6.bmp", "bmp7.bmp", "bmp8.bmp", "bmp9.bmp"}));
  for (int i = 0; i < list->count(); ++i) EXPECT_GE(list->PoolIndex(i), 0);
  EXPECT_EQ(sheet->ModalResult(QDialog::Accepted), CPropShtGallery::IDCANCEL);  // nothing chosen
  list->setCurrentRow(0);
  // Selecting a row is enough to set the path. That turns the result of OK from IDCANCEL into
  // IDOK, while Cancel stays a cancel.
  EXPECT_EQ(sheet->GetFullPathBitmap(), (env.GalleryFolder() / "bmp4.bmp").string());
  EXPECT_EQ(sheet->ModalResult(QDialog::Accepted), CPropShtGallery::IDOK);
  EXPECT_EQ(sheet->ModalResult(QDialog::Rejected), CPropShtGallery::IDCANCEL);
  SaveShot(sheet.get(), "gallery_sheet.png");
  SelectCategory("Arrows");  // another category clears the choice
  EXPECT_EQ(sheet->ModalResult(QDialog::Accepted), CPropShtGallery::IDCANCEL);
}

TEST_F(GallerySheetTest, NewCategoryIsAddedOrTheExistingOneSelected) {
  Open();
  QString answer = "Remotes";
  // Captures answer by reference, so each new value below is the reply to the next OnNewCat.
  page->askCategoryName = [&]() -> std::optional<QString> { return answer; };
  page->OnNewCat();
  EXPECT_EQ(tree->currentItem()->text(0), "Remotes");
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(RootTexts(tree), QStringList({" All", "Arrows", "Blank buttons", "Media", "Remotes", "Symbols"}));
  answer = "Media";
  // A name that exists adds nothing: its category is selected and its six bitmaps are listed.
  page->OnNewCat();
  EXPECT_EQ(tree->currentItem()->text(0), "Media");
  EXPECT_EQ(list->count(), 6);
  // The quote and the semicolons must reach the database as part of the name: the item shows the
  // text unchanged and the bitmap rows still number 18.
  answer = "it's x'); DROP TABLE BITMAPS; --";  // a pasted name
  page->OnNewCat();
  EXPECT_EQ(tree->currentItem()->text(0), answer);
  EXPECT_EQ(Column("SELECT COUNT(*) FROM BITMAPS").at(0), "18");
  answer = " leading";
  page->OnNewCat();
  // Five entries at the start plus "Remotes" and the pasted name make 7, so the name with the
  // leading space added none.
  EXPECT_EQ(tree->topLevelItemCount(), 7);
}

TEST_F(GallerySheetTest, ImportListsTheCopiedFile) {
  Open();
  const fs::path source = env.folder / "import me.bmp";
  fs::copy_file(env.GalleryFolder() / "bmp16.bmp", source, fs::copy_options::overwrite_existing);
  page->askImportFile = [&]() -> std::optional<fs::path> { return source; };
  SelectCategory("Arrows");
  page->OnImport();
  // The copy doesn't keep its source name. The gallery holds bmp0 to bmp17, so it becomes
  // bmp18.bmp and is listed last.
  EXPECT_EQ(Entries(list), QStringList({"bmp0.bmp", "bmp1.bmp", "bmp2.bmp", "bmp3.bmp", "bmp18.bmp"}));
  EXPECT_GE(list->PoolIndex(4), 0);
  EXPECT_TRUE(fs::exists(env.GalleryFolder() / "bmp18.bmp"));
  // A file that does not exist: a message, nothing listed.
  page->askImportFile = [&]() -> std::optional<fs::path> { return env.folder / "none.bmp"; };
  page->OnImport();
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(tw4800::ui::shownMessages().size(), 1u);
}

TEST_F(GallerySheetTest, DeleteKeysAskAndKeepTheSelectionInPlace) {
  Open();
  SelectCategory("Media");
  list->setFocus();
  list->setCurrentRow(2);
  // The answer is queued before the key press, because the question is asked and answered within
  // keyClick.
  tw4800::ui::scriptAnswers({tw4800::ui::kCancel});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->count(), 6);
  tw4800::ui::scriptAnswers({tw4800::ui::kOk});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(Entries(list), QStringList({"bmp4.bmp", "bmp5.bmp", "bmp7.bmp", "bmp8.bmp", "bmp9.bmp"}));
  // The selection keeps its position, not its bitmap: row 2 held bmp6.bmp and now holds bmp7.bmp.
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_FALSE(fs::exists(env.GalleryFolder() / "bmp6.bmp"));
  // Row 4 is the last of the five left. Deleting it leaves rows 0 to 3, so the selection has to
  // step back.
  list->setCurrentRow(4);
  tw4800::ui::scriptAnswers({tw4800::ui::kOk});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->currentRow(), 3);  // the new last entry

  tree->setFocus();
  SelectCategory("Blank buttons");
  tw4800::ui::scriptAnswers({tw4800::ui::kOk});
  QTest::keyClick(tree, Qt::Key_Delete);
  EXPECT_EQ(RootTexts(tree), QStringList({" All", "Arrows", "Media", "Symbols"}));
  // "Blank buttons" was at index 2, and "Media" has moved up into that place.
  EXPECT_EQ(tree->currentItem()->text(0), "Media");
  // The bitmaps of a deleted category go with it, files included.
  EXPECT_FALSE(fs::exists(env.GalleryFolder() / "bmp14.bmp"));
  SelectCategory(" All");
  // No answer is scripted, as DeleteSelected returns before it asks the page.
  QTest::keyClick(tree, Qt::Key_Delete);  // " All" is no category
  EXPECT_EQ(tree->topLevelItemCount(), 4);
}

TEST_F(GallerySheetTest, RenameInPlaceKeepsLettersDigitsAndSpaces) {
  Open();
  QTreeWidgetItem* media = Root("Media");
  tree->EndLabelEdit(media, "Media-2 (new)!");
  EXPECT_EQ(media->text(0), "Media2 new");
  // Three refusals in a row: a leading space, a text that filters to nothing, and a name already
  // taken. None may change the item, so one check after them covers all three.
  tree->EndLabelEdit(media, " Leading");
  tree->EndLabelEdit(media, "!!!");
  tree->EndLabelEdit(media, "Arrows");  // the group has it
  EXPECT_EQ(media->text(0), "Media2 new");
  EXPECT_EQ(Column("SELECT CAT_NAME FROM CATEGORIES WHERE CAT_ID = 1").at(0), "Media2 new");

  // Typed in place: Enter ends the edit, not the sheet; Esc cancels only the edit.
  tree->setFocus();
  tree->setCurrentItem(media);
  tree->editItem(media);
  // Opening the editor is what tells the sheet which tree is being edited; closing it must clear
  // this again.
  ASSERT_EQ(sheet->TreeCtrlWhileEditing(), tree);
  auto* editor = tree->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // Selected so that the typed name replaces the old one instead of adding to it.
  editor->selectAll();
  QTest::keyClicks(editor, "Films");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  // In a dialog Enter would otherwise press the default button and close the sheet.
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(media->text(0), "Films");
  EXPECT_EQ(sheet->TreeCtrlWhileEditing(), nullptr);
  // The closed editor is only marked for deletion. Without this the next findChild could return it
  // instead of the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the old editor
  tree->editItem(media);
  editor = tree->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "xyz");
  QTest::keyClick(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(media->text(0), "Films");
  // edit() refuses this entry, so no editor opens and the sheet is told nothing.
  tree->editItem(Root(" All"));
  EXPECT_EQ(sheet->TreeCtrlWhileEditing(), nullptr);
}

TEST_F(GallerySheetTest, DropsMoveOrCopyAndReportOnlyWhatHappened) {
  Open();
  SelectCategory("Media");
  StartDragOf(0);  // bmp4.bmp
  const QRect source = page->GetDragSourceRect();
  auto& target = tree->DropTarget();
  // Over the list the drag came from there is no effect, whichever key is held.
  EXPECT_EQ(target.OnDragEnter(source.center(), false), Effect::None);  // over its own list
  const QPoint arrows = ItemPoint("Arrows");
  EXPECT_EQ(target.OnDragOver(arrows, tree->viewport()->mapToGlobal(arrows), false), Effect::Move);
  EXPECT_EQ(target.OnDragOver(arrows, tree->viewport()->mapToGlobal(arrows), true), Effect::Copy);
  const QPoint all = ItemPoint(" All");
  EXPECT_EQ(target.OnDragOver(all, tree->viewport()->mapToGlobal(all), false), Effect::None);
  // A point near the bottom lies below the last item. With no item there the effect is None before
  // the global point matters.
  EXPECT_EQ(target.OnDragOver(QPoint(5, tree->viewport()->height() - 2), QPoint(), false), Effect::None);

  // Move: done, the list drops the entry and selects the one above (none for the first).
  bool ok = false;
  // OnDrop returns true only for a move after which the source should remove its entry; ok tells
  // whether the gallery was changed at all.
  EXPECT_TRUE(target.OnDrop(arrows, Effect::Move, &ok));
  EXPECT_TRUE(ok);
  // Takes the place of the end of the real drag, when the source list learns which action was
  // carried out.
  list->FinishDrag(Qt::MoveAction);
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(CategoryOf("bmp4.bmp"), "Arrows");
  EXPECT_EQ(tw4800::gallery::DragClipboard().GetClipboardType(), -1);

  // A later drop without a gallery drag does nothing.
  EXPECT_FALSE(target.OnDrop(arrows, Effect::Move, &ok));
  EXPECT_FALSE(ok);

  // Copy: a new file in the target, the source entry stays.
  StartDragOf(0);  // bmp5.bmp
  const QPoint symbols = ItemPoint("Symbols");
  // False although the copy worked, since the source has nothing to remove. The file gets the next
  // free number, bmp18.bmp.
  EXPECT_FALSE(target.OnDrop(symbols, Effect::Copy, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(CategoryOf("bmp18.bmp"), "Symbols");
  EXPECT_EQ(CategoryOf("bmp5.bmp"), "Media");

  // A move whose bitmap is gone meanwhile is not reported done: the entry stays.
  StartDragOf(1);  // bmp6.bmp
  // Deleted directly in the store, so the list still shows the entry while the gallery no longer
  // has it.
  ASSERT_TRUE(tw4800::db::CGalleryStore(env.GalleryFolder()).DeleteBitmap(QStringLiteral("bmp6.bmp")));
  EXPECT_FALSE(target.OnDrop(arrows, Effect::Move, &ok));
  EXPECT_FALSE(ok);

  // While " All" is shown a move is done in the gallery but the list keeps its entry.
  SelectCategory(" All");
  StartDragOf(list->count() - 1);
  // The two results differ here: ok is true because the bitmap was moved, but OnDrop returns false
  // as " All" is the current item and goes on listing it.
  EXPECT_FALSE(target.OnDrop(arrows, Effect::Move, &ok));
  EXPECT_TRUE(ok);
}

TEST_F(GallerySheetTest, OnlyOurOwnDragsAreTaken) {
  Open();
  SelectCategory("Media");
  StartDragOf(0);
  const QPoint arrows = ItemPoint("Arrows");
  struct Case {
    const char* mime;
    bool taken;
  } cases[] = {{"text/plain", false}, {tw4800::gallery::kGalleryMimeType, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mime);
    // Both cases carry the same bytes and meet the same prepared clipboard, so only the format
    // name can decide. The foreign one comes first and must leave the clipboard filled for the
    // second.
    QMimeData data;
    data.setData(QString::fromLatin1(c.mime), QByteArray("bmp4.bmp"));
    QDragMoveEvent move(arrows, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    tree->dragMoveEvent(&move);
    EXPECT_EQ(move.isAccepted(), c.taken);
    QDropEvent drop(QPointF(arrows), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    tree->dropEvent(&drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);
    if (c.taken) {
      // No modifier key is held, which means a move even though the event offers a copy as well.
      EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
    }
  }
  EXPECT_EQ(CategoryOf("bmp4.bmp"), "Arrows");
}

TEST_F(GallerySheetTest, ReopensWhereItWasMoved) {
  Open();
  sheet->move(210, 170);
  QCoreApplication::processEvents();
  sheet->SavePosition();
  // The frame's corner is compared, because SavePosition stores that corner and move() places the
  // frame.
  const QPoint where = sheet->frameGeometry().topLeft();
  // The first sheet is gone before the second is built, so the position can come only from the
  // settings.
  sheet.reset();
  Open();
  EXPECT_EQ(sheet->frameGeometry().topLeft(), where);
}

TEST_F(GallerySheetTest, WithoutTheDatabaseTheSheetStillOpens) {
  fs::remove(env.GalleryFile());
  Open();
  // The " All" entry doesn't come from the database, so it is there even when no category can be
  // read.
  EXPECT_EQ(RootTexts(tree), QStringList({" All"}));
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text.find("0A9C27F1E8D3"), std::string::npos);
  SelectCategory(" All");
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(sheet->ModalResult(QDialog::Accepted), CPropShtGallery::IDCANCEL);
}

TEST_F(GallerySheetTest, ButtonsTabAddsCategoriesAndKeepsTheirNames) {
  // Page 1 is valid here because Create adds both tabs; a modal sheet with a single tab would
  // ignore it.
  sheet = std::make_unique<CPropShtGallery>(QStringLiteral("Gallery"), nullptr, 1);
  sheet->Create();  // modeless, both tabs
  sheet->setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_EQ(sheet->Tabs()->count(), 2);
  CPropPgeGalButton* buttons = sheet->ButtonPage();
  QTreeWidget* t = buttons->Tree();
  EXPECT_EQ(RootTexts(t), QStringList({"Standard"}));
  buttons->askCategoryName = []() -> std::optional<QString> { return QStringLiteral("Audio"); };
  buttons->OnNewCat();
  EXPECT_EQ(RootTexts(t), QStringList({"Audio", "Standard"}));
  // Unlike the bitmap page, this one leaves nothing selected after adding a category.
  EXPECT_EQ(t->currentItem(), nullptr);
  sheet->Tabs()->setCurrentIndex(1);
  SaveShot(sheet.get(), "gallery_buttons_tab.png");
  // Changes the item behind the page's back; the page has to notice and put the old name back.
  t->topLevelItem(1)->setText(0, "Renamed");  // what an in-place edit does
  EXPECT_EQ(t->topLevelItem(1)->text(0), "Standard");
  int told = 0;
  sheet->onModelessClosed = [&](int w) { told = w; };
  // The main frame's message: only wParam 1 closes, and the frame is not told back.
  EXPECT_EQ(sheet->OnModelessGallery(2), 1);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->OnModelessGallery(CPropShtGallery::kCloseGallery), 1);
  EXPECT_FALSE(sheet->isVisible());
  // The close came from the owner's own message, so the callback is held back and told keeps its
  // 0.
  EXPECT_EQ(told, 0);
  // Closed by the user: the owner is told.
  sheet->show();
  // Without the message the same close reaches the callback. The sheet could be shown again
  // because it is only hidden, not deleted.
  sheet->close();
  EXPECT_EQ(told, CPropShtGallery::kCloseGallery);
}

TEST_F(GallerySheetTest, TheConnectionServesEveryOpenSheetUntilTheLastCloses) {
  // The modeless gallery is open when the bitmap page opens a modal one on top.
  OpenModeless();
  // The second sheet finds the connection open and only raises the count to 2; the reset below
  // brings it back to 1.
  auto modal = std::make_unique<CPropShtGallery>(QStringLiteral("Gallery"), nullptr, 0);
  modal->ShowTab(0, true);
  modal->PrepareModal();
  modal->show();
  modal->BitmapPage()->Tree()->setCurrentItem(
      modal->BitmapPage()->Tree()->topLevelItem(0));  // " All"
  EXPECT_EQ(modal->BitmapPage()->List()->count(), 18);
  modal.reset();
  ASSERT_NE(tw4800::db::Connections().GetDatabaseGallery(), nullptr);
  // The modeless one still lists, adds categories and deletes.
  SelectCategory("Media");
  EXPECT_EQ(list->count(), 6);
  page->askCategoryName = []() -> std::optional<QString> { return QStringLiteral("Remotes"); };
  page->OnNewCat();
  EXPECT_EQ(tree->currentItem()->text(0), "Remotes");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM CATEGORIES WHERE CAT_NAME = 'Remotes'").at(0), "1");
  SelectCategory("Media");
  list->setFocus();
  list->setCurrentRow(0);
  tw4800::ui::clearShown();
  tw4800::ui::scriptAnswers({tw4800::ui::kOk});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->count(), 5);
  EXPECT_FALSE(fs::exists(env.GalleryFolder() / "bmp4.bmp"));
  // The other way round: the modeless one closes under a modal one.
  modal = std::make_unique<CPropShtGallery>(QStringLiteral("Gallery"), nullptr, 0);
  modal->ShowTab(0, true);
  modal->PrepareModal();
  modal->show();
  sheet->close();
  // close() only hides this sheet; the count falls when it is destroyed. After that page, tree and
  // list point to deleted widgets, so the checks go through modal.
  sheet.reset();
  ASSERT_NE(tw4800::db::Connections().GetDatabaseGallery(), nullptr);
  modal->BitmapPage()->Tree()->setCurrentItem(modal->BitmapPage()->Tree()->topLevelItem(0));
  // One fewer than the 18 at the start, as bmp4.bmp was deleted above.
  EXPECT_EQ(modal->BitmapPage()->List()->count(), 17);
  // The last one closes the connection.
  modal.reset();
  EXPECT_EQ(tw4800::db::Connections().GetDatabaseGallery(), nullptr);
}

TEST_F(GallerySheetTest, AConnectionThatDidNotOpenIsTriedAgainByTheNextSheet) {
  const fs::path file = env.GalleryFile();
  const fs::path aside = file.string() + ".aside";
  fs::rename(file, aside);
  // This sheet counts as a user although its open failed, which matters when the modal one goes
  // first.
  OpenModeless();
  EXPECT_EQ(RootTexts(tree), QStringList({" All"}));
  fs::rename(aside, file);
  // Drops the message of the failed open, so the empty check below speaks only for the second
  // sheet.
  tw4800::ui::clearShown();
  auto modal = std::make_unique<CPropShtGallery>(QStringLiteral("Gallery"), nullptr, 0);
  modal->ShowTab(0, true);
  modal->PrepareModal();
  modal->show();
  EXPECT_TRUE(tw4800::ui::shownMessages().empty());
  // " All" and the four categories, so this sheet has read the database.
  EXPECT_EQ(RootTexts(modal->BitmapPage()->Tree()).size(), 5);
  // The modeless one uses it now (its tree was filled without it), until it closes too.
  modal.reset();
  // The modal sheet opened the connection, but the count falls only from 2 to 1, so it stays for
  // the sheet that failed to open it.
  ASSERT_NE(tw4800::db::Connections().GetDatabaseGallery(), nullptr);
  SelectCategory(" All");
  EXPECT_EQ(list->count(), 18);
  sheet->close();
  sheet.reset();
  EXPECT_EQ(tw4800::db::Connections().GetDatabaseGallery(), nullptr);
}

TEST_F(GallerySheetTest, TheWheelDoesNotScrollTheList) {
  Open();
  SelectCategory(" All");
  list->scrollToTop();
  const int before = list->verticalScrollBar()->value();
  // One wheel notch downwards, which a list with more entries below would normally follow.
  QWheelEvent wheel(QPointF(10, 10), QPointF(list->mapToGlobal(QPoint(10, 10))), QPoint(0, -120),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(list->viewport(), &wheel);
  EXPECT_EQ(list->verticalScrollBar()->value(), before);
  // Shows that there was room to scroll; with a maximum of 0 the check above would pass for any
  // list.
  EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
}

}  // namespace
