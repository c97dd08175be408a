/*
 * Packs a folder or in-memory entries into a ZIP archive and unpacks one into an existing folder,
 * using libzip. Both packing routes go through Writer, which must be opened, filled and then
 * finished; until the final rename the old archive stays as it was. Unpacking walks the entries in
 * archive order, checks each name and the folders on its way, and writes the file or hands its
 * bytes over in memory. An entry that may not be written is recorded as skipped and the run goes
 * on, while a damaged archive or a failed write ends it with an error text.
 */
#include "files/Compression.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/TraceLog.h"
#include "files/WorkFolders.h"
#include "tw4800/paths.h"

namespace fs = std::filesystem;
using tw4800::editor::Trace;
using tw4800::editor::TraceEnabled;

namespace {

// Deflate levels run from 1, the fastest, to 9, the smallest output.
constexpr zip_uint32_t kDeflateLevel = 3;

// zip_discard closes without writing, so an archive abandoned on an error path never has its
// pending changes committed. Writer::finish therefore has to call zip_close itself.
struct ZipCloser {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* f) const {
    if (f) zip_fclose(f);
  }
};

// A failed zip_open returns no archive to ask for a message, so the text comes from a temporary
// error object. It is copied before zip_error_fini, which may free it.
std::string zipOpenError(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  std::string text = zip_error_strerror(&err);
  zip_error_fini(&err);
  return text;
}

// Entries of a folder in a fixed order (by name), "." and ".." never listed.
std::vector<fs::directory_entry> listFolder(const fs::path& folder) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return out;
}

fs::file_type typeOf(const fs::directory_entry& e) {
  std::error_code ec;
  return e.symlink_status(ec).type();
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The entries of the folders that one Extract writes into, by name without regard to ASCII
// case: each folder is listed once, not once for every new file.
class FolderNames {
 public:
  // The entry of `folder` that `name` names (exactly, else without regard to case) with its
  // status, not following a link; the exact path when there is none. A name the folder did not
  // hold when it was listed, nor got since, is not looked up again.
  std::pair<fs::path, fs::file_status> find(const fs::path& folder, const std::string& name) {
    fs::path exact = folder / name;
    auto& names = namesOf(folder);
    auto it = names.find(lowerAscii(name));
    if (it == names.end()) return {std::move(exact), fs::file_status(fs::file_type::not_found)};
    // The exact spelling wins when it exists. If the folder holds just "A.bmp", a search for
    // "a.bmp" finds nothing exact and returns the path and status of "A.bmp", so the unpack does
    // not create a second file differing in case.
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(exact, ec);
    if (st.type() != fs::file_type::not_found && !ec) return {std::move(exact), st};
    fs::path other = folder / it->second;
    const fs::file_status otherSt = fs::symlink_status(other, ec);
    return {std::move(other), otherSt};
  }
  // A new entry of `folder`.
  void add(const fs::path& folder, const std::string& name) { namesOf(folder).emplace(lowerAscii(name), name); }

 private:
  // Lists the folder on the first request and answers later ones from the map, so names created
  // afterwards must be reported through add().
  std::unordered_map<std::string, std::string>& namesOf(const fs::path& folder) {
    auto [it, added] = m_folders.try_emplace(folder.string());
    if (added) {
      std::error_code ec;
      for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec)) {
        const std::string n = d->path().filename().string();
        // emplace keeps the first spelling met when two names differ just in case; find() tries
        // the exact name first, so the other one is still reachable.
        it->second.emplace(lowerAscii(n), n);
      }
    }
    return it->second;
  }
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> m_folders;
};

bool isUnixSymlink(zip_t* za, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
  // For Unix archives the upper 16 bits hold the file mode: a mode of 0120777 masked with S_IFMT
  // gives 0120000, a symbolic link. An entry whose attributes cannot be read is treated as an
  // ordinary one.
  return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

}  // namespace

CCompression::CCompression() { Trace("CCompression::CCompression", 40); }
CCompression::~CCompression() { Trace("CCompression::~CCompression", 40); }

// Returns false so that callers can write "return Fail(...)" and leave the reason in m_strError.
bool CCompression::Fail(std::string text) {
  m_strError = std::move(text);
  Trace("ERROR: CCompression: " + m_strError, 0);
  return false;
}

// Leaves m_strError alone: a skipped entry does not make Extract fail, so callers learn of it from
// the list.
void CCompression::Skip(const std::string& name, const std::string& why) {
  m_skipped.push_back(name);
  Trace("ERROR: CCompression: entry \"" + name + "\" skipped: " + why, 0);
}

// An archive being written under a scratch name beside its target, renamed over the target
// only when complete.
class CCompression::Writer {
 public:
  // Touches nothing on disk. open() must succeed before scratch(), the add methods or finish() are
  // used, since they rely on m_temp and m_za.
  Writer(CCompression& owner, fs::path target) : m_owner(owner), m_named(std::move(target)) {}
  ~Writer() {
    // The archive is let go before its file is removed. After a successful finish() both members
    // are empty and the destructor does nothing.
    m_za.reset();
    if (m_temp) {
      std::error_code e;
      fs::remove(*m_temp, e);
    }
  }

  bool open() {
    // Saving through a symbolic link replaces the file it names; the link stays.
    const auto target = tw4800::paths::followLinks(m_named);
    if (!target) return m_owner.Fail("too many symbolic links on the way to " + m_named.string());
    m_target = *target;
    fs::path dir = m_target.parent_path();
    // A bare file name has no parent path. The scratch file must share the target's folder,
    // because rename cannot cross file systems.
    if (dir.empty()) dir = ".";
    tw4800::config::removeStaleScratchFiles(dir);
    m_temp = tw4800::paths::createScratchFile(dir);
    if (!m_temp) return m_owner.Fail("cannot create a file in " + dir.string());
    int code = 0;
    // The scratch file already exists, so ZIP_TRUNCATE makes libzip start afresh instead of trying
    // to read it as an archive.
    m_za.reset(zip_open(m_temp->c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!m_za) return m_owner.Fail("cannot create archive: " + zipOpenError(code));
    return true;
  }
  const fs::path& scratch() const { return *m_temp; }

  bool addFile(const fs::path& file, const std::string& name) {
    // The arguments 0 and -1 mean the whole file. libzip reads it during zip_close, so it must
    // stay in place until finish() is done.
    zip_source_t* src = zip_source_file(m_za.get(), file.c_str(), 0, -1);
    if (!src) return m_owner.Fail("cannot read " + file.string() + ": " + zip_strerror(m_za.get()));
    return add(src, name);
  }
  // The bytes must stay alive until finish().
  bool addBytes(std::string_view bytes, const std::string& name) {
    // The last argument, 0, leaves the buffer with the caller; libzip will not free it.
    zip_source_t* src = zip_source_buffer(m_za.get(), bytes.data(), bytes.size(), 0);
    if (!src) return m_owner.Fail("cannot add " + name + ": " + zip_strerror(m_za.get()));
    return add(src, name);
  }
  bool addDir(const std::string& name) {
    if (zip_dir_add(m_za.get(), name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
      return m_owner.Fail("cannot add folder " + name + ": " + zip_strerror(m_za.get()));
    return true;
  }

  // Sets the comment, writes the archive and renames it over the target.
  bool finish(const std::string& comment) {
    // The length field has 16 bits. Compress and Pack refuse a comment above 65535 bytes
    // beforehand, so the cast loses nothing.
    if (zip_set_archive_comment(m_za.get(), comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
      return m_owner.Fail("cannot set the archive comment");
    // The sources are read, compressed and written here, so a read error in an added file shows up
    // now. On failure the archive stays open and m_za still discards it.
    if (zip_close(m_za.get()) != 0) return m_owner.Fail(std::string("cannot write archive: ") + zip_strerror(m_za.get()));
    // zip_close has freed the handle; without release() the deleter would discard it a second
    // time.
    m_za.release();  // closed
    std::error_code ec;
    // An archive without entries is not written by libzip at all; make sure one exists.
    if (!fs::exists(*m_temp, ec)) return m_owner.Fail("archive was not written");
    // The unique scratch name was made private; the archive gets the mode of the file it
    // replaces, or that of an ordinary new file.
    struct stat old {};
    // A replaced archive with mode 0600 stays 0600. chmod is not subject to the umask, so a new
    // one gets exactly 0644.
    const mode_t mode = ::stat(m_target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::chmod(m_temp->c_str(), mode) != 0)
      return m_owner.Fail("cannot set the mode of " + m_temp->string() + ": " + std::strerror(errno));
    // The contents are flushed before the rename, otherwise a crash could leave the target's name
    // on incomplete data.
    if (!tw4800::paths::syncPath(*m_temp))
      return m_owner.Fail("cannot flush " + m_temp->string() + ": " + std::strerror(errno));
    fs::rename(*m_temp, m_target, ec);
    if (ec) return m_owner.Fail("cannot replace " + m_target.string() + ": " + ec.message());
    // The scratch name is gone, so the destructor must not try to remove it.
    m_temp.reset();
    // Flushes the folder so that the rename itself survives a crash. The result is not checked
    // because the archive is already in place.
    tw4800::paths::syncPath(m_target.parent_path().empty() ? fs::path(".")
                                                           : m_target.parent_path());
    return true;
  }

 private:
  bool add(zip_source_t* src, const std::string& name) {
    const zip_int64_t idx = zip_file_add(m_za.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      // libzip takes over the source just when the add succeeds; after a failure it still belongs
      // to the caller.
      zip_source_free(src);
      return m_owner.Fail("cannot add " + name + ": " + zip_strerror(m_za.get()));
    }
    if (zip_set_file_compression(m_za.get(), static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, kDeflateLevel) != 0)
      return m_owner.Fail("cannot set compression of " + name);
    return true;
  }

  CCompression& m_owner;
  // m_named is the path as given, m_target the one its links lead to and the one replaced.
  fs::path m_named, m_target;
  // Holds a value as long as there is a scratch file for the destructor to remove.
  std::optional<fs::path> m_temp;
  ZipPtr m_za;
};

// Packs two levels: the files in the folder, then each subfolder with its files. A folder inside a
// subfolder becomes an entry without its contents. The filter sees names as stored, such as
// "sub/a.bmp"; refusing "sub" leaves out the whole subfolder without asking about its files.
bool CCompression::Compress(std::string folder, std::string archive, std::string comment,
                            const std::function<bool(const std::string& name)>& only) {
  Trace("CCompression::Compress", 40);
  m_strError.clear();
  const fs::path root(folder);
  const fs::path target(archive);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return Fail("no folder to pack: " + folder);
  if (comment.size() > 0xFFFF) return Fail("archive comment too long");

  Writer out(*this, target);
  if (!out.open()) return false;
  // The archive and its scratch file may lie inside the folder: they are never packed.
  const auto scratchId = tw4800::config::fileIdentity(out.scratch());
  const auto targetId = tw4800::config::fileIdentity(target);
  auto isOwnFile = [&](const fs::path& p) {
    const auto id = tw4800::config::fileIdentity(p);
    // The test of id matters: a target that does not exist yet has no identity, and two empty
    // optionals compare equal.
    return id && (id == scratchId || id == targetId);
  };
  auto wanted = [&](const std::string& name) { return !only || only(name); };

  // Held back so that the top-level files come before the subfolders in the archive.
  std::vector<fs::directory_entry> subFolders;
  for (const auto& e : listFolder(root)) {
    const auto t = typeOf(e);
    const std::string name = e.path().filename().string();
    if (!wanted(name)) continue;
    if (t == fs::file_type::directory)
      subFolders.push_back(e);
    else if (t == fs::file_type::regular && !isOwnFile(e.path()) && !out.addFile(e.path(), name))
      return false;
    // Links and special files are not packed: the writer makes none.
  }
  for (const auto& sub : subFolders) {
    const std::string base = sub.path().filename().string();
    if (!out.addDir(base)) return false;
    for (const auto& e : listFolder(sub.path())) {
      const auto t = typeOf(e);
      const std::string name = base + "/" + e.path().filename().string();
      if (!wanted(name)) continue;
      if (t == fs::file_type::directory && !out.addDir(name)) return false;
      if (t == fs::file_type::regular && !isOwnFile(e.path()) && !out.addFile(e.path(), name)) return false;
    }
  }
  return out.finish(comment);
}

// Stores the entries in the order given. Their bytes are read in finish(), still within this call,
// so the caller's vector lives long enough.
bool CCompression::Pack(const std::vector<MemoryEntry>& entries, std::string archive, std::string comment) {
  Trace("CCompression::Pack", 40);
  m_strError.clear();
  if (comment.size() > 0xFFFF) return Fail("archive comment too long");
  Writer out(*this, fs::path(archive));
  if (!out.open()) return false;
  for (const MemoryEntry& e : entries) {
    const bool ok = e.folder ? out.addDir(e.name) : out.addBytes(e.bytes, e.name);
    if (!ok) return false;
  }
  return out.finish(comment);
}

// True means that the archive was read to its end, not that every entry was written: m_skipped
// names those left out. After a failure the files unpacked so far remain, and m_created lists them
// along with the new folders.
bool CCompression::Extract(std::string archive, std::string folder, InMemory* keep,
                           const std::function<void(std::string&)>& arrived) {
  Trace("CCompression::Extract", 40);
  m_strError.clear();
  m_skipped.clear();
  m_created.clear();
  std::unordered_set<std::string> created;
  const fs::path root(folder);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return Fail("no folder to unpack into: " + folder);

  int code = 0;
  // ZIP_CHECKCONS makes libzip refuse an archive whose directory and entry headers disagree.
  ZipPtr za(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!za) return Fail("cannot open archive " + archive + ": " + zipOpenError(code));
  // The archive may lie in the folder it is unpacked into; its identity keeps an entry from
  // truncating it while it is being read.
  const auto archiveId = tw4800::config::fileIdentity(archive);

  unsigned long long total = 0;
  FolderNames folderNames;
  std::vector<std::string> lastWay;  // the folders on the way of the entry before
  fs::path lastFolder;               // where they lead
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  std::vector<char> buffer(65536);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
    if (!raw) return Fail("unreadable entry name");
    std::string name = tw4800::paths::toSlashes(raw);
    const bool isDir = !name.empty() && name.back() == '/';
    auto parts = tw4800::paths::safeComponents(name);
    if (!parts || parts->empty()) {
      Skip(raw, "the name reaches outside the folder");
      continue;
    }
    if (isUnixSymlink(za.get(), index)) {
      Skip(name, "a symbolic link");
      continue;
    }

    // Folders on the way: matched without regard to case, never through a link. Those of the
    // entry before are not looked at again: the unpack makes no links and replaces no folder.
    fs::path cur = root;
    // For "a/b/c.bmp" two of the three parts are folders; for "a/b/", a folder entry, both parts
    // are.
    const size_t dirs = isDir ? parts->size() : parts->size() - 1;
    const bool sameWay = dirs > 0 && dirs == lastWay.size() && std::equal(lastWay.begin(), lastWay.end(), parts->begin());
    if (sameWay) cur = lastFolder;
    const char* refused = nullptr;
    for (size_t k = 0; k < dirs && !refused && !sameWay; ++k) {
      auto next = tw4800::paths::resolveInside(cur, (*parts)[k], false);
      const fs::file_status st = next ? fs::symlink_status(*next, ec) : fs::file_status();
      if (!next) {
        refused = "a folder on the way is a symbolic link";
      } else if (!fs::exists(st)) {
        // False without an error means that the folder appeared in the meantime, which serves as
        // well.
        if (!fs::create_directory(*next, ec) && ec) return Fail("cannot create " + next->string());
        folderNames.add(cur, next->filename().string());
        m_created.push_back(*next);
        created.insert(next->string());
      } else if (!fs::is_directory(st)) {
        refused = "a folder on the way is a file";
      }
      if (next) cur = *next;
    }
    if (refused) {
      Skip(name, refused);
      // The walk stopped partway, so cur is not a folder the next entry could reuse.
      lastWay.clear();
      continue;
    }
    lastWay.assign(parts->begin(), parts->begin() + static_cast<std::ptrdiff_t>(dirs));
    lastFolder = cur;
    if (isDir) continue;

    const auto [target, targetStatus] = folderNames.find(cur, parts->back());
    if (fs::is_symlink(targetStatus)) {
      Skip(name, "the file is a symbolic link");
      continue;
    }
    const bool there = targetStatus.type() != fs::file_type::not_found;
    if (there && archiveId && tw4800::config::fileIdentity(target) == archiveId) {
      Skip(name, "it would overwrite the archive");
      continue;
    }
    // Applies just to a top-level entry. Nothing is written to disk for it, so a file of that name
    // already in the folder does not stand in its way and stays unchanged.
    const bool keptInMemory =
        keep && parts->size() == 1 && lowerAscii(parts->back()) == lowerAscii(keep->name);
    // A file already there may be overwritten just when this run wrote it. If an archive holds
    // "A.bmp" and then "a.bmp", the second finds the first's path in created and replaces its
    // contents.
    if (there && !keptInMemory && !created.count(target.string())) {
      Skip(name, "a file of that name that the archive did not bring is in the folder");
      continue;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), index, 0, &st) != 0) return Fail("unreadable entry \"" + name + "\"");
    // Subtracting avoids the overflow that total + st.size could have; total is at or below the
    // limit here. With a limit of 100 and 60 already unpacked, a declared size of 40 passes and 41
    // fails.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxExtractedBytes - total)
      return Fail("archive too large when unpacked");

    // Declared after za, so it is closed before the archive it reads from.
    std::unique_ptr<zip_file_t, ZipFileCloser> zf(zip_fopen_index(za.get(), index, 0));
    if (!zf) return Fail("cannot read entry \"" + name + "\": " + zip_strerror(za.get()));
    if (keptInMemory) {
      // Read into memory in place of the file (a later entry of that name wins, as on disk).
      std::string bytes;
      if ((st.valid & ZIP_STAT_SIZE) && st.size > 0) {
        bytes.reserve(static_cast<size_t>(st.size));
        // Called before any byte arrives, with the reserved but still unfilled buffer. Up to the
        // declared size append does not reallocate, so the address stays good during the read.
        if (keep->reading) keep->reading(bytes.data(), bytes.capacity());
      }
      for (;;) {
        const zip_int64_t n = zip_fread(zf.get(), buffer.data(), buffer.size());
        if (n < 0) return Fail("damaged entry \"" + name + "\": " + zip_file_strerror(zf.get()));
        if (n == 0) break;
        total += static_cast<unsigned long long>(n);
        // The declared size may be absent or wrong, so the bytes actually unpacked are counted
        // too.
        if (total > kMaxExtractedBytes) return Fail("archive too large when unpacked");
        bytes.append(buffer.data(), static_cast<size_t>(n));
      }
      // Assigned once the entry is read in full, so a damaged one leaves no partial text. The
      // callback gets the stored string itself and may change it.
      keep->bytes = std::move(bytes);
      if (arrived) arrived(*keep->bytes);
      continue;
    }
    // A new name is created only if nothing has taken it since the folder was listed.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | (there ? 0 : O_EXCL), 0644);
    // The name was taken between the listing and the open: the same case as the check above, so it
    // is skipped rather than failed.
    if (fd < 0 && errno == EEXIST && !there) {
      Skip(name, "a file of that name that the archive did not bring is in the folder");
      continue;
    }
    if (fd < 0) return Fail("cannot write " + target.string() + ": " + std::strerror(errno));
    folderNames.add(cur, target.filename().string());
    // A repeated entry overwrites its file but is listed in m_created once.
    if (created.insert(target.string()).second) m_created.push_back(target);
    // From here to the close, errors set ok and break instead of returning, because fd is a plain
    // descriptor that nothing else closes.
    bool ok = true;
    for (;;) {
      const zip_int64_t n = zip_fread(zf.get(), buffer.data(), buffer.size());
      if (n < 0) {
        ok = Fail("damaged entry \"" + name + "\": " + zip_file_strerror(zf.get()));
        break;
      }
      if (n == 0) break;
      total += static_cast<unsigned long long>(n);
      if (total > kMaxExtractedBytes) {
        ok = Fail("archive too large when unpacked");
        break;
      }
      // write may take fewer bytes than asked, so the loop continues from done; an interrupted
      // call is repeated from the same place.
      for (zip_int64_t done = 0; done < n;) {
        const ssize_t w = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
        if (w < 0) {
          if (errno == EINTR) continue;
          ok = Fail("cannot write " + target.string() + ": " + std::strerror(errno));
          break;
        }
        done += w;
      }
      if (!ok) break;
    }
    // The close comes first in the condition so that it runs even after an error. It can report a
    // delayed write failure, but an earlier error text is kept.
    if (::close(fd) != 0 && ok) ok = Fail("cannot write " + target.string());
    if (!ok) return false;
  }
  return true;
}

// nullopt means the archive could not be opened, an empty string that it has no comment.
std::optional<std::string> CCompression::ReadGlobalComment(const std::string& archive) {
  int code = 0;
  ZipPtr za(zip_open(archive.c_str(), ZIP_RDONLY, &code));
  if (!za) {
    Fail("cannot open archive " + archive + ": " + zipOpenError(code));
    return std::nullopt;
  }
  int len = 0;
  const char* c = zip_get_archive_comment(za.get(), &len, ZIP_FL_ENC_RAW);
  // Built from the length, so a zero byte inside the comment does not cut it short.
  return c && len > 0 ? std::string(c, static_cast<size_t>(len)) : std::string();
}

// An unopened archive and an absent comment both give an empty string; m_strError, cleared first,
// tells them apart.
std::string CCompression::GetGlobalComment(std::string archive) {
  Trace("CCompression::GetGlobalComment", 40);
  m_strError.clear();
  return ReadGlobalComment(archive).value_or(std::string());
}
