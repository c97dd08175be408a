// The configuration archive (".zcf"): a ZIP archive of a working folder with a global comment.
//
// The editor never works inside an archive; it packs and unpacks whole folders. Failures are
// reported through the result and GetLastError(), never by an exception.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCompression {
 public:
  CCompression();
  virtual ~CCompression();
  CCompression(const CCompression&) = delete;
  CCompression& operator=(const CCompression&) = delete;

  // Packs `folder` into a new archive at `archive` with the global comment `comment`: the
  // files of the folder, then for each sub-folder a directory entry and its files (deeper
  // folders as directory entries only), each file deflated at level 3, names relative to the
  // folder with '/'. The archive is written under a temporary name beside `archive` and
  // renamed over it only when complete, so a failure leaves an existing archive whole. An
  // `archive` that is a symbolic link stays one: the file it names is replaced, beside which
  // the temporary file is written. Scratch files of earlier writers of that folder that were
  // killed are removed first (removeStaleScratchFiles). When
  // `archive` lies inside `folder`, neither it nor its scratch file is packed. With `only`, an
  // entry is packed only when `only` accepts its name (a folder's name without the '/').
  bool Compress(std::string folder, std::string archive, std::string comment,
                const std::function<bool(const std::string& name)>& only = nullptr);

  // One entry of an archive packed from memory: a file's name and bytes, or a folder's name
  // ("Bitmaps/").
  struct MemoryEntry {
    std::string name;
    std::string_view bytes;
    bool folder = false;
  };
  // Packs the entries in their order, as Compress packs a folder that holds them (deflate level
  // 3, the same temporary name and replacement); the bytes are read during the call only.
  bool Pack(const std::vector<MemoryEntry>& entries, std::string archive, std::string comment);

  // Unpacks every entry of `archive` into `folder`. An entry that would reach outside `folder`
  // (a name with "..", an absolute name, a symbolic link as entry or on the way) or that would
  // overwrite the archive itself is reported (trace log, GetSkippedEntries) and skipped, and
  // the rest is unpacked. A damaged archive fails: the result is false. Nothing is ever written
  // outside `folder`, and no file is overwritten that this call did not write itself.
  //
  // With `keep`, a top-level entry named `keep->name` (without regard to case) is read into
  // `keep->bytes` instead of being written.
  // `arrived`, when set, is called with those bytes as soon as they are read (the unpack goes
  // on afterwards) and may take them.
  // `reading`, when set, is told where the bytes go, and how many the archive announces,
  // before they are read.
  struct InMemory {
    std::string name;
    std::optional<std::string> bytes;
    std::function<void(char* data, std::size_t size)> reading;
  };
  bool Extract(std::string archive, std::string folder, InMemory* keep = nullptr,
               const std::function<void(std::string&)>& arrived = {});
  // The names of the entries that the last Extract skipped.
  const std::vector<std::string>& GetSkippedEntries() const { return m_skipped; }
  // The files and folders that the last Extract created, in the order made (also when it
  // failed), so that the caller can take them away again.
  const std::vector<std::filesystem::path>& GetCreatedPaths() const { return m_created; }

  // The archive's global comment; empty when it has none or cannot be read.
  std::string GetGlobalComment(std::string archive);
  // The same, telling an unreadable archive (nullopt) from an empty comment.
  std::optional<std::string> ReadGlobalComment(const std::string& archive);

  // What went wrong in the last failed operation (for the trace log).
  const std::string& GetLastError() const { return m_strError; }

  // Upper bound of what one Extract writes, against archives that inflate without end.
  static constexpr unsigned long long kMaxExtractedBytes = 512ull << 20;

 private:
  class Writer;
  bool Fail(std::string text);
  void Skip(const std::string& name, const std::string& why);
  std::string m_strError;
  std::vector<std::string> m_skipped;
  std::vector<std::filesystem::path> m_created;
};
