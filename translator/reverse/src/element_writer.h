// XmlElementWriter: one record of the image as one object element of the XML dialect, filed
// in its section of the document. Every element's id is its record's CF address.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tw4800/cfaccess.h"
#include "xml_document.h"
#include "xml_text.h"

namespace tw4800::reverse {

// The kinds of element a reference names (each kind has its own ids).
enum class ElementKind : std::uint8_t {
  Module,
  Page,
  Item,
  Label,
  Bitmap,
  ActionList,
  Action,
  ExtData,
  SegHeader,
  Settings
};

class XmlElementWriter {
public:
  // Bitmap file bytes a walk may write: many times what the pictures of a full flash give, so
  // that bitmap records laid over one another cannot make one image fill the disk.
  static constexpr std::size_t kMaxBitmapBytes = std::size_t{256} << 20;

  // `outputPath` may use '\' as its separator; it is mapped to '/'.
  explicit XmlElementWriter(const std::string& outputPath, std::size_t maxBitmapBytes = kMaxBitmapBytes);
  // Removes the bitmap files and the Bitmaps folder that this writer created, and the new
  // pictures staged for files that were there, unless KeepWritten() was called: a walk whose XML
  // is not written leaves the folder as it found it.
  ~XmlElementWriter();
  XmlElementWriter(const XmlElementWriter&) = delete;
  XmlElementWriter& operator=(const XmlElementWriter&) = delete;

  void WriteCfRoot(CfAddress root);
  void WriteSegHeader(CfAddress address);
  void WriteSettings(CfAddress address);
  void WriteModule(CfAddress address);
  void WritePage(CfAddress address);
  void WriteItem(CfAddress address, std::uint8_t objectType);
  void WriteExtData(CfAddress address);
  // The list that `owner` (an item, or the list itself) refers to.
  void WriteActionList(CfAddress list, CfAddress owner);
  void WriteAction(CfAddress address);
  void WriteLabel(CfAddress address);
  // True when the id was not yet in the bitmap table.
  bool WriteBitmap(CfAddress address, const std::string& dataPath);

  const std::string& GetOutputPath() const { return doc_.path(); }
  bool overBudget() const { return doc_.overBudget() || steps_ > kMaxSteps || bitmapBytes_ > maxBitmapBytes_; }
  // Counts a bitmap file about to be written; false, and the walk stops, when the walk's files
  // would exceed their budget.
  bool SpendBitmapBytes(std::size_t bytes) {
    bitmapBytes_ += bytes;
    return bitmapBytes_ <= maxBitmapBytes_;
  }
  // Writes the file through a temporary name; false when it cannot be written. When it, or a
  // staged picture, replaces a file that was there, what was written is synced once first.
  bool WriteDocument();

  // Makes the Bitmaps folder `folder` once per walk (an existing one will do); false when the
  // folder above it is missing.
  bool MakeBitmapFolder(const std::string& folder);

  // A file or folder that did not exist before this walk wrote it.
  void NoteCreatedFile(std::string path) { createdFiles_.push_back(std::move(path)); }
  void NoteCreatedFolder(std::string path) { createdFolders_.push_back(std::move(path)); }
  // A new picture for a file that was there, written to `staged` beside it.
  void NoteStagedFile(std::string staged, std::string target) {
    stagedFiles_.emplace_back(std::move(staged), std::move(target));
  }
  // The XML is written: what the walk wrote stays, and the staged pictures replace their files.
  // False when one of them cannot (it is removed; its file keeps the old picture).
  bool KeepWritten();

  XmlDocumentFile& document() { return doc_; }

  // The first page of the module, in page order, whose item array holds the button; 0 when none.
  CfAddress FindPageOfButton(CfAddress module, CfAddress button);

  // True when every reference written names an element of its kind that the document holds
  // (a reference with id 0 stands for none; an entry of a list never does).
  bool AllReferencesDefined();
  bool Defines(ElementKind kind, CfAddress id);

private:
  static std::uint64_t key(ElementKind kind, CfAddress id) {
    return (std::uint64_t{static_cast<std::uint8_t>(kind)} << 32) | id;
  }
  // A reference of a field; 0 is none.
  void Ref(XmlElement& e, std::string_view name, ElementKind kind, CfAddress id);
  // An entry of a list (page items, keys, actions, images): it always names an element.
  void Entry(XmlElement& e, std::string_view name, ElementKind kind, CfAddress id);
  void GidOrActions(XmlElement& e, CfAddress item, std::size_t functionIdOffset);

  // Item reads a page search may spend over a whole walk, so no image makes it endless.
  static constexpr std::size_t kMaxSteps = 50'000'000;

  void add(Section s, ElementKind kind, CfAddress id, XmlElement& e);

  XmlDocumentFile doc_;
  // Button -> first page, per module searched.
  std::unordered_map<CfAddress, std::unordered_map<CfAddress, CfAddress>> pageOfButton_;
  // Kind and id of every element written and of every reference, sorted only when asked.
  std::vector<std::uint64_t> defined_;
  std::vector<std::uint64_t> referenced_;
  std::size_t sortedDefined_ = 0;
  std::size_t steps_ = 0;
  std::size_t maxBitmapBytes_;
  std::size_t bitmapBytes_ = 0;
  std::vector<std::string> createdFiles_;
  std::vector<std::string> createdFolders_;
  std::vector<std::pair<std::string, std::string>> stagedFiles_;  // staged, target
  enum class Folder { Unknown, Ready, Missing } bitmapFolder_ = Folder::Unknown;
  bool keep_ = false;
};

}  // namespace tw4800::reverse
