// Keeps the editor to one running instance per user. The first instance takes an exclusive
// lock on a file in the user's runtime folder (a private folder, mode 0700) and listens on a
// local socket beside it; a later instance finds the lock taken, connects, asks the first to
// come to the front (and to open its command-line file, when it has one) and ends. The socket
// takes nothing but these two requests.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QLocalServer>

#include <filesystem>
#include <functional>
#include <optional>

class CInstanceGuard : public QObject {
  Q_OBJECT
 public:
  // `name` names the lock and the socket ("TW4800edit_QDX_Instance").
  explicit CInstanceGuard(QString name, QObject* parent = nullptr);
  ~CInstanceGuard() override;

  enum class Role { First, Second, Failed };
  // Takes the lock (First: this instance serves requests from now on) or, when another
  // instance holds it, hands it the request (Second). `file` is an absolute path to open, or
  // empty. Waits at most `waitMs` for a starting first instance to listen.
  Role Register(const QString& file, int waitMs = 5000);

  // A request that arrived: raise the window, then open the file when it is not empty.
  void SetRequestHandler(std::function<void(const QString& file)> handler) { m_handler = std::move(handler); }

  // The folder of the lock and socket: $XDG_RUNTIME_DIR/tw4800 (else a private folder under
  // the user's temporary folder).
  static std::filesystem::path RuntimeFolder();
  QString SocketPath() const;

  // The request line of the protocol: "raise\n" or "open <path>\n" (the path in UTF-8, absolute,
  // without control characters). Parse returns nullopt for anything else.
  static QByteArray MakeRequest(const QString& file);
  static std::optional<QString> ParseRequest(const QByteArray& line);
  static constexpr int kMaxRequest = 4096 + 8;

 private:
  bool TakeLock();
  bool Listen();
  bool SendRequest(const QString& file, int timeoutMs);
  void OnNewConnection();

  QString m_name;
  int m_lockFd = -1;
  QLocalServer m_server;
  std::function<void(const QString&)> m_handler;
};
