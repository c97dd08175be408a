/*
 * Reads the clock as a local day count and implements the copyable value classes that make up the
 * system properties. CSysPropsLXA720 bundles a root, settings and a segment header, and passes the
 * settings and header in and out by value. A caller therefore changes them by fetching a copy,
 * editing it and setting it back; edits to the copy alone do not reach the stored object. Copying
 * is written out field by field, so a new field has to be added to both the copy constructor and
 * the assignment of its class.
 */
#include "model/SystemProperties.h"

#include <chrono>
#include <ctime>

#include "core/TraceLog.h"

using tw4800::editor::Trace;

COleDateTime COleDateTime::GetCurrentTime() {
  using namespace std::chrono;
  // Seconds and milliseconds both come from this one reading; two readings could fall on either
  // side of a second boundary.
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  // The conversion is needed only for the zone offset in tm_gmtoff, which includes daylight saving
  // time. The _r form fills the caller's struct instead of a shared static one.
  localtime_r(&t, &local);
  // Local wall-clock time as a day count since 30 December 1899, to the millisecond.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::int64_t localSeconds = static_cast<std::int64_t>(t) + local.tm_gmtoff;
  // 25569 is the number of days from 30 December 1899 to 1 January 1970. Noon local time on that
  // later date has localSeconds = 43200, which gives 0.5 + 25569 = 25569.5.
  const double days = static_cast<double>(localSeconds) / 86400.0 + 25569.0 +
                      static_cast<double>(ms) / 86400000.0;
  return COleDateTime(days, 0);
}

// ---- CSystemProperties ----
CSystemProperties::CSystemProperties() { Trace("CSystemProperties::CSystemProperties"); }
CSystemProperties::~CSystemProperties() { Trace("CSystemProperties::~CSystemProperties"); }

// ---- CCFRoot ----
CCFRoot::CCFRoot() : m_values{0, 0, 0, 0} { Trace("CCFRoot::CCFRoot"); }
CCFRoot::CCFRoot(const CCFRoot& root) : m_values{root.m_values[0], root.m_values[1], root.m_values[2], root.m_values[3]} {
  Trace("CCFRoot::CCFRoot(const CCFRoot &root)");
}
CCFRoot::~CCFRoot() {
  Trace("CCFRoot::~CCFRoot");
  for (auto& v : m_values) v = 0;
}
CCFRoot& CCFRoot::operator=(const CCFRoot& root) {
  Trace("CCFRoot::operator =");
  if (this != &root)
    for (int i = 0; i < 4; ++i) m_values[i] = root.m_values[i];
  return *this;
}

// ---- CCFSegHeader ----
CCFSegHeader::CCFSegHeader() : m_iFirst(0), m_CreationTime(COleDateTime::GetCurrentTime()), m_iSecond(-1) {
  Trace("CCFSegHeader::CCFSegHeader");
}
// A copy keeps the source's creation time; the default constructor is the one that reads the
// clock.
CCFSegHeader::CCFSegHeader(const CCFSegHeader& header)
    : m_strVersion(header.m_strVersion),
      m_iFirst(header.m_iFirst),
      m_CreationTime(header.m_CreationTime),
      m_iSecond(header.m_iSecond) {
  Trace("CCFSegHeader::CCFSegHeader(const CCFSegHeader &header)");
}
CCFSegHeader::~CCFSegHeader() {
  Trace("CCFSegHeader::~CCFSegHeader");
  m_strVersion.clear();
  m_iFirst = 0;
  m_iSecond = -1;
}
CCFSegHeader& CCFSegHeader::operator=(const CCFSegHeader& header) {
  Trace("CCFSegHeader::operator =");
  if (this != &header) {
    m_strVersion = header.m_strVersion;
    m_iFirst = header.m_iFirst;
    m_CreationTime = header.m_CreationTime;
    m_iSecond = header.m_iSecond;
  }
  return *this;
}
std::string CCFSegHeader::GetVersionString() const {
  Trace("CCFSegHeader::GetVersionString");
  return m_strVersion;
}
// The string is taken by value and moved in, so a temporary passed by the caller is not copied
// again.
void CCFSegHeader::SetVersionString(std::string version) {
  Trace("CCFSegHeader::SetVersionString");
  m_strVersion = std::move(version);
}
COleDateTime CCFSegHeader::GetCreationTime() const {
  Trace("CCFSegHeader::GetCreationTime");
  return m_CreationTime;
}

// ---- CCFSettings ----
CCFSettings::CCFSettings() : m_flags{0, 0, 0, 0, 0}, m_iLCDTimeOut(0), m_values{0, 0, 0, 0}, m_iBackLightTimeOut(0) {
  Trace("CCFSettings::CCFSettings");
}
CCFSettings::CCFSettings(const CCFSettings& settings)
    : m_iLCDTimeOut(settings.m_iLCDTimeOut), m_iBackLightTimeOut(settings.m_iBackLightTimeOut) {
  Trace("CCFSettings::CCFSettings(const CCFSettings &settings)");
  // Arrays cannot be copied in the initializer list, so they are filled here. The bounds 5, 4 and
  // 3 have to agree with the array sizes in the class and with the loops in operator=.
  for (int i = 0; i < 5; ++i) m_flags[i] = settings.m_flags[i];
  for (int i = 0; i < 4; ++i) m_values[i] = settings.m_values[i];
  for (int i = 0; i < 3; ++i) m_Sounds[i] = settings.m_Sounds[i];
}
CCFSettings::~CCFSettings() {
  Trace("CCFSettings::~CCFSettings");
  for (auto& f : m_flags) f = 0;
  for (auto& v : m_values) v = 0;
  m_iLCDTimeOut = m_iBackLightTimeOut = 0;
}
CCFSettings& CCFSettings::operator=(const CCFSettings& settings) {
  Trace("CCFSettings::operator =");
  if (this != &settings) {
    for (int i = 0; i < 5; ++i) m_flags[i] = settings.m_flags[i];
    m_iLCDTimeOut = settings.m_iLCDTimeOut;
    for (int i = 0; i < 4; ++i) m_values[i] = settings.m_values[i];
    m_iBackLightTimeOut = settings.m_iBackLightTimeOut;
    for (int i = 0; i < 3; ++i) m_Sounds[i] = settings.m_Sounds[i];
  }
  return *this;
}
std::int32_t CCFSettings::GetLCDTimeOut() const {
  Trace("CCFSettings::GetLCDTimeOut");
  return m_iLCDTimeOut;
}
// The value is stored as given, without a range check, and the getter returns it unchanged. The
// backlight timeout works the same way.
void CCFSettings::SetLCDTimeOut(std::int32_t seconds) {
  Trace("CCFSettings::SetLCDTimeOut");
  m_iLCDTimeOut = seconds;
}
std::int32_t CCFSettings::GetBackLightTimeOut() const {
  Trace("CCFSettings::GetBackLightTimeOut");
  return m_iBackLightTimeOut;
}
void CCFSettings::SetBackLightTimeOut(std::int32_t seconds) {
  Trace("CCFSettings::SetBackLightTimeOut");
  m_iBackLightTimeOut = seconds;
}

// ---- CSysPropsLXA720 ----
CSysPropsLXA720::CSysPropsLXA720() { Trace("CSysPropsLXA720::CSysPropsLXA720"); }
// The base is default-constructed rather than copied, so only the three members carry over;
// operator= likewise leaves the base alone.
CSysPropsLXA720::CSysPropsLXA720(const CSysPropsLXA720& props)
    : CSystemProperties(), m_Root(props.m_Root), m_Settings(props.m_Settings), m_SegHeader(props.m_SegHeader) {
  Trace("CSysPropsLXA720::CSysPropsLXA720(const CSysPropsLXA720 &props)");
}
CSysPropsLXA720::~CSysPropsLXA720() { Trace("CSysPropsLXA720::~CSysPropsLXA720"); }
CSysPropsLXA720& CSysPropsLXA720::operator=(const CSysPropsLXA720& props) {
  Trace("CSysPropsLXA720::operator =");
  if (this != &props) {
    m_Root = props.m_Root;
    m_Settings = props.m_Settings;
    m_SegHeader = props.m_SegHeader;
  }
  return *this;
}
CCFSettings CSysPropsLXA720::GetCCFSettings() const {
  Trace("CSysPropsLXA720::GetCCFSettings");
  return m_Settings;
}
void CSysPropsLXA720::SetCCFSettings(CCFSettings settings) {
  Trace("CSysPropsLXA720::SetCCFSettings");
  m_Settings = settings;
}
CCFSegHeader CSysPropsLXA720::GetCCFSegHeader() const {
  Trace("CSysPropsLXA720::GetCCFSegHeader");
  return m_SegHeader;
}
// The whole header is replaced, creation time included. Editing a copy from GetCCFSegHeader keeps
// the stored time, while passing a newly built header brings in its own.
void CSysPropsLXA720::SetCCFSegHeader(CCFSegHeader header) {
  Trace("CSysPropsLXA720::SetCCFSegHeader");
  m_SegHeader = header;
}
