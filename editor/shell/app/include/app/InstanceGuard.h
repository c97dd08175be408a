// Keeps the editor to one running instance per user. The first instance takes an exclusive
// lock on a file in the user's runtime folder (a private folder, mode 0700) and listens on a
// local socket beside it; a later instance finds the lock taken, connects, asks the first to
// come to the front (and to open its command-line file, when it has one) and ends. The socket
// takes nothing but these two requests.
//
// A runtime folder that cannot be used (missing, not the user's, the lock file cannot be made)
// is not another instance: the guard then uses a private folder under the user's cache folder
// and, when that cannot be used either, lets the editor run without the guard. Note() says
// which, for the trace log.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QLocalServer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CInstanceGuard : public QObject {
  Q_OBJECT
 public:
  // `name` names the lock and the socket ("TW4800edit_QDX_Instance").
  explicit CInstanceGuard(QString name, QObject* parent = nullptr);
  ~CInstanceGuard() override;

  enum class Role { First, Second };
  // Takes the lock (First: this instance serves requests from now on, also when no folder could
  // be used and it runs without the guard) or, when another instance holds it, hands it the
  // request (Second: the holder answered that it took it). `file` is an absolute path to open,
  // or empty. Waits at most `waitMs` for a starting first instance to listen; when the holder
  // has taken no request by then, this instance runs as First without the guard.
  Role Register(const std::string& file, int waitMs = 5000);

  // A request that arrived: raise the window, then open the file when it is not empty.
  void SetRequestHandler(std::function<void(const std::string& file)> handler) {
    m_handler = std::move(handler);
  }

  // The folders of the lock and socket, in the order tried: $XDG_RUNTIME_DIR/tw4800 when the
  // variable is set, then $XDG_CACHE_HOME/tw4800/run (default ~/.cache).
  static std::vector<std::filesystem::path> RuntimeFolders();
  // The folder in use after Register (empty: none, the editor runs without the guard).
  const std::filesystem::path& Folder() const { return m_folder; }
  QString SocketPath() const;
  // What start-up tells the trace log about the guard; empty when the first folder served.
  const std::string& Note() const { return m_note; }

  // The request line of the protocol: "raise\n" or "open <path>\n", the path's bytes
  // percent-encoded (any file name, in any encoding, with any character but NUL). Parse returns
  // nullopt for anything else, and for a path that is not absolute.
  static QByteArray MakeRequest(const std::string& file);
  static std::optional<std::string> ParseRequest(const QByteArray& line);
  static constexpr int kMaxPath = 4096;
  static constexpr int kMaxRequest = 3 * kMaxPath + 8;

 private:
  enum class Lock { Taken, Held, Unusable };
  Lock TakeLock(const std::filesystem::path& folder);
  bool Listen();
  bool SendRequest(const std::string& file, int timeoutMs);
  void OnNewConnection();

  QString m_name;
  std::filesystem::path m_folder;
  std::string m_note;
  int m_lockFd = -1;
  QLocalServer m_server;
  std::function<void(const std::string&)> m_handler;
};
