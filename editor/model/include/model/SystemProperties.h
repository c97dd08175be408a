// The device-wide settings of a configuration: root record, device settings (time-outs and
// system sounds) and segment header (version text and creation time).
#pragma once

#include <cstdint>
#include <string>

#include "model/Action.h"

// A date and time as a day count since 30 December 1899 (fraction = time of day), with a
// validity status (0 valid).
class COleDateTime {
 public:
  COleDateTime() = default;
  COleDateTime(double days, std::int32_t status) : m_dt(days), m_status(status) {}
  // The current local time.
  static COleDateTime GetCurrentTime();
  double GetDays() const { return m_dt; }
  std::int32_t GetStatus() const { return m_status; }
  bool operator==(const COleDateTime&) const = default;

 private:
  double m_dt = 0;
  std::int32_t m_status = 0;
};

class CSystemProperties {
 public:
  CSystemProperties();
  virtual ~CSystemProperties();
};

class CCFRoot {
 public:
  CCFRoot();
  CCFRoot(const CCFRoot& root);
  virtual ~CCFRoot();
  CCFRoot& operator=(const CCFRoot& root);

 private:
  std::int32_t m_values[4];
};

class CCFSegHeader {
 public:
  CCFSegHeader();
  CCFSegHeader(const CCFSegHeader& header);
  virtual ~CCFSegHeader();
  CCFSegHeader& operator=(const CCFSegHeader& header);

  std::string GetVersionString() const;
  void SetVersionString(std::string version);
  COleDateTime GetCreationTime() const;

 private:
  std::string m_strVersion;
  std::int32_t m_iFirst;
  COleDateTime m_CreationTime;
  std::int32_t m_iSecond;
};

class CCFSettings {
 public:
  CCFSettings();
  CCFSettings(const CCFSettings& settings);
  virtual ~CCFSettings();
  CCFSettings& operator=(const CCFSettings& settings);

  std::int32_t GetLCDTimeOut() const;
  void SetLCDTimeOut(std::int32_t seconds);
  std::int32_t GetBackLightTimeOut() const;
  void SetBackLightTimeOut(std::int32_t seconds);

 private:
  std::uint8_t m_flags[5];
  std::int32_t m_iLCDTimeOut;
  std::int32_t m_values[4];
  std::int32_t m_iBackLightTimeOut;
  CActionBeep m_Sounds[3];
};

// The system properties of an edition document (serves both editions).
class CSysPropsLXA720 : public CSystemProperties {
 public:
  CSysPropsLXA720();
  CSysPropsLXA720(const CSysPropsLXA720& props);
  ~CSysPropsLXA720() override;
  CSysPropsLXA720& operator=(const CSysPropsLXA720& props);

  CCFSettings GetCCFSettings() const;
  void SetCCFSettings(CCFSettings settings);
  CCFSegHeader GetCCFSegHeader() const;
  void SetCCFSegHeader(CCFSegHeader header);

 private:
  CCFRoot m_Root;
  CCFSettings m_Settings;
  CCFSegHeader m_SegHeader;
};
