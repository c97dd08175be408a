// The child frame of a TW4800 document: the configuration tree (200 wide) and the page canvas
// side by side; its toolbar is 130.
#pragma once

#include "docview/FrameBase.h"

class CScrollViewTW4800;
class CTreeViewTW4800;

namespace tw4800::editing {
class CEditingContext;
}

class CFrameTW4800 : public CFrameBase {
  Q_OBJECT
 public:
  CFrameTW4800(CDocBase* document, tw4800::editing::CEditingContext& context, QWidget* parent = nullptr);
  bool OnCreateClient() override;
  int GetToolbarId() const override { return 130; }
  CTreeViewTW4800* Tree() const { return m_pTree; }
  CScrollViewTW4800* Canvas() const { return m_pCanvas; }

 private:
  tw4800::editing::CEditingContext& m_context;
  CTreeViewTW4800* m_pTree = nullptr;
  CScrollViewTW4800* m_pCanvas = nullptr;
};
