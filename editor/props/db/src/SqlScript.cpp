/*
 * Splits an SQL script into statements and runs them in order inside one transaction, so a failing
 * statement undoes the ones before it.
 */
#include "db/SqlScript.h"

#include <QSqlError>
#include <QSqlQuery>

#include "db/Database.h"

namespace tw4800::db {

// Semicolons and "--" count only outside quotes: "A 'x;y'; B" gives "A 'x;y'" and "B". Blank
// pieces are dropped.
std::vector<std::string> SplitSqlScript(const std::string& script) {
  std::vector<std::string> out;
  std::string cur;
  bool inString = false;
  auto flush = [&] {
    const size_t b = cur.find_first_not_of(" \t\r\n");
    if (b != std::string::npos) {
      const size_t e = cur.find_last_not_of(" \t\r\n");
      out.push_back(cur.substr(b, e - b + 1));
    }
    cur.clear();
  };
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (inString) {
      cur += c;
      if (c == '\'') {
        // A doubled quote is an escaped one: both characters are kept and the string goes on.
        if (i + 1 < script.size() && script[i + 1] == '\'') cur += script[++i];
        else inString = false;
      }
    } else if (c == '\'') {
      inString = true;
      cur += c;
    } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
      while (i < script.size() && script[i] != '\n') ++i;
      // Stands in for the comment and its line end, so the words on either side don't run
      // together.
      cur += '\n';
    } else if (c == ';') {
      flush();
    } else {
      cur += c;
    }
  }
  // The last statement may lack its semicolon.
  flush();
  return out;
}

// The caller must not have a transaction open already, since this one begins and ends its own.
bool RunSqlScript(CDatabase& db, const std::string& script, std::string* error) {
  if (!db.BeginTrans()) {
    if (error) *error = "no transaction: " + db.LastError();
    return false;
  }
  for (const auto& statement : SplitSqlScript(script)) {
    QSqlQuery q(db.Handle());
    if (!q.exec(QString::fromStdString(statement))) {
      db.SetLastError(q.lastError().text());
      if (error) *error = db.LastError() + " in: " + statement.substr(0, 120);
      db.Rollback();
      return false;
    }
  }
  if (!db.CommitTrans()) {
    if (error) *error = "commit failed: " + db.LastError();
    return false;
  }
  return true;
}

}  // namespace tw4800::db
