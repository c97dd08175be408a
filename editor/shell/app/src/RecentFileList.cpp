/*
 * Keeps a most-recent-first list of paths in memory and copies it to and from the numbered keys
 * File1, File2 and so on of a settings store. Add and Remove change only the memory copy, so a
 * change lasts only once WriteList has run.
 */
#include "app/RecentFileList.h"

#include <algorithm>

#include "tw4800/settings_store.h"

CRecentFileList::CRecentFileList(std::filesystem::path store, int size) : m_store(std::move(store)), m_size(size) {}

std::string CRecentFileList::Get(int index) const {
  return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)] : std::string();
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  // Erasing first moves a repeated path to the front: adding C to A, B, C gives C, A, B.
  m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
  m_entries.insert(m_entries.begin(), path);
  if (int(m_entries.size()) > m_size) m_entries.resize(size_t(m_size));
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < int(m_entries.size())) m_entries.erase(m_entries.begin() + index);
}

void CRecentFileList::ReadList() {
  m_entries.clear();
  tw4800::SettingsStore store(m_store);
  for (int i = 1; i <= m_size; ++i)
    if (auto v = store.readString("File" + std::to_string(i)); v && !v->empty()) m_entries.push_back(*v);
}

bool CRecentFileList::WriteList() const {
  tw4800::SettingsStore store(m_store);
  bool ok = true;
  // Get returns an empty string past the end, which blanks the slots of removed entries; ReadList
  // skips those.
  for (int i = 1; i <= m_size; ++i) ok &= store.writeString("File" + std::to_string(i), Get(i - 1), true);
  return ok;
}
