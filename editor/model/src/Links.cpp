#include "Links.h"

#include <algorithm>

#include "model/Action.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "model/Widget.h"

// Access to an alias's target pointers for resetting stale ones.
struct CAliasAccess {
  static void ResetUnusedTargets(CActionAlias* alias, const model_links::TargetSet& targets) {
    auto dead = [&](const void* p) { return p && targets.count(p) != 0; };
    const int type = alias->m_iAliasType;
    const bool usesPage = type == kAliasJump || type == kAliasButtonLink;
    const bool usesButton = type == kAliasButtonLink;
    const bool usesKey = type == kAliasHardkeyLink;
    const bool usesDevice = type == kAliasJump || type == kAliasButtonLink || type == kAliasHardkeyLink;
    if (!usesPage && dead(static_cast<const CFolder*>(alias->m_pFolderPage))) alias->m_pFolderPage = nullptr;
    if (!usesButton && dead(static_cast<const CWidget*>(alias->m_pWidgetButton))) alias->m_pWidgetButton = nullptr;
    if (!usesKey && dead(alias->m_pHardkey)) alias->m_pHardkey = nullptr;
    if (!usesDevice && dead(alias->m_pFolderDevice)) alias->m_pFolderDevice = nullptr;
  }

  // True when a target that the alias type uses lies in `targets`.
  static bool NamesAny(const CActionAlias* alias, const model_links::TargetSet& targets) {
    auto in = [&](const void* p) { return p && targets.count(p) != 0; };
    const void* device = alias->m_pFolderDevice;
    const void* page = static_cast<const CFolder*>(alias->m_pFolderPage);
    const void* button = static_cast<const CWidget*>(alias->m_pWidgetButton);
    const void* key = alias->m_pHardkey;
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

thread_local int t_deletionDepth = 0;

// Removes the aliases of one action list that name a target; resets stale pointers of the rest.
template <class Holder>
void scrub(Holder* holder, const TargetSet& targets) {
  int i = 0;
  while (i < holder->GetNrOfActions()) {
    CAction* action = holder->GetAction(i);
    auto* alias = action && action->GetActionType() == kActionAlias ? dynamic_cast<CActionAlias*>(action)
                                                                     : nullptr;
    if (alias) {
      if (CAliasAccess::NamesAny(alias, targets)) {
        holder->RemoveAction(i);  // the next action moves into place i
        continue;
      }
      CAliasAccess::ResetUnusedTargets(alias, targets);
    }
    ++i;
  }
}

void scrubFolder(CFolder* folder, const TargetSet& targets) {
  if (auto* page = dynamic_cast<CFolderPage*>(folder)) {
    const int n = page->GetNrOfWidgets();
    for (int w = 0; w < n; ++w)
      if (auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(w))) scrub(button, targets);
  }
  const int children = folder->GetNrOfFolders();
  for (int c = 0; c < children; ++c)
    if (CFolder* child = folder->GetFolder(c)) scrubFolder(child, targets);
  const int keys = folder->GetNrOfHardkeys();
  for (int k = 0; k < keys; ++k)
    if (CHardkey* key = folder->GetHardkey(k)) scrub(key, targets);
}

}  // namespace

void CollectTargets(const CFolder* folder, TargetSet& targets) {
  if (!folder) return;
  targets.insert(folder);
  if (auto* page = dynamic_cast<const CFolderPage*>(folder)) {
    const int n = page->GetNrOfWidgets();
    for (int w = 0; w < n; ++w) CollectTargets(page->GetWidget(w), targets);
  }
  const int children = folder->GetNrOfFolders();
  for (int c = 0; c < children; ++c) CollectTargets(folder->GetFolder(c), targets);
  const int keys = folder->GetNrOfHardkeys();
  for (int k = 0; k < keys; ++k) CollectTargets(folder->GetHardkey(k), targets);
}

void CollectTargets(const CWidget* widget, TargetSet& targets) {
  if (widget) targets.insert(widget);
}

void CollectTargets(const CHardkey* hardkey, TargetSet& targets) {
  if (hardkey) targets.insert(hardkey);
}

void RemoveAliasesNaming(CDocBase* document, const TargetSet& targets, const CFolder* extra) {
  if (targets.empty() || !IsEditionDocument(document)) return;
  if (extra) scrubFolder(const_cast<CFolder*>(extra), targets);
  const int n = document->GetNrOfFolders();
  for (int i = 0; i < n; ++i)
    if (CFolder* top = document->GetFolder(i)) scrubFolder(top, targets);
}

DeletionScope::DeletionScope() : m_outer(t_deletionDepth == 0) { ++t_deletionDepth; }
DeletionScope::~DeletionScope() { --t_deletionDepth; }

bool DeletionScope::EnterOuter() {
  if (t_deletionDepth != 0) return false;
  t_deletionDepth = 1;
  return true;
}

void DeletionScope::Leave() { --t_deletionDepth; }

namespace {
template <class T>
void prepareAll(const std::vector<T*>& elements, bool extraWalk) {
  std::vector<CDocBase*> docs;
  TargetSet targets;
  for (T* e : elements) {
    if (!e) continue;
    CollectTargets(e, targets);
    CDocBase* d = e->GetDocument();
    if (std::find(docs.begin(), docs.end(), d) == docs.end()) docs.push_back(d);
  }
  for (CDocBase* d : docs) {
    if (!IsEditionDocument(d)) continue;
    if constexpr (std::is_same_v<T, CFolder>) {
      if (extraWalk)
        for (T* e : elements)
          if (e) scrubFolder(e, targets);
    }
    RemoveAliasesNaming(d, targets);
  }
}
}  // namespace

void PrepareDeletion(const CFolder* folder) {
  if (!folder) return;
  TargetSet targets;
  CollectTargets(folder, targets);
  RemoveAliasesNaming(folder->GetDocument(), targets, folder);
}

void PrepareDeletion(const CWidget* widget) {
  if (!widget) return;
  RemoveAliasesNaming(widget->GetDocument(), TargetSet{widget});
}

void PrepareDeletion(const CHardkey* hardkey) {
  if (!hardkey) return;
  RemoveAliasesNaming(hardkey->GetDocument(), TargetSet{hardkey});
}

void PrepareDeletion(const std::vector<CFolder*>& folders) { prepareAll(folders, true); }
void PrepareDeletion(const std::vector<CWidget*>& widgets) { prepareAll(widgets, false); }
void PrepareDeletion(const std::vector<CHardkey*>& hardkeys) { prepareAll(hardkeys, false); }

}  // namespace model_links
