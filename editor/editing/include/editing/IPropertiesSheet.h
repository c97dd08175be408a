// What the editing layer needs of the modeless properties sheet; the main frame implements it.
#pragma once

class CDocBase;
class CFolder;
class CFolderPage;
class CWidgetButton;

namespace tw4800::editing {

// The codes a property change or a replay sends to the sheet.
enum PropertiesMessage : int {
  kPropsBitmaps = 2,
  kPropsLabel = 3,
  kPropsPosition = 4,
  kPropsDimension = 5,
  kPropsColors = 6,
  kPropsVersion = 7,
  kPropsSettings = 8,
};

// Tabs of the sheet.
enum PropertiesTab : int {
  kTabLabel = 0,
  kTabBitmaps = 1,
  kTabActions = 2,
  kTabHardkeys = 3,
  kTabColors = 4,
  kTabSettings = 5,
  kTabGeneral = 6,
  kTabDimensions = 7,
};

class IPropertiesSheet {
 public:
  virtual ~IPropertiesSheet() = default;
  // True while the sheet is open; every other call is made only then.
  virtual bool IsOpen() const = 0;
  virtual void ClearSelection(bool redraw) = 0;
  virtual void SetSelection(CWidgetButton* button, CFolderPage* page, CDocBase* document) = 0;
  virtual void SetSelection(CFolder* folder, CDocBase* document) = 0;
  virtual void SetActiveTab(int tab) = 0;
  // The properties message with its code (lParam 0).
  virtual void SendPropertiesMessage(int code) = 0;
};

}  // namespace tw4800::editing
