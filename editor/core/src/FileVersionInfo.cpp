/*
 * Answers requests for version texts from a constant table compiled into the program. The
 * constructor points the object at the table and records its size; the named getters go through
 * GetValue, which scans the entries in order and returns a copy of the matching text. A name the
 * table lacks gives an empty string, which is how GetComments gets its result.
 */
#include "core/FileVersionInfo.h"

#include "tw4800/settings_store.h"

namespace {

// The program's version block: the string table "\StringFileInfo\040904B0\".
struct VersionValue {
  const char* name;
  const char* text;
};
// ProductVersion comes from the shared constant, and CRegistry::KeyVersion names the settings key
// with it, so changing the constant moves the program to another settings file. FileVersion is a
// separate literal.
constexpr VersionValue kStringTable[] = {
    {"CompanyName", "Delvian"},
    {"FileDescription", "TW4800 Setup"},
    {"FileVersion", "1, 3, 6, 0"},
    {"InternalName", "TW4800Setup"},
    {"LegalCopyright", "Copyright (C) Delvian. All rights reserved."},
    {"OriginalFilename", "TW4800Setup.exe"},
    {"ProductName", "TW4800 Setup"},
    {"ProductVersion", tw4800::kProductVersion},
    {"SpecialBuild", "Baseline: BL_7887_I7_6"},
};

}  // namespace

CFileVersionInfo::CFileVersionInfo() : m_strFileName("TW4800 Setup") { ReadVersionInfo(); }

CFileVersionInfo::~CFileVersionInfo() {
  m_pBlock = nullptr;
  m_nSize = 0;
}

bool CFileVersionInfo::ReadVersionInfo() {
  m_pBlock = kStringTable;
  // The size is in bytes, not entries; GetValue divides by sizeof(VersionValue) to get the 9
  // entries back.
  m_nSize = sizeof kStringTable;
  return true;
}

std::string CFileVersionInfo::GetValue(const std::string& name) const {
  if (!m_pBlock) return {};
  const auto* table = static_cast<const VersionValue*>(m_pBlock);
  const size_t count = m_nSize / sizeof(VersionValue);
  for (size_t i = 0; i < count; ++i) {
    // Compares the characters exactly, case included: "productname" finds nothing.
    if (name == table[i].name) return table[i].text;
  }
  return {};
}

std::string CFileVersionInfo::GetProductName() const { return GetValue("ProductName"); }
std::string CFileVersionInfo::GetProductVersion() const { return GetValue("ProductVersion"); }
std::string CFileVersionInfo::GetLegalCopyright() const { return GetValue("LegalCopyright"); }
std::string CFileVersionInfo::GetComments() const { return GetValue("Comments"); }
std::string CFileVersionInfo::GetSpecialBuild() const { return GetValue("SpecialBuild"); }
std::string CFileVersionInfo::GetFileDescription() const { return GetValue("FileDescription"); }
std::string CFileVersionInfo::GetFileVersion() const { return GetValue("FileVersion"); }
std::string CFileVersionInfo::GetInternalName() const { return GetValue("InternalName"); }
std::string CFileVersionInfo::GetOriginalFilename() const { return GetValue("OriginalFilename"); }
std::string CFileVersionInfo::GetCompanyName() const { return GetValue("CompanyName"); }
