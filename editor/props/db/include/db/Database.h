// The editor's ODBC connections (Qt SQL over the QODBC driver and unixODBC).
//
// A connect string of the editor has the form "ODBC;UID=<user>;PWD=<password>;DSN=<name>".
// It is never handed to the driver as it stands: the data source name must be a plain name
// (letters, digits, '_', '-', '.', space) and the user and password go to the driver quoted
// ODBC-style ({...}, a '}' doubled), so a password cannot add attributes of its own. The
// password never reaches the trace log, a message or an error text of this layer.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace tw4800::db {

struct ConnectString {
  std::string dsn;
  std::string user;
  std::string password;
};

// Parses "ODBC;UID=...;PWD=...;DSN=..." (keys in any order and case; the password runs from
// "PWD=" to the ";DSN=" that follows it, so it may hold ';'). Nullopt without a DSN or when
// the DSN is no plain name.
std::optional<ConnectString> ParseConnectString(const std::string& text);

// "{value}" with every '}' doubled.
std::string QuoteOdbcValue(const std::string& value);

// The gallery's connect string with the password of the settings (default "0A9C27F1E8D3").
std::string GalleryConnectString();
inline constexpr const char kGalleryDsn[] = "TW4800_EDIT_GALLERY";
inline constexpr const char kGalleryPasswordDefault[] = "0A9C27F1E8D3";

// Message 61449, with the reason on a second line.
inline constexpr const char kMsgCouldNotOpen[] = "Could not open the database.";

// One open ODBC connection.
class CDatabase;
// Opens (and creates) the SQLite database file through the SQLite ODBC driver `driver` (a name
// of odbcinst.ini or the driver library's path), for the installation step and tests. The
// file path must not hold ';', '{', '}' or a line break.
bool OpenSqliteFile(CDatabase& db, const std::string& driver, const std::string& file,
                    std::string* error);

class CDatabase {
 public:
  CDatabase();
  ~CDatabase();
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Opens the data source of the connect string. On failure `error` (when given) gets a
  // reason that names the data source and never the password.
  bool Open(const std::string& connect, std::string* error = nullptr);
  void Close();
  bool IsOpen() const;

  // The data source name of the open connection.
  const std::string& GetDataSourceName() const { return m_dsn; }
  QSqlDatabase& Handle() { return m_db; }

  // One transaction at a time; Rollback and Commit end it.
  bool BeginTrans();
  bool CommitTrans();
  bool Rollback();
  bool InTransaction() const { return m_inTransaction; }

  // The last driver error of a statement on this connection, password removed.
  std::string LastError() const { return m_lastError; }
  void SetLastError(const QString& text);

 private:
  friend bool OpenSqliteFile(CDatabase&, const std::string&, const std::string&, std::string*);
  bool OpenRaw(const std::string& connect, const std::string& what, std::string* error);
  QString m_name;  // Qt's connection name
  QSqlDatabase m_db;
  std::string m_dsn;
  std::string m_password;  // kept only to scrub it from error texts
  std::string m_lastError;
  bool m_inTransaction = false;
};

// The application's two connections (IR codes and gallery), opened on demand and closed after
// use. The application object owns one and installs it with SetConnections; until then a
// built-in one serves.
class IConnectionProvider {
 public:
  virtual ~IConnectionProvider() = default;
  virtual CDatabase* GetDatabase() = 0;
  // Closes an open IR-code connection, then opens one; on failure shows 61449 (with the
  // reason) and leaves none. Returns the connection or null.
  virtual CDatabase* OpenDatabase(const std::string& connect) = 0;
  virtual void CloseDatabase() = 0;
  virtual CDatabase* GetDatabaseGallery() = 0;
  virtual CDatabase* OpenDatabaseGallery(const std::string& connect) = 0;
  virtual void CloseDatabaseGallery() = 0;
};

class CConnections : public IConnectionProvider {
 public:
  ~CConnections() override;
  CDatabase* GetDatabase() override { return m_ir.get(); }
  CDatabase* OpenDatabase(const std::string& connect) override;
  void CloseDatabase() override;
  CDatabase* GetDatabaseGallery() override { return m_gallery.get(); }
  CDatabase* OpenDatabaseGallery(const std::string& connect) override;
  void CloseDatabaseGallery() override;

 private:
  static std::unique_ptr<CDatabase> OpenOrReport(const std::string& connect);
  std::unique_ptr<CDatabase> m_ir;
  std::unique_ptr<CDatabase> m_gallery;
};

IConnectionProvider& Connections();
void SetConnections(IConnectionProvider* provider);

}  // namespace tw4800::db

