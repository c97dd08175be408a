/*
 * Walks the loaded image depth first from its root and has the writer turn the records it reaches
 * into XML elements. A visit checks that the record lies inside the image, claims its address in
 * the visited set for its kind, writes it and follows its pointers; bitmaps go to the export
 * without such a set here. The visits share damaged_, which is never cleared, so one record out of
 * bounds ends the whole walk. Buttons named by links wait in a queue until the module chains are
 * done, and the root is written last.
 */
#include "image_walker.h"

#include "bitmap_export.h"
#include "image_read.h"

namespace tw4800::reverse {

namespace C = tw4800::cf;
using C::ObjectType;

namespace {

// Bytes of an item record of the given object type (a type of no item reads its type only).
std::uint64_t itemSize(std::uint8_t type) {
  switch (static_cast<ObjectType>(type)) {
    case ObjectType::Panel:
      return C::CfPanelRecord::kSize;
    case ObjectType::MultiState:
      return C::CfMultiStateRecord::kSize;
    case ObjectType::Button:
    case ObjectType::ButtonNoPressed:
      return C::CfButtonRecord::kSize;
    case ObjectType::FirmKey:
      return C::CfFirmKeyRecord::kSize;
    case ObjectType::HardKey:
      return C::CfHardKeyRecord::kSize;
    default:
      return 2;
  }
}

// Bytes of an action's data block (0 for the kinds without one); never less than the block's
// fixed fields, so a block whose length field lies outside the image is outside too.
std::uint64_t blockSize(CfAddress block, std::uint8_t kind) {
  switch (static_cast<C::ActionKind>(kind)) {
    case C::ActionKind::ButtonAlias:
      return C::CfButtonAliasBlock::kSize;
    case C::ActionKind::KeyAlias:
      return C::CfKeyAliasBlock::kSize;
    case C::ActionKind::JumpAlias:
      return C::CfJumpAliasBlock::kSize;
    case C::ActionKind::SpecificDBCode:
      return C::CfSpecificDBCodeBlock::kSize;
    case C::ActionKind::IRCode:
      return C::CfIRCodeBlock::kCode + rd16(block, C::CfIRCodeBlock::kCodeLength);
    case C::ActionKind::SpecificIRCode:
      return C::CfSpecificIRCodeBlock::kCode + rd16(block, C::CfSpecificIRCodeBlock::kCodeLength);
    default:
      return 0;
  }
}

}  // namespace

bool CFImageWalker::inside(CfAddress a, std::uint64_t length) {
  // The sum is taken in 64 bits, so an address near the top of the 32-bit range cannot wrap to a
  // small value. A record ending exactly at imageEnd_ is inside. Once damaged_ is set, records
  // within bounds are refused too.
  if (std::uint64_t{a} + length > imageEnd_) damaged_ = true;
  return !damaged_;
}

void CFImageWalker::Walk() {
  using R = C::CfRootRecord;
  if (!inside(0, R::kSize)) return;
  if (const CfAddress seg = CfGetSegHeader(0); seg != 0 && inside(seg, C::CfSegHeaderRecord::kSize))
    writer_.WriteSegHeader(seg);
  if (const CfAddress settings = CfGetSettings(0);
      settings != 0 && inside(settings, C::CfSettingsRecord::kSize))
    writer_.WriteSettings(settings);
  VisitModule(root32(R::kSysAreaModule), true);
  VisitModule(root32(R::kSysPageModule), true);
  // Only this module is visited here; the one its kNext names is written only if another chain
  // leads there.
  VisitModule(root32(R::kHomeModule), false);
  VisitModule(root32(R::kDeviceModule), true);
  // A button that a link names but no page holds still gets its element.
  for (std::size_t i = 0; i < linkTargets_.size() && !stop(); ++i) VisitItem(linkTargets_[i]);
  // The root last: it names the timer chain only where the walk wrote that module.
  if (!stop()) writer_.WriteCfRoot(0);
}

// A chain ends where it comes back to a record of its own; a module or page that another chain
// has written already is passed over, so the rest of the chain is still walked.
void CFImageWalker::VisitModule(CfAddress module, bool chain) {
  using M = C::CfModuleRecord;
  // modules_ lasts for the whole walk, walked for this chain alone. A module already in modules_
  // is skipped without ending the loop, so only walked stops a ring: in A, B, A the third insert
  // fails and the loop ends.
  std::unordered_set<CfAddress> walked;
  // The bounds test comes before hasType so that the type is read from inside the image. A record
  // of another type ends the chain without counting as damage.
  for (; !stop() && module != 0 && inside(module, M::kSize) &&
         hasType(module, ObjectType::Module) && walked.insert(module).second;
       module = chain ? rd32(module, M::kNext) : 0) {
    if (!first(modules_, module)) continue;
    const unsigned keys = rd8(module, M::kKeyCount);
    if (keys != 0 && !inside(rd32(module, M::kKeyArray), 4 * std::uint64_t{keys})) return;
    writer_.WriteModule(module);
    VisitLabel(CfGetLabel(module));
    VisitPages(rd32(module, M::kFirstPage));
    for (unsigned n = 1; n <= keys; ++n) VisitItem(CfGetKey(module, n));
    VisitExtData(rd32(module, M::kExtData));
  }
}

void CFImageWalker::VisitPages(CfAddress page) {
  using P = C::CfPageRecord;
  std::unordered_set<CfAddress> walked;
  for (; !stop() && page != 0 && inside(page, P::kSize) && hasType(page, ObjectType::Page) &&
         walked.insert(page).second;
       page = rd32(page, P::kNext)) {
    if (!first(pages_, page)) continue;
    const unsigned count = rd8(page, P::kItemCount);
    if (count != 0 && !inside(rd32(page, P::kItemArray), 4 * std::uint64_t{count})) return;
    writer_.WritePage(page);
    for (unsigned n = 1; n <= count; ++n) VisitItem(CfGetPageItem(page, n));
  }
}

void CFImageWalker::VisitItem(CfAddress item) {
  if (stop() || item == 0 || !inside(item, 2) || !first(items_, item)) return;
  const std::uint8_t type = objectTypeOf(item);
  if (!inside(item, itemSize(type))) return;
  if (type == static_cast<std::uint8_t>(ObjectType::MultiState)) {
    const unsigned count = CfBitmapCount(item);
    if (count != 0 &&
        !inside(rd32(item, C::CfMultiStateRecord::kBitmapArray), 4 * std::uint64_t{count}))
      return;
  }
  writer_.WriteItem(item, type);
  const bool gid = (rd8(item, 0) & C::kGidFlag) != 0;
  switch (static_cast<ObjectType>(type)) {
    case ObjectType::Panel:
      ExportBitmap(rd32(item, C::CfPanelRecord::kBitmap));
      VisitLabel(CfGetLabel(item));
      break;
    case ObjectType::MultiState:
      // Bitmaps count from 0, whereas keys, page items and actions count from 1.
      for (unsigned n = 0, count = CfBitmapCount(item); n < count; ++n) ExportBitmap(CfGetBitmap(item, n));
      break;
    case ObjectType::Button:
      ExportBitmap(rd32(item, C::CfButtonRecord::kBitmapNormal));
      ExportBitmap(rd32(item, C::CfButtonRecord::kBitmapPressed));
      VisitLabel(CfGetLabel(item));
      if (!gid) VisitActionList(CfGetActionList(item), item);
      break;
    case ObjectType::FirmKey:
      VisitLabel(CfGetLabel(item));
      if (!gid) VisitActionList(CfGetActionList(item), item);
      break;
    case ObjectType::HardKey:
      if (!gid) VisitActionList(CfGetActionList(item), item);
      break;
    default:
      break;
  }
}

void CFImageWalker::VisitLabel(CfAddress label) {
  // The part before kText is checked first because it holds the length from which the full size is
  // worked out.
  if (stop() || label == 0 || !inside(label, C::CfLabelRecord::kText)) return;
  if (!inside(label, C::CfLabelRecord::size(rd8(label, C::CfLabelRecord::kLength)))) return;
  if (first(labels_, label)) writer_.WriteLabel(label);
}

void CFImageWalker::VisitActionList(CfAddress list, CfAddress owner) {
  using L = C::CfActionListRecord;
  if (stop() || list == 0 || !inside(list, L::kHeaderSize) || !first(lists_, list)) return;
  // The count comes through the owner, but the list is claimed by its own address. When several
  // owners share a list, the first to reach it decides how many actions are visited.
  const unsigned count = CfActionCount(owner);
  if (count != 0 && !inside(CfResolveAddress(rd32(list, L::kArray)), 4 * std::uint64_t{count}))
    return;
  writer_.WriteActionList(list, owner);
  for (unsigned n = 1; n <= count && !stop(); ++n) VisitAction(CfGetAction(owner, n));
}

void CFImageWalker::VisitAction(CfAddress action) {
  if (action == 0 || !inside(action, C::CfActionRecord::kSize) || !first(actions_, action)) return;
  const std::uint8_t kind = rd8(action, 0);
  const CfAddress block = rd32(action, C::CfActionRecord::kPayload);
  // Size 0 marks a kind without a data block, so its payload is not checked as an address. For the
  // other kinds this check must come before the block is read below.
  if (const std::uint64_t size = blockSize(block, kind); size != 0 && !inside(block, size)) return;
  if (kind == static_cast<std::uint8_t>(C::ActionKind::SpecificDBCode))
    VisitExtData(rd32(block, C::CfSpecificDBCodeBlock::kExtData));
  if (kind == static_cast<std::uint8_t>(C::ActionKind::ButtonAlias)) {
    const CfAddress button = rd32(block, C::CfButtonAliasBlock::kButton);
    // Queuing the button keeps links from button to button from nesting the calls ever deeper.
    // Walk goes through the queue by index because visiting a target can append to it. A button
    // queued twice is still written once, since VisitItem claims its address.
    if (button != 0 && items_.count(button) == 0) linkTargets_.push_back(button);
  }
  writer_.WriteAction(action);
}

void CFImageWalker::VisitExtData(CfAddress ext) {
  if (!stop() && ext != 0 && inside(ext, C::CfExtDataRecord::kSize) && first(extData_, ext))
    writer_.WriteExtData(ext);
}

void CFImageWalker::ExportBitmap(CfAddress bitmap) {
  if (stop() || bitmap == 0) return;
  if (!inside(bitmap, C::CfBitmapRecord::kStream) ||
      !inside(bitmap, C::CfBitmapRecord::size(rd16(bitmap, C::CfBitmapRecord::kStreamLength))))
    return;
  // A picture without pixels has no bitmap file that the forward direction reads, and no
  // picture it converts gives one: the image is damaged.
  using S = C::DeviceBitmapStream;
  const std::uint64_t stream = std::uint64_t{bitmap} + C::CfBitmapRecord::kStream;
  // The size check above covers only the bytes the stream length states, so the height may still
  // lie past the image's end. rd16 gives 0 there, which without this bound would pass for a
  // picture without pixels.
  if (stream + S::kHeight + 2 <= imageEnd_ &&
      (rd16(bitmap, C::CfBitmapRecord::kStream + S::kWidth) == 0 ||
       rd16(bitmap, C::CfBitmapRecord::kStream + S::kHeight) == 0)) {
    damaged_ = true;
    return;
  }
  reverse::ExportBitmap(writer_, bitmap, error_);
}

}  // namespace tw4800::reverse
