// Link clearing and safe deletion of targets, shared by the model's sources.
//
// An alias names its targets with plain pointers, so no alias may still name an object when it
// is deleted: its own death (or a later scan) would then touch freed memory. Clearing removes
// every alias of the document whose targets (those its alias type uses) lie in a set of
// objects, wherever that alias is, and resets stale pointers that its type does not use.
// Every removal path of the model (set removals, and destructors run outside one) first clears
// the aliases that name the subtree it deletes; nested deletions inside it skip the scan.
#pragma once

#include <unordered_set>
#include <vector>

class CDocBase;
class CFolder;
class CHardkey;
class CWidget;

namespace model_links {

using TargetSet = std::unordered_set<const void*>;

// Adds the object and everything below it (pages, their buttons, hard keys).
void CollectTargets(const CFolder* folder, TargetSet& targets);
void CollectTargets(const CWidget* widget, TargetSet& targets);
void CollectTargets(const CHardkey* hardkey, TargetSet& targets);

// Removes every alias in the document's folder tree, and in `extra` (a subtree that may not be
// in the tree yet), whose used targets lie in `targets`; nothing unless the document is an
// edition document.
void RemoveAliasesNaming(CDocBase* document, const TargetSet& targets, const CFolder* extra = nullptr);

// A deletion in progress on this thread. The outermost scope runs the clearing; the deletions
// nested inside it do not repeat it.
class DeletionScope {
 public:
  DeletionScope();
  ~DeletionScope();
  DeletionScope(const DeletionScope&) = delete;
  DeletionScope& operator=(const DeletionScope&) = delete;
  bool outer() const { return m_outer; }
  // Enters a scope that the caller leaves with Leave() (destructor chains).
  static bool EnterOuter();
  static void Leave();

 private:
  bool m_outer;
};

// Clears the aliases naming the objects (and everything below them) before they are deleted:
// one scan per document involved.
void PrepareDeletion(const CFolder* folder);
void PrepareDeletion(const CWidget* widget);
void PrepareDeletion(const CHardkey* hardkey);
void PrepareDeletion(const std::vector<CFolder*>& folders);
void PrepareDeletion(const std::vector<CWidget*>& widgets);
void PrepareDeletion(const std::vector<CHardkey*>& hardkeys);

}  // namespace model_links
