// Link clearing, and the safety net that keeps a deletion from leaving an alias pointing at a
// freed object.
//
// The clearing operations (CFolderDevice, CFolderPage, CWidgetButton and CHardkey ClearLinks)
// remove the aliases that their match rules name, scanning the document in a fixed order and
// stopping once the target's link count is 0. Callers clear a linked object before deleting
// it; deleting never scans the document by itself, except where an alias could otherwise be
// left naming the deleted object:
// - something in the deleted subtree still has a link count above 0: an alias whose targets
//   the match rules do not cover (read from a file with a device that does not hold its page,
//   button or key, or with a target missing), or a linked object deleted without clearing
//   (a live document emptied before a load);
// - the document holds aliases retargeted to another alias type, whose old pointers (never
//   cleared by their setters) no count covers.
#pragma once

#include <functional>
#include <unordered_set>
#include <vector>

class CActionAlias;
class CDocBase;
class CFolder;
class CHardkey;
class CWidget;

namespace model_links {

using TargetSet = std::unordered_set<const void*>;

// The alias scan of the clearing operations: visits the document's top-level folders in index
// order, the buttons of their pages and then their hard keys, and removes every alias that
// `match` accepts. When a removal leaves `count()` at 0, no further page and no later
// top-level folder is visited; the hard keys of the current one still are, unless the removal
// happened among them.
void ClearAliases(CDocBase* document, const std::function<bool(const CActionAlias&)>& match,
                  const std::function<int()>& count);

// An alias of the document changed its type while holding a target its new type does not use.
void NoteRetargetedAlias(CDocBase* document);
// The document is going away.
void ForgetDocument(const CDocBase* document);

// A deletion in progress on this thread. The outermost scope runs the safety net; the
// deletions nested inside it do not repeat it.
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

// The safety net before the objects (and everything below them) are deleted: removes the
// aliases that name them, when one may (see above).
void PrepareDeletion(const CFolder* folder);
void PrepareDeletion(const CWidget* widget);
void PrepareDeletion(const CHardkey* hardkey);
void PrepareDeletion(const std::vector<CFolder*>& folders);
void PrepareDeletion(const std::vector<CWidget*>& widgets);
void PrepareDeletion(const std::vector<CHardkey*>& hardkeys);

// The owning sets' deletions (folders, widgets, hard keys), each inside a deletion scope.

// Deletes the item at the index after the safety net; false outside the set.
template <typename T>
bool DeleteAt(std::vector<T*>& items, int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  DeletionScope scope;
  T* item = items[static_cast<size_t>(index)];
  if (scope.outer() && item) PrepareDeletion(item);
  items.erase(items.begin() + index);
  delete item;
  return true;
}

// Deletes every item without the safety net; the set is empty before the first goes.
template <typename T>
void DeleteEach(std::vector<T*>& items) {
  DeletionScope scope;
  std::vector<T*> gone;
  gone.swap(items);
  for (T* item : gone) delete item;
}

// Deletes every item after the safety net.
template <typename T>
void DeleteAllPrepared(std::vector<T*>& items) {
  DeletionScope scope;
  if (scope.outer()) PrepareDeletion(items);
  DeleteEach(items);
}

}  // namespace model_links
