// The program's version block, compiled in.
#pragma once

#include <string>

// Reads the string values of the program's own version block (language US English, Unicode
// code page). The block is part of the program, so the reading cannot fail; a value the block
// does not carry reads as an empty text.
class CFileVersionInfo {
 public:
  CFileVersionInfo();
  virtual ~CFileVersionInfo();

  std::string GetProductName() const;      // "TW4800 Setup"
  std::string GetProductVersion() const;   // "1, 3, 6, 0"
  std::string GetLegalCopyright() const;
  std::string GetComments() const;         // empty: the block has none
  std::string GetSpecialBuild() const;     // "Baseline: BL_7887_I7_6"
  // The other texts of the block.
  std::string GetFileDescription() const;  // "TW4800 Setup"
  std::string GetFileVersion() const;      // "1, 3, 6, 0"
  std::string GetInternalName() const;     // "TW4800Setup"
  std::string GetOriginalFilename() const; // "TW4800Setup.exe"
  std::string GetCompanyName() const;      // "Delvian"

  // Any value of the string table by name; empty when absent.
  std::string GetValue(const std::string& name) const;

 private:
  bool ReadVersionInfo();
  std::string m_strFileName;
  const void* m_pBlock = nullptr;
  unsigned m_nSize = 0;
};
