/*
 * Removes aliases that name model objects, either on request by a match rule or as a safety net
 * just before those objects are deleted. A clearing scan walks the document and stops by link
 * count. The safety net gathers the addresses of everything about to go, uses link counts and the
 * set of documents with retargeted aliases to decide whether a scan is needed, and then scrubs the
 * action lists. A per-thread depth lets only the outermost deletion scan, while a mutex guards the
 * document set, which all threads share.
 */
#include "Links.h"

#include <algorithm>
#include <mutex>

#include "model/Action.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "model/Widget.h"

// Access to an alias's target pointers for the safety net.
struct CAliasAccess {
  // Resets the pointers that the alias type does not use (left by a retargeting).
  static void ResetUnusedTargets(CActionAlias* alias) {
    const int type = alias->m_iAliasType;
    // A jump, for example, keeps its device and page and loses its button and key pointers.
    if (type != kAliasJump && type != kAliasButtonLink) alias->m_pFolderPage = nullptr;
    if (type != kAliasButtonLink) alias->m_pWidgetButton = nullptr;
    if (type != kAliasHardkeyLink) alias->m_pHardkey = nullptr;
    if (type != kAliasJump && type != kAliasButtonLink && type != kAliasHardkeyLink) alias->m_pFolderDevice = nullptr;
  }

  // True when a target that the alias type uses lies in `targets`.
  static bool NamesAny(const CActionAlias* alias, const model_links::TargetSet& targets) {
    auto in = [&](const void* p) { return p && targets.count(p) != 0; };
    const void* device = alias->m_pFolderDevice;
    // The target set holds untyped addresses that were inserted as CFolder and CWidget pointers.
    // Casting to the same base first keeps the comparison valid even where a derived object's
    // address differs from its base's.
    const void* page = static_cast<const CFolder*>(alias->m_pFolderPage);
    const void* button = static_cast<const CWidget*>(alias->m_pWidgetButton);
    const void* key = alias->m_pHardkey;
    // Only pointers in use by the current type count. A hard-key alias with an old page pointer
    // into the targets is not a match; scrub keeps it and can reset that pointer.
    switch (alias->m_iAliasType) {
      case kAliasJump:
        return in(device) || in(page);
      case kAliasButtonLink:
        return in(device) || in(page) || in(button);
      case kAliasHardkeyLink:
        return in(device) || in(key);
      default:
        return false;
    }
  }
};

namespace model_links {
namespace {

// Above 0 while a deletion is running on this thread.
thread_local int t_deletionDepth = 0;

CActionAlias* aliasOf(CAction* action) {
  return action && action->GetActionType() == kActionAlias ? dynamic_cast<CActionAlias*>(action) : nullptr;
}

// ---- the clearing scan ----

// Removes the matching aliases of one action list; true when a removal left the count at 0.
template <class Holder>
bool removeMatching(Holder* holder, const std::function<bool(const CActionAlias&)>& match,
                    const std::function<int()>& count) {
  int i = 0;
  // The size is read again on each pass because removals shrink the list. With matches at 0 and 1
  // and a link count of 2, both are removed at i = 0, and the second removal returns true.
  while (i < holder->GetNrOfActions()) {
    CActionAlias* alias = aliasOf(holder->GetAction(i));
    if (alias && match(*alias)) {
      holder->RemoveAction(i);  // its counts come back; the next action moves into place i
      if (count() == 0) return true;
      continue;
    }
    ++i;
  }
  return false;
}

// ---- the safety net ----

std::mutex g_retargetedMutex;
// Keyed by address, so a document must be forgotten when it goes away, or a later one at the same
// address would inherit its mark.
std::unordered_set<const CDocBase*> g_retargeted;

bool mayHoldStaleTargets(const CDocBase* document) {
  std::lock_guard lock(g_retargetedMutex);
  return g_retargeted.count(document) != 0;
}

// Removes the aliases of one action list that name a target; with `resetStale`, resets the
// unused pointers of the others.
template <class Holder>
void scrub(Holder* holder, const TargetSet& targets, bool resetStale) {
  int i = 0;
  while (i < holder->GetNrOfActions()) {
    if (CActionAlias* alias = aliasOf(holder->GetAction(i))) {
      if (CAliasAccess::NamesAny(alias, targets)) {
        holder->RemoveAction(i);
        continue;
      }
      if (resetStale) CAliasAccess::ResetUnusedTargets(alias);
    }
    ++i;
  }
}

// Descends to any depth, unlike ClearAliases. The child counts can be read once because scrubbing
// removes actions, not widgets, folders or keys.
void scrubFolder(CFolder* folder, const TargetSet& targets, bool resetStale) {
  if (auto* page = dynamic_cast<CFolderPage*>(folder)) {
    const int n = page->GetNrOfWidgets();
    for (int w = 0; w < n; ++w)
      if (auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(w))) scrub(button, targets, resetStale);
  }
  const int children = folder->GetNrOfFolders();
  for (int c = 0; c < children; ++c)
    if (CFolder* child = folder->GetFolder(c)) scrubFolder(child, targets, resetStale);
  const int keys = folder->GetNrOfHardkeys();
  for (int k = 0; k < keys; ++k)
    if (CHardkey* key = folder->GetHardkey(k)) scrub(key, targets, resetStale);
}

// Adds the object and everything below it; true when one of them has a link count above 0.
bool collect(const CFolder* folder, TargetSet& targets);
bool collect(const CWidget* widget, TargetSet& targets) {
  if (!widget) return false;
  targets.insert(widget);
  return widget->IsLinked() > 0;
}
bool collect(const CHardkey* key, TargetSet& targets) {
  if (!key) return false;
  targets.insert(key);
  return key->IsLinked() > 0;
}
bool collect(const CFolder* folder, TargetSet& targets) {
  if (!folder) return false;
  targets.insert(folder);
  bool linked = folder->IsLinked() > 0;
  if (auto* page = dynamic_cast<const CFolderPage*>(folder)) {
    const int n = page->GetNrOfWidgets();
    // The call stands left of the || on purpose: with the operands swapped, the first linked
    // object would stop the rest from being added to the targets.
    for (int w = 0; w < n; ++w) linked = collect(page->GetWidget(w), targets) || linked;
  }
  const int children = folder->GetNrOfFolders();
  for (int c = 0; c < children; ++c) linked = collect(folder->GetFolder(c), targets) || linked;
  const int keys = folder->GetNrOfHardkeys();
  for (int k = 0; k < keys; ++k) linked = collect(folder->GetHardkey(k), targets) || linked;
  return linked;
}

// Scans the document (and the subtrees being deleted, which may not be in its tree) when an
// alias may still name one of the targets.
template <class T>
void prepare(CDocBase* document, const std::vector<const T*>& subtrees) {
  if (!IsEditionDocument(document)) return;
  TargetSet targets;
  bool linked = false;
  for (const T* e : subtrees) linked = collect(e, targets) || linked;
  const bool stale = mayHoldStaleTargets(document);
  // With no linked object and no retargeted alias, nothing can name the targets, and the full scan
  // is spared.
  if (!linked && !stale) return;
  // A subtree that is also in the document's tree is visited again by the loop below, which then
  // finds nothing left to remove in it.
  if constexpr (std::is_same_v<T, CFolder>)
    for (const T* e : subtrees) scrubFolder(const_cast<CFolder*>(e), targets, stale);
  const int n = document->GetNrOfFolders();
  for (int i = 0; i < n; ++i)
    if (CFolder* top = document->GetFolder(i)) scrubFolder(top, targets, stale);
  // The mark is dropped only after the whole document has had its unused pointers reset.
  if (stale) {
    std::lock_guard lock(g_retargetedMutex);
    g_retargeted.erase(document);
  }
}

template <class T>
void prepareAll(const std::vector<T*>& elements) {
  // Each scan covers one document, so the elements are grouped by document first. Three items from
  // documents A, A and B give two scans, one with two targets and one with a single target. Null
  // items are skipped.
  std::vector<CDocBase*> docs;
  for (T* e : elements)
    if (e && std::find(docs.begin(), docs.end(), e->GetDocument()) == docs.end()) docs.push_back(e->GetDocument());
  for (CDocBase* d : docs) {
    std::vector<const T*> mine;
    for (T* e : elements)
      if (e && e->GetDocument() == d) mine.push_back(e);
    prepare(d, mine);
  }
}

}  // namespace

void ClearAliases(CDocBase* document, const std::function<bool(const CActionAlias&)>& match,
                  const std::function<int()>& count) {
  if (!IsEditionDocument(document)) return;
  const int tops = document->GetNrOfFolders();
  for (int t = 0; t < tops; ++t) {
    CFolder* top = document->GetFolder(t);
    if (!top) continue;
    bool zero = false;
    // Only pages directly below a top-level folder are searched; folders further down are not
    // entered.
    const int pages = top->GetNrOfFolders();
    for (int p = 0; p < pages && !zero; ++p) {
      auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p));
      if (!page) continue;
      const int widgets = page->GetNrOfWidgets();
      for (int w = 0; w < widgets && !zero; ++w) {
        CWidget* widget = page->GetWidget(w);
        if (!widget || widget->GetWidgetType() != kWidgetButton) continue;
        if (auto* button = dynamic_cast<CWidgetButton*>(widget)) zero = removeMatching(button, match, count);
      }
    }
    const int keys = top->GetNrOfHardkeys();
    for (int k = 0; k < keys; ++k)
      if (CHardkey* key = top->GetHardkey(k); key && removeMatching(key, match, count)) return;
    if (zero) return;
  }
}

void NoteRetargetedAlias(CDocBase* document) {
  if (!document) return;
  std::lock_guard lock(g_retargetedMutex);
  g_retargeted.insert(document);
}

void ForgetDocument(const CDocBase* document) {
  std::lock_guard lock(g_retargetedMutex);
  g_retargeted.erase(document);
}

// m_outer is set before the depth rises: the first scope reads 0 and is outer, and one nested in
// it reads 1 and is not.
DeletionScope::DeletionScope() : m_outer(t_deletionDepth == 0) { ++t_deletionDepth; }
DeletionScope::~DeletionScope() { --t_deletionDepth; }

// A caller that gets false must not call Leave, as that would lower the depth of the scope it is
// nested in.
bool DeletionScope::EnterOuter() {
  if (t_deletionDepth != 0) return false;
  t_deletionDepth = 1;
  return true;
}

void DeletionScope::Leave() { --t_deletionDepth; }

void PrepareDeletion(const CFolder* folder) {
  if (folder) prepare<CFolder>(folder->GetDocument(), {folder});
}
void PrepareDeletion(const CWidget* widget) {
  if (widget) prepare<CWidget>(widget->GetDocument(), {widget});
}
void PrepareDeletion(const CHardkey* hardkey) {
  if (hardkey) prepare<CHardkey>(hardkey->GetDocument(), {hardkey});
}
void PrepareDeletion(const std::vector<CFolder*>& folders) { prepareAll(folders); }
void PrepareDeletion(const std::vector<CWidget*>& widgets) { prepareAll(widgets); }
void PrepareDeletion(const std::vector<CHardkey*>& hardkeys) { prepareAll(hardkeys); }

}  // namespace model_links
