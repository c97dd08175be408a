/*
 * Builds and runs the SQL for record sets whose subclasses supply a table list and a
 * column-to-member exchange. Open reads the whole result into m_rows, and LoadRow copies the row
 * at m_row into the members, which MoveNext repeats for the next row. AddNew and Update go the
 * other way, from members to bound parameters. Update and Delete need an open set with a current
 * row, while AddNew and DeleteWhere need only an open database. Failed statements leave their text
 * in the database's last error.
 */
#include "db/Recordset.h"

#include <QSqlError>
#include <QSqlQuery>

#include "ShellAccess.h"
#include "db/Database.h"

namespace tw4800::db {

// NULL and a value missing from a short row both load as 0, so the member can't tell them from a
// real 0, and a later Update writes 0 where NULL was.
void CFieldExchange::Long(const char* column, long& member) {
  switch (m_op) {
    case Op::Names: m_names.emplace_back(column); break;
    case Op::Load: {
      const QVariant& v = m_next < m_values->size() ? (*m_values)[m_next] : QVariant();
      // Advances even when the value is NULL or missing, which keeps the following fields on their
      // own columns.
      ++m_next;
      member = v.isNull() ? 0 : static_cast<long>(v.toLongLong());
      break;
    }
    case Op::Store: m_values->emplace_back(static_cast<qlonglong>(member)); break;
  }
}

void CFieldExchange::Text(const char* column, QString& member) {
  switch (m_op) {
    case Op::Names: m_names.emplace_back(column); break;
    case Op::Load: {
      const QVariant& v = m_next < m_values->size() ? (*m_values)[m_next] : QVariant();
      ++m_next;
      member = v.isNull() ? QString() : v.toString();
      break;
    }
    case Op::Store: m_values->emplace_back(member); break;
  }
}

CRecordset::CRecordset(CDatabase* database) : m_pDatabase(database) {}
CRecordset::~CRecordset() = default;

std::vector<std::string> CRecordset::ColumnNames() {
  CFieldExchange fx(CFieldExchange::Op::Names, nullptr);
  DoFieldExchange(fx);
  return fx.Names();
}

// Gives the values in the order of ColumnNames(), as both come from the same exchange; AddNew and
// Update rely on index i meaning the same column in both.
std::vector<QVariant> CRecordset::MemberValues() {
  std::vector<QVariant> values;
  CFieldExchange fx(CFieldExchange::Op::Store, &values);
  DoFieldExchange(fx);
  return values;
}

// Past the last row nothing is loaded and the members keep their former values, so callers must
// check IsEOF() before using them.
void CRecordset::LoadRow() {
  if (IsEOF()) return;
  CFieldExchange fx(CFieldExchange::Op::Load, &m_rows[m_row]);
  DoFieldExchange(fx);
}

bool CRecordset::Exec(const QString& sql, const std::vector<QVariant>& params, int* affected) {
  if (!m_pDatabase || !m_pDatabase->IsOpen()) return false;
  QSqlQuery q(m_pDatabase->Handle());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    m_pDatabase->SetLastError(q.lastError().text());
    return false;
  }
  for (const QVariant& p : params) q.addBindValue(p);
  if (!q.exec()) {
    m_pDatabase->SetLastError(q.lastError().text());
    tw4800::editor::Trace("CRecordset::Exec -> " + m_pDatabase->LastError(), 0);
    return false;
  }
  // Written only on success; after a failure the caller's number is unchanged.
  if (affected) *affected = q.numRowsAffected();
  return true;
}

// The old rows are dropped first, so a failed Open leaves the set closed and empty. A query that
// finds no rows still returns true.
bool CRecordset::Open() {
  Close();
  if (!m_pDatabase || !m_pDatabase->IsOpen()) return false;
  const auto names = ColumnNames();
  QString sql = QStringLiteral("SELECT ");
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) sql += QStringLiteral(", ");
    sql += QString::fromStdString(names[i]);
  }
  sql += QStringLiteral(" FROM ") + QString::fromStdString(GetDefaultSQL());
  // The filter goes into the SQL as text. Values belong in m_params, which fill its question marks
  // from left to right.
  if (!m_strFilter.empty()) sql += QStringLiteral(" WHERE ") + QString::fromStdString(m_strFilter);
  if (!m_strSort.empty()) sql += QStringLiteral(" ORDER BY ") + QString::fromStdString(m_strSort);

  QSqlQuery q(m_pDatabase->Handle());
  q.setForwardOnly(true);
  bool ok = q.prepare(sql);
  if (ok) {
    for (const QVariant& p : m_params) q.addBindValue(p);
    ok = q.exec();
  }
  if (!ok) {
    m_pDatabase->SetLastError(q.lastError().text());
    tw4800::editor::Trace("CRecordset::Open -> " + m_pDatabase->LastError(), 0);
    return false;
  }
  while (q.next()) {
    std::vector<QVariant> row;
    row.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) row.push_back(q.value(static_cast<int>(i)));
    m_rows.push_back(std::move(row));
    // Zero or a negative limit reads everything; a limit of 1 stops after the first row.
    if (m_nMaxRows > 0 && static_cast<int>(m_rows.size()) >= m_nMaxRows) break;
  }
  m_open = true;
  m_row = 0;
  LoadRow();
  return true;
}

// Filter, sort and parameters stay, so the same query can be opened again.
void CRecordset::Close() {
  m_open = false;
  m_rows.clear();
  m_row = 0;
}

void CRecordset::MoveNext() {
  if (IsEOF()) return;
  ++m_row;
  LoadRow();
}

// Inserts the members as they are, key included, so the caller sets the key beforehand. Two
// columns A and B give "(A, B) VALUES (?, ?)". The rows already read are not extended.
bool CRecordset::AddNew() {
  const auto names = ColumnNames();
  QString sql = QStringLiteral("INSERT INTO ") + QString::fromStdString(GetDefaultSQL()) +
                QStringLiteral(" (");
  QString marks;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) sql += QStringLiteral(", "), marks += QStringLiteral(", ");
    sql += QString::fromStdString(names[i]);
    marks += QLatin1Char('?');
  }
  sql += QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
  int affected = 0;
  return Exec(sql, MemberValues(), &affected) && affected == 1;
}

bool CRecordset::Update() {
  if (!m_open || IsEOF()) return false;
  const auto names = ColumnNames();
  auto values = MemberValues();
  QString sql = QStringLiteral("UPDATE ") + QString::fromStdString(GetDefaultSQL()) +
                QStringLiteral(" SET ");
  std::vector<QVariant> params;
  // Starts at 1 because column 0 is the key and belongs in the WHERE clause only.
  for (size_t i = 1; i < names.size(); ++i) {
    if (i > 1) sql += QStringLiteral(", ");
    sql += QString::fromStdString(names[i]) + QStringLiteral(" = ?");
    params.push_back(values[i]);
  }
  sql += QStringLiteral(" WHERE ") + QString::fromStdString(names[0]) + QStringLiteral(" = ?");
  // Bound last, as its question mark comes after those of the SET list.
  params.push_back(m_rows[m_row][0]);
  int affected = 0;
  if (!Exec(sql, params, &affected) || affected < 1) return false;
  m_rows[m_row] = values;
  return true;
}

// The row stays in m_rows and the cursor steps past it, so a delete loop must not call MoveNext()
// again.
bool CRecordset::Delete() {
  if (!m_open || IsEOF()) return false;
  const auto names = ColumnNames();
  const QString sql = QStringLiteral("DELETE FROM ") + QString::fromStdString(GetDefaultSQL()) +
                      QStringLiteral(" WHERE ") + QString::fromStdString(names[0]) +
                      QStringLiteral(" = ?");
  if (!Exec(sql, {m_rows[m_row][0]})) return false;
  MoveNext();
  return true;
}

bool CRecordset::DeleteWhere(const std::string& filter, std::vector<QVariant> params) {
  const QString sql = QStringLiteral("DELETE FROM ") + QString::fromStdString(GetDefaultSQL()) +
                      QStringLiteral(" WHERE ") + QString::fromStdString(filter);
  return Exec(sql, params);
}

}  // namespace tw4800::db
