// Selection slot: a device folder (borrowed).
#pragma once

class CFolderDevice;

namespace tw4800::editing {

class CCtrlDevice {
 public:
  virtual ~CCtrlDevice() = default;
  void SetFolderDevice(CFolderDevice* device) { m_pDevice = device; }
  CFolderDevice* GetFolderDevice() const { return m_pDevice; }
  void Clear() { m_pDevice = nullptr; }

 private:
  CFolderDevice* m_pDevice = nullptr;
};

}  // namespace tw4800::editing
