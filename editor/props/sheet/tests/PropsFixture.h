// Shared fixture of the property tests: the editing fixture's settings folder and model
// builders, one document with its fake views and canvas, and the sheet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/testing/EditingFixture.h"
#include "sheet/PropShtProperties.h"

namespace tw4800::props::test {

class PropsTest : public tw4800::editing::test::EditingTest {
 protected:
  PropsTest() : PropsTest(Edition::TW4800) {}
  explicit PropsTest(Edition edition);
  ~PropsTest() override;

  // The main frame's answer to the sheet's and pages' reports: marks the document modified and
  // updates its views, as the editor's main frame does.
  int MainFrame(int code);

  // A device of this document with `pages` empty pages ("P1", "P2", ...).
  CFolderDevice* AddDevice(const std::string& name, int pages) {
    return EditingTest::AddDevice(doc.get(), name, pages);
  }
  // Opens the page on the canvas, selects the button there and pushes it to the sheet.
  void SelectButton(CFolderPage* page, CWidgetButton* button);
  void SelectFolder(CFolder* folder, int kind);
  CFolderHome* Home() const;
  // Writes a 24-bit BMP of one grey level into the test folder and returns its path.
  std::string WriteBmp(const std::string& name, int width, int height, unsigned char grey);
  // Shows the page's tab.
  void Activate(CPropPage* page);

  tw4800::editing::test::TestDoc doc;
  std::unique_ptr<CPropShtProperties> sheet;
  std::vector<int> reports;
};

// The byte string of a QString as the model stores it.
std::string Bytes(const QString& text);

}  // namespace tw4800::props::test
