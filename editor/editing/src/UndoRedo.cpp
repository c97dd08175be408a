/*
 * Keeps two bounded stacks of edits and replays them against the live model. Replaying pops the
 * top element, checks that its target still exists, records the target's present value in a new
 * element, writes the old value back and pushes the new element on the opposite stack. Views then
 * get an update hint, the document is marked modified, and an open properties sheet is told which
 * tab to show. Record and Restore use the target pointers without null checks, so TargetValid has
 * to come first.
 */
#include "editing/UndoRedo.h"

#include <algorithm>

#include "EditTrace.h"
#include "ModelLookup.h"
#include "documents/DocTW4800.h"
#include "editing/IPropertiesSheet.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Widget.h"

namespace tw4800::editing {

namespace {

// What a replay tells the outside: a view hint for each direction, and the message and tab for the
// properties sheet. A hint of 0 makes Replay skip UpdateAllViews.
struct KindInfo {
  long undoHint;  // 0: none
  long redoHint;
  int message;
  int tab;
};

KindInfo InfoOf(int kind) {
  switch (kind) {
    case kUndoLabel:
    case kUndoFontSize:
      return {kHintUndoLabel, kHintUndoLabel, kPropsLabel, kTabLabel};
    case kUndoPosition:
      return {kHintUndoPosition, kHintUndoPosition, kPropsDimension, kTabDimensions};
    case kUndoDimension:
      return {kHintUndoDimension, kHintUndoDimension, kPropsDimension, kTabDimensions};
    case kUndoColors:
      return {kHintUndoColors, kHintUndoColors, kPropsColors, kTabColors};
    case kUndoBitmapPressed:
      // The pressed bitmap is the one kind whose two hints differ: undo starts from the label
      // hint, and Replay switches it to kHintUndoBitmapNormal when the restored size changes the
      // button.
      return {kHintUndoLabel, kHintUndoBitmapNormal, kPropsBitmaps, kTabBitmaps};
    case kUndoBitmapNormal:
      return {kHintUndoBitmapNormal, kHintUndoBitmapNormal, kPropsBitmaps, kTabBitmaps};
    case kUndoPageName:
      return {kHintUndoPageName, kHintUndoPageName, kPropsLabel, kTabLabel};
    case kUndoDeviceName:
      return {kHintUndoDeviceName, kHintUndoDeviceName, kPropsLabel, kTabLabel};
    case kUndoVersion:
      return {0, 0, kPropsVersion, kTabGeneral};
    case kUndoTimeouts:
      return {0, 0, kPropsSettings, kTabSettings};
    default:
      return {0, 0, 0, 0};
  }
}

// State 1 is the pressed bitmap and 0 the normal one. Every other kind also maps to 0, so call it
// for the bitmap kinds alone.
int BitmapState(int kind) { return kind == kUndoBitmapPressed ? 1 : 0; }

// The target's current value into `to`.
void Record(const CUndoRedoElement& from, CUndoRedoElement& to) {
  to.SetElementType(from.GetElementType());
  to.SetDocBase(from.GetDocBase());
  to.SetWidgetButton(from.GetWidgetButton());
  to.SetFolderPage(from.GetFolderPage());
  to.SetFolderDevice(from.GetFolderDevice());
  CWidgetButton* b = from.GetWidgetButton();
  CDocBase* doc = from.GetDocBase();
  switch (from.GetElementType()) {
    case kUndoLabel:
      to.SetButtonLabel(b->GetLabel());
      break;
    case kUndoFontSize:
      to.SetButtonFontSize(b->GetFontSize());
      break;
    case kUndoPosition: {
      const CPoint p = b->GetPosition();
      to.SetButtonPosition(p.x, p.y);
      break;
    }
    case kUndoDimension:
      to.SetButtonDimension(b->GetDimension());
      break;
    case kUndoColors:
      for (int state : {1, 0}) to.SetButtonColors(true, state, b->GetColorText(state));
      for (int state : {1, 0}) to.SetButtonColors(false, state, b->GetColor(state));
      break;
    case kUndoBitmapPressed:
    case kUndoBitmapNormal: {
      const int state = BitmapState(from.GetElementType());
      const int index = b->GetBitmap(state);
      to.SetButtonBitmap(state, index == -1 ? nullptr : doc->GetBitmap(index));
      // A pressed bitmap gives a button without a released one its size.
      if (state == 1) to.SetButtonDimension(b->GetDimension());
      break;
    }
    case kUndoPageName:
      to.SetFolderPageName(from.GetFolderPage()->GetFolderName());
      break;
    case kUndoDeviceName:
      to.SetFolderDeviceName(from.GetFolderDevice()->GetFolderName());
      break;
    case kUndoVersion:
      if (auto* edition = dynamic_cast<CDocTW4800*>(doc))
        to.SetCFSegHeaderVersionString(edition->GetSysProps().GetCCFSegHeader().GetVersionString());
      break;
    case kUndoTimeouts:
      if (auto* edition = dynamic_cast<CDocTW4800*>(doc)) {
        const CCFSettings s = edition->GetSysProps().GetCCFSettings();
        to.SetCFSettingLCDTimeout(s.GetLCDTimeOut());
        to.SetCFSettingLCDBacklightTimeout(s.GetBackLightTimeOut());
      }
      break;
  }
}

// The element's value into its target.
void Restore(const CUndoRedoElement& e) {
  CWidgetButton* b = e.GetWidgetButton();
  CDocBase* doc = e.GetDocBase();
  switch (e.GetElementType()) {
    case kUndoLabel:
      b->SetLabel(e.GetButtonLabel());
      break;
    case kUndoFontSize:
      b->SetFontSize(e.GetButtonFontSize());
      break;
    case kUndoPosition: {
      const CPoint p = e.GetButtonPosition();
      b->SetPosition(p.x, p.y);
      break;
    }
    case kUndoDimension:
      b->SetDimension(e.GetButtonDimension());
      break;
    case kUndoColors:
      for (int state : {1, 0}) b->SetColorText(state, e.GetButtonColors(true, state));
      for (int state : {1, 0}) b->SetColor(state, e.GetButtonColors(false, state));
      break;
    case kUndoBitmapPressed:
    case kUndoBitmapNormal: {
      const int state = BitmapState(e.GetElementType());
      const int old = b->GetBitmap(state);
      const CCeBitmap* bitmap = e.GetButtonBitmap(state);
      // The recorded bitmap enters the document's pool before the old one leaves it, and the
      // button gets its new index in between, so it does not refer to a removed entry. A null
      // bitmap or a pool result of -1 leaves this state without a bitmap.
      const int index = bitmap ? doc->SetBitmap(bitmap) : -1;
      if (index != -1)
        b->SetBitmap(state, index, bitmap->GetDimension());
      else
        b->SetBitmap(state, -1, b->GetDimension());
      if (old != -1) doc->RemoveBitmap(old);
      // The size is put back for the pressed state only, and a negative width or height counts as
      // no size recorded. It is applied after SetBitmap, so the recorded size is the one that
      // stays.
      const CDimension size = e.GetButtonDimension();
      if (state == 1 && size.GetWidth() >= 0 && size.GetHeight() >= 0) b->SetDimension(size);
      break;
    }
    case kUndoPageName:
      e.GetFolderPage()->SetFolderName(e.GetFolderPageName());
      break;
    case kUndoDeviceName:
      e.GetFolderDevice()->SetFolderName(e.GetFolderDeviceName());
      break;
    case kUndoVersion:
      if (auto* edition = dynamic_cast<CDocTW4800*>(doc)) {
        // Works on a copy of the whole header and writes it back, so the fields other than the
        // version string keep their present values.
        CCFSegHeader header = edition->GetSysProps().GetCCFSegHeader();
        header.SetVersionString(e.GetCFSegHeaderVersionString());
        edition->GetSysProps().SetCCFSegHeader(header);
      }
      break;
    case kUndoTimeouts:
      if (auto* edition = dynamic_cast<CDocTW4800*>(doc)) {
        CCFSettings s = edition->GetSysProps().GetCCFSettings();
        s.SetLCDTimeOut(e.GetCFSettingLCDTimeout());
        s.SetBackLightTimeOut(e.GetCFSettingLCDBacklightTimeout());
        edition->GetSysProps().SetCCFSettings(s);
      }
      break;
  }
}

// Derives the document from the page, device or button an element points at. Version and timeouts
// give null because the document is itself their target, so whoever builds such an element must
// set it.
CDocBase* DocumentOfTarget(const CUndoRedoElement& e) {
  switch (e.GetElementType()) {
    case kUndoPageName:
      return e.GetFolderPage() ? e.GetFolderPage()->GetDocument() : nullptr;
    case kUndoDeviceName:
      return e.GetFolderDevice() ? e.GetFolderDevice()->GetDocument() : nullptr;
    case kUndoVersion:
    case kUndoTimeouts:
    case kUndoNone:
      return nullptr;
    default:
      return e.GetWidgetButton() ? e.GetWidgetButton()->GetDocument() : nullptr;
  }
}

}  // namespace

CUndoRedo::CUndoRedo() { Trace("CUndoRedo::CUndoRedo"); }

CUndoRedo::~CUndoRedo() { Trace("CUndoRedo::~CUndoRedo"); }

// Takes ownership and returns the new index, or -1 for a null element. A full stack also gives -1,
// though the element is stored after the oldest is dropped: with a depth of 3, a push onto two
// elements returns 2 and a push onto three returns -1.
int CUndoRedo::AddElement(std::unique_ptr<CUndoRedoElement> element, bool toRedo, bool keepRedo) {
  Trace("CUndoRedo::AddElement");
  if (!element) return -1;
  if (!element->GetDocBase()) element->SetDocBase(DocumentOfTarget(*element));
  auto& stack = toRedo ? m_redo : m_undo;
  const int depth = toRedo ? m_iMaxRedo : m_iMaxUndo;
  int result;
  if (static_cast<int>(stack.size()) >= depth) {
    while (static_cast<int>(stack.size()) >= depth) stack.erase(stack.begin());
    stack.push_back(std::move(element));
    result = -1;
  } else {
    stack.push_back(std::move(element));
    result = static_cast<int>(stack.size()) - 1;
  }
  // A new edit makes the redo steps obsolete. Redo passes keepRedo, because its push onto the undo
  // stack must leave the remaining redo steps usable.
  if (!toRedo && !keepRedo) m_redo.clear();
  return result;
}

std::unique_ptr<CUndoRedoElement> CUndoRedo::GetElement(bool fromRedo) {
  Trace("CUndoRedo::GetElement");
  auto& stack = fromRedo ? m_redo : m_undo;
  if (stack.empty()) return nullptr;
  auto top = std::move(stack.back());
  stack.pop_back();
  return top;
}

void CUndoRedo::RemoveAllElements(bool redo) {
  Trace("CUndoRedo::RemoveAllElements");
  (redo ? m_redo : m_undo).clear();
}

int CUndoRedo::GetNrOfElements(bool redo) const {
  return static_cast<int>((redo ? m_redo : m_undo).size());
}

const CUndoRedoElement* CUndoRedo::PeekElement(bool redo) const {
  const auto& stack = redo ? m_redo : m_undo;
  return stack.empty() ? nullptr : stack.back().get();
}

void CUndoRedo::SetMaxUndo(int depth) {
  Trace("CUndoRedo::SetMaxUndo");
  // At least 1: a depth of 0 would keep AddElement's trimming loop erasing from an empty stack.
  // Lowering the depth from 5 stored steps to 3 loses the two oldest.
  m_iMaxUndo = std::max(1, depth);
  while (static_cast<int>(m_undo.size()) > m_iMaxUndo) m_undo.erase(m_undo.begin());
}

void CUndoRedo::SetMaxRedo(int depth) {
  Trace("CUndoRedo::SetMaxRedo");
  m_iMaxRedo = std::max(1, depth);
  while (static_cast<int>(m_redo.size()) > m_iMaxRedo) m_redo.erase(m_redo.begin());
}

void CUndoRedo::SetDocumentChecker(std::function<bool(const CDocBase*)> isOpen) {
  m_isOpen = std::move(isOpen);
}

// Drops each step that names the document, from both stacks. Only addresses are compared, so the
// objects behind the pointers are not read.
void CUndoRedo::ForgetDocument(const CDocBase* document) {
  if (!document) return;
  auto named = [document](const std::unique_ptr<CUndoRedoElement>& e) {
    return e->GetDocBase() == document || e->GetTarget() == document;
  };
  std::erase_if(m_undo, named);
  std::erase_if(m_redo, named);
}

void CUndoRedo::ForgetObject(const void* object) {
  if (!object) return;
  auto named = [object](const std::unique_ptr<CUndoRedoElement>& e) {
    return e->GetTarget() == object;
  };
  std::erase_if(m_undo, named);
  std::erase_if(m_redo, named);
}

bool CUndoRedo::TargetValid(const CUndoRedoElement& e) const {
  CDocBase* doc = e.GetDocBase();
  if (!doc || !e.GetTarget()) return false;
  // The open check runs before the lookups and the cast below because those go through the
  // document pointer, which may belong to a closed document. With no checker set, the document is
  // taken as open.
  if (m_isOpen && !m_isOpen(doc)) return false;
  switch (e.GetElementType()) {
    case kUndoPageName:
      return lookup::HoldsPage(doc, nullptr, e.GetFolderPage());
    case kUndoDeviceName:
      return lookup::HoldsTopFolder(doc, e.GetFolderDevice());
    case kUndoVersion:
    case kUndoTimeouts:
      return dynamic_cast<CDocTW4800*>(doc) != nullptr;
    case kUndoNone:
      return false;
    default:
      return lookup::HoldsButton(doc, nullptr, e.GetWidgetButton());
  }
}

// Pops from the undo stack when undo is true, else from the redo stack. A step whose target is
// gone is discarded, not put back, so the next call moves on to the step below it.
bool CUndoRedo::Replay(bool undo, IPropertiesSheet* sheet) {
  std::unique_ptr<CUndoRedoElement> popped = GetElement(!undo);
  if (!popped) return false;
  if (!TargetValid(*popped)) {
    Trace(undo ? "CUndoRedo::Undo (target gone)" : "CUndoRedo::Redo (target gone)");
    return false;
  }
  auto fresh = std::make_unique<CUndoRedoElement>();
  // Must precede Restore: afterwards the value being replaced is gone and the opposite direction
  // would have nothing to return to.
  Record(*popped, *fresh);
  const CWidgetButton* button = popped->GetWidgetButton();
  const CDimension sizeBefore = button ? button->GetDimension() : CDimension();
  Restore(*popped);
  const KindInfo info = InfoOf(popped->GetElementType());
  CDocBase* doc = popped->GetDocBase();
  long hint = undo ? info.undoHint : info.redoHint;
  // A pressed bitmap whose undo gives the button its old size moves the button's view as well.
  if (popped->GetElementType() == kUndoBitmapPressed && button &&
      (button->GetDimension().GetWidth() != sizeBefore.GetWidth() ||
       button->GetDimension().GetHeight() != sizeBefore.GetHeight()))
    hint = kHintUndoBitmapNormal;
  if (hint) doc->UpdateAllViews(nullptr, hint, const_cast<void*>(popped->GetTarget()));
  doc->SetModified(true);
  if (sheet && sheet->IsOpen()) {
    sheet->SendPropertiesMessage(info.message);
    sheet->SetActiveTab(info.tab);
  }
  if (undo)
    AddElement(std::move(fresh), true, false);
  else
    AddElement(std::move(fresh), false, true);
  return true;
}

bool CUndoRedo::Undo(IPropertiesSheet* sheet) {
  Trace("CMainFrame::OnEditUndo", 50);
  return Replay(true, sheet);
}

bool CUndoRedo::Redo(IPropertiesSheet* sheet) {
  Trace("CMainFrame::OnEditRedo", 50);
  return Replay(false, sheet);
}

}  // namespace tw4800::editing
