/*
 * Opens ODBC connections through Qt and holds the two that the application shares, one for IR
 * codes and one for the gallery. A connect string is parsed into data source, user and password,
 * the last two are quoted for the driver, and a failed open comes back as text with the password
 * masked. A CDatabase carries at most one transaction at a time, and closing it rolls back one
 * that is still running. Other code reaches the shared connections through Connections(), which
 * hands out the installed provider or else a built-in CConnections.
 */
#include "db/Database.h"

#include <QSqlError>

#include <atomic>
#include <cctype>

#include "ShellAccess.h"
#include "tw4800/ui.h"

namespace tw4800::db {

using tw4800::editor::Trace;

namespace {

// Changes bytes one for one, so an offset found in the result is valid in the original text too;
// ParseConnectString depends on that. The cast is needed because toupper is undefined for negative
// char values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Accepts 1 to 128 bytes. The data source name goes to the driver unquoted, so ';', '=' and
// braces, which have a meaning in a connect string, must not get through.
bool PlainName(const std::string& s) {
  if (s.empty() || s.size() > 128) return false;
  for (unsigned char c : s) {
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ' ')) return false;
  }
  return s.front() != ' ' && s.back() != ' ';
}

std::string Scrub(std::string text, const std::string& secret) {
  // An empty search text is found at every position, so the loop below would never end.
  if (secret.empty()) return text;
  for (size_t p; (p = text.find(secret)) != std::string::npos;) text.replace(p, secret.size(), "***");
  return text;
}

}  // namespace

// Cuts the password out first and only then splits the rest at ';'. For
// "ODBC;UID=Admin;PWD=a;b;DSN=Gal" the password is "a;b" and "ODBC;UID=Admin;;DSN=Gal" remains;
// "ODBC" and the empty item have no '=' and are skipped. Keys match in any letter case, values
// keep theirs. Without a plain DSN the result is nullopt.
std::optional<ConnectString> ParseConnectString(const std::string& text) {
  ConnectString cs;
  const std::string up = Upper(text);
  // The password may hold ';': it ends at the ";DSN=" after it (or at the end).
  std::string rest = text;
  std::string restUp = up;
  const size_t pwd = restUp.find("PWD=");
  // The key must begin an item, so the tail of a longer key such as "XPWD=" is not taken for the
  // password.
  if (pwd != std::string::npos && (pwd == 0 || restUp[pwd - 1] == ';')) {
    size_t end = restUp.find(";DSN=", pwd);
    if (end == std::string::npos) end = restUp.size();
    cs.password = rest.substr(pwd + 4, end - (pwd + 4));
    rest.erase(pwd, end - pwd);
    restUp.erase(pwd, end - pwd);
  }
  size_t start = 0;
  bool haveDsn = false;
  while (start <= rest.size()) {
    size_t end = rest.find(';', start);
    if (end == std::string::npos) end = rest.size();
    const std::string item = rest.substr(start, end - start);
    const size_t eq = item.find('=');
    if (eq != std::string::npos) {
      const std::string key = Upper(item.substr(0, eq));
      const std::string value = item.substr(eq + 1);
      if (key == "DSN") cs.dsn = value, haveDsn = true;
      else if (key == "UID") cs.user = value;
    }
    start = end + 1;
  }
  if (!haveDsn || !PlainName(cs.dsn)) return std::nullopt;
  return cs;
}

// Inside braces a ';' is plain text and only '}' needs doubling: a}b becomes {a}}b}.
std::string QuoteOdbcValue(const std::string& value) {
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

// DSN has to stay behind PWD: ParseConnectString ends the password at ";DSN=", which lets it hold
// a ';'.
std::string GalleryConnectString() {
  const std::string password = tw4800::editor::Registry().GetRegistryString(
      tw4800::editor::setting::kGalleryDatabasePassword, kGalleryPasswordDefault);
  return "ODBC;UID=Admin;PWD=" + password + ";DSN=" + kGalleryDsn;
}

// Qt keeps connections by name and replaces one whose name is used again, so each object takes its
// own number; the counter is atomic for objects made on different threads.
CDatabase::CDatabase() {
  static std::atomic<int> counter{0};
  m_name = QStringLiteral("tw4800-db-%1").arg(++counter);
}

CDatabase::~CDatabase() {
  Close();
  // Qt wants no handle left on a connection when it is removed, so the member is emptied first. An
  // object that never got as far as addDatabase has no name to remove.
  m_db = QSqlDatabase();
  if (QSqlDatabase::contains(m_name)) QSqlDatabase::removeDatabase(m_name);
}

bool CDatabase::Open(const std::string& connect, std::string* error) {
  Close();
  auto cs = ParseConnectString(connect);
  if (!cs) {
    if (error) *error = "The connect string names no valid data source.";
    return false;
  }
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
    if (error) *error = "The Qt ODBC driver (QODBC) is not installed.";
    return false;
  }
  m_dsn = cs->dsn;
  m_password = cs->password;
  m_db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
  // The driver adds ";UID=" and ";PWD=" with these texts as they stand: quote them.
  m_db.setDatabaseName(QString::fromStdString(cs->dsn));
  if (!cs->user.empty()) m_db.setUserName(QString::fromStdString(QuoteOdbcValue(cs->user)));
  if (!cs->password.empty())
    m_db.setPassword(QString::fromStdString(QuoteOdbcValue(cs->password)));
  if (m_db.open()) return true;
  const std::string reason =
      Scrub(m_db.lastError().text().toStdString(), m_password);
  if (error) *error = "Data source \"" + m_dsn + "\": " + reason;
  m_db.setPassword(QString());
  return false;
}

// Can be called at any time, also twice or before an open. Both open methods start with it, so a
// failed open never leaves the previous connection usable.
void CDatabase::Close() {
  if (m_db.isOpen()) {
    if (m_inTransaction) m_db.rollback();
    m_db.close();
  }
  m_inTransaction = false;
}

bool CDatabase::IsOpen() const { return m_db.isOpen(); }

// Transactions do not nest: a second call returns false and leaves the running one as it is.
bool CDatabase::BeginTrans() {
  if (!IsOpen() || m_inTransaction) return false;
  m_inTransaction = m_db.transaction();
  if (!m_inTransaction) SetLastError(m_db.lastError().text());
  return m_inTransaction;
}

bool CDatabase::CommitTrans() {
  if (!m_inTransaction) return false;
  // Cleared before the commit, because a failed commit is rolled back right here; callers that
  // then see InTransaction() false do not roll back a second time. The error text is taken before
  // that rollback, which could replace it.
  m_inTransaction = false;
  if (m_db.commit()) return true;
  SetLastError(m_db.lastError().text());
  m_db.rollback();
  return false;
}

bool CDatabase::Rollback() {
  if (!m_inTransaction) return false;
  m_inTransaction = false;
  return m_db.rollback();
}

void CDatabase::SetLastError(const QString& text) {
  m_lastError = Scrub(text.toStdString(), m_password);
}

// The driver name is quoted but the path is not, so the path is also passed as `what`, which
// OpenRaw checks for characters that would break the string.
bool OpenSqliteFile(CDatabase& db, const std::string& driver, const std::string& file,
                    std::string* error) {
  return db.OpenRaw("DRIVER=" + QuoteOdbcValue(driver) + ";Database=" + file, file, error);
}

// Takes a finished connect string instead of a data source name. `what` serves as the name in
// messages, and the password of an earlier Open is forgotten.
bool CDatabase::OpenRaw(const std::string& connect, const std::string& what, std::string* error) {
  Close();
  if (what.find_first_of(";{}\r\n") != std::string::npos) {
    if (error) *error = "The database path " + what + " holds a character ODBC cannot pass.";
    return false;
  }
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
    if (error) *error = "The Qt ODBC driver (QODBC) is not installed.";
    return false;
  }
  m_dsn = what;
  m_password.clear();
  m_db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
  m_db.setDatabaseName(QString::fromStdString(connect));
  if (m_db.open()) return true;
  if (error) *error = what + ": " + m_db.lastError().text().toStdString();
  return false;
}

// ---- connections of the application ----

CConnections::~CConnections() = default;

// Returns null after telling the user the reason in a message box, so callers need no message of
// their own.
std::unique_ptr<CDatabase> CConnections::OpenOrReport(const std::string& connect) {
  auto db = std::make_unique<CDatabase>();
  std::string reason;
  if (db->Open(connect, &reason)) return db;
  Trace("CPanelsmithApp::OpenDatabase -> " + reason, 0);
  tw4800::ui::messageBox(std::string(kMsgCouldNotOpen) + "\n" + reason, {}, tw4800::ui::Buttons::Ok,
                         tw4800::ui::Icon::Warning);
  return nullptr;
}

// The old connection is closed before the new one is tried, so after a failure there is none. The
// object stays owned here, and the pointer is good until the next open or close of this slot.
CDatabase* CConnections::OpenDatabase(const std::string& connect) {
  Trace("CPanelsmithApp::OpenDatabase");
  CloseDatabase();
  m_ir = OpenOrReport(connect);
  return m_ir.get();
}

void CConnections::CloseDatabase() {
  Trace("CPanelsmithApp::CloseDatabase");
  m_ir.reset();
}

CDatabase* CConnections::OpenDatabaseGallery(const std::string& connect) {
  Trace("CPanelsmithApp::OpenDatabaseGallery");
  CloseDatabaseGallery();
  m_gallery = OpenOrReport(connect);
  return m_gallery.get();
}

void CConnections::CloseDatabaseGallery() {
  Trace("CPanelsmithApp::CloseDatabaseGallery");
  m_gallery.reset();
}

namespace {
std::atomic<IConnectionProvider*> g_provider{nullptr};
}

// The acquire load pairs with the release store in SetConnections, so a thread that sees the
// provider also sees its finished setup. The fallback is built at the first call that finds no
// provider.
IConnectionProvider& Connections() {
  if (auto* p = g_provider.load(std::memory_order_acquire)) return *p;
  static CConnections fallback;
  return fallback;
}

// Ownership stays with the caller, who must keep the provider alive while it is set. Null brings
// the fallback back.
void SetConnections(IConnectionProvider* provider) {
  g_provider.store(provider, std::memory_order_release);
}

}  // namespace tw4800::db
