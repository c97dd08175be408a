#include "app/InstanceGuard.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tw4800/paths.h"

namespace fs = std::filesystem;

CInstanceGuard::CInstanceGuard(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {
  connect(&m_server, &QLocalServer::newConnection, this, &CInstanceGuard::OnNewConnection);
}

CInstanceGuard::~CInstanceGuard() {
  m_server.close();
  if (m_lockFd >= 0) {
    ::flock(m_lockFd, LOCK_UN);
    ::close(m_lockFd);
  }
}

fs::path CInstanceGuard::RuntimeFolder() {
  fs::path base;
  if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt) base = rt;
  else base = tw4800::paths::userTempDir();
  fs::path dir = base / "tw4800";
  ::mkdir(dir.c_str(), 0700);
  ::chmod(dir.c_str(), 0700);
  return dir;
}

QString CInstanceGuard::SocketPath() const {
  return QString::fromStdString((RuntimeFolder() / (m_name.toStdString() + ".socket")).string());
}

bool CInstanceGuard::TakeLock() {
  const fs::path lock = RuntimeFolder() / (m_name.toStdString() + ".lock");
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  m_lockFd = fd;
  return true;
}

bool CInstanceGuard::Listen() {
  const QString path = SocketPath();
  QLocalServer::removeServer(path);  // a socket file left by an instance that died
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  return m_server.listen(path);
}

QByteArray CInstanceGuard::MakeRequest(const QString& file) {
  if (file.isEmpty()) return "raise\n";
  return "open " + file.toUtf8() + "\n";
}

std::optional<QString> CInstanceGuard::ParseRequest(const QByteArray& line) {
  if (line.size() > kMaxRequest || !line.endsWith('\n')) return std::nullopt;
  const QByteArray body = line.left(line.size() - 1);
  if (body == "raise") return QString();
  if (!body.startsWith("open /")) return std::nullopt;
  const QByteArray path = body.mid(5);
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  const QString text = QString::fromUtf8(path);
  if (text.toUtf8() != path) return std::nullopt;  // not valid UTF-8
  return text;
}

bool CInstanceGuard::SendRequest(const QString& file, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(MakeRequest(file));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The first instance answers "ok" once it has taken the request.
  socket.waitForReadyRead(timeoutMs);
  socket.disconnectFromServer();
  return true;
}

CInstanceGuard::Role CInstanceGuard::Register(const QString& file, int waitMs) {
  QElapsedTimer clock;
  clock.start();
  while (true) {
    if (TakeLock()) return Listen() ? Role::First : Role::Failed;
    if (SendRequest(file, 500)) return Role::Second;
    // The holder is starting and not yet listening, or it has just ended: try again.
    if (clock.elapsed() > waitMs) return Role::Second;
    QThread::msleep(50);
  }
}

void CInstanceGuard::OnNewConnection() {
  while (QLocalSocket* socket = m_server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() > kMaxRequest) {
        socket->abort();
        return;
      }
      if (!socket->canReadLine()) return;
      const QByteArray line = socket->readLine(kMaxRequest + 1);
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
      const auto request = ParseRequest(line);
      if (request && m_handler) m_handler(*request);
    });
  }
}
