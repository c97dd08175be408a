// The grid-and-border window.
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "PropsFixture.h"
#include "core/Registry.h"
#include "dialogs/DlgGridBorderSettings.h"
#include "tw4800/ui.h"

namespace tw4800::props::test {

namespace setting = tw4800::editor::setting;

TEST_F(PropsTest, GridAndBorderValuesAreStoredAtEveryValidKeystroke) {
  std::vector<int> sent;
  // The callback keeps the codes in order and answers 1, as the fixture's main frame does.
  CDlgGridBorderSettings dlg([&sent](int code) {
    sent.push_back(code);
    return 1;
  });
  dlg.show();
  auto& reg = tw4800::editor::Registry();
  // Nothing stored yet: 0, 0 and 0. A valid field is stored although another still holds 0.
  EXPECT_EQ(dlg.ColumnsEdit()->text(), "0");
  // Drops earlier messages, so that the one counted below comes from emptying the field.
  tw4800::ui::clearShown();
  dlg.ColumnsEdit()->clear();
  EXPECT_EQ(tw4800::ui::shownMessages().size(), 1u);
  EXPECT_EQ(tw4800::ui::shownMessages()[0].text, "Please enter an integer between 1 and 50.");
  EXPECT_TRUE(sent.empty());
  QTest::keyClicks(dlg.ColumnsEdit(), "12");
  EXPECT_EQ(reg.GetRegistryValue(setting::kGridColumns), 12u);
  // Both "1" and "12" are valid column counts, so the two keys store and report one after the
  // other; the emptied field did neither.
  EXPECT_EQ(sent, (std::vector<int>{2, 2}));
  dlg.RowsEdit()->setText("8");
  EXPECT_EQ(reg.GetRegistryValue(setting::kGridRows), 8u);
  sent.clear();
  // Only "40" is accepted. "41" and "x" leave the stored 40 alone, and the single 4 in the list
  // shows that refused input is not reported either.
  for (const auto& [text, stored] : std::vector<std::pair<const char*, unsigned>>{{"40", 40}, {"41", 40}, {"x", 40}}) {
    dlg.MarginEdit()->setText(text);
    EXPECT_EQ(reg.GetRegistryValue(setting::kBorderMargin), stored) << text;
  }
  EXPECT_EQ(sent, std::vector<int>{4});
  // Closing stores the position and tells the main frame.
  dlg.move(40, 30);
  dlg.close();
  EXPECT_EQ(sent.back(), 1);
  // A second window without a callback has nothing but the registry to take its position and
  // columns from.
  CDlgGridBorderSettings again({});
  again.show();
  EXPECT_EQ(again.frameGeometry().topLeft(), dlg.frameGeometry().topLeft());
  EXPECT_EQ(again.ColumnsEdit()->text().toStdString(), "12");
}

}  // namespace tw4800::props::test
