/*
 * Lets one running editor serve later starts of the same user. Register() takes a file lock in a
 * private folder, and the holder then listens on a socket beside the lock file. A start that finds
 * the lock held sends one line, "raise" or "open" with a path, and becomes Second once "ok" comes
 * back. Failures end in First with the reason in m_note, so the editor starts in any case. The
 * lock lasts as long as m_lockFd is open, so a lock file left by a dead process blocks nobody.
 */
#include "app/InstanceGuard.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tw4800/paths.h"

namespace fs = std::filesystem;

CInstanceGuard::CInstanceGuard(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {
  connect(&m_server, &QLocalServer::newConnection, this, &CInstanceGuard::OnNewConnection);
}

CInstanceGuard::~CInstanceGuard() {
  // The server closes before the lock is released. Closing removes the socket file, and in the
  // other order that could be the file of the next instance.
  m_server.close();
  if (m_lockFd >= 0) {
    ::flock(m_lockFd, LOCK_UN);
    ::close(m_lockFd);
  }
}

namespace {

// `dir` made (mode 0700) and checked: a folder of this user's that no one else may enter; the
// reason when it cannot be used. The runtime folder itself belongs to the session and is never
// made here; the folders above the cache folder are.
std::optional<std::string> privateFolder(const fs::path& dir, bool makeParents) {
  std::error_code ec;
  if (makeParents) fs::create_directories(dir.parent_path(), ec);
  // EEXIST is no failure here: a folder that is already there goes through the checks below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string(std::strerror(errno));
  struct stat st {};
  // lstat() does not follow a symbolic link, so a link in place of the folder is refused as "not a
  // folder".
  if (::lstat(dir.c_str(), &st) != 0) return std::string(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return std::string("not a folder");
  if (st.st_uid != ::getuid()) return std::string("not the user's folder");
  // 077 covers the rights of group and others. A folder with mode 0755 leaves 055 and is narrowed
  // to 0700; it is refused only if that fails.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return std::string("open to other users");
  return std::nullopt;
}

}  // namespace

// The folders come in order of preference. An empty variable counts as unset, and with none of the
// three set the list is empty, so Register() goes on without a guard.
std::vector<fs::path> CInstanceGuard::RuntimeFolders() {
  std::vector<fs::path> out;
  if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt)
    out.push_back(fs::path(rt) / "tw4800");
  fs::path cache;
  if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c)
    cache = c;
  else if (const char* h = std::getenv("HOME"); h && *h)
    cache = fs::path(h) / ".cache";
  if (!cache.empty()) out.push_back(cache / "tw4800" / "run");
  return out;
}

QString CInstanceGuard::SocketPath() const {
  return QString::fromStdString((m_folder / (m_name.toStdString() + ".socket")).string());
}

CInstanceGuard::Lock CInstanceGuard::TakeLock(const fs::path& folder) {
  const fs::path lock = folder / (m_name.toStdString() + ".lock");
  // O_CLOEXEC keeps the descriptor out of started programs, which would otherwise hold the lock
  // after the editor has ended. O_NOFOLLOW makes a symbolic link fail as Unusable.
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Lock::Unusable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close() may change errno, so it is saved first.
    const int error = errno;
    ::close(fd);
    // EWOULDBLOCK means that someone else has the lock. Any other error, such as a file system
    // without locks, sends Register() on to the next folder.
    return error == EWOULDBLOCK ? Lock::Held : Lock::Unusable;
  }
  m_lockFd = fd;
  return Lock::Taken;
}

// May be called only with the lock held, because removeServer() would also take away the socket of
// a living instance.
bool CInstanceGuard::Listen() {
  const QString path = SocketPath();
  QLocalServer::removeServer(path);  // a socket file left by an instance that died
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  return m_server.listen(path);
}

// Percent-encoding keeps spaces and newlines of a path out of the line: "/a b" is sent as "open
// %2Fa%20b".
QByteArray CInstanceGuard::MakeRequest(const std::string& file) {
  if (file.empty()) return "raise\n";
  return "open " + QByteArray::fromStdString(file).toPercentEncoding() + "\n";
}

// Gives nullopt for a malformed line, an empty string for "raise", and otherwise the decoded path.
std::optional<std::string> CInstanceGuard::ParseRequest(const QByteArray& line) {
  if (line.size() > kMaxRequest || !line.endsWith('\n')) return std::nullopt;
  const QByteArray body = line.left(line.size() - 1);
  if (body == "raise") return std::string();
  if (!body.startsWith("open ")) return std::nullopt;
  const QByteArray encoded = body.mid(5);
  for (char c : encoded) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~' || c == '%';
    if (!unreserved) return std::nullopt;
  }
  const QByteArray path = QByteArray::fromPercentEncoding(encoded);
  // The path must be absolute, since the receiver may have another working folder. A null byte
  // would cut it short in system calls.
  if (path.isEmpty() || path[0] != '/' || path.size() > kMaxPath || path.contains('\0'))
    return std::nullopt;
  return path.toStdString();
}

// The timeout applies to each wait separately, so the whole call can take several times as long.
bool CInstanceGuard::SendRequest(const std::string& file, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(MakeRequest(file));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The first instance answers "ok" once it has taken the request; without it the request
  // may never have been served.
  QByteArray answer;
  while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
  answer += socket.readAll();
  socket.disconnectFromServer();
  return answer.startsWith("ok\n");
}

CInstanceGuard::Role CInstanceGuard::Register(const std::string& file, int waitMs) {
  const auto folders = RuntimeFolders();
  const char* rt = std::getenv("XDG_RUNTIME_DIR");
  for (const fs::path& folder : folders) {
    // The front entry is the runtime folder only when XDG_RUNTIME_DIR is set; otherwise it is the
    // cache folder, whose parents may be made.
    const bool runtime = rt && *rt && &folder == &folders.front();
    const auto why = privateFolder(folder, !runtime);
    if (why) {
      m_note += "the folder " + folder.string() + " cannot be used (" + *why + "); ";
      continue;
    }
    m_folder = folder;
    QElapsedTimer clock;
    clock.start();
    Lock lock;
    while ((lock = TakeLock(folder)) == Lock::Held) {
      if (SendRequest(file, 500)) return Role::Second;
      // The holder is starting and not yet listening, or it has just ended: try again.
      if (clock.elapsed() > waitMs) {
        // It holds the lock but takes no request: this start does its own work.
        m_note += "the running editor takes no request on " + SocketPath().toStdString() +
                  "; this one runs without the single-instance guard";
        m_folder.clear();
        return Role::First;
      }
      QThread::msleep(50);
    }
    if (lock == Lock::Taken) {
      // A failed Listen() still gives First with the lock kept. Later starts then get no answer
      // and give up after waitMs.
      if (!Listen())
        m_note +=
            "no hand-over from later starts: cannot listen on " + SocketPath().toStdString() + "; ";
      // The note stays empty when the first folder worked at once, so text in it means that
      // something was unusual.
      if (!m_note.empty()) m_note += "the single-instance guard uses " + folder.string();
      return Role::First;
    }
    m_note += "the lock file in " + folder.string() + " cannot be made; ";
    m_folder.clear();
  }
  m_note += "the editor runs without the single-instance guard";
  return Role::First;
}

void CInstanceGuard::OnNewConnection() {
  while (QLocalSocket* socket = m_server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() > kMaxRequest) {
        socket->abort();
        return;
      }
      // A request that has arrived in part stays in the buffer until the next readyRead completes
      // the line.
      if (!socket->canReadLine()) return;
      const QByteArray line = socket->readLine(kMaxRequest + 1);
      // The answer goes out before the handler runs, so the sender does not wait while a document
      // opens. "ok" therefore means received, not opened or even well formed.
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
      const auto request = ParseRequest(line);
      if (request && m_handler) m_handler(*request);
    });
  }
}
