// Selection slot: the home folder (borrowed). An opened document's home folder is a folder of
// type 0 of whatever class, hence a CFolder.
#pragma once

class CFolder;

namespace tw4800::editing {

class CCtrlHome {
 public:
  virtual ~CCtrlHome() = default;
  void SetFolderHome(CFolder* home) { m_pHome = home; }
  CFolder* GetFolderHome() const { return m_pHome; }
  void Clear() { m_pHome = nullptr; }

 private:
  CFolder* m_pHome = nullptr;
};

}  // namespace tw4800::editing
