/*
 * Gathers finished element texts during a walk and joins them into one XML string. AddElement
 * keeps the order of arrival within a section, while AddBitmap files a text by its id and lets a
 * later one replace it. Both can raise the line count that overBudget compares with the limit, but
 * neither refuses an element itself. Render then writes the bitmap table first and the ten
 * sections after it.
 */
#include "xml_document.h"

#include "xml_text.h"

namespace tw4800::reverse {

namespace {
// Indexed by the value of Section, so both orders must agree; it is also the order in the file.
constexpr const char* kSectionNames[kSectionCount] = {"ExtendedData", "Actions", "ActionLists", "Labels", "Items",
                                                      "Pages",        "Modules", "SegHeaders",  "Settings", "CFRoots"};
}  // namespace

void XmlDocumentFile::AddElement(Section section, std::string text, std::size_t lines) {
  lines_ += lines;
  sections_[static_cast<int>(section)].push_back(std::move(text));
}

bool XmlDocumentFile::AddBitmap(std::uint32_t id, std::string text, std::size_t lines) {
  // Sixteen neighbouring ids share a bucket: id 288 gives 288 / 16 = 18, and 18 % 17 is bucket 1.
  // The table is written bucket by bucket, so this formula also decides the order of bitmaps in
  // the file.
  auto& chain = bitmaps_[(id / 16) % kBuckets];
  for (auto& e : chain) {
    if (e.id == id) {
      e.text = std::move(text);
      return false;
    }
  }
  lines_ += lines;
  chain.push_back({id, std::move(text)});
  return true;
}

void XmlDocumentFile::WriteSection(std::string& out, const char* name, const std::vector<std::string>& elements) const {
  out.append("<").append(name).append(">").append(kEol);
  for (const auto& e : elements) out.append("\t").append(e);
  out.append("</").append(name).append(">").append(kEol);
}

void XmlDocumentFile::WriteBitmapSection(std::string& out) const {
  out.append("<Bitmaps>").append(kEol);
  for (const auto& chain : bitmaps_)
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.append("\t").append(it->text);
  out.append("</Bitmaps>").append(kEol);
}

std::string XmlDocumentFile::Render() const {
  std::size_t size = 256;
  for (const auto& s : sections_)
    for (const auto& e : s) size += e.size() + 1;
  for (const auto& chain : bitmaps_)
    for (const auto& e : chain) size += e.text.size() + 1;
  std::string out;
  out.reserve(size);
  out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").append(kEol);
  out.append("<!--written by Oxa Edit-->").append(kEol);
  out.append("<ConfigurationFile>").append(kEol);
  WriteBitmapSection(out);
  for (int i = 0; i < kSectionCount; ++i) WriteSection(out, kSectionNames[i], sections_[i]);
  out.append("</ConfigurationFile>").append(kEol);
  return out;
}

}  // namespace tw4800::reverse
