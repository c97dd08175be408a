// The common part of the property pages: the owning sheet, the refresh from its selection, and
// the undo element and main-frame report that every change makes.
#pragma once

#include <QtWidgets/QWidget>

#include <memory>

class CDocBase;

namespace tw4800::editing {
class CUndoRedoElement;
}

namespace tw4800::props {

class CPropShtProperties;

class CPropPage : public QWidget {
  Q_OBJECT
 public:
  CPropPage(QString caption, QWidget* parent = nullptr);

  const QString& Caption() const { return m_caption; }
  void SetDlgOwner(CPropShtProperties* owner) { m_pDlgOwner = owner; }
  CPropShtProperties* GetDlgOwner() const { return m_pDlgOwner; }
  // Reloads the controls from the sheet's selection and the model; nothing while the page is not
  // in the sheet's set.
  virtual void UpdatePage() = 0;
  // The page became the active tab.
  virtual void OnSetActive() { UpdatePage(); }
  // The page is in the sheet's set (it has a window).
  bool HasWindow() const { return m_bInSet; }
  // Adding the page to the set gives it a new window (OnInitDialog); removing it ends the window.
  void SetInSet(bool inSet);

 protected:
  // A new window of the page: state that lives with the window starts again.
  virtual void OnInitDialog() {}
  // Pushes the element on the owner's undo stack (emptying the redo stack).
  void AddUndo(std::unique_ptr<tw4800::editing::CUndoRedoElement> element);
  // The registered message to the main frame, when it is set.
  void SendToMainFrame(int code);
  // The owner's document when it is of either edition, else null.
  CDocBase* EditionDocument() const;

  CPropShtProperties* m_pDlgOwner = nullptr;

 private:
  QString m_caption;
  bool m_bInSet = false;
};

}  // namespace tw4800::props
