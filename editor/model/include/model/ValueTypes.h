// Small value types of the configuration model: database ids, infrared code bytes, built-in
// device functions, sizes, and the unit conversions of the stored values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A point in pixels.
struct CPoint {
  int x = 0;
  int y = 0;
  bool operator==(const CPoint&) const = default;
};

class CDeviceID {
 public:
  CDeviceID();
  CDeviceID(const CDeviceID& device);
  virtual ~CDeviceID();
  CDeviceID& operator=(const CDeviceID& device);
  int GetDeviceId() const;
  void SetDeviceId(int id);

 private:
  int m_iDeviceId;
};

class CBrandID {
 public:
  CBrandID();
  CBrandID(const CBrandID& brand);
  virtual ~CBrandID();
  CBrandID& operator=(const CBrandID& brand);
  int GetBrandId() const;
  void SetBrandId(int id);

 private:
  int m_iBrandId;
};

class CCodeSetID {
 public:
  CCodeSetID();
  CCodeSetID(const CCodeSetID& codeSet);
  virtual ~CCodeSetID();
  CCodeSetID& operator=(const CCodeSetID& codeSet);
  int GetCodeSetId() const;
  void SetCodeSetId(int id);

 private:
  int m_iCodeSetId;
};

class CFunctionID {
 public:
  CFunctionID();
  CFunctionID(const CFunctionID& function);
  virtual ~CFunctionID();
  CFunctionID& operator=(const CFunctionID& function);
  int GetFunctionId() const;
  void SetFunctionId(int id);

 private:
  int m_iFunctionId;
};

// Empty placeholders carried by CExtendedData.
class CChannelID {
 public:
  CChannelID();
  CChannelID(const CChannelID& channel);
  virtual ~CChannelID();
  CChannelID& operator=(const CChannelID& channel);
};

class CExtenderID {
 public:
  CExtenderID();
  CExtenderID(const CExtenderID& extender);
  virtual ~CExtenderID();
  CExtenderID& operator=(const CExtenderID& extender);
};

// A device folder's tie to the IR-code database.
class CExtendedData {
 public:
  CExtendedData();
  CExtendedData(const CExtendedData& data);
  virtual ~CExtendedData();
  CExtendedData& operator=(const CExtendedData& data);

  CDeviceID GetDeviceId() const;
  CBrandID GetBrandId() const;
  CCodeSetID GetCodeSetId() const;
  void SetDeviceId(CDeviceID device);
  void SetBrandId(CBrandID brand);
  void SetCodeSetId(CCodeSetID codeSet);
  // True when device, brand and code set are all set (not -1).
  bool IsValid() const;

 private:
  CDeviceID m_DeviceID;
  CBrandID m_BrandID;
  CCodeSetID m_CodeSetID;
  CChannelID m_ChannelID;
  CExtenderID m_ExtenderID;
};

// The bytes of an infrared code, in sending order.
class CCode {
 public:
  CCode();
  CCode(const CCode& code);
  virtual ~CCode();
  CCode& operator=(const CCode& code);

  int GetNrOfCodeElements() const;
  // Appends a byte and returns its index.
  int AddCodeElement(std::uint8_t element);
  // The byte at the index; 0 outside the code.
  std::uint8_t GetCodeElement(int index) const;
  void RemoveAllCodeElements();

 private:
  void CopyFolders(const CCode& code);
  std::vector<std::uint8_t> m_elements;
};

// One built-in device function of the edition: display name and number.
class CGID {
 public:
  CGID();
  CGID(const CGID& gid);
  virtual ~CGID();
  CGID& operator=(const CGID& gid);

  void SetGID(int gid);
  int GetGID() const;
  void SetName(std::string name);
  std::string GetName() const;

 private:
  std::string m_strName;
  int m_iGID;
};

// Height and width in pixels, -1 when unset.
class CDimension {
 public:
  CDimension();
  CDimension(const CDimension& dimension);
  virtual ~CDimension();
  CDimension& operator=(const CDimension& dimension);

  int GetHeight() const;
  int GetWidth() const;
  void SetHeight(int height);
  void SetWidth(int width);

 private:
  int m_iHeight;
  int m_iWidth;
};

// Unit conversions of stored values, rounding to the nearest unit (0.7 s is 700 ms, not 699;
// 1.3 s is 13 tenths). Values beyond the int range saturate; NaN gives 0.
int SecondsToMilliseconds(double seconds);
int SecondsToTenths(double seconds);
