// XmlElementWriter: one record of the image as one object element of the XML dialect, filed
// in its section of the document. Every element's id is its record's CF address.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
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
  // Removes the staged pictures and the scratch XML unless WriteDocument put them in place: a
  // walk whose XML is not written leaves the folder as it found it.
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
  // Writes the XML under a scratch name, exchanges the staged pictures with the Bitmaps folder
  // in one step, renames the XML into place and clears the old pictures (output_files.h);
  // false, and the folder as it was, when the XML cannot be written. When this replaces an
  // earlier result, what the call wrote is flushed first.
  bool WriteDocument();

  // Stages the pictures for the Bitmaps folder `folder` once per walk; false when the folder
  // above it is missing.
  bool MakeBitmapFolder(const std::string& folder);
  // Where the picture file `name` is written (empty when it cannot be), and the permission bits
  // of the picture of that name that is there (none when none is).
  std::string PicturePath(const std::string& name) const;
  std::optional<mode_t> KeptMode(const std::string& name) const;
  // Files are flushed as they are written when they replace an earlier result.
  bool SyncWrites() const { return replacing_; }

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
  std::string folder_;   // the XML's folder
  std::string token_;    // the run's token
  std::string staged_;   // the staged pictures' folder, while it holds them
  std::string tmp_;      // the scratch XML, until it is renamed into place
  bool replacing_ = false;
  enum class Folder { Unknown, Ready, Missing } bitmapFolder_ = Folder::Unknown;
};

}  // namespace tw4800::reverse
