/*
 * Implements small value types for ids, code bytes, names and sizes, plus conversions from seconds
 * to integer units. Four id classes share one macro-generated body and use -1 for "not set", which
 * CExtendedData relies on to decide whether it is valid. Getters return copies, so a nested id is
 * changed by setting a whole new one. The conversions go through one rounding helper that keeps
 * results inside the int range.
 */
#include "model/ValueTypes.h"

#include <cmath>
#include <limits>

#include "core/TraceLog.h"

using tw4800::editor::Trace;

// ---- id classes ----
#define TW_ID_CLASS(Class, Getter, Setter, member, argname)                          \
  Class::Class() : member(-1) { Trace(#Class "::" #Class); }                         \
  Class::Class(const Class& other) : member(other.member) {                         \
    Trace(#Class "::" #Class "(const " #Class " &" argname ")");                      \
  }                                                                                  \
  Class::~Class() {                                                                  \
    Trace(#Class "::~" #Class);                                                      \
    member = -1;                                                                     \
  }                                                                                  \
  Class& Class::operator=(const Class& other) {                                     \
    Trace(#Class "::operator =");                                                    \
    if (this != &other) member = other.member;                                       \
    return *this;                                                                    \
  }                                                                                  \
  int Class::Getter() const {                                                        \
    Trace(#Class "::" #Getter);                                                      \
    return member;                                                                   \
  }                                                                                  \
  void Class::Setter(int id) {                                                       \
    Trace(#Class "::" #Setter);                                                      \
    member = id;                                                                     \
  }

// Each line expands to a full class body, with the trace texts built from the class and method
// names. The last argument appears only in the copy constructor's trace, here as
// "CDeviceID::CDeviceID(const CDeviceID &device)".
TW_ID_CLASS(CDeviceID, GetDeviceId, SetDeviceId, m_iDeviceId, "device")
TW_ID_CLASS(CBrandID, GetBrandId, SetBrandId, m_iBrandId, "brand")
TW_ID_CLASS(CCodeSetID, GetCodeSetId, SetCodeSetId, m_iCodeSetId, "codeset")
TW_ID_CLASS(CFunctionID, GetFunctionId, SetFunctionId, m_iFunctionId, "function")
#undef TW_ID_CLASS

CChannelID::CChannelID() { Trace("CChannelID::CChannelID"); }
// Nothing is taken from the source, which is why the parameter has no name; copying and assigning
// only leave a trace. CExtenderID below behaves the same way.
CChannelID::CChannelID(const CChannelID&) { Trace("CChannelID::CChannelID(const CChannelID &channel)"); }
CChannelID::~CChannelID() { Trace("CChannelID::~CChannelID"); }
CChannelID& CChannelID::operator=(const CChannelID&) {
  Trace("CChannelID::operator =");
  return *this;
}

CExtenderID::CExtenderID() { Trace("CExtenderID::CExtenderID"); }
CExtenderID::CExtenderID(const CExtenderID&) {
  Trace("CExtenderID::CExtenderID(const CExtenderID &extender)");
}
CExtenderID::~CExtenderID() { Trace("CExtenderID::~CExtenderID"); }
CExtenderID& CExtenderID::operator=(const CExtenderID&) {
  Trace("CExtenderID::operator =");
  return *this;
}

// ---- CExtendedData ----
CExtendedData::CExtendedData() { Trace("CExtendedData::CExtendedData"); }

CExtendedData::CExtendedData(const CExtendedData& data)
    : m_DeviceID(data.m_DeviceID),
      m_BrandID(data.m_BrandID),
      m_CodeSetID(data.m_CodeSetID),
      m_ChannelID(data.m_ChannelID),
      m_ExtenderID(data.m_ExtenderID) {
  Trace("CExtendedData::CExtendedData(const CExtendedData &data)");
}

CExtendedData::~CExtendedData() { Trace("CExtendedData::~CExtendedData"); }

CExtendedData& CExtendedData::operator=(const CExtendedData& data) {
  Trace("CExtendedData::operator=");
  if (this != &data) {
    m_DeviceID = data.m_DeviceID;
    m_BrandID = data.m_BrandID;
    m_CodeSetID = data.m_CodeSetID;
    m_ChannelID = data.m_ChannelID;
    m_ExtenderID = data.m_ExtenderID;
  }
  return *this;
}

// Returns a copy, so calling SetDeviceId on the result does not change this object.
CDeviceID CExtendedData::GetDeviceId() const {
  Trace("CExtendedData::GetDeviceId");
  return m_DeviceID;
}
CBrandID CExtendedData::GetBrandId() const {
  Trace("CExtendedData::GetBrandId");
  return m_BrandID;
}
CCodeSetID CExtendedData::GetCodeSetId() const {
  Trace("CExtendedData::GetCodeSetId");
  return m_CodeSetID;
}
void CExtendedData::SetDeviceId(CDeviceID device) {
  Trace("CExtendedData::SetDeviceId");
  m_DeviceID = device;
}
void CExtendedData::SetBrandId(CBrandID brand) {
  Trace("CExtendedData::SetBrandId");
  m_BrandID = brand;
}
void CExtendedData::SetCodeSetId(CCodeSetID codeSet) {
  Trace("CExtendedData::SetCodeSetId");
  m_CodeSetID = codeSet;
}
// Brand, device and code set must all be set; channel and extender play no part. Brand 5 and
// device 0 with code set -1 is invalid, and since only -1 means unset, device 0 counts as set.
bool CExtendedData::IsValid() const {
  Trace("CExtendedData::IsValid");
  return m_BrandID.GetBrandId() != -1 && m_DeviceID.GetDeviceId() != -1 &&
         m_CodeSetID.GetCodeSetId() != -1;
}

// ---- CCode ----
CCode::CCode() { Trace("CCode::CCode"); }

CCode::CCode(const CCode& code) {
  Trace("CCode(const CCode &code)");
  CopyFolders(code);
}

CCode::~CCode() {
  Trace("CCode::~CCode");
  m_elements.clear();
}

CCode& CCode::operator=(const CCode& code) {
  Trace("CCode::operator =");
  // The self check is essential: CopyFolders empties the target before reading the source, so
  // assigning an object to itself would lose its bytes.
  if (this != &code) CopyFolders(code);
  return *this;
}

// Replaces the whole byte sequence. Reserving the source's size up front avoids reallocations
// during the loop.
void CCode::CopyFolders(const CCode& code) {
  Trace("CCode::CopyFolders(...)");
  m_elements.clear();
  m_elements.reserve(code.m_elements.size());
  for (std::uint8_t b : code.m_elements) m_elements.push_back(b);
}

int CCode::GetNrOfCodeElements() const {
  Trace("CCode::GetNrOfCodeElements");
  return static_cast<int>(m_elements.size());
}

// Returns the index of the new byte, so the first one added gives 0.
int CCode::AddCodeElement(std::uint8_t element) {
  Trace("CCode::AddCodeElement");
  m_elements.push_back(element);
  return static_cast<int>(m_elements.size()) - 1;
}

// An index outside the sequence yields 0, which a stored byte can also be. Callers that need to
// tell the two apart check against GetNrOfCodeElements.
std::uint8_t CCode::GetCodeElement(int index) const {
  Trace("CCode::GetCodeElement");
  if (index < 0 || index >= static_cast<int>(m_elements.size())) return 0;
  return m_elements[static_cast<size_t>(index)];
}

void CCode::RemoveAllCodeElements() {
  Trace("CCode::RemoveAllCodeElements");
  // Swapping with an empty temporary gives the memory back as well, whereas clear() would keep the
  // capacity.
  std::vector<std::uint8_t>().swap(m_elements);
}

// ---- CGID ----
CGID::CGID() : m_iGID(0) { Trace("CGID::CGID"); }
CGID::CGID(const CGID& gid) : m_strName(gid.m_strName), m_iGID(gid.m_iGID) {
  Trace("CGID::CGID(const CGID &gid)");
}
CGID::~CGID() { Trace("CGID::~CGID"); }
CGID& CGID::operator=(const CGID& gid) {
  Trace("CGID::operator =");
  if (this != &gid) {
    m_iGID = gid.m_iGID;
    m_strName = gid.m_strName;
  }
  return *this;
}
void CGID::SetGID(int gid) {
  Trace("CGID::SetGID");
  m_iGID = gid;
}
// Gives 0 until SetGID is called, unlike the id classes above, whose unset value is -1.
int CGID::GetGID() const {
  Trace("CGID::GetGID");
  return m_iGID;
}
void CGID::SetName(std::string name) {
  Trace("CGID::SetName");
  m_strName = std::move(name);
}
std::string CGID::GetName() const {
  Trace("CGID::GetName");
  return m_strName;
}

// ---- CDimension ----
CDimension::CDimension() : m_iHeight(-1), m_iWidth(-1) { Trace("CDimension::CDimension"); }
CDimension::CDimension(const CDimension& dimension)
    : m_iHeight(dimension.m_iHeight), m_iWidth(dimension.m_iWidth) {
  Trace("CDimension::CDimension(const CDimension &dimension)");
}
CDimension::~CDimension() { Trace("CDimension::~CDimension"); }
CDimension& CDimension::operator=(const CDimension& dimension) {
  Trace("CDimension::operator =");
  if (this != &dimension) {
    m_iHeight = dimension.m_iHeight;
    m_iWidth = dimension.m_iWidth;
  }
  return *this;
}
// Height and width are both -1 until set, so a size of 0 can be told apart from an unset one.
int CDimension::GetHeight() const {
  Trace("CDimension::GetHeight");
  return m_iHeight;
}
int CDimension::GetWidth() const {
  Trace("CDimension::GetWidth");
  return m_iWidth;
}
void CDimension::SetHeight(int height) {
  Trace("CDimension::SetHeight");
  m_iHeight = height;
}
void CDimension::SetWidth(int width) {
  Trace("CDimension::SetWidth");
  m_iWidth = width;
}

// ---- unit conversions ----
namespace {
// Converting a double outside the int range to int is undefined behaviour, so the value is clamped
// before the cast.
int roundToInt(double v) {
  // NaN fails both comparisons below and would reach the cast, so it is turned into 0 first.
  if (std::isnan(v)) return 0;
  // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  const double r = std::round(v);
  // Infinity is caught by these limits too. For example, 3,000,000 seconds in milliseconds is
  // 3,000,000,000, which comes back as 2,147,483,647.
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}
}  // namespace

int SecondsToMilliseconds(double seconds) { return roundToInt(seconds * 1000.0); }
// 0.25 seconds gives 2.5 and so 3 tenths, while the same input is exactly 250 in milliseconds.
int SecondsToTenths(double seconds) { return roundToInt(seconds * 10.0); }
