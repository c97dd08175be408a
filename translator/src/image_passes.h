// The two passes that turn the node tree into the CF image: the layout pass measures every
// section and gives modules, pages and items their places; the writer pass fills a buffer of
// exactly that size and resolves every pointer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "visitor.h"

namespace tw4800::translator {

// Largest image the translator builds. Downloaded images live below the built-in system image's
// addresses (cf::kSystemImageBase), so nothing larger can be addressed on the device; the
// limit also bounds the work on configurations whose chains share nodes many times over.
inline constexpr std::uint64_t kMaxImageLength = cf::kSystemImageBase;
// Most node visits of one walk. Repeat visits of a bitmap add no bytes, so the length limit
// alone would not bound a walk that reaches one bitmap through many shared paths.
inline constexpr std::uint64_t kMaxVisits = std::uint64_t{1} << 24;

// Both passes handle every node kind.
#define TW4800_IMAGE_PASS_VISITS                                     \
  void VisitPage(CFPage&) override;                                  \
  void VisitButton(CFButton&) override;                              \
  void VisitPanel(CFPanel&) override;                                \
  void VisitActionList(CFActionList&) override;                      \
  void VisitIRCodeAction(CFIRCodeAction&) override;                  \
  void VisitSpecificIRCodeAction(CFSpecificIRCodeAction&) override;  \
  void VisitSpecificDBCodeAction(CFSpecificDBCodeAction&) override;  \
  void VisitBitmap(CFBitmap&) override;                              \
  void VisitLabel(CFLabel&) override;                                \
  void VisitCFRoot(CFRoot&) override;                                \
  void VisitModule(CFModule&) override;                              \
  void VisitExtendedData(CFExtendedData&) override;                  \
  void VisitHardKey(CFHardKey&) override;                            \
  void VisitFirmKey(CFFirmKey&) override;                            \
  void VisitSegHeader(CFSegHeader&) override;                        \
  void VisitSettings(CFSettings&) override;                          \
  void VisitJumpAliasAction(CFJumpAliasAction&) override;            \
  void VisitBeepAction(CFBeepAction&) override;                      \
  void VisitValueAction(CFValueAction&) override;                    \
  void VisitAction17(CFAction17&) override;                          \
  void VisitAction18(CFAction18&) override;                          \
  void VisitAction21(CFAction21&) override;                          \
  void VisitAction22(CFAction22&) override;                          \
  void VisitMultiStateItem(CFMultiStateItem&) override;              \
  void VisitKeyAliasAction(CFKeyAliasAction&) override;              \
  void VisitButtonAliasAction(CFButtonAliasAction&) override;

class LayoutVisitor : public Visitor {
 public:
  using Sizes = std::array<std::uint64_t, cf::kSectionCount>;
  const Sizes& sizes() const { return size_; }

  TW4800_IMAGE_PASS_VISITS

 private:
  // Adds to a section; returns the section's size before the addition.
  std::uint64_t add(cf::CfSection s, std::uint64_t bytes);
  void placeItem(CFItem& item, std::uint64_t bytes);

  Sizes size_{};
  std::uint64_t total_ = 0;
  std::uint64_t visits_ = 0;
};

class ImageWriterVisitor : public Visitor {
 public:
  // Places the sections behind one another (each at an even offset) and allocates the image.
  // Throws TranslateError when the image or its pointers would not fit 32 bits.
  ImageWriterVisitor(const LayoutVisitor::Sizes& sizes, std::uint32_t base);

  const std::vector<std::uint8_t>& image() const { return image_; }
  std::uint32_t sectionStart(cf::CfSection s) const { return start_[static_cast<int>(s)]; }

  // Writes the image through a temporary file renamed over `path`; false when that fails.
  bool WriteImage(const std::filesystem::path& path) const;

  TW4800_IMAGE_PASS_VISITS

 private:
  std::size_t& cursor(cf::CfSection s) { return cursor_[static_cast<int>(s)]; }
  // Target offset plus the base; 0 for no target.
  std::uint32_t ptr(std::uint32_t offset) const { return offset == 0 ? 0 : offset + base_; }
  std::uint32_t modulePtr(const CFModule* m) const;
  std::uint32_t pagePtr(const CFPage* p) const;
  std::uint32_t itemPtr(const CFItem* i) const;
  std::uint32_t labelPtr(const CFLabel* l) const { return l ? ptr(l->offset) : 0; }
  std::uint32_t bitmapPtr(const CFBitmap* b) const { return b ? ptr(b->offset) : 0; }
  std::uint32_t listPtr(const CFActionList* l) const { return l ? ptr(l->headerOffset) : 0; }

  void u8(std::size_t at, std::uint8_t v) { image_[at] = v; }
  void u16(std::size_t at, std::uint16_t v) { cf::writeU16(image_.data(), at, v); }
  void u32(std::size_t at, std::uint32_t v) { cf::writeU32(image_.data(), at, v); }
  // Appends a pointer at a section's cursor.
  void appendPtr(cf::CfSection s, std::uint32_t pointer);
  // The 6-byte action record at the variable cursor.
  void actionRecord(CFAction& a, std::uint32_t payload);
  // The duration, length and code bytes of an IR code block of layout B at the variable
  // cursor; returns the block's offset and moves the cursor past it.
  template <typename B, typename Action>
  std::size_t codeBlock(const Action& a) {
    std::size_t& at = cursor(cf::CfSection::Variable);
    const std::size_t block = at;
    u16(block + B::kDuration, a.duration);
    u16(block + B::kCodeLength, static_cast<std::uint16_t>(a.code.size()));
    std::copy(a.code.begin(), a.code.end(), image_.begin() + static_cast<std::ptrdiff_t>(block + B::kCode));
    at += B::size(a.code.size());
    return block;
  }
  // Reserves a block of fixed layout B at the variable cursor; returns the block's offset.
  template <typename B>
  std::size_t fixedBlock() {
    std::size_t& at = cursor(cf::CfSection::Variable);
    const std::size_t block = at;
    at += B::kSize;
    return block;
  }
  // Keeps the offset of an action's block and writes its action record pointing there.
  template <typename Action>
  void blockAction(Action& a, std::size_t block) {
    a.blockOffset = static_cast<std::uint32_t>(block);
    actionRecord(a, ptr(a.blockOffset));
  }
  // Actions that hold a list or a gid: bytes at `at` get the gid or the first list's pointer.
  void actionOrGid(std::size_t at, const CFItem& item, const NodeList<CFActionList>& lists);

  std::uint32_t base_;
  std::array<std::uint32_t, cf::kSectionCount> start_{};
  std::array<std::size_t, cf::kSectionCount> cursor_{};
  std::vector<std::uint8_t> image_;
};

#undef TW4800_IMAGE_PASS_VISITS

}  // namespace tw4800::translator
