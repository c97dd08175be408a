// "Create Link": picks the button on a page of a device, or the programmable hard key of a
// device, whose action list a link action plays. The item being configured is refused.
#pragma once

#include <QtWidgets/QDialog>

#include "dialogs/DlgCreateJump.h"

class CHardkey;
class CWidgetButton;

namespace tw4800::props {

class CDlgCreateLink : public QDialog {
  Q_OBJECT
 public:
  enum LinkType : int { kLinkNone = -1, kLinkButton = 0, kLinkHardkey = 1 };

  explicit CDlgCreateLink(QWidget* parent = nullptr);

  void SetDocument(CDocBase* document) { m_pDocument = document; }
  void SetCurrentWidget(CWidgetButton* button) {
    if (button) m_pCurrentButton = button;
  }
  void SetCurrentHardkey(CHardkey* key) {
    if (key) m_pCurrentKey = key;
  }
  void SetLinkType(int type) { m_nLinkType = type; }
  int GetLinkType() const { return m_nLinkType; }
  void SetFolderDevice(CFolder* device) { m_pDevice = device; }
  CFolder* GetFolderDevice() const { return m_pDevice; }
  void SetFolderPage(CFolderPage* page) { m_pPage = page; }
  CFolderPage* GetFolderPage() const { return m_pPage; }
  void SetWidgetButton(CWidgetButton* button) { m_pButton = button; }
  CWidgetButton* GetWidgetButton() const { return m_pButton; }
  void SetHardkey(CHardkey* key) { m_pKey = key; }
  CHardkey* GetHardkey() const { return m_pKey; }

  QTreeWidget* Tree() const { return m_pTree; }
  void PopulateTree();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CDocBase* m_pDocument = nullptr;
  CWidgetButton* m_pCurrentButton = nullptr;
  CHardkey* m_pCurrentKey = nullptr;
  int m_nLinkType = kLinkNone;
  CFolder* m_pDevice = nullptr;
  CFolderPage* m_pPage = nullptr;
  CWidgetButton* m_pButton = nullptr;
  CHardkey* m_pKey = nullptr;
  QTreeWidget* m_pTree = nullptr;
};

}  // namespace tw4800::props
