/*
 * Ties the open documents and canvases to the shared selection, clipboards, drag state and undo
 * list. These hold borrowed pointers to model objects and views, so whoever closes or deletes
 * something must report it here first, while the object still exists. The context then removes the
 * views that show it and passes the address on to each holder.
 */
#include "editing/EditingContext.h"

#include <algorithm>

#include "ModelLookup.h"
#include "editing/PageCanvas.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Widget.h"

namespace tw4800::editing {

CEditingContext::CEditingContext() {
  // The undo list asks through this callback whether a document is still open. It captures this,
  // so the context must stay at its address.
  m_UndoRedo.SetDocumentChecker([this](const CDocBase* doc) { return IsDocumentOpen(doc); });
}

CEditingContext::~CEditingContext() {
  // Canvases outliving the context must not call back into it.
  m_canvases.clear();
}

void CEditingContext::ApplyStartupDepths() {
  m_UndoRedo.SetMaxRedo(50);
  m_UndoRedo.SetMaxUndo(50);
}

void CEditingContext::SetPropertiesSheet(IPropertiesSheet* sheet) {
  m_pSheet = sheet;
  m_Selection.SetPropertiesSheet(sheet);
}

void CEditingContext::AddDocument(CDocBase* document) {
  if (document && !IsDocumentOpen(document)) m_documents.push_back(document);
}

// The canvases of the document stay listed and leave through RemoveCanvas. The document itself is
// erased last, so IsDocumentOpen still answers true while the holders forget it.
void CEditingContext::RemoveDocument(CDocBase* document) {
  if (!document) return;
  for (CPageCanvas* canvas : m_canvases)
    if (canvas->GetDocument() == document) m_DragState.ForgetCanvas(canvas);
  m_Selection.ForgetDocument(document);
  m_Clipboard.ForgetDocument(document);
  m_DragState.clipboard.ForgetDocument(document);
  m_UndoRedo.ForgetDocument(document);
  std::erase(m_documents, document);
}

bool CEditingContext::IsDocumentOpen(const CDocBase* document) const {
  return document &&
         std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end();
}

// Adding a canvas twice leaves one entry.
void CEditingContext::AddCanvas(CPageCanvas* canvas) {
  if (canvas && std::find(m_canvases.begin(), m_canvases.end(), canvas) == m_canvases.end())
    m_canvases.push_back(canvas);
}

void CEditingContext::RemoveCanvas(CPageCanvas* canvas) {
  m_DragState.ForgetCanvas(canvas);
  std::erase(m_canvases, canvas);
}

CPageCanvas* CEditingContext::CanvasOf(const CDocBase* document) const {
  for (CPageCanvas* canvas : m_canvases)
    if (canvas->GetDocument() == document) return canvas;
  return nullptr;
}

void CEditingContext::ForgetPointer(const void* object) {
  m_Selection.ForgetObject(object);
  m_Clipboard.ForgetObject(object);
  m_DragState.clipboard.ForgetObject(object);
  m_UndoRedo.ForgetObject(object);
}

void CEditingContext::ForgetModelObject(const CFolder* folder) {
  if (!folder) return;
  // The addresses are collected before any view closes, because both the view search and the final
  // loop need the full list.
  const std::vector<const void*> objects = lookup::Subtree(folder);
  // Pages inside the folder close on every canvas (their views and the drag state go).
  for (CPageCanvas* canvas : m_canvases) {
    // ClosePageView removes entries from the list being walked, so the walk runs backwards.
    for (int i = canvas->GetNrOfFolders() - 1; i >= 0; --i) {
      auto* view = dynamic_cast<CViewPage*>(canvas->GetFolder(i));
      if (view && std::find(objects.begin(), objects.end(), view->GetFolderPage()) != objects.end())
        canvas->ClosePageView(view->GetFolderPage());
    }
  }
  for (const void* object : objects) ForgetPointer(object);
}

void CEditingContext::ForgetModelObject(CWidgetButton* button) {
  if (!button) return;
  // Its view goes from whichever canvas shows it.
  for (CPageCanvas* canvas : m_canvases) canvas->RemoveButtonView(button);
  // The views go first, since RemoveButtonView also clears a selection that points at one of them.
  ForgetPointer(button);
}

}  // namespace tw4800::editing
