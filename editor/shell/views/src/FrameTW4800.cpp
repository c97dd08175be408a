/*
 * Builds the child window of a document from a tree and a page canvas, registers both as views of
 * the document and leaves the tree active.
 */
#include "views/FrameTW4800.h"

#include "model/DocBase.h"
#include "res/Resources.h"
#include "views/ScrollViewTW4800.h"
#include "views/TreeViewTW4800.h"

CFrameTW4800::CFrameTW4800(CDocBase* document, tw4800::editing::CEditingContext& context, QWidget* parent)
    : CFrameBase(document, parent), m_context(context) {
  setWindowIcon(CResources::Icon(130));
}

bool CFrameTW4800::OnCreateClient() {
  Trace("CFrameTW4800::OnCreateClient", 40);
  CDocBase* doc = GetActiveDocument();
  if (!doc) return false;
  m_pTree = new CTreeViewTW4800(this, m_context);
  m_pCanvas = new CScrollViewTW4800(this, m_context);
  // Each view calls the other directly, so both pointers are set before either view is registered
  // or activated.
  m_pTree->SetCanvas(m_pCanvas);
  m_pCanvas->SetTree(m_pTree);
  AddPane(m_pTree);
  AddPane(m_pCanvas);
  doc->AddView(m_pTree);
  doc->AddView(m_pCanvas);
  SetActiveView(m_pTree);
  resize(640, 420);
  return true;
}
