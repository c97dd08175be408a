// The action-list editing of the Actions and Hard buttons pages, with the beep, delay, jump,
// link and label dialogs.
#include <QtGui/QFontInfo>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <deque>
#include <functional>

#include "PropsFixture.h"
#include "dialogs/DeviceKeyboard.h"
#include "dialogs/DlgAddBeep.h"
#include "dialogs/DlgCreateJump.h"
#include "dialogs/DlgCreateLink.h"
#include "dialogs/DlgLabel.h"
#include "db/Database.h"
#include "db/testing/OdbcTestEnv.h"
#include "dbui/DlgAddIRCode.h"
#include "dbui/PropPgeLXA720DeviceSettings.h"
#include "editing/IPropertiesSheet.h"
#include "editing/testing/DeviceTextInk.h"
#include "model/Action.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "model/Widget.h"
#include "pages/ActionListEditor.h"
#include "pages/PropPgeButtonActions.h"
#include "pages/PropPgeHardkeys.h"
#include "tw4800/ui.h"

namespace tw4800::props::test {

using namespace tw4800::editing;

namespace {

// Finds the tree item whose text starts with `text` and makes it current.
QTreeWidgetItem* Choose(QTreeWidget* tree, const QString& text) {
  // Walks the tree depth first and takes the first match, so a text found under several devices
  // gives that of the earlier device. Without a match the current item stays as it was.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0).startsWith(text)) {
      tree->setCurrentItem(*it);
      return *it;
    }
  return nullptr;
}

// The item texts, joined with "|".
std::string Items(QTreeWidget* tree) {
  QStringList texts;
  // Reads top-level rows alone, which is enough for action lists but would miss the children in
  // the jump and link trees.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
  return texts.join("|").toStdString();
}
std::string Join(const QStringList& texts) { return texts.join("|").toStdString(); }

}  // namespace

// Drives the action editor without modal dialogs: a test queues one step for each dialog it
// expects, then calls the editor's handler, which runs the steps in order of queuing.
class ActionsTest : public PropsTest {
 protected:
  // The edition is passed through so that derived fixtures can run the same setup for another one.
  explicit ActionsTest(Edition edition = Edition::TW4800) : PropsTest(edition) {
    // Stands in for the modal run of a dialog: its return value is the user's OK or Cancel. It
    // captures this, so the destructor has to take it away again.
    CActionListEditor::SetDialogRunner([this](QDialog& dialog) {
      // Counted before the script is looked at, so a dialog nobody expected also shows up in runs;
      // it is then answered with Cancel.
      ++runs;
      if (script.empty()) return false;
      // Taken off the queue before it runs, so a dialog opened from inside the step would get the
      // next entry and not this one again.
      auto step = std::move(script.front());
      script.pop_front();
      dialog.show();
      const bool ok = step(dialog);
      dialog.hide();
      return ok;
    });
    // TV is added first and so heads the trees; Choose finds its entries before those of Amp.
    device = AddDevice("TV", 2);
    other = AddDevice("Amp", 1);
    button = AddButton(Page(device, 0), "Power", 10, 10);
    target = AddButton(Page(other, 0), "Quiet", 10, 10);
  }
  // The runner is static and would otherwise keep a pointer to a destroyed fixture.
  ~ActionsTest() override { CActionListEditor::SetDialogRunner({}); }

  // Scripted dialogs: each step fills the dialog and answers OK (true) or Cancel.
  template <class D>
  void Then(std::function<bool(D&)> step) {
    script.push_back([step](QDialog& d) {
      // A dialog of another class fails the expectation and counts as cancelled, so the test goes
      // on instead of using a null pointer.
      auto* typed = dynamic_cast<D*>(&d);
      EXPECT_NE(typed, nullptr) << "unexpected dialog " << d.metaObject()->className();
      return typed && step(*typed);
    });
  }
  void ThenBeep(const char* hz, const char* seconds) {
    // The step runs later and holds the bare pointers, so the texts must outlive this call, as
    // string literals do.
    Then<CDlgAddBeep>([=](CDlgAddBeep& d) {
      d.FrequencyEdit()->setText(hz);
      d.DurationEdit()->setText(seconds);
      d.accept();
      // The result is read back because accept() may refuse the input; the dialog then stays
      // unaccepted and the step answers Cancel.
      return d.result() == QDialog::Accepted;
    });
  }
  void ThenDelay(const char* seconds) {
    Then<CDlgAddDelay>([=](CDlgAddDelay& d) {
      d.DelayEdit()->setText(seconds);
      d.accept();
      return d.result() == QDialog::Accepted;
    });
  }
  template <class D>
  void ThenPick(const QString& item) {
    Then<D>([=](D& d) {
      // A missing item fails the expectation, but accept() still runs with whatever item is
      // current.
      EXPECT_NE(Choose(d.Tree(), item), nullptr) << item.toStdString();
      d.accept();
      return d.result() == QDialog::Accepted;
    });
  }
  CActionListEditor* Editor() { return sheet->ActionsPage()->Editor(); }
  void Open() {
    SelectButton(Page(device, 0), button);
    // Selecting first matters: the Actions page is in the tabs only while a button is selected.
    sheet->SetActiveTab(kTabActions);
  }

  std::deque<std::function<bool(QDialog&)>> script;
  int runs = 0;  // dialogs run
  CFolderDevice* device = nullptr;
  CFolderDevice* other = nullptr;
  CWidgetButton* button = nullptr;
  CWidgetButton* target = nullptr;
};

// The action list and the trees of the jump and link dialogs show a device named with a device
// symbol as the canvas draws it.
TEST_F(ActionsTest, ActionListAndTargetTreesShowDeviceTextAsTheCanvasDoes) {
  device->SetFolderName("TV\x8F");
  // Compares drawn pixels, not strings: both sides may hold the same text and still draw the
  // symbol differently.
  auto ink = [](QTreeWidget* tree, QTreeWidgetItem* item) {
    EXPECT_EQ(QFontInfo(tree->font()).family(), "TaveloZEM");
    item->setIcon(0, QIcon());  // the text alone
    return editing::test::InkOf(tree->viewport()->grab().toImage(), tree->visualItemRect(item));
  };
  auto deviceItem = [](QTreeWidget* tree) {
    // Selection colours behind the text would change the picture, so nothing is selected when it
    // is taken.
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    return tree->topLevelItem(0);
  };
  Open();
  // The step captures locals by reference, which works because it runs inside the OnCreateJump
  // call below, before they go away.
  Then<CDlgCreateJump>([&](CDlgCreateJump& d) {
    EXPECT_EQ(ink(d.Tree(), deviceItem(d.Tree())), editing::test::CanvasInkOf("TV\x8F"));
    EXPECT_NE(Choose(d.Tree(), "P2"), nullptr);
    d.accept();
    return true;
  });
  Editor()->OnCreateJump();
  Then<CDlgCreateLink>([&](CDlgCreateLink& d) {
    EXPECT_EQ(ink(d.Tree(), deviceItem(d.Tree())), editing::test::CanvasInkOf("TV\x8F"));
    // Cancelled, so the jump stays the only action and is row 0 of the list checked at the end.
    d.reject();
    return false;
  });
  Editor()->OnCreateLink();
  QTreeWidget* list = Editor()->Tree();
  // Widened so that the longer jump text has room to be drawn in full.
  list->resize(400, list->height());
  EXPECT_EQ(ink(list, deviceItem(list)), editing::test::CanvasInkOf("Jump to TV\x8F - P2"));
}

TEST_F(ActionsTest, EveryKindIsAddedShownReorderedAndDeleted) {
  Open();
  // The typed 450 ends up as 400 Hz: the dialog lowers a frequency to a full hundred, as it also
  // turns 250 into 200 in the range test.
  ThenBeep("450", "0.3");
  Editor()->OnAddBeep();
  ThenDelay("1.5");
  Editor()->OnAddDelay();
  ThenPick<CDlgCreateJump>("P2");
  Editor()->OnCreateJump();
  ThenPick<CDlgCreateLink>("Quiet");
  Editor()->OnCreateLink();
  // A hard key, not a screen button: its list text has no page part, unlike "Amp - P1 - Quiet".
  ThenPick<CDlgCreateLink>("Volume +");
  Editor()->OnCreateLink();
  EXPECT_EQ(Items(Editor()->Tree()), Join(QStringList{"Freq: 400 Hz", "Delay 1.5 sec", "Jump to TV - P2",
                                                  "Link to Amp - P1 - Quiet", "Link to TV - Volume +"}));
  ASSERT_EQ(button->GetNrOfActions(), 5);
  auto* beep = dynamic_cast<CActionBeep*>(button->GetAction(0));
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->GetFrequency(), 400);
  EXPECT_EQ(beep->GetDuration(), 3.0f);  // 0.3 s is three tenths, not two
  // IncreaseLink returns the count after adding one, so asking for the count also changes it;
  // later checks have to allow for that.
  EXPECT_EQ(Page(device, 1)->IncreaseLink(), 2);  // one jump, plus this probe
  EXPECT_EQ(target->IncreaseLink(), 2);
  EXPECT_TRUE(doc->GetModified());

  // Move the delay down twice and the last link up once.
  Choose(Editor()->Tree(), "Delay");
  // The list is beep, delay, jump, link, key link. Two steps take the delay from index 1 to 3, and
  // the second works without a new choice because the moved item stays current.
  Editor()->OnMoveDown();
  Editor()->OnMoveDown();
  EXPECT_EQ(button->GetAction(3)->GetActionType(), kActionDelay);
  Choose(Editor()->Tree(), "Link to TV");
  Editor()->OnMoveUp();
  EXPECT_EQ(Items(Editor()->Tree()), Join(QStringList{"Freq: 400 Hz", "Jump to TV - P2", "Link to Amp - P1 - Quiet",
                                                  "Link to TV - Volume +", "Delay 1.5 sec"}));
  // The first item cannot go up, the last not down.
  Choose(Editor()->Tree(), "Freq");
  // Both calls at the ends of the list must leave the order unchanged, which the action type at
  // index 0 confirms for the upper end.
  Editor()->OnMoveUp();
  Choose(Editor()->Tree(), "Delay");
  Editor()->OnMoveDown();
  EXPECT_EQ(button->GetAction(0)->GetActionType(), kActionBeep);
  // Deleting the button link gives its targets' counts back.
  Choose(Editor()->Tree(), "Link to Amp");
  Editor()->OnDelete();
  // The count was 2 after the first probe, fell to 1 with the deletion and is 2 again through this
  // probe.
  EXPECT_EQ(target->IncreaseLink(), 2);  // the probe above plus this one
  EXPECT_EQ(button->GetNrOfActions(), 4);
  // The page reloads the same list from the model.
  sheet->ActionsPage()->UpdatePage();
  // Equal texts after a reload show that the edits had reached the button's own list and not just
  // the tree.
  EXPECT_EQ(Items(Editor()->Tree()),
            Join(QStringList{"Freq: 400 Hz", "Jump to TV - P2", "Link to TV - Volume +", "Delay 1.5 sec"}));
  // With no current item OnDelete must do nothing, so the count stays at 4.
  Editor()->Tree()->setCurrentItem(nullptr);
  Editor()->OnDelete();
  EXPECT_EQ(button->GetNrOfActions(), 4);
}

TEST_F(ActionsTest, ItemsNameTheirActionsWhenAnActionHasNoItem) {
  // An alias without its targets shows no item; the items after it must still reach their own
  // actions when edited, moved and deleted.
  auto* broken = new CActionAlias();
  broken->SetActionType(kActionAlias);
  broken->SetAliasType(kAliasJump);
  button->AddAction(broken);
  auto* delay = new CActionDelay();
  delay->SetActionType(kActionDelay);
  delay->SetDelay(2.0f);
  button->AddAction(delay);
  auto* beep = new CActionBeep();
  beep->SetActionType(kActionBeep);
  beep->SetFrequency(1000);
  button->AddAction(beep);
  Open();
  // Rows and actions now differ by one: row 0 is action 1, the delay, and row 1 is action 2, the
  // beep. Using a row number as an action index would hit the wrong action.
  EXPECT_EQ(Items(Editor()->Tree()), Join(QStringList{"Delay 2.0 sec", "Freq: 1000 Hz"}));
  ThenDelay("4");
  Editor()->OnEdit(Choose(Editor()->Tree(), "Delay"));
  EXPECT_EQ(delay->GetDelay(), 4.0f);
  EXPECT_EQ(beep->GetFrequency(), 1000);
  Choose(Editor()->Tree(), "Freq");
  // Deletes row 1, which is action 2. Taking the row as the index would delete the delay and leave
  // the beep.
  Editor()->OnDelete();
  ASSERT_EQ(button->GetNrOfActions(), 2);
  EXPECT_EQ(button->GetAction(0), broken);
  EXPECT_EQ(button->GetAction(1), delay);
}

TEST_F(ActionsTest, EditingALinkFromAButtonToAHardKeyMovesTheCounts) {
  Open();
  // Linking to a button counts on the button and on its page, which is why both are probed at the
  // end.
  ThenPick<CDlgCreateLink>("Quiet");
  Editor()->OnCreateLink();
  CHardkey* key = other->GetHardkey(7);
  ASSERT_NE(key, nullptr);
  Then<CDlgCreateLink>([](CDlgCreateLink& d) {
    // The current target is preselected.
    EXPECT_TRUE(d.Tree()->currentItem() && d.Tree()->currentItem()->text(0) == "Quiet");
    // The comma expression accepts first and then reads the result, so the step answers OK only if
    // the item was found and the dialog took it.
    return Choose(d.Tree(), "Volume +") && (d.accept(), d.result() == QDialog::Accepted);
  });
  Editor()->OnEdit(Choose(Editor()->Tree(), "Link"));
  // The first "Volume +" in the tree is that of the first device (TV).
  EXPECT_EQ(Items(Editor()->Tree()), "Link to TV - Volume +");
  // DecreaseLink returns the count after taking one off: -1 means the link had already been given
  // back and the count was 0.
  EXPECT_EQ(target->DecreaseLink(), -1);
  EXPECT_EQ(Page(other, 0)->DecreaseLink(), -1);
  // 0 after the probe means the count was 1, so the edited link now counts on TV's key.
  EXPECT_EQ(device->GetHardkey(7)->DecreaseLink(), 0);
  (void)key;
}

TEST_F(ActionsTest, JumpAndLinkDialogsRefuseTheItemBeingConfigured) {
  // Used directly, without the scripted runner, so the test sees the dialog's own state after each
  // refused accept().
  CDlgCreateJump jump;
  jump.SetDocument(doc.get());
  jump.SetCurrentFolder(Page(device, 0));
  jump.SetFolderDevice(other);
  jump.SetFolderPage(Page(other, 0));
  jump.show();
  // Only device folders, never the home folder; the current target is preselected.
  EXPECT_EQ(jump.Tree()->topLevelItemCount(), 2);
  EXPECT_EQ(jump.Tree()->currentItem()->text(0), "P1");
  // Row 1 is Amp, opened because it holds the current target.
  EXPECT_TRUE(jump.Tree()->topLevelItem(1)->isExpanded());
  tw4800::ui::clearShown();
  // The page being configured and a bare device are both refused; the messages pile up, so two
  // refusals must leave two.
  for (const char* refused : {"P1 (Currently selected)", "TV"}) {
    Choose(jump.Tree(), refused);
    jump.accept();
    EXPECT_EQ(jump.result(), 0) << refused;
  }
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 2u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text, "Please select a page. Do not select a disabled page.");

  CDlgCreateLink link;
  link.SetDocument(doc.get());
  link.SetCurrentWidget(button);
  link.show();
  tw4800::ui::clearShown();
  // The button itself, a page and a device are no link targets; after each refusal the link type
  // still reads kLinkNone.
  for (const char* refused : {"Power (Currently selected)", "P1", "Amp"}) {
    ASSERT_NE(Choose(link.Tree(), refused), nullptr) << refused;
    link.accept();
    EXPECT_EQ(link.GetLinkType(), CDlgCreateLink::kLinkNone);
  }
  ASSERT_EQ(tw4800::ui::shownMessages().size(), 3u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text, "Please select a valid button or hard button.");
  // Hard keys come before the pages under their device and only programmable ones are listed.
  QTreeWidgetItem* tv = link.Tree()->topLevelItem(0);
  // As the first child of TV is a hard button, the keys come before page P1 in the tree.
  EXPECT_EQ(tv->child(0)->text(0), "Hard button midleft");
  for (int i = 0; i < tv->childCount(); ++i) EXPECT_NE(tv->child(i)->text(0), "Backlight");
}

TEST_F(ActionsTest, BeepAndDelayDialogsCheckTheirRangesAlsoOnOk) {
  struct Case {
    const char* hz;
    const char* seconds;
    bool accepted;
    int frequency;
    int tenths;
  };
  // Frequencies outside the range leave 200 as the value, while a bad duration does not undo a
  // good frequency: with 400 and 0.09 the frequency stays 400. The tenths column is compared for
  // accepted rows alone.
  const Case cases[] = {
      {"250", "0.1", true, 200, 1},  {"8000", "32", true, 8000, 320}, {"150", "1", false, 200, 1},
      {"8001", "1", false, 200, 1},  {"400", "0.09", false, 400, 1},   {"400", "32.1", false, 400, 1},
      {"abc", "1", false, 200, 1},   {"700", "0.7", true, 700, 7},
  };
  for (const Case& c : cases) {
    CDlgAddBeep d;
    d.show();
    tw4800::ui::clearShown();
    d.FrequencyEdit()->setText(c.hz);
    d.DurationEdit()->setText(c.seconds);
    d.accept();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.hz << " " << c.seconds;
    // Both sides agree when a message appears exactly for the refused rows.
    EXPECT_EQ(tw4800::ui::shownMessages().empty(), c.accepted) << c.hz << " " << c.seconds;
    EXPECT_EQ(d.GetFrequency(), c.frequency) << c.hz;
    if (c.accepted) {
      EXPECT_EQ(d.GetDurationTenths(), c.tenths) << c.seconds;
      // The slider runs the other way round: 200 Hz sits at 7800 and 8000 Hz at 0. The typed 250
      // is compared as its lowered value, 200.
      EXPECT_EQ(d.FrequencySlider()->value(), 8000 - c.frequency);
    }
  }
  // A refused duration restores the old value in the field.
  CDlgAddBeep d;
  // Durations are held in tenths, so 5 reads as 0.5 in the field.
  d.SetDuration(5);
  d.show();
  EXPECT_EQ(d.DurationEdit()->text(), "0.5");
  d.DurationEdit()->setText("40");
  // 40 seconds is above the limit of 32, so the check fails and puts the field and the value back
  // to the last good duration.
  EXPECT_FALSE(d.OnChangeDuration());
  EXPECT_EQ(d.DurationEdit()->text(), "0.5");
  EXPECT_EQ(d.GetDuration(), 5.0f);
  // The volume slider at its top gives 126.
  d.VolumeSlider()->setSliderPosition(0);
  d.OnVScroll(d.VolumeSlider());
  EXPECT_EQ(d.GetVolume(), 126);

  // The delay dialog takes 0.1 and refuses 0.05 and 33; what is compared here is acceptance alone.
  for (const auto& [text, ok] : std::vector<std::pair<const char*, bool>>{{"0.1", true}, {"0.05", false}, {"33", false}}) {
    CDlgAddDelay delay;
    delay.show();
    delay.DelayEdit()->setText(text);
    delay.accept();
    EXPECT_EQ(delay.result() == QDialog::Accepted, ok) << text;
  }
}

TEST_F(ActionsTest, SelectingAButtonDoesNotMarkTheDocumentModified) {
  // Set on the model directly, with the modified flag lowered afterwards, so any later change must
  // come from the page itself.
  button->SetGID(1);
  doc->SetModified(false);
  Open();
  // Going away and back makes the page load two buttons. Filling its radio buttons and feature
  // list must not count as a choice by the user, which would overwrite the 1.
  SelectButton(Page(other, 0), target);
  SelectButton(Page(device, 0), button);
  EXPECT_FALSE(doc->GetModified());
  EXPECT_EQ(button->GetGID(), 1);
  EXPECT_TRUE(Editor()->NormalRadio()->isChecked());
  // A feature chosen by the user is stored and marks the document modified.
  Editor()->SpecialRadio()->click();
  EXPECT_EQ(button->GetGID(), 1);  // choosing "Special Action" alone changes nothing
  QComboBox* combo = Editor()->Features();
  EXPECT_EQ(combo->itemText(0), "(NONE)");
  combo->setCurrentIndex(combo->findText("Home"));
  // Called by hand because setCurrentIndex changes the combo box from code; this handler is what
  // stores the choice.
  Editor()->OnSelchangeGid();
  EXPECT_EQ(button->GetGID(), 1025);
  EXPECT_TRUE(doc->GetModified());
  sheet->ActionsPage()->UpdatePage();
  EXPECT_TRUE(Editor()->SpecialRadio()->isChecked());
  EXPECT_EQ(combo->currentText(), "Home");
  // While a special feature is set the action list cannot be used.
  EXPECT_FALSE(Editor()->Tree()->isEnabled());
  Editor()->NormalRadio()->click();
  // Going back to normal stores -1, not the 1 that the button had at the start.
  EXPECT_EQ(button->GetGID(), -1);
  // The TW4800 edition adds no IR codes on this page.
  EXPECT_FALSE(Editor()->AddIRCodeButton()->isVisible());
}

TEST_F(ActionsTest, HardKeysGetActionsLabelsAndFeatures) {
  SelectFolder(device, kSelTreeDevice);
  sheet->SetActiveTab(kTabHardkeys);
  CPropPgeHardkeys* page = sheet->HardkeysPage();
  EXPECT_EQ(page->CurrentKey(), device->GetHardkey(7));  // Volume Up first
  // Button ids and key indexes are two numberings: 1021 is key 7, 1030 is key 16 and 1031 is key
  // 17.
  QTest::mouseClick(page->KeyButton(1030), Qt::LeftButton);  // Mute
  ASSERT_EQ(page->CurrentKey(), device->GetHardkey(16));
  EXPECT_EQ(page->CurrentKey()->GetHardkeyName(), "Mute");
  ThenBeep("1000", "0.2");
  page->Editor()->OnAddBeep();
  ThenPick<CDlgCreateJump>("P2");
  page->Editor()->OnCreateJump();
  EXPECT_EQ(device->GetHardkey(16)->GetNrOfActions(), 2);
  EXPECT_EQ(Items(page->Editor()->Tree()), Join(QStringList{"Freq: 1000 Hz", "Jump to TV - P2"}));
  // Another key shows its own, empty list.
  QTest::mouseClick(page->KeyButton(1021), Qt::LeftButton);
  // Actions belong to the key, so the two just added to Mute must not show under Volume Up.
  EXPECT_EQ(page->Editor()->Tree()->topLevelItemCount(), 0);

  // "Normal Actions" after a feature stores -1 and marks the document modified.
  device->GetHardkey(7)->SetGID(1029);
  page->UpdatePage();
  EXPECT_TRUE(page->Editor()->SpecialRadio()->isChecked());
  doc->SetModified(false);
  page->Editor()->NormalRadio()->click();
  EXPECT_EQ(device->GetHardkey(7)->GetGID(), -1);
  EXPECT_TRUE(doc->GetModified());

  // A firm key's label through the label dialog with the keyboard.
  Then<CDlgLabel>([](CDlgLabel& d) {
    d.LabelEdit()->clear();
    d.Keyboard()->SetMode(2);
    QTest::mouseClick(d.Keyboard()->Key(1186), Qt::LeftButton);
    // insert() writes at the cursor, which stands behind the symbol just entered by the keyboard,
    // so the label reads symbol first.
    d.LabelEdit()->insert("TV");
    d.accept();
    return true;
  });
  page->EditLabel(4);
  // The escape ends before the T, because T is not a hexadecimal digit.
  EXPECT_EQ(device->GetHardkey(4)->GetHardkeyLabel(), std::string("\x80TV"));
  // Home folder keys are reached the same way.
  SelectFolder(Home(), kSelTreeHome);
  Activate(page);
  EXPECT_EQ(page->CurrentKey(), Home()->GetHardkey(page->CurrentIndex()));
}

// The current key is drawn pushed: clearly darker than every other key, on a new page too.
TEST_F(ActionsTest, TheHardKeyPageDrawsTheCurrentKeyPushed) {
  // Can be fetched before anything is selected: HardkeysPage gives the TW4800 page for this
  // edition as well as without a document.
  CPropPgeHardkeys* page = sheet->HardkeysPage();
  // Average brightness of the drawn widget, 0 for black to 255 for white.
  auto meanGrey = [](QWidget* w) {
    const QImage image = w->grab().toImage();
    long sum = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
    // The max keeps an empty image from dividing by zero.
    return sum / std::max(1, image.width() * image.height());
  };
  auto drawnPushed = [&] {
    std::vector<int> ids;
    // Tracks the darkest and the second darkest key in one pass. With greys 200, 120 and 210
    // darkest goes 200, 120, 120 and others goes 255, 200, 200; the gap of 80 names the second
    // key.
    long darkest = 255, others = 255;
    int darkestId = 0;
    for (const auto& k : page->Keys()) {
      const long grey = meanGrey(page->KeyButton(k.id));
      if (grey < darkest) {
        others = std::min(others, darkest);
        darkest = grey, darkestId = k.id;
      } else {
        others = std::min(others, grey);
      }
    }
    // A gap under 40 counts as no pushed key, so small differences between key faces do not pass
    // for one.
    return others - darkest >= 40 ? darkestId : 0;  // 0: no key stands out as pushed
  };
  SelectFolder(device, kSelTreeDevice);
  sheet->SetActiveTab(kTabHardkeys);
  EXPECT_EQ(drawnPushed(), 1021);  // Volume Up
  QTest::mouseClick(page->KeyButton(1030), Qt::LeftButton);
  EXPECT_EQ(drawnPushed(), 1030);  // Mute
  SelectFolder(Home(), kSelTreeHome);
  sheet->SetActiveTab(kTabHardkeys);
  // Mute was current before; the home folder needs another page set, and the page starts again at
  // Volume Up when it is put back.
  EXPECT_EQ(drawnPushed(), 1021);
}

TEST_F(ActionsTest, TheHardKeyPageStartsAtVolumeUpWhenItsSetIsBuiltAgain) {
  CFolderPage* page0 = Page(device, 0);
  CPropPgeHardkeys* page = sheet->HardkeysPage();
  auto showKeysOf = [&](CFolder* folder, int kind) {
    // The selection comes first, as it may rebuild the tabs and make the first one active.
    SelectFolder(folder, kind);
    sheet->SetActiveTab(kTabHardkeys);
  };
  // Collects every checked key, so comparing with a list of one id also proves that no second key
  // is still down.
  auto pushed = [&] {
    std::vector<int> ids;
    for (const auto& k : page->Keys())
      if (page->KeyButton(k.id)->isChecked()) ids.push_back(k.id);
    return ids;
  };
  struct Step {
    const char* what;
    std::function<void()> run;
    int index;  // the current key afterwards
  };
  // The steps build on each other and must run in this order. A click moves off Volume Up before
  // each change of selection, so index 7 afterwards can only come from a reset. Moving between two
  // devices keeps the page set and therefore the key.
  const Step steps[] = {
      {"a device", [&] { showKeysOf(device, kSelTreeDevice); }, 7},
      {"Mute", [&] { QTest::mouseClick(page->KeyButton(1030), Qt::LeftButton); }, 16},
      {"another device keeps the key", [&] { showKeysOf(other, kSelTreeDevice); }, 16},
      {"the home folder builds the set again", [&] { showKeysOf(Home(), kSelTreeHome); }, 7},
      {"Exit", [&] { QTest::mouseClick(page->KeyButton(1031), Qt::LeftButton); }, 17},
      {"a device builds it again", [&] { showKeysOf(device, kSelTreeDevice); }, 7},
      {"Mute", [&] { QTest::mouseClick(page->KeyButton(1030), Qt::LeftButton); }, 16},
      {"a page, then the device",
       [&] {
         SelectFolder(page0, kSelTreePage);
         showKeysOf(device, kSelTreeDevice);
       },
       7},
      {"Mute", [&] { QTest::mouseClick(page->KeyButton(1030), Qt::LeftButton); }, 16},
      {"a button, then the device",
       [&] {
         SelectButton(page0, button);
         showKeysOf(device, kSelTreeDevice);
       },
       7},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(page->CurrentIndex(), s.index);
    // With the home folder selected the sheet's device pointer is null, and the key has to be one
    // of the home folder's.
    EXPECT_EQ(page->CurrentKey(), sheet->GetFolderDevice()
                                      ? sheet->GetFolderDevice()->GetHardkey(s.index)
                                      : Home()->GetHardkey(s.index));
    // Turns the key index into its button id; the steps use 7, 16 and 17, so what is left after
    // the first two tests is Exit.
    const int id = s.index == 7 ? 1021 : s.index == 16 ? 1030 : 1031;
    EXPECT_EQ(pushed(), std::vector<int>{id});
  }
}

TEST_F(ActionsTest, DelayItemsOfHardKeysReadWithoutTheUnitUntilTheNextRefresh) {
  SelectFolder(device, kSelTreeDevice);
  sheet->SetActiveTab(kTabHardkeys);
  CPropPgeHardkeys* page = sheet->HardkeysPage();
  QTest::mouseClick(page->KeyButton(1030), Qt::LeftButton);  // Mute
  ThenDelay("0.5");
  page->Editor()->OnAddDelay();
  // A hard key's new delay is listed without "sec"; the texts below follow when the unit comes
  // back.
  EXPECT_EQ(Items(page->Editor()->Tree()), "Delay 0.5");
  ThenDelay("2");
  page->Editor()->OnEdit(Choose(page->Editor()->Tree(), "Delay"));
  EXPECT_EQ(Items(page->Editor()->Tree()), "Delay 2.0");
  ThenBeep("1000", "0.2");
  page->Editor()->OnAddBeep();
  // Adding another action appends a row without reading the list again, so the delay still lacks
  // its unit.
  EXPECT_EQ(Items(page->Editor()->Tree()), "Delay 2.0|Freq: 1000 Hz");
  // Another key and back: the list is read again.
  QTest::mouseClick(page->KeyButton(1021), Qt::LeftButton);
  // Mute's list is built from the model when the key becomes current again, and that path writes
  // the unit.
  QTest::mouseClick(page->KeyButton(1030), Qt::LeftButton);
  EXPECT_EQ(Items(page->Editor()->Tree()), "Delay 2.0 sec|Freq: 1000 Hz");
  // The Actions page of a button keeps the unit throughout.
  Open();
  ThenDelay("0.5");
  Editor()->OnAddDelay();
  EXPECT_EQ(Items(Editor()->Tree()), "Delay 0.5 sec");
  ThenDelay("1");
  Editor()->OnEdit(Choose(Editor()->Tree(), "Delay"));
  EXPECT_EQ(Items(Editor()->Tree()), "Delay 1.0 sec");
}

// ---- IR codes ----

class IrActionsTest : public ActionsTest {
 protected:
  // Runs as LXA720 unless a derived fixture passes another edition.
  explicit IrActionsTest(Edition edition = Edition::LXA720) : ActionsTest(edition) {
    // An open connection is dropped first, because the two resets below replace the data under it.
    tw4800::db::Connections().CloseDatabase();
    // A code set without functions for the TV, under a brand of its own.
    const std::string acme =
        "INSERT INTO BRANDS (BR_ID, BR_EXT_ID, BR_NAME) VALUES (40, 40, 'Acme');"
        "INSERT INTO CODESETS (CDS_ID, CDS_EXT_ID, CDS_NAME) VALUES (40, 400, 'Acme TV 400');"
        "INSERT INTO DEVICE_BRAND (DEVBR_ID, DEVBR_DEV_ID, DEVBR_BR_ID) VALUES (40, 1, 40);"
        "INSERT INTO CODESET_BRAND (CSBR_ID, CSBR_DEVBR_ID, CSBR_CDS_ID) VALUES (40, 40, 40);";
    // Both databases get the same extra rows. The folder data later names the code set by its
    // external id 400, not by its row id 40.
    tw4800::db::testing::OdbcTestEnv::Get().ResetIr(acme);
    tw4800::db::testing::OdbcTestEnv::Get().ResetLxa(acme);
    SetCodeSet(device, 13, 1, 54);  // Philips TV 54
  }
  ~IrActionsTest() override { tw4800::db::Connections().CloseDatabase(); }

  static void SetCodeSet(CFolderDevice* folder, int deviceId, int brandId, int codeSetId) {
    // Changes a copy and stores it back whole, so the other extended data of the folder is kept.
    CExtendedData data = folder->GetExtendedData();
    CDeviceID d;
    d.SetDeviceId(deviceId);
    CBrandID b;
    b.SetBrandId(brandId);
    CCodeSetID c;
    c.SetCodeSetId(codeSetId);
    data.SetDeviceId(d), data.SetBrandId(b), data.SetCodeSetId(c);
    folder->SetExtendedData(data);
  }
  // The IR-code dialog: checks what it shows, picks a function (null: OK with none) or cancels.
  void ThenFunction(const char* expectedCurrent, const char* pick, bool ok = true) {
    // Checks that the dialog starts at expectedCurrent, where an empty text means no current
    // function. With ok false it is cancelled, even after a pick.
    Then<CDlgAddIRCode>([=](CDlgAddIRCode& d) {
      EXPECT_FALSE(d.Devices()->isEnabled());  // only the function can be chosen
      QListWidgetItem* current = d.Functions()->currentItem();
      EXPECT_EQ(current ? current->text().toStdString() : "", expectedCurrent);
      if (pick) {
        const auto found = d.Functions()->findItems(pick, Qt::MatchExactly);
        // The exact match keeps a name from also finding longer ones; a missing name fails here
        // and leaves the current function as it is.
        EXPECT_EQ(found.size(), 1) << pick;
        if (!found.isEmpty()) d.Functions()->setCurrentItem(found[0]);
      }
      if (!ok) {
        d.reject();
        return false;
      }
      d.accept();
      return d.result() == QDialog::Accepted;
    });
  }
  static int FunctionOf(const CWidgetButton* b) { return b->GetFunctionID().GetFunctionId(); }
};

TEST_F(IrActionsTest, AddingIrCodesBindsTheButtonToTheChosenFunction) {
  Open();
  ASSERT_TRUE(Editor()->AddIRCodeButton()->isVisibleTo(sheet.get()));
  ASSERT_TRUE(Editor()->AddIRCodeButton()->isEnabled());
  ThenFunction("0", "Vol+");  // a button without a function starts at the code set's first
  // A real click checks that the button is wired to the handler; the second code below is added by
  // calling the handler itself.
  QTest::mouseClick(Editor()->AddIRCodeButton(), Qt::LeftButton);
  ASSERT_EQ(button->GetNrOfActions(), 1);
  auto* first = dynamic_cast<CActionIRCode*>(button->GetAction(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetIRCodeType(), kIRCodeNormal);
  EXPECT_EQ(first->GetDurationType(), 0);
  EXPECT_EQ(first->GetDuration(), 0);
  EXPECT_EQ(FunctionOf(button), 7);
  EXPECT_TRUE(doc->GetModified());
  // A second IR code re-binds the first: the button sends one function.
  ThenFunction("0", "Mute");
  Editor()->OnAddIRCode();
  EXPECT_EQ(Items(Editor()->Tree()), "IR Code|IR Code");
  EXPECT_EQ(FunctionOf(button), 5);
  EXPECT_EQ(tw4800::db::Connections().GetDatabase(), nullptr);  // closed when the dialog ended
}

TEST_F(IrActionsTest, CancelOrNoChoiceLeavesTheButtonAsItWas) {
  Open();
  ThenFunction("0", "Vol+");
  Editor()->OnAddIRCode();
  // Function 7 is the state that both cases below have to leave alone.
  ASSERT_EQ(FunctionOf(button), 7);
  struct Case {
    const char* name;
    bool ok;
    int codeSet[3];
  } cases[] = {
      {"cancel", false, {13, 1, 54}},
      {"OK without a function", true, {13, 40, 400}},  // the code set has none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case moves the device to the code set without functions, so OK has nothing to
    // take.
    SetCodeSet(device, c.codeSet[0], c.codeSet[1], c.codeSet[2]);
    doc->SetModified(false);
    tw4800::ui::clearShown();
    // Add and edit alike.
    ThenFunction(c.ok ? "" : "0", nullptr, c.ok);
    Editor()->OnAddIRCode();
    ThenFunction(c.ok ? "" : "Vol+", nullptr, c.ok);
    Editor()->OnEdit(Choose(Editor()->Tree(), "IR Code"));
    // An empty script proves that both dialogs really opened, so the unchanged button is not due
    // to a handler that did nothing.
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(button->GetNrOfActions(), 1);
    EXPECT_EQ(FunctionOf(button), 7);
    EXPECT_FALSE(doc->GetModified());
    // OK without a function is refused with a message, once for the add and once for the edit; a
    // cancel says nothing.
    EXPECT_EQ(tw4800::ui::shownMessages().size(), c.ok ? 2u : 0u);
  }
}

TEST_F(IrActionsTest, EditingANormalIrCodeChangesTheFunctionOnly) {
  auto add = [this](int type) {
    auto* ir = new CActionIRCode();
    ir->SetActionType(kActionIRCode);
    ir->SetIRCodeType(type);
    button->AddAction(ir);
  };
  add(kIRCodeNormal);
  add(kIRCodeLearned);
  CFunctionID f;
  f.SetFunctionId(5);
  // The function belongs to the button, not to the action, so both IR actions share this one
  // value.
  button->SetFunctionID(f);
  Open();
  EXPECT_EQ(Items(Editor()->Tree()), "IR Code|Learned IR Code");
  // A learned code has no function of the database: no dialog.
  Editor()->OnEdit(Choose(Editor()->Tree(), "Learned IR Code"));
  EXPECT_EQ(runs, 0);
  doc->SetModified(false);
  ThenFunction("Mute", "Power");
  // Finds the normal code, as "Learned IR Code" does not start with this text.
  QTreeWidgetItem* item = Choose(Editor()->Tree(), "IR Code");
  // The signal stands for the user's double click and must lead to the same edit as OnEdit.
  emit Editor()->Tree()->itemDoubleClicked(item, 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(FunctionOf(button), 1);
  EXPECT_EQ(button->GetNrOfActions(), 2);
  EXPECT_EQ(Items(Editor()->Tree()), "IR Code|Learned IR Code");
  EXPECT_TRUE(doc->GetModified());
}

TEST_F(IrActionsTest, LXA720HardKeysTakeIrCodesInDeviceFoldersOnly) {
  SelectFolder(device, kSelTreeDevice);
  EXPECT_EQ(sheet->windowTitle(), "Device Properties");
  std::vector<CPropPage*> set = sheet->CurrentPages();
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set[0]->Caption(), "Label");
  EXPECT_EQ(set[1]->Caption(), "Settings");
  EXPECT_EQ(set[2], sheet->HardkeysPage());
  EXPECT_EQ(static_cast<CPropPage*>(sheet->LXA720HardkeysPage()), sheet->HardkeysPage());
  sheet->SetActiveTab(kTabSettings);
  // The tab code picks the device settings page, which is the middle page of the LXA720 set.
  EXPECT_EQ(sheet->ActivePage(), set[1]);
  EXPECT_EQ(Bytes(sheet->DeviceSettingsPage()->CodeSets()->currentText()), "Philips TV 54");

  sheet->SetActiveTab(kTabHardkeys);
  CPropPgeHardkeys* page = sheet->HardkeysPage();
  // The LXA720 remote has 13 keys where the TW4800 page has 15, so two button ids give null.
  ASSERT_EQ(page->Keys().size(), 13u);
  EXPECT_EQ(page->KeyButton(1032), nullptr);  // no Menu key on this remote
  EXPECT_EQ(page->KeyButton(1045), nullptr);
  QTest::mouseClick(page->KeyButton(1031), Qt::LeftButton);
  ASSERT_NE(page->CurrentKey(), nullptr);
  EXPECT_EQ(page->CurrentKey()->GetHardkeyName(), "f-key");
  CActionListEditor* editor = page->Editor();
  EXPECT_EQ(editor->NormalRadio()->objectName(), "1032");
  EXPECT_EQ(editor->SpecialRadio()->objectName(), "1041");
  EXPECT_EQ(editor->Features()->objectName(), "1043");
  ASSERT_TRUE(editor->AddIRCodeButton()->isVisibleTo(sheet.get()));
  EXPECT_TRUE(editor->AddIRCodeButton()->isEnabled());
  ThenFunction("0", "Ch+");
  editor->OnAddIRCode();
  // The action and its function both go to the key, just as they go to the button on the Actions
  // page.
  EXPECT_EQ(page->CurrentKey()->GetNrOfActions(), 1);
  EXPECT_EQ(page->CurrentKey()->GetFunctionID().GetFunctionId(), 4);
  // Under "Special Action" and in the home folder the button is disabled.
  editor->SpecialRadio()->click();
  EXPECT_FALSE(editor->AddIRCodeButton()->isEnabled());
  editor->NormalRadio()->click();
  EXPECT_TRUE(editor->AddIRCodeButton()->isEnabled());
  SelectFolder(Home(), kSelTreeHome);
  EXPECT_EQ(sheet->windowTitle(), "TaveloZEM Properties");
  EXPECT_EQ(sheet->CurrentPages().back(), static_cast<CPropPage*>(sheet->LXA720HardkeysPage()));
  Activate(page);
  EXPECT_FALSE(editor->AddIRCodeButton()->isEnabled());
  // In the home folder even a click on "Normal Actions" must not enable the button again, as it
  // did for the device.
  editor->NormalRadio()->click();
  EXPECT_FALSE(editor->AddIRCodeButton()->isEnabled());
  const int before = runs;
  // Calls the handler past the disabled button: no dialog may open, so the handler has to make the
  // test itself.
  editor->OnAddIRCode();
  EXPECT_EQ(runs, before);
}

class TW4800IrActionsTest : public IrActionsTest {
 protected:
  // Reuses the IR database setup with the edition whose pages do not offer to add codes.
  TW4800IrActionsTest() : IrActionsTest(Edition::TW4800) {}
};

TEST_F(TW4800IrActionsTest, NoIrCodeIsAddedButAnExistingOneIsEdited) {
  auto* ir = new CActionIRCode();
  ir->SetActionType(kActionIRCode);
  ir->SetIRCodeType(kIRCodeNormal);
  // Put into the model directly, since this edition gives the user no way to add the code.
  device->GetHardkey(16)->AddAction(ir);
  SelectFolder(device, kSelTreeDevice);
  ASSERT_EQ(sheet->CurrentPages().size(), 2u);  // Label, Hard buttons
  sheet->SetActiveTab(kTabSettings);            // no such page here: nothing changes
  // The device settings page is not among the two tabs, so SetActivePage finds no index and Label
  // stays active.
  EXPECT_EQ(sheet->ActivePage(), sheet->CurrentPages()[0]);
  sheet->SetActiveTab(kTabHardkeys);
  CPropPgeHardkeys* page = sheet->HardkeysPage();
  EXPECT_EQ(page, static_cast<CPropPgeHardkeys*>(sheet->TW4800HardkeysPage()));
  EXPECT_EQ(page->Keys().size(), 15u);
  QTest::mouseClick(page->KeyButton(1030), Qt::LeftButton);  // Mute
  EXPECT_FALSE(page->Editor()->AddIRCodeButton()->isVisibleTo(sheet.get()));
  // The key has no function yet, so even the edit starts at "0"; the chosen "Vol-" is function 6.
  ThenFunction("0", "Vol-");
  page->Editor()->OnEdit(Choose(page->Editor()->Tree(), "IR Code"));
  EXPECT_EQ(device->GetHardkey(16)->GetFunctionID().GetFunctionId(), 6);
  Open();
  EXPECT_FALSE(Editor()->AddIRCodeButton()->isVisibleTo(sheet.get()));
}

}  // namespace tw4800::props::test
