// Widgets: the buttons of a page, and the panel part of a hard key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Action.h"
#include "model/ValueTypes.h"

class CDocBase;
class CFolder;
class CFolderPage;

// Widget types; only 0 (button) is used.
enum : int { kWidgetButton = 0 };
// A colour value 0x00BBGGRR.
using COLORREF = std::uint32_t;

class CWidget {
 public:
  CWidget();
  virtual ~CWidget();
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;

  // State-dependent values; the base serves state 0 only.
  virtual int GetBitmap(int state) const;
  // State 0: stores the pool index and copies `size` into the widget's size.
  virtual bool SetBitmap(int state, int index, CDimension size);
  virtual COLORREF GetColorText(int state) const;
  virtual bool SetColorText(int state, COLORREF color);
  virtual COLORREF GetColor(int state) const;
  virtual bool SetColor(int state, COLORREF color);

  int GetWidgetType() const;
  bool SetWidgetType(int type);  // 0 to 3
  CDimension GetDimension() const;
  void SetDimension(CDimension dimension);
  void SetDimension(int width, int height);
  CPoint GetPosition() const;
  void SetPosition(int x, int y);
  int GetFontSize() const;
  bool SetFontSize(int size);  // 8, 10, 12 or 13
  int IncreaseLink();
  int DecreaseLink();
  int IsLinked() const;
  CDocBase* GetDocument() const;
  void SetDocument(CDocBase* document);  // the existing actions keep theirs
  int GetGID() const;
  void SetGID(int gid);  // -1 clears

  // Releases the pool reference of the state-0 bitmap when the widget has a document.
  void RemoveBitmaps();

 protected:
  bool m_bDeletePrepared = false;

 private:
  int m_iWidgetType;
  CDimension m_Dimension;
  int m_iPosX;
  int m_iPosY;
  int m_iFontSize;
  COLORREF m_crColorText;
  COLORREF m_crColor;
  int m_iBitmap;
  int m_iLinkCount;
  int m_iGID;
  CDocBase* m_pDocument;
};

class CWidgetButton : public CWidget {
 public:
  CWidgetButton();
  ~CWidgetButton() override;

  // States 0 to 3 (0 reaches the CWidget members; SetBitmap of 1 to 3 ignores the size).
  int GetBitmap(int state) const override;
  bool SetBitmap(int state, int index, CDimension size) override;
  COLORREF GetColorText(int state) const override;
  bool SetColorText(int state, COLORREF color) override;
  COLORREF GetColor(int state) const override;
  bool SetColor(int state, COLORREF color) override;

  int GetButtonType() const;
  bool SetButtonType(int type);  // 0 or 1
  std::string GetLabel() const;
  void SetLabel(std::string label);
  CFunctionID GetFunctionID() const;
  void SetFunctionID(CFunctionID function);

  int GetNrOfActions() const;
  CAction* GetAction(int index) const;
  bool RemoveAction(int index);
  void RemoveAllActions();
  int AddAction(CAction* action);
  bool SetAction(int index, CAction* action);

  // Releases the pool references of the state 1 to 3 bitmaps.
  void RemoveBitmaps();

  // Removes the button links to this button whose device and page targets are `device` and
  // `page` (where the button lives). Nothing happens unless its count is above 0; the scan
  // ends once it is 0.
  void ClearLinks(CFolder* device, CFolderPage* page);

 private:
  friend struct CModelWalk;
  int m_iButtonType;
  CActionSet m_Actions;
  COLORREF m_crColorText[3];
  COLORREF m_crColor[3];
  int m_iBitmap[3];
  std::string m_strLabel;
  CFunctionID m_FunctionID;
};

// The panel part of a hard key; no operation reads or changes its values.
class CWidgetPanel : public CWidget {
 public:
  CWidgetPanel();
  ~CWidgetPanel() override;

 private:
  int m_iPanelValue;
  std::string m_strPanelText;
};

// The owning set of a page's widgets, in drawing order.
class CWidgetSet {
 public:
  CWidgetSet();
  virtual ~CWidgetSet();
  CWidgetSet(const CWidgetSet&) = delete;
  CWidgetSet& operator=(const CWidgetSet&) = delete;

  int GetNrOfWidgets() const;
  int AddWidget(CWidget* widget);
  // Deletes the widget (after removing the aliases elsewhere that link to it).
  bool RemoveWidget(int index);
  void RemoveAllWidgets();
  CWidget* GetWidget(int index) const;

 private:
  friend class CFolderPage;
  void DeleteAll();
  std::vector<CWidget*> m_widgets;
};
