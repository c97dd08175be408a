// The document of a reverse translation: the element texts of its ten sections and its
// bitmap table, rendered into the XML file at the end of the walk.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tw4800::reverse {

enum class Section : int {
  ExtendedData = 0,
  Actions,
  ActionLists,
  Labels,
  Items,
  Pages,
  Modules,
  SegHeaders,
  Settings,
  CFRoots,
};
inline constexpr int kSectionCount = 10;

class XmlDocumentFile {
public:
  // Most lines a document may hold; an image that needs more is damaged (a forward-written
  // image of the whole flash needs about one line per two bytes).
  static constexpr std::size_t kMaxLines = 2'000'000;

  explicit XmlDocumentFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  void AddElement(Section section, std::string text, std::size_t lines);
  // Stores a bitmap element under its id (replacing the text of an id already there); true
  // when the id was new.
  bool AddBitmap(std::uint32_t id, std::string text, std::size_t lines);

  bool overBudget() const { return lines_ > kMaxLines; }

  // The whole file text, CR LF line ends.
  std::string Render() const;

private:
  static constexpr std::size_t kBuckets = 17;
  struct BitmapEntry {
    std::uint32_t id;
    std::string text;
  };

  void WriteSection(std::string& out, const char* name, const std::vector<std::string>& elements) const;
  void WriteBitmapSection(std::string& out) const;

  std::string path_;
  std::array<std::vector<std::string>, kSectionCount> sections_;
  // Each bucket's chain in insertion order; the chain is written newest first.
  std::array<std::vector<BitmapEntry>, kBuckets> bitmaps_;
  std::size_t lines_ = 0;
};

}  // namespace tw4800::reverse
