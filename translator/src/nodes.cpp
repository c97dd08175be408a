/*
 * Turns the node tree into a sequence of visitor calls, children ahead of their parent.
 * CFRoot::Accept starts the walk and descends through modules, pages, items and action lists down
 * to labels, bitmaps and codes. Pages and modules first gather their next chain into a vector and
 * run it backwards, calling AcceptOwn on each node, so a long chain costs no stack depth. The walk
 * does not remember visited nodes: one linked from two places is handed to the visitor twice.
 * SetText and AddItem fill nodes before a walk.
 */
#include "nodes.h"

#include <string>

#include "visitor.h"

namespace tw4800::translator {
namespace {

// Collects a next chain from its first node, refusing one that returns to itself.
template <class Node>
std::vector<Node*> collectChain(Node* first, Visitor& v, const char* kind) {
  // A fresh mark per call means the marks left on nodes by earlier walks never need clearing.
  const std::uint64_t mark = v.NewChainMark();
  std::vector<Node*> chain;
  for (Node* n = first; n; n = n->next) {
    // For A -> B -> A the third step finds A already carrying this mark. The throw comes before
    // any node of this chain is visited.
    if (n->chainMark == mark)
      throw TranslateError(std::string("The next chain of ") + kind + "s returns to one of its own " + kind + "s");
    n->chainMark = mark;
    chain.push_back(n);
  }
  return chain;
}

}  // namespace

void CFLabel::SetText(std::string_view bytes) {
  // The cut keeps the cast to one byte below exact: 300 bytes become 255, not 300 modulo 256 = 44.
  if (bytes.size() > cf::CfLabelRecord::kMaxLength) bytes = bytes.substr(0, cf::CfLabelRecord::kMaxLength);
  text.assign(bytes);
  length = static_cast<std::uint8_t>(text.size());
  // Set for an empty string too, so a label given no characters differs from one never given a
  // text.
  hasText = true;
}

void CFLabel::Accept(Visitor& v) { v.VisitLabel(*this); }
void CFBitmap::Accept(Visitor& v) { v.VisitBitmap(*this); }
void CFExtendedData::Accept(Visitor& v) { v.VisitExtendedData(*this); }

void CFButtonAliasAction::Accept(Visitor& v) { v.VisitButtonAliasAction(*this); }
void CFKeyAliasAction::Accept(Visitor& v) { v.VisitKeyAliasAction(*this); }
void CFValueAction::Accept(Visitor& v) { v.VisitValueAction(*this); }
void CFBeepAction::Accept(Visitor& v) { v.VisitBeepAction(*this); }
void CFJumpAliasAction::Accept(Visitor& v) { v.VisitJumpAliasAction(*this); }
void CFAction17::Accept(Visitor& v) { v.VisitAction17(*this); }
void CFAction18::Accept(Visitor& v) { v.VisitAction18(*this); }
void CFAction21::Accept(Visitor& v) { v.VisitAction21(*this); }
void CFAction22::Accept(Visitor& v) { v.VisitAction22(*this); }
void CFIRCodeAction::Accept(Visitor& v) { v.VisitIRCodeAction(*this); }
void CFSpecificIRCodeAction::Accept(Visitor& v) { v.VisitSpecificIRCodeAction(*this); }

void CFSpecificDBCodeAction::Accept(Visitor& v) {
  if (extData) extData->Accept(v);
  v.VisitSpecificDBCodeAction(*this);
}

void CFActionList::Accept(Visitor& v) {
  for (CFAction* a : actions) a->Accept(v);
  v.VisitActionList(*this);
}

void CFHardKey::Accept(Visitor& v) {
  for (CFActionList* l : actionLists) l->Accept(v);
  v.VisitHardKey(*this);
}

// Replaces the CFHardKey walk instead of calling it, as that would also report this node through
// VisitHardKey.
void CFFirmKey::Accept(Visitor& v) {
  for (CFLabel* l : labels) l->Accept(v);
  for (CFActionList* l : actionLists) l->Accept(v);
  v.VisitFirmKey(*this);
}

void CFButton::Accept(Visitor& v) {
  for (CFLabel* l : labels) l->Accept(v);
  for (CFBitmap* b : normalBitmaps) b->Accept(v);
  for (CFBitmap* b : pressedBitmaps) b->Accept(v);
  for (CFActionList* l : actionLists) l->Accept(v);
  v.VisitButton(*this);
}

// The panel only: its label and bitmaps are not part of the image.
void CFPanel::Accept(Visitor& v) { v.VisitPanel(*this); }

// Labels are left out of this walk, so no visitor reaches them from here.
void CFMultiStateItem::Accept(Visitor& v) {
  for (CFBitmap* b : normalBitmaps) b->Accept(v);
  v.VisitMultiStateItem(*this);
}

void CFPage::AddItem(CFItem* item, Memory m) {
  if (!item) return;
  const std::uint8_t t = item->objectType();
  if (t == static_cast<std::uint8_t>(cf::ObjectType::FirmKey))
    firmKeys.push_back(item, m);
  else if (t != static_cast<std::uint8_t>(cf::ObjectType::HardKey))
    items.push_back(item, m);
}

void CFPage::Accept(Visitor& v) {
  const std::vector<CFPage*> chain = collectChain(this, v, "page");
  // With pages 1 -> 2 -> 3 the visitor sees 3, 2, 1, so a page's successor has been handled before
  // the page itself.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->AcceptOwn(v);
}

void CFPage::AcceptOwn(Visitor& v) {
  for (CFItem* i : items) i->Accept(v);
  for (CFItem* k : firmKeys) k->Accept(v);
  v.VisitPage(*this);
}

void CFModule::Accept(Visitor& v) {
  const std::vector<CFModule*> chain = collectChain(this, v, "module");
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->AcceptOwn(v);
}

void CFModule::AcceptOwn(Visitor& v) {
  if (name) name->Accept(v);
  if (icon) icon->Accept(v);
  if (actionList) actionList->Accept(v);
  if (firstPage) firstPage->Accept(v);
  if (extData) extData->Accept(v);
  for (CFItem* k : keys) k->Accept(v);
  v.VisitModule(*this);
}

void CFSegHeader::Accept(Visitor& v) { v.VisitSegHeader(*this); }
void CFSettings::Accept(Visitor& v) { v.VisitSettings(*this); }

void CFRoot::Accept(Visitor& v) {
  if (segHeader) segHeader->Accept(v);
  if (settings) settings->Accept(v);
  for (CFModule* m : chains)
    if (m) m->Accept(v);
  v.VisitCFRoot(*this);
}

}  // namespace tw4800::translator
