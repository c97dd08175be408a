// Record sets: one class per table list, one member per bound column, living for one query.
//
// A derived class names its table list (GetDefaultSQL) and exchanges its members with the
// columns in DoFieldExchange. Open runs "SELECT <columns> FROM <tables> [WHERE <filter>]
// [ORDER BY <sort>]" with every value of the filter bound as a parameter ('?' in the filter,
// m_params in order) and keeps a snapshot of the rows. The single-table record sets also add,
// change and delete rows; their first column is the key.
#pragma once

#include <QString>
#include <QVariant>

#include <string>
#include <vector>

namespace tw4800::db {

class CDatabase;

class CFieldExchange {
 public:
  enum class Op { Names, Load, Store };
  CFieldExchange(Op op, std::vector<QVariant>* values) : m_op(op), m_values(values) {}

  void Long(const char* column, long& member);
  void Text(const char* column, QString& member);

  const std::vector<std::string>& Names() const { return m_names; }

 private:
  Op m_op;
  std::vector<QVariant>* m_values;
  std::vector<std::string> m_names;
  size_t m_next = 0;
};

class CRecordset {
 public:
  explicit CRecordset(CDatabase* database);
  virtual ~CRecordset();
  CRecordset(const CRecordset&) = delete;
  CRecordset& operator=(const CRecordset&) = delete;

  // Condition and order of the next Open; values of the condition bound in order.
  std::string m_strFilter;
  std::vector<QVariant> m_params;
  std::string m_strSort;
  // At most this many rows are fetched (0: all).
  int m_nMaxRows = 0;

  // Runs the query and moves to the first row. False (and closed) when it fails.
  bool Open();
  void Close();
  bool IsOpen() const { return m_open; }
  bool IsEOF() const { return m_row >= m_rows.size(); }
  void MoveNext();
  int GetRecordCount() const { return static_cast<int>(m_rows.size()); }

  // Single-table record sets only:
  // a new row from the current members;
  bool AddNew();
  // the current row (by its key as it was read) gets the current members;
  bool Update();
  // the current row is deleted and the set moves to the next one.
  bool Delete();
  // every row that the condition selects is deleted.
  bool DeleteWhere(const std::string& filter, std::vector<QVariant> params);

  virtual std::string GetDefaultSQL() const = 0;
  virtual void DoFieldExchange(CFieldExchange& fx) = 0;

 protected:
  CDatabase* m_pDatabase;

 private:
  std::vector<std::string> ColumnNames();
  std::vector<QVariant> MemberValues();
  void LoadRow();
  bool Exec(const QString& sql, const std::vector<QVariant>& params, int* affected = nullptr);

  bool m_open = false;
  std::vector<std::vector<QVariant>> m_rows;
  size_t m_row = 0;
};

}  // namespace tw4800::db
