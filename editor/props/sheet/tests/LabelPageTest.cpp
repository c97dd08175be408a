// The label page with its keyboard, the label dialog and the no-properties page.
#include <QtGui/QFontInfo>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

#include "PropsFixture.h"
#include "dialogs/DeviceKeyboard.h"
#include "dialogs/DlgLabel.h"
#include "editing/IPropertiesSheet.h"
#include "editing/testing/DeviceTextInk.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/PropPgeLabel.h"
#include "pages/PropPgeNoProps.h"

namespace tw4800::props::test {

using namespace tw4800::editing;

namespace {
// A failed assertion leaves only this helper, not the calling test. It still keeps the click from
// getting a null key.
void Press(CDeviceKeyboard* keyboard, int id) {
  ASSERT_NE(keyboard->Key(id), nullptr) << id;
  QTest::mouseClick(keyboard->Key(id), Qt::LeftButton);
}
}  // namespace

// Works on the key table alone, without a keyboard widget. The table counts keys from 0, so the
// first key's id is subtracted from each control id.
TEST(DeviceKeyboard, KeyTableTypesTheBytesOfEachMode) {
  struct Case {
    int mode, id;
    unsigned char byte;
    // Null where the key's face is not compared, as for the device symbols.
    const char* shown;
  };
  // Qt takes a single & in a button's text as the mark of a shortcut letter, so the & key needs
  // "&&" on its face while it types one byte.
  const Case cases[] = {
      {0, 1161, '1', "1"}, {0, 1197, ' ', " "},   {1, 1197, ' ', " "},   {1, 1167, '&', "&&"},
      {2, 1186, 0x80, nullptr}, {2, 1161, 0x85, nullptr}, {3, 1161, 0xC0, nullptr}, {3, 1208, 0xDF, nullptr},
      {0, 1208, '\\', "\\"}, {1, 1208, '|', "|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyByte(c.mode, c.id - kIdFirstKey), c.byte) << c.mode << "/" << c.id;
    if (c.shown) {
      EXPECT_EQ(KeyText(c.mode, c.id - kIdFirstKey), c.shown);
    }
  }
  // Every byte of the symbol modes is a device symbol (0x7F and up) and survives the widget text.
  for (int mode = 2; mode < 4; ++mode)
    for (int k = 0; k < kKeyCount; ++k) {
      const std::string b(1, static_cast<char>(KeyByte(mode, k)));
      EXPECT_GE(static_cast<unsigned char>(b[0]), 0x7F);
      // The label passes through a QString on its way into the field and back, so a byte lost in
      // the conversion would change the stored label.
      EXPECT_EQ(QStringToBytes(BytesToQString(b)), b);
    }
}

TEST_F(PropsTest, TypingOnTheKeyboardChangesTheLabelOneUndoStepPerKey) {
  CFolderDevice* device = AddDevice("TV", 1);
  CWidgetButton* button = AddButton(Page(device, 0), "", 10, 10);
  SelectButton(Page(device, 0), button);
  sheet->SetActiveTab(kTabLabel);
  CPropPgeLabel* page = sheet->LabelPage();
  // Forgets the codes reported so far, so that the list below belongs to the key presses alone.
  reports.clear();
  const int before = context.UndoRedo().GetNrOfElements(false);
  CDeviceKeyboard* kb = page->Keyboard();
  Press(kb, 1186);  // mode 0: 'a'
  kb->SetMode(2);
  Press(kb, 1186);  // 0x80
  // The mode is changed by a click here and by a call above; both must lead to the same key table.
  QTest::mouseClick(kb->ModeButton(kIdModeUpper), Qt::LeftButton);
  EXPECT_EQ(kb->Mode(), 1);
  Press(kb, 1167);  // '&'
  Press(kb, 1197);  // space
  // The hex escape ends at the &, which is no hex digit. A digit or one of the letters a to f
  // right behind \x80 would be read as part of it.
  EXPECT_EQ(button->GetLabel(), std::string("a\x80& "));
  // Four keys give four steps; changing the mode in between adds none and reports nothing.
  EXPECT_EQ(context.UndoRedo().GetNrOfElements(false) - before, 4);
  EXPECT_EQ(reports, (std::vector<int>{3, 3, 3, 3}));
  EXPECT_TRUE(doc->GetModified());
  // Typed characters from the PC keyboard land the same way.
  QTest::keyClicks(page->LabelEdit(), "b");
  EXPECT_EQ(button->GetLabel(), std::string("a\x80& b"));
  // Undo steps back one character at a time and the page follows; redo returns it.
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_EQ(button->GetLabel(), std::string("a\x80& "));
  EXPECT_EQ(Bytes(page->LabelEdit()->text()), std::string("a\x80& "));
  // The first undo removed the "b"; these two remove the space and the &. The redo then brings
  // back only the &, the step undone last.
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_EQ(button->GetLabel(), std::string("a\x80"));
  ASSERT_TRUE(context.UndoRedo().Redo(sheet.get()));
  EXPECT_EQ(button->GetLabel(), std::string("a\x80&"));
  EXPECT_EQ(Bytes(page->LabelEdit()->text()), std::string("a\x80&"));
}

TEST_F(PropsTest, LabelIsLimitedToOneHundredCharacters) {
  CFolderDevice* device = AddDevice("TV", 1);
  // 99 characters leave room for exactly one more. The first key types "1" and fills the label to
  // 100; the second finds it full and is dropped without cutting or replacing anything.
  CWidgetButton* button = AddButton(Page(device, 0), std::string(99, 'x'), 10, 10);
  SelectButton(Page(device, 0), button);
  sheet->SetActiveTab(kTabLabel);
  CDeviceKeyboard* kb = sheet->LabelPage()->Keyboard();
  sheet->LabelPage()->LabelEdit()->end(false);
  Press(kb, 1161);
  Press(kb, 1162);
  EXPECT_EQ(button->GetLabel(), std::string(99, 'x') + "1");
}

TEST_F(PropsTest, FontSizeComboOffersTheDocumentSizes) {
  CFolderDevice* device = AddDevice("TV", 1);
  CWidgetButton* a = AddButton(Page(device, 0), "A", 10, 10);
  CWidgetButton* b = AddButton(Page(device, 0), "B", 50, 50);
  b->SetFontSize(13);  // not offered by the document
  SelectButton(Page(device, 0), a);
  sheet->SetActiveTab(kTabLabel);
  QComboBox* combo = sheet->LabelPage()->FontSizeCombo();
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "8");
  EXPECT_EQ(combo->itemText(2), "12");
  EXPECT_EQ(combo->currentText(), "8");
  // Setting the index from code is not a user's pick, for which Qt has a signal of its own, so the
  // test calls the handler itself.
  combo->setCurrentIndex(2);
  sheet->LabelPage()->OnSelchangeFontsize();
  EXPECT_EQ(a->GetFontSize(), 12);
  SelectButton(Page(device, 0), b);
  EXPECT_EQ(combo->currentText(), "12");  // no match: the previous entry stays
  EXPECT_TRUE(combo->isEnabled());
  // The undo reaches button A although B is selected now: the step belongs to the button it was
  // made on, not to the current selection.
  ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
  EXPECT_EQ(a->GetFontSize(), 8);
}

TEST_F(PropsTest, PageAndDeviceNamesAreEditedOnTheLabelPage) {
  CFolderDevice* device = AddDevice("TV", 1);
  struct Case {
    CFolder* folder;
    int kind;
    // Tells the two renames apart on the undo stack, as both are typed into the same field.
    int undoKind;
  };
  // Pages and devices share the label page with the buttons. A folder has a name but no font size,
  // so the size list is disabled and shows no entry.
  for (const Case& c : {Case{Page(device, 0), kSelTreePage, kUndoPageName}, Case{device, kSelTreeDevice, kUndoDeviceName}}) {
    SelectFolder(c.folder, c.kind);
    CPropPgeLabel* page = sheet->LabelPage();
    EXPECT_EQ(Bytes(page->LabelEdit()->text()), c.folder->GetFolderName());
    EXPECT_FALSE(page->FontSizeCombo()->isEnabled());
    EXPECT_EQ(page->FontSizeCombo()->currentIndex(), -1);
    const std::string old = c.folder->GetFolderName();
    page->LabelEdit()->end(false);
    QTest::keyClicks(page->LabelEdit(), "z");
    EXPECT_EQ(c.folder->GetFolderName(), old + "z");
    ASSERT_NE(context.UndoRedo().PeekElement(false), nullptr);
    EXPECT_EQ(context.UndoRedo().PeekElement(false)->GetElementType(), c.undoKind);
    ASSERT_TRUE(context.UndoRedo().Undo(sheet.get()));
    EXPECT_EQ(c.folder->GetFolderName(), old);
  }
}

TEST_F(PropsTest, LabelDialogReturnsItsTextOnlyAfterOk) {
  CDlgLabel dlg;
  dlg.m_strLabel = "Vol";
  dlg.show();
  EXPECT_EQ(dlg.LabelEdit()->text(), "Vol");
  dlg.LabelEdit()->end(false);
  dlg.Keyboard()->SetMode(3);
  QTest::mouseClick(dlg.Keyboard()->Key(1161), Qt::LeftButton);
  // Cancelling drops the typed symbol; m_strLabel is written on OK only.
  dlg.reject();
  EXPECT_EQ(dlg.m_strLabel, "Vol");
  // Showing the dialog again loads the field from m_strLabel, so the symbol typed before the
  // cancel is gone and just one 0xC0 appears in the result.
  dlg.show();
  dlg.LabelEdit()->end(false);
  // The keyboard is still in mode 3 from the first round, so the same key types 0xC0 again.
  QTest::mouseClick(dlg.Keyboard()->Key(1161), Qt::LeftButton);
  // The dialog does not apply the label page's limit of 100: "Vol", the symbol and 150 letters
  // make 154 characters, and all of them are returned.
  dlg.LabelEdit()->insert(QString(150, 'q'));
  dlg.accept();
  EXPECT_EQ(dlg.m_strLabel, std::string("Vol\xC0") + std::string(150, 'q'));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The label field of the page and of the dialog show every byte of the device character set as
// the canvas draws it: "TV" and the up key's triangle, each byte 0x20-0xFF alone and within a line.
TEST_F(PropsTest, LabelFieldsShowDeviceTextAsTheCanvasDoes) {
  CFolderDevice* device = AddDevice("TV", 1);
  CWidgetButton* button = AddButton(Page(device, 0), "", 10, 10);
  SelectButton(Page(device, 0), button);
  sheet->SetActiveTab(kTabLabel);
  CDlgLabel dlg;
  dlg.show();
  std::vector<std::string> texts = {"TV\x8F"};
  // 224 texts of one byte each. The loop after it adds 14 lines of 16 bytes, each byte followed by
  // a space, to catch characters that are right alone but shift their neighbours.
  for (int b = 0x20; b <= 0xFF; ++b) texts.emplace_back(1, static_cast<char>(b));
  for (int b = 0x20; b <= 0xFF; b += 16) {
    texts.emplace_back();
    for (int i = 0; i < 16; ++i) texts.back() += {static_cast<char>(b + i), ' '};
  }
  for (QLineEdit* field : {sheet->LabelPage()->LabelEdit(), dlg.LabelEdit()}) {
    EXPECT_EQ(QFontInfo(field->font()).family(), "TaveloZEM");
    // A line edit scrolls a text that is wider than itself, which would cut off part of a long
    // line in the picture.
    field->resize(600, field->sizeHint().height());
    for (const std::string& bytes : texts) {
      field->setText(BytesToQString(bytes));
      // A selection or a text cursor would be painted into the picture and count as ink, so both
      // are removed before the grab.
      field->deselect();
      field->clearFocus();
      // The 3 pixels taken off each side leave out the field's frame, which the canvas does not
      // draw.
      EXPECT_EQ(editing::test::InkOf(field->grab().toImage(), field->rect().adjusted(3, 3, -3, -3)), editing::test::CanvasInkOf(bytes))
          << field->parentWidget()->metaObject()->className() << " bytes " << bytes;
    }
  }
}

TEST_F(PropsTest, NoPropertiesPageShowsItsText) {
  // The text is found by its object name, so renaming the label in the page breaks this test.
  auto* text = sheet->NoPropsPage()->findChild<QLabel*>("1016");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "No properties available");
}

}  // namespace tw4800::props::test
