// Owning, ordered set of folder view objects.
#pragma once

#include <memory>
#include <vector>

namespace tw4800::editing {

class CViewFolder;

class CViewFolderSet {
 public:
  CViewFolderSet();
  ~CViewFolderSet();
  CViewFolderSet(const CViewFolderSet&) = delete;
  CViewFolderSet& operator=(const CViewFolderSet&) = delete;

  // Takes ownership; returns the index, -1 for null.
  int AddFolder(std::unique_ptr<CViewFolder> folder);
  // Deletes the element and closes the gap; false outside 0 to count - 1.
  bool RemoveFolder(int index);
  void RemoveAllFolders();
  CViewFolder* GetFolder(int index) const;  // null outside the range
  int GetNrOfFolders() const { return static_cast<int>(m_folders.size()); }

 private:
  std::vector<std::unique_ptr<CViewFolder>> m_folders;
};

}  // namespace tw4800::editing
