// Record sets of the IR-code database. The edition word in their names is only a name: they
// serve both editions.
#pragma once

#include "db/Recordset.h"

namespace tw4800::db {

class CRecSetLXA720Devices : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_DEV_ID = 0, m_DEV_EXT_ID = 0;
  QString m_DEV_NAME;
  std::string GetDefaultSQL() const override { return "DEVICES"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

class CRecSetLXA720Brands : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_BR_ID = 0, m_BR_EXT_ID = 0;
  QString m_BR_NAME;
  long m_DEVBR_ID = 0, m_DEVBR_DEV_ID = 0, m_DEVBR_BR_ID = 0;
  std::string GetDefaultSQL() const override { return "BRANDS, DEVICE_BRAND"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

class CRecSetLXA720Codesets : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_CDS_ID = 0;
  QString m_CDS_NAME;
  long m_CDS_EXT_ID = 0, m_CSBR_CDS_ID = 0, m_CSBR_DEVBR_ID = 0, m_CSBR_ID = 0;
  long m_DEVBR_BR_ID = 0, m_DEVBR_DEV_ID = 0, m_DEVBR_ID = 0;
  std::string GetDefaultSQL() const override { return "CODESET_BRAND, DEVICE_BRAND, CODESETS"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

class CRecSetLXA720Functions : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_CSBR_ID = 0, m_CSBR_DEVBR_ID = 0, m_CSBR_CDS_ID = 0;
  long m_DEVBR_ID = 0, m_DEVBR_DEV_ID = 0, m_DEVBR_BR_ID = 0;
  long m_FUNCDS_CSBR_ID = 0, m_FUNCDS_FUN_ID = 0;
  long m_FUN_ID = 0, m_FUN_EXT_ID = 0;
  QString m_FUN_NAME;
  std::string GetDefaultSQL() const override {
    return "CODESET_BRAND, DEVICE_BRAND, FUNCTION_CODESET, FUNCTIONS";
  }
  void DoFieldExchange(CFieldExchange& fx) override;
};

// The id translation's join. Without functions it names only the five tables that a device
// type, brand and code set need (the two function tables would multiply the rows unjoined).
class CRecSetLXA720_EXT : public CRecordset {
 public:
  CRecSetLXA720_EXT(CDatabase* database, bool withFunctions)
      : CRecordset(database), m_bWithFunctions(withFunctions) {}
  long m_BR_ID = 0, m_BR_EXT_ID = 0;
  QString m_BR_NAME;
  long m_CSBR_ID = 0, m_CSBR_DEVBR_ID = 0, m_CSBR_CDS_ID = 0;
  long m_CDS_ID = 0, m_CDS_EXT_ID = 0;
  QString m_CDS_NAME;
  long m_DEVBR_ID = 0, m_DEVBR_DEV_ID = 0, m_DEVBR_BR_ID = 0;
  long m_DEV_ID = 0, m_DEV_EXT_ID = 0;
  QString m_DEV_NAME;
  long m_FUNCDS_CSBR_ID = 0, m_FUNCDS_FUN_ID = 0, m_FUN_ID = 0, m_FUN_EXT_ID = 0;
  QString m_FUN_NAME;
  std::string GetDefaultSQL() const override;
  void DoFieldExchange(CFieldExchange& fx) override;

 private:
  bool m_bWithFunctions;
};

}  // namespace tw4800::db
