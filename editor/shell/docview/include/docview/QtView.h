// What the Qt views share: a view of the document/view layer that is a command target and has
// an initial update; it makes itself its frame's active view when it is clicked or focused.
#pragma once

#include "docview/CmdTarget.h"
#include "model/Document.h"

class CFrameBase;
class QWidget;

class CQtView : public CView, public CCmdTarget {
 public:
  explicit CQtView(CFrameBase* frame) : m_pFrame(frame) {}
  // After the document's new-document step: the class library's initial update calls
  // OnUpdate with hint 0.
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  CFrame* GetParentFrame() const override;
  CFrameBase* GetFrame() const { return m_pFrame; }
  // Makes this view the frame's active view.
  void Activate();

 private:
  CFrameBase* m_pFrame;
};
