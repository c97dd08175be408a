// Runs an SQL script (statements ended by ';', "--" comments, '...' strings with '' inside)
// on a connection, in one transaction.
#pragma once

#include <string>
#include <vector>

namespace tw4800::db {

class CDatabase;

// The statements of a script, comments and blank space removed.
std::vector<std::string> SplitSqlScript(const std::string& script);

// Runs every statement; on the first failure rolls back, sets `error` and returns false.
bool RunSqlScript(CDatabase& db, const std::string& script, std::string* error);

}  // namespace tw4800::db
