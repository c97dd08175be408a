/*
 * Owns folder views in an indexed list; indexes out of range give false or null instead of an
 * error.
 */
#include "editing/ViewFolderSet.h"

#include "EditTrace.h"
#include "editing/ViewFolder.h"

namespace tw4800::editing {

CViewFolderSet::CViewFolderSet() = default;
CViewFolderSet::~CViewFolderSet() = default;

int CViewFolderSet::AddFolder(std::unique_ptr<CViewFolder> folder) {
  Trace("CViewFolderSet::AddFolder(CViewFolder folder)");
  if (!folder) return -1;
  m_folders.push_back(std::move(folder));
  return GetNrOfFolders() - 1;
}

bool CViewFolderSet::RemoveFolder(int index) {
  Trace("CViewFolderSet::RemoveFolder(int iIndex)");
  if (index < 0 || index >= GetNrOfFolders()) return false;
  // Later folders move down by one, so indexes kept by callers go stale: after removing 1 of
  // three, the old 2 is 1.
  m_folders.erase(m_folders.begin() + index);
  return true;
}

void CViewFolderSet::RemoveAllFolders() {
  Trace("CViewFolderSet::RemoveAllFolders");
  m_folders.clear();
}

// The set keeps ownership of what it returns.
CViewFolder* CViewFolderSet::GetFolder(int index) const {
  if (index < 0 || index >= GetNrOfFolders()) return nullptr;
  return m_folders[static_cast<size_t>(index)].get();
}

}  // namespace tw4800::editing
