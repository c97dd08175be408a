// The recent-file list of the File menu: at most four paths, newest first, kept in the user's
// profile ("Recent File List" beside the settings: File1 to File4).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CRecentFileList {
 public:
  CRecentFileList(std::filesystem::path store, int size);
  int GetSize() const { return m_size; }
  // The entry at the index; empty when none.
  std::string Get(int index) const;
  std::vector<std::string> Entries() const { return m_entries; }
  // Puts the path first (an equal entry moves up); the list keeps its size.
  void Add(const std::string& path);
  void Remove(int index);
  // Reads and writes the profile.
  void ReadList();
  bool WriteList() const;

 private:
  std::filesystem::path m_store;
  int m_size;
  std::vector<std::string> m_entries;
};
