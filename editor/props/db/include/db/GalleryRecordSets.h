// Record sets of the bitmap gallery.
#pragma once

#include "db/Recordset.h"

namespace tw4800::db {

class CRecSetGalBitmaps : public CRecordset {
 public:
  using CRecordset::CRecordset;
  // The next free id of an empty table is 0, so this initial 0 looks like a real id and cannot
  // mark "no bitmap".
  long m_BMP_ID = 0;
  QString m_BMP_FILENAME;
  std::string GetDefaultSQL() const override { return "BITMAPS"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

class CRecSetGalCategories : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_CAT_ID = 0;
  QString m_CAT_NAME;
  std::string GetDefaultSQL() const override { return "CATEGORIES"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

class CRecSetGalGrpCat : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_GC_ID = 0, m_GC_GRP_ID = 0, m_GC_CAT_ID = 0;
  std::string GetDefaultSQL() const override { return "GRP_CAT"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

class CRecSetGalCatBmp : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_CBM_ID = 0, m_CBM_CAT_ID = 0, m_CBM_BMP_ID = 0;
  std::string GetDefaultSQL() const override { return "CAT_BMP"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

// The table list carries no condition between its two tables, so the caller's m_strFilter has to
// link them by the bitmap id. Without that link 3 bitmaps and 4 CAT_BMP rows give 12 rows. As a
// join it is for reading; adding, changing and deleting rows belong to the single-table sets.
class CRecSetGalJoinBitmapsCatBmp : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_BMP_ID = 0;
  QString m_BMP_FILENAME;
  long m_CBM_ID = 0, m_CBM_CAT_ID = 0, m_CBM_BMP_ID = 0;
  std::string GetDefaultSQL() const override { return "BITMAPS, CAT_BMP"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

// Three tables need two links in the filter, one on the bitmap id and one on the category id. A
// bitmap with two matching CAT_BMP rows comes back twice.
class CRecSetGalJoinBitmapsCatBmpGrpCat : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_BMP_ID = 0;
  QString m_BMP_FILENAME;
  long m_CBM_ID = 0, m_CBM_CAT_ID = 0, m_CBM_BMP_ID = 0;
  long m_GC_ID = 0, m_GC_GRP_ID = 0, m_GC_CAT_ID = 0;
  std::string GetDefaultSQL() const override { return "BITMAPS, CAT_BMP, GRP_CAT"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

class CRecSetGalJoinCategoriesGrpCat : public CRecordset {
 public:
  using CRecordset::CRecordset;
  long m_CAT_ID = 0;
  QString m_CAT_NAME;
  long m_GC_CAT_ID = 0, m_GC_GRP_ID = 0, m_GC_ID = 0;
  std::string GetDefaultSQL() const override { return "CATEGORIES, GRP_CAT"; }
  void DoFieldExchange(CFieldExchange& fx) override;
};

}  // namespace tw4800::db
