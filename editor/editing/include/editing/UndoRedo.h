// The undo and redo stacks of the editor, shared by all open documents, and their replay.
//
// Elements never dangle: ForgetDocument and ForgetObject drop the elements that name a
// document or object that goes away, and a replay checks again that its document is open and
// holds the target.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "editing/UndoRedoElement.h"

namespace tw4800::editing {

class IPropertiesSheet;

// View hints of a replay.
enum UndoHint : long {
  kHintUndoLabel = 301,
  kHintUndoPosition = 302,
  kHintUndoDimension = 303,
  kHintUndoColors = 304,
  kHintUndoBitmapNormal = 305,
  kHintUndoPageName = 306,
  kHintUndoDeviceName = 307,
};

class CUndoRedo {
 public:
  CUndoRedo();
  virtual ~CUndoRedo();
  CUndoRedo(const CUndoRedo&) = delete;
  CUndoRedo& operator=(const CUndoRedo&) = delete;

  // Pushes on the redo stack (toRedo) or the undo stack; returns the index, or -1 when the
  // stack was full and its oldest element was dropped (the element is stored either way). A
  // push on the undo stack empties the redo stack unless keepRedo. Null is ignored (-1).
  int AddElement(std::unique_ptr<CUndoRedoElement> element, bool toRedo, bool keepRedo);
  // Removes and hands over the top element; null when the stack is empty.
  std::unique_ptr<CUndoRedoElement> GetElement(bool fromRedo);
  void RemoveAllElements(bool redo);
  int GetNrOfElements(bool redo) const;
  // The top element without removing it; null when empty.
  const CUndoRedoElement* PeekElement(bool redo) const;
  void SetMaxUndo(int depth);  // at least 1
  void SetMaxRedo(int depth);
  int GetMaxUndo() const { return m_iMaxUndo; }
  int GetMaxRedo() const { return m_iMaxRedo; }

  // ---- replay ----
  // Undo: pops the undo stack, records the target's current value in a new element, restores
  // the popped value, sends the kind's hint to the target's document's views, marks it
  // modified, tells the sheet (when given and open), and pushes the new element on the redo
  // stack. Redo is the mirror. False when nothing was replayed (empty stack, or an element
  // whose target is no longer valid, which is dropped).
  bool Undo(IPropertiesSheet* sheet = nullptr);
  bool Redo(IPropertiesSheet* sheet = nullptr);

  // Which documents are open: a replay needs its document to be one of them. Without a
  // checker every non-null document counts as open.
  void SetDocumentChecker(std::function<bool(const CDocBase*)> isOpen);

  // ---- keeping elements valid ----
  // Drops every element of the document (its targets included).
  void ForgetDocument(const CDocBase* document);
  // Drops every element whose target is the object.
  void ForgetObject(const void* object);

 private:
  bool Replay(bool undo, IPropertiesSheet* sheet);
  bool TargetValid(const CUndoRedoElement& element) const;

  std::vector<std::unique_ptr<CUndoRedoElement>> m_undo;
  std::vector<std::unique_ptr<CUndoRedoElement>> m_redo;
  int m_iMaxRedo = 5;
  int m_iMaxUndo = 5;
  std::function<bool(const CDocBase*)> m_isOpen;
};

}  // namespace tw4800::editing
