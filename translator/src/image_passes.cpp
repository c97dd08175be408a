/*
 * Turns the node tree into one block of bytes in two walks. LayoutVisitor sums the bytes of each
 * section and gives modules, pages and items a place relative to their section; ImageWriterVisitor
 * takes the sums, fixes where the sections start and fills in the records. Pointers to placed
 * nodes can be written before their target, but labels, bitmaps, action lists, actions and
 * extended data get their offset when the writer visits them, so they must be visited before
 * whatever points to them. Both walks must make the same visits, since the writer's cursors rely
 * on the room the layout counted.
 */
#include "image_passes.h"

#include <algorithm>
#include <limits>
#include <string>

#include "tw4800/paths.h"

namespace tw4800::translator {

using cf::CfSection;

namespace {

constexpr std::size_t kByteCountLimit = 0xFF;    // counts kept in one byte
constexpr std::size_t kWordCountLimit = 0xFFFF;  // counts kept in two bytes

// Throws before the writer narrows a count to its field: 255 keys pass the one-byte limit, while
// 256 would be stored as 0.
void requireCount(std::size_t n, std::size_t limit, const char* what) {
  if (n > limit)
    throw TranslateError(std::string(what) + " (" + std::to_string(n) + ") do not fit the configuration image (at most " +
                         std::to_string(limit) + ")");
}

}  // namespace

// ---- Layout ----------------------------------------------------------------------------------

std::uint64_t LayoutVisitor::add(CfSection s, std::uint64_t bytes) {
  // The size before the addition is the new record's place: adding 10 bytes to a section of 24
  // returns 24 and leaves 34.
  std::uint64_t& size = size_[static_cast<int>(s)];
  const std::uint64_t before = size;
  size += bytes;
  total_ += bytes;
  if (total_ > kMaxImageLength)
    throw TranslateError("The configuration image would be larger than " + std::to_string(kMaxImageLength >> 20) +
                         " MB");
  // Counts calls of add, not nodes, so a module or a page, which calls it twice, uses up two
  // visits.
  if (++visits_ > kMaxVisits)
    throw TranslateError("The configuration reaches its records along too many paths (more than " +
                         std::to_string(kMaxVisits) + ")");
  return before;
}

// Every item kind goes into the one Items section, whatever its record size, so a pointer to an
// item needs only its place. The place is relative because the section's start is unknown until
// all the sizes are summed.
void LayoutVisitor::placeItem(CFItem& item, std::uint64_t bytes) {
  item.place = static_cast<std::uint32_t>(add(CfSection::Items, bytes));
  item.placed = true;
}

void LayoutVisitor::VisitCFRoot(CFRoot&) { add(CfSection::Root, cf::CfRootRecord::kSize); }
void LayoutVisitor::VisitSegHeader(CFSegHeader&) { add(CfSection::SegHeaders, cf::CfSegHeaderRecord::kSize); }
void LayoutVisitor::VisitSettings(CFSettings&) { add(CfSection::Settings, cf::CfSettingsRecord::kSize); }

// The key pointers go into a section of their own, 4 bytes each, which keeps the module record at
// a fixed size; 3 keys add 12 bytes there. A repeated visit reserves new room and moves the place
// to it.
void LayoutVisitor::VisitModule(CFModule& m) {
  requireCount(m.keys.size(), kByteCountLimit, "The keys of a folder");
  m.place = static_cast<std::uint32_t>(add(CfSection::Modules, cf::CfModuleRecord::kSize));
  m.placed = true;
  add(CfSection::ModuleKeyArrays, 4 * m.keys.size());
}

// Items and firm keys share one array section but have separate count bytes, hence the two checks.
// A page with 5 items and 2 firm keys adds 28 bytes of pointers.
void LayoutVisitor::VisitPage(CFPage& p) {
  requireCount(p.items.size(), kByteCountLimit, "The items of a page");
  requireCount(p.firmKeys.size(), kByteCountLimit, "The firm keys of a page");
  p.place = static_cast<std::uint32_t>(add(CfSection::Pages, cf::CfPageRecord::kSize));
  p.placed = true;
  add(CfSection::PageItemArrays, 4 * (p.items.size() + p.firmKeys.size()));
}

void LayoutVisitor::VisitButton(CFButton& b) { placeItem(b, cf::CfButtonRecord::kSize); }
void LayoutVisitor::VisitPanel(CFPanel& p) { placeItem(p, cf::CfPanelRecord::kSize); }

// The picture pointers are part of the item's own record, so the record's size grows with their
// number.
void LayoutVisitor::VisitMultiStateItem(CFMultiStateItem& m) {
  requireCount(m.normalBitmaps.size(), kByteCountLimit, "The pictures of a multi-state item");
  placeItem(m, cf::CfMultiStateRecord::size(m.normalBitmaps.size()));
}

void LayoutVisitor::VisitFirmKey(CFFirmKey& k) { placeItem(k, cf::CfFirmKeyRecord::kSize); }
void LayoutVisitor::VisitHardKey(CFHardKey& k) { placeItem(k, cf::CfHardKeyRecord::kSize); }

void LayoutVisitor::VisitBitmap(CFBitmap& b) {
  // A picture used by several nodes is stored once. The call with 0 bytes still counts as a visit,
  // which keeps the limit on visits effective for shared pictures.
  if (b.counted) {
    add(CfSection::Bitmaps, 0);
    return;
  }
  add(CfSection::Bitmaps, cf::CfBitmapRecord::size(b.streamLength));
  b.counted = true;
}

void LayoutVisitor::VisitLabel(CFLabel& l) { add(CfSection::Variable, cf::CfLabelRecord::size(l.length)); }

// Covers the header and the pointer array, but not the actions, which are counted by their own
// visits.
void LayoutVisitor::VisitActionList(CFActionList& l) {
  requireCount(l.actions.size(), kWordCountLimit, "The actions of an action list");
  add(CfSection::Variable, cf::CfActionListRecord::size(l.actions.size()));
}

// Counts the action record and its code block together, as the writer puts both into the variable
// section in one visit.
void LayoutVisitor::VisitIRCodeAction(CFIRCodeAction& a) {
  requireCount(a.code.size(), kWordCountLimit, "The bytes of an IR code");
  add(CfSection::Variable, cf::CfActionRecord::kSize + cf::CfIRCodeBlock::size(a.code.size()));
}

void LayoutVisitor::VisitSpecificIRCodeAction(CFSpecificIRCodeAction& a) {
  requireCount(a.code.size(), kWordCountLimit, "The bytes of an IR code");
  add(CfSection::Variable, cf::CfActionRecord::kSize + cf::CfSpecificIRCodeBlock::size(a.code.size()));
}

// The extended data this block can point to is counted by its own visit.
void LayoutVisitor::VisitSpecificDBCodeAction(CFSpecificDBCodeAction&) {
  add(CfSection::Variable, cf::CfActionRecord::kSize + cf::CfSpecificDBCodeBlock::kSize);
}
void LayoutVisitor::VisitButtonAliasAction(CFButtonAliasAction&) {
  add(CfSection::Variable, cf::CfActionRecord::kSize + cf::CfButtonAliasBlock::kSize);
}
void LayoutVisitor::VisitJumpAliasAction(CFJumpAliasAction&) {
  add(CfSection::Variable, cf::CfActionRecord::kSize + cf::CfJumpAliasBlock::kSize);
}
void LayoutVisitor::VisitKeyAliasAction(CFKeyAliasAction&) {
  add(CfSection::Variable, cf::CfActionRecord::kSize + cf::CfKeyAliasBlock::kSize);
}
// This action and the ones below keep what they have in the action record itself, so no block is
// counted.
void LayoutVisitor::VisitBeepAction(CFBeepAction&) { add(CfSection::Variable, cf::CfActionRecord::kSize); }
void LayoutVisitor::VisitValueAction(CFValueAction&) { add(CfSection::Variable, cf::CfActionRecord::kSize); }
void LayoutVisitor::VisitAction17(CFAction17&) { add(CfSection::Variable, cf::CfActionRecord::kSize); }
void LayoutVisitor::VisitAction18(CFAction18&) { add(CfSection::Variable, cf::CfActionRecord::kSize); }
void LayoutVisitor::VisitAction21(CFAction21&) { add(CfSection::Variable, cf::CfActionRecord::kSize); }
void LayoutVisitor::VisitAction22(CFAction22&) { add(CfSection::Variable, cf::CfActionRecord::kSize); }
void LayoutVisitor::VisitExtendedData(CFExtendedData&) { add(CfSection::Variable, cf::CfExtDataRecord::kSize); }

// ---- Writer ----------------------------------------------------------------------------------

ImageWriterVisitor::ImageWriterVisitor(const LayoutVisitor::Sizes& sizes, std::uint32_t base) : base_(base) {
  std::uint64_t at = 0;
  for (int i = 0; i < cf::kSectionCount; ++i) {
    // Rounds each start up to an even offset: sizes 7 and 10 give starts 0 and 8 and an end of 18.
    // The cursor begins at the start and moves as records are written, while start_ stays put for
    // the placed records.
    at = cf::alignEven(at);
    start_[i] = static_cast<std::uint32_t>(at);
    cursor_[i] = static_cast<std::size_t>(at);
    at += sizes[i];
    // The layout's limit leaves out the padding between sections, so the sum is tested again here,
    // before the next start is narrowed to 32 bits.
    if (at > kMaxImageLength) throw TranslateError("The configuration image is too large");
  }
  const std::uint64_t length = cf::alignEven(at);
  // The sum is made in 64 bits and so cannot wrap. With a base of 0xFFFFFF00, for example, at most
  // 255 bytes may follow, which an even length meets up to 254.
  if (length + base > std::numeric_limits<std::uint32_t>::max())
    throw TranslateError("The pointer base leaves no room for the configuration image");
  // The zero fill matters: pad bytes, panel records and fields that no visit writes keep this
  // value.
  image_.assign(static_cast<std::size_t>(length), 0);
}

bool ImageWriterVisitor::WriteImage(const std::filesystem::path& path) const {
  return paths::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(image_.data()), image_.size()));
}

// Tests the placed flag and not the place, because 0 is the valid place of the first module. A
// section start of 0x40, a place of 0x20 and a base of 0x1000 give 0x1060; a null or unplaced
// module gives 0.
std::uint32_t ImageWriterVisitor::modulePtr(const CFModule* m) const {
  return m && m->placed ? sectionStart(CfSection::Modules) + m->place + base_ : 0;
}
std::uint32_t ImageWriterVisitor::pagePtr(const CFPage* p) const {
  return p && p->placed ? sectionStart(CfSection::Pages) + p->place + base_ : 0;
}
// Serves every item kind, including firm keys and hard keys, since they all live in the Items
// section.
std::uint32_t ImageWriterVisitor::itemPtr(const CFItem* i) const {
  return i && i->placed ? sectionStart(CfSection::Items) + i->place + base_ : 0;
}

void ImageWriterVisitor::appendPtr(CfSection s, std::uint32_t pointer) {
  u32(cursor(s), pointer);
  cursor(s) += 4;
}

// Writes the record behind whatever the caller has already put in the section. The payload is
// stored as it comes, so a caller that passes a pointer must have added the base.
void ImageWriterVisitor::actionRecord(CFAction& a, std::uint32_t payload) {
  std::size_t& at = cursor(CfSection::Variable);
  u16(at + cf::CfActionRecord::kType, a.type);
  u32(at + cf::CfActionRecord::kPayload, payload);
  // Must be taken before the cursor moves, as at is a reference to it; VisitActionList later reads
  // this offset to point to the action.
  a.offset = static_cast<std::uint32_t>(at);
  at += cf::CfActionRecord::kSize;
}

// The same four bytes serve two purposes, chosen by gidFlag: a gid in the first two with zeros
// behind it, or a pointer. Only the first list is used, and it must already have been written,
// because listPtr reads its header offset.
void ImageWriterVisitor::actionOrGid(std::size_t at, const CFItem& item, const NodeList<CFActionList>& lists) {
  if (item.gidFlag) {
    u16(at, item.gid);
    u16(at + 2, 0);
  } else {
    u32(at, lists.empty() ? 0 : listPtr(lists.front()));
  }
}

void ImageWriterVisitor::VisitPage(CFPage& p) {
  using R = cf::CfPageRecord;
  // The offset is kept before the pointers are appended, since that moves the cursor. An empty
  // array gets kNoOffset, because the cursor would then show where the firm keys' array begins.
  p.itemArrayOffset = p.items.empty() ? kNoOffset : static_cast<std::uint32_t>(cursor(CfSection::PageItemArrays));
  for (const CFItem* i : p.items) appendPtr(CfSection::PageItemArrays, itemPtr(i));
  p.firmKeyArrayOffset = p.firmKeys.empty() ? kNoOffset : static_cast<std::uint32_t>(cursor(CfSection::PageItemArrays));
  for (const CFItem* k : p.firmKeys) appendPtr(CfSection::PageItemArrays, itemPtr(k));
  // The record goes to its reserved place and not to a cursor, so pages may be visited in an order
  // other than the layout's, and next may name a page not yet written.
  const std::size_t rec = sectionStart(CfSection::Pages) + p.place;
  u16(rec + R::kType, p.type);
  u32(rec + R::kNext, pagePtr(p.next));
  u32(rec + R::kTemplated, pagePtr(p.templated));
  u8(rec + R::kFirmKeyCount, static_cast<std::uint8_t>(p.firmKeys.size()));
  u8(rec + R::kItemCount, static_cast<std::uint8_t>(p.items.size()));
  u32(rec + R::kItemArray, ptr(p.itemArrayOffset));
  u32(rec + R::kFirmKeyArray, ptr(p.firmKeyArrayOffset));
}

void ImageWriterVisitor::VisitButton(CFButton& b) {
  using R = cf::CfButtonRecord;
  const std::size_t rec = sectionStart(CfSection::Items) + b.place;
  u16(rec + R::kType, b.type);
  u8(rec + R::kFont, b.font);
  u8(rec + R::kColours, b.colours);
  u16(rec + R::kHeight, b.dimension);  // height, then width
  u16(rec + R::kY, b.position);        // y, then x
  u32(rec + R::kBitmapNormal, b.normalBitmaps.empty() ? 0 : bitmapPtr(b.normalBitmaps.front()));
  // Only an item whose object type is Button gets a pressed picture; for other types the field is
  // 0 even when the list holds one.
  const bool hasPressed = b.objectType() == static_cast<std::uint8_t>(cf::ObjectType::Button);
  u32(rec + R::kBitmapPressed, hasPressed && !b.pressedBitmaps.empty() ? bitmapPtr(b.pressedBitmaps.front()) : 0);
  u32(rec + R::kLabel, b.labels.empty() ? 0 : labelPtr(b.labels.front()));
  actionOrGid(rec + R::kActionOrGid, b, b.actionLists);
  u8(rec + R::kFunctionId, b.functionId);
}

// A panel's 16 bytes are reserved and left 0: no reader of this system draws panels.
void ImageWriterVisitor::VisitPanel(CFPanel&) {}

// Writes a record with its picture array at the end. The pictures must have been visited first, as
// each array entry takes the offset that the visit stored.
void ImageWriterVisitor::VisitMultiStateItem(CFMultiStateItem& m) {
  using R = cf::CfMultiStateRecord;
  const std::size_t rec = sectionStart(CfSection::Items) + m.place;
  u16(rec + R::kType, m.type);
  u8(rec + R::kFont, m.font);
  u8(rec + R::kColours, m.colours);
  u16(rec + R::kHeight, m.dimension);
  u16(rec + R::kY, m.position);
  u8(rec + R::kBitmapCount, static_cast<std::uint8_t>(m.normalBitmaps.size()));
  // Points into this same record, at the array filled in below: with 3 pictures, the pointers lie
  // at kBitmaps, kBitmaps + 4 and kBitmaps + 8.
  u32(rec + R::kBitmapArray, m.normalBitmaps.empty() ? 0 : ptr(static_cast<std::uint32_t>(rec + R::kBitmaps)));
  u16(rec + R::kStatusId, m.statusId);
  u16(rec + R::kGid, m.gid);
  for (std::size_t i = 0; i < m.normalBitmaps.size(); ++i)
    u32(rec + R::kBitmaps + 4 * i, bitmapPtr(m.normalBitmaps[i]));
}

void ImageWriterVisitor::VisitFirmKey(CFFirmKey& k) {
  using R = cf::CfFirmKeyRecord;
  const std::size_t rec = sectionStart(CfSection::Items) + k.place;
  u16(rec + R::kType, k.type);
  u16(rec + R::kFunctionId, k.functionId);
  // Only the first label is used, and it must have been written before the key.
  u32(rec + R::kLabel, k.labels.empty() ? 0 : labelPtr(k.labels.front()));
  actionOrGid(rec + R::kActionOrGid, k, k.actionLists);
}

void ImageWriterVisitor::VisitHardKey(CFHardKey& k) {
  using R = cf::CfHardKeyRecord;
  const std::size_t rec = sectionStart(CfSection::Items) + k.place;
  u16(rec + R::kType, k.type);
  u16(rec + R::kFunctionId, k.functionId);
  actionOrGid(rec + R::kActionOrGid, k, k.actionLists);
}

void ImageWriterVisitor::VisitBitmap(CFBitmap& b) {
  // Matches the single count in the layout: a second copy would run past the room reserved for the
  // section. The offset from the first visit stays valid for later pointers.
  if (b.written) return;
  std::size_t& at = cursor(CfSection::Bitmaps);
  u16(at + cf::CfBitmapRecord::kType, b.type);
  u16(at + cf::CfBitmapRecord::kStreamLength, b.streamLength);
  // The stream as the conversion wrote it to its file, kept in memory so that the file is not
  // read again; the odd length's pad byte stays 0.
  if (b.streamLength > 0) {
    // Copies no more than the record has room for. A stream shorter than streamLength leaves the
    // rest of the record 0.
    const std::size_t n = std::min<std::size_t>(b.stream.size(), b.streamLength);
    std::copy_n(b.stream.begin(), n, image_.begin() + static_cast<std::ptrdiff_t>(at + cf::CfBitmapRecord::kStream));
  }
  b.offset = static_cast<std::uint32_t>(at);
  at += cf::CfBitmapRecord::size(b.streamLength);
  b.written = true;
}

// The text must hold at least l.length characters, as that many are copied, with no terminator
// added. A label reached twice is written twice, as the layout counted it, and later pointers use
// the newest copy.
void ImageWriterVisitor::VisitLabel(CFLabel& l) {
  std::size_t& at = cursor(CfSection::Variable);
  u8(at + cf::CfLabelRecord::kLength, l.length);
  u8(at + cf::CfLabelRecord::kTypeByte, l.type);
  std::copy(l.text.begin(), l.text.begin() + l.length, image_.begin() + static_cast<std::ptrdiff_t>(at + cf::CfLabelRecord::kText));
  l.offset = static_cast<std::uint32_t>(at);
  at += cf::CfLabelRecord::size(l.length);
}

// Writes the pointer array first and the header behind it, so 3 actions with the cursor at 100 put
// the array at 100 and the header at 112. The actions must have been visited before, since the
// array is built from their stored offsets.
void ImageWriterVisitor::VisitActionList(CFActionList& l) {
  const std::uint32_t array = static_cast<std::uint32_t>(cursor(CfSection::Variable));
  for (const CFAction* a : l.actions) appendPtr(CfSection::Variable, ptr(a->offset));
  std::size_t& header = cursor(CfSection::Variable);
  u16(header + cf::CfActionListRecord::kCount, static_cast<std::uint16_t>(l.actions.size()));
  // An empty list has no array, so its array pointer names the header itself.
  const std::uint32_t first = l.actions.empty() ? static_cast<std::uint32_t>(header) : array;
  u32(header + cf::CfActionListRecord::kArray, ptr(first));
  l.headerOffset = static_cast<std::uint32_t>(header);
  l.arrayOffset = first;
  header += cf::CfActionListRecord::kHeaderSize;
}

void ImageWriterVisitor::VisitIRCodeAction(CFIRCodeAction& a) {
  // The block is finished before blockAction starts, so the action record lies directly behind it
  // and can point back to it.
  blockAction(a, codeBlock<cf::CfIRCodeBlock>(a));
}

void ImageWriterVisitor::VisitSpecificIRCodeAction(CFSpecificIRCodeAction& a) {
  using B = cf::CfSpecificIRCodeBlock;
  // codeBlock has already moved the cursor past the block, but the returned offset still allows
  // its two remaining fields to be filled in.
  const std::size_t block = codeBlock<B>(a);
  u8(block + B::kChannelId, a.channelId);
  u8(block + B::kExtenderId, a.extenderId);
  blockAction(a, block);
}

void ImageWriterVisitor::VisitSpecificDBCodeAction(CFSpecificDBCodeAction& a) {
  using B = cf::CfSpecificDBCodeBlock;
  const std::size_t block = fixedBlock<B>();
  u16(block + B::kFunctionId, a.functionId);
  u16(block + B::kDuration, a.duration);
  // The extended data must have been visited earlier, because its offset is set only then.
  u32(block + B::kExtData, a.extData ? ptr(a.extData->offset) : 0);
  blockAction(a, block);
}

// Module and button are found through their places from the layout, so they need not be written
// yet. A target that was never placed becomes a 0 pointer.
void ImageWriterVisitor::VisitButtonAliasAction(CFButtonAliasAction& a) {
  using B = cf::CfButtonAliasBlock;
  const std::size_t block = fixedBlock<B>();
  u32(block + B::kModule, modulePtr(a.module));
  u32(block + B::kButton, itemPtr(a.button));
  blockAction(a, block);
}

void ImageWriterVisitor::VisitKeyAliasAction(CFKeyAliasAction& a) {
  using B = cf::CfKeyAliasBlock;
  const std::size_t block = fixedBlock<B>();
  u32(block + B::kModule, modulePtr(a.module));
  u16(block + B::kKeyId, a.keyId);
  blockAction(a, block);
}

// As with the other aliases, the target module and page may still be unwritten, since their
// pointers come from the layout's places.
void ImageWriterVisitor::VisitJumpAliasAction(CFJumpAliasAction& a) {
  using B = cf::CfJumpAliasBlock;
  const std::size_t block = fixedBlock<B>();
  u32(block + B::kModule, modulePtr(a.module));
  u32(block + B::kPage, pagePtr(a.page));
  blockAction(a, block);
}

// The payload here is the value itself and not a pointer, so no base is added to it.
void ImageWriterVisitor::VisitBeepAction(CFBeepAction& a) { actionRecord(a, a.packed); }
void ImageWriterVisitor::VisitValueAction(CFValueAction& a) { actionRecord(a, a.value); }
void ImageWriterVisitor::VisitAction17(CFAction17& a) { actionRecord(a, 0); }
void ImageWriterVisitor::VisitAction18(CFAction18& a) { actionRecord(a, 0); }
void ImageWriterVisitor::VisitAction21(CFAction21& a) { actionRecord(a, 0); }
void ImageWriterVisitor::VisitAction22(CFAction22& a) { actionRecord(a, 0); }

// Stores the offset that the specific DB code block or the module will point to, so this visit has
// to come before theirs.
void ImageWriterVisitor::VisitExtendedData(CFExtendedData& e) {
  using R = cf::CfExtDataRecord;
  std::size_t& at = cursor(CfSection::Variable);
  u8(at + R::kDeviceId, e.deviceId);
  u16(at + R::kCodeSetId, e.codeSetId);
  u16(at + R::kBrandId, e.brandId);
  u8(at + R::kChannelId, e.channelId);
  u8(at + R::kExtenderId, e.extenderId);
  e.offset = static_cast<std::uint32_t>(at);
  at += R::kSize;
}

// Name, icon, action list and extended data are found by offsets set during the writer's walk, so
// they must be visited before the module. The next module, the first page and the keys use places
// and may come later.
void ImageWriterVisitor::VisitModule(CFModule& m) {
  using R = cf::CfModuleRecord;
  // Taken before the loop moves the cursor, as with the arrays of a page.
  m.keyArrayOffset = m.keys.empty() ? kNoOffset : static_cast<std::uint32_t>(cursor(CfSection::ModuleKeyArrays));
  for (const CFItem* k : m.keys) appendPtr(CfSection::ModuleKeyArrays, itemPtr(k));
  const std::size_t rec = sectionStart(CfSection::Modules) + m.place;
  u16(rec + R::kType, m.type);
  u16(rec + R::kHeight, m.dimension);  // height, then width
  u16(rec + R::kY, m.position);        // y, then x
  u32(rec + R::kNext, modulePtr(m.next));
  u32(rec + R::kName, labelPtr(m.name));
  u32(rec + R::kIcon, bitmapPtr(m.icon));
  u32(rec + R::kActionList, listPtr(m.actionList));
  u32(rec + R::kFirstPage, pagePtr(m.firstPage));
  u8(rec + R::kKeyCount, static_cast<std::uint8_t>(m.keys.size()));
  u32(rec + R::kKeyArray, ptr(m.keyArrayOffset));
  u32(rec + R::kExtData, m.extData ? ptr(m.extData->offset) : 0);
}

void ImageWriterVisitor::VisitSegHeader(CFSegHeader& s) {
  using R = cf::CfSegHeaderRecord;
  std::size_t& at = cursor(CfSection::SegHeaders);
  std::copy(s.version.begin(), s.version.end(), image_.begin() + static_cast<std::ptrdiff_t>(at + R::kVersion));
  // The buffer has its final size from the constructor on, so the length, padding included, is
  // right even while other sections are unfilled.
  u32(at + R::kImageLength, static_cast<std::uint32_t>(image_.size()));
  u32(at + R::kCreationDate, s.creationDate);
  u32(at + R::kCreationTime, s.creationTime);
  s.offset = static_cast<std::uint32_t>(at);
  at += R::kSize;
}

void ImageWriterVisitor::VisitSettings(CFSettings& s) {
  using R = cf::CfSettingsRecord;
  using S = cf::CfSound;
  std::size_t& at = cursor(CfSection::Settings);
  u16(at + R::kFlags, s.flags);
  u8(at + R::kSettingsByte, 0);
  u8(at + R::kLcdTimeout, s.lcdTimeout);
  u8(at + R::kButtonBacklightTimeout, s.buttonBacklightTimeout);
  u8(at + R::kLcdBacklightTimeout, s.lcdBacklightTimeout);
  // The order must match s.sounds: index 0 is the key press, 1 success and 2 failure. Each packed
  // value is split into duration, frequency and volume.
  const std::size_t soundAt[3] = {R::kKeyPressSound, R::kSuccessSound, R::kFailureSound};
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t snd = s.sounds[i];
    u8(at + soundAt[i] + S::kDuration, cf::beepDuration(snd));
    u16(at + soundAt[i] + S::kFrequency, cf::beepFrequency(snd));
    u8(at + soundAt[i] + S::kVolume, cf::beepVolume(snd));
  }
  s.offset = static_cast<std::uint32_t>(at);
  at += R::kSize;
}

// Segment header and settings are reached through offsets from their own visits, so both must be
// written before the root; the five chain heads use the modules' places.
void ImageWriterVisitor::VisitCFRoot(CFRoot& r) {
  using R = cf::CfRootRecord;
  const std::size_t at = cursor(CfSection::Root);
  u8(at + R::kVersionMinor, r.versionMinor);
  u8(at + R::kVersionMajor, r.versionMajor);
  u32(at + R::kEdition, r.edition);
  u32(at + R::kProductId, r.productId);
  u32(at + R::kSegHeader, r.segHeader ? ptr(r.segHeader->offset) : 0);
  u32(at + R::kSettings, r.settings ? ptr(r.settings->offset) : 0);
  u32(at + R::kSysPageModule, modulePtr(r.chains[static_cast<int>(Chain::SysPage)]));
  u32(at + R::kSysAreaModule, modulePtr(r.chains[static_cast<int>(Chain::SysArea)]));
  u32(at + R::kHomeModule, modulePtr(r.chains[static_cast<int>(Chain::Home)]));
  u32(at + R::kDeviceModule, modulePtr(r.chains[static_cast<int>(Chain::Device)]));
  u32(at + R::kTimerModule, modulePtr(r.chains[static_cast<int>(Chain::Timer)]));
  u32(at + R::kReserved, 0);
  // Reads how far the variable section has been filled, so the root has to be visited after
  // everything that writes there; an earlier visit would store too low an end.
  u32(at + R::kEndOfImage, static_cast<std::uint32_t>(cursor(CfSection::Variable)) + base_);
  cursor(CfSection::Root) += R::kSize;
}

}  // namespace tw4800::translator
