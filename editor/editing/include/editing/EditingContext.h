// The editing state that the application holds for the whole run: the selection, the
// clipboard, the drag state and the undo store, the properties sheet they report to, and the
// open documents and canvases, so that nothing keeps a pointer to an object that went away.
#pragma once

#include <vector>

#include "editing/CeSelection.h"
#include "editing/Clipboard.h"
#include "editing/DragState.h"
#include "editing/UndoRedo.h"

class CDocBase;
class CFolder;
class CWidgetButton;

namespace tw4800::editing {

class CPageCanvas;
class IPropertiesSheet;

class CEditingContext {
 public:
  CEditingContext();
  ~CEditingContext();
  CEditingContext(const CEditingContext&) = delete;
  CEditingContext& operator=(const CEditingContext&) = delete;

  CCeSelection& Selection() { return m_Selection; }
  CClipboard& Clipboard() { return m_Clipboard; }
  CDragState& DragState() { return m_DragState; }
  CUndoRedo& UndoRedo() { return m_UndoRedo; }

  // Start-up: both depths 50.
  void ApplyStartupDepths();

  // The modeless properties sheet (not owned; null: none).
  void SetPropertiesSheet(IPropertiesSheet* sheet);
  IPropertiesSheet* PropertiesSheet() const { return m_pSheet; }

  // ---- open documents ----
  void AddDocument(CDocBase* document);
  // The document closes: its selection, clipboard source, undo elements and canvases are
  // forgotten. Call before it is destroyed.
  void RemoveDocument(CDocBase* document);
  bool IsDocumentOpen(const CDocBase* document) const;

  // ---- canvases (each registers itself for its lifetime) ----
  void AddCanvas(CPageCanvas* canvas);
  void RemoveCanvas(CPageCanvas* canvas);
  const std::vector<CPageCanvas*>& Canvases() const { return m_canvases; }
  // The canvas that shows the document, null when none.
  CPageCanvas* CanvasOf(const CDocBase* document) const;

  // ---- deletions ----
  // A model button, page or device (with what it holds) is about to be deleted: the
  // selection, clipboard aliases, undo elements and drag state that name it or anything inside
  // it forget it, and every canvas closes the pages inside it. Call before the deletion.
  void ForgetModelObject(const CFolder* folder);
  void ForgetModelObject(CWidgetButton* button);

 private:
  void ForgetPointer(const void* object);

  CCeSelection m_Selection;
  CClipboard m_Clipboard;
  CDragState m_DragState;
  CUndoRedo m_UndoRedo;
  IPropertiesSheet* m_pSheet = nullptr;
  std::vector<CDocBase*> m_documents;
  std::vector<CPageCanvas*> m_canvases;
};

}  // namespace tw4800::editing
