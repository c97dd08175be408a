#include "image_walker.h"

#include "bitmap_export.h"
#include "image_read.h"

namespace tw4800::reverse {

namespace C = tw4800::cf;
using C::ObjectType;

void CFImageWalker::Walk() {
  using R = C::CfRootRecord;
  writer_.WriteCfRoot(0);
  if (const CfAddress seg = CfGetSegHeader(0)) writer_.WriteSegHeader(seg);
  if (const CfAddress settings = CfGetSettings(0)) writer_.WriteSettings(settings);
  VisitModule(root32(R::kSysAreaModule), true);
  VisitModule(root32(R::kSysPageModule), true);
  VisitModule(root32(R::kHomeModule), false);
  VisitModule(root32(R::kDeviceModule), true);
}

void CFImageWalker::VisitModule(CfAddress module, bool chain) {
  using M = C::CfModuleRecord;
  while (!stop() && hasType(module, ObjectType::Module) && first(modules_, module)) {
    writer_.WriteModule(module);
    VisitLabel(CfGetLabel(module));
    VisitPages(rd32(module, M::kFirstPage));
    for (unsigned n = 1, count = rd8(module, M::kKeyCount); n <= count; ++n) VisitItem(CfGetKey(module, n));
    if (const CfAddress ext = rd32(module, M::kExtData); first(extData_, ext)) writer_.WriteExtData(ext);
    if (!chain) break;
    module = rd32(module, M::kNext);
  }
}

void CFImageWalker::VisitPages(CfAddress page) {
  using P = C::CfPageRecord;
  while (!stop() && hasType(page, ObjectType::Page) && first(pages_, page)) {
    writer_.WritePage(page);
    for (unsigned n = 1, count = rd8(page, P::kItemCount); n <= count; ++n) VisitItem(CfGetPageItem(page, n));
    page = rd32(page, P::kNext);
  }
}

void CFImageWalker::VisitItem(CfAddress item) {
  if (stop() || !readable(item, 2) || !first(items_, item)) return;
  const std::uint8_t type = objectTypeOf(item);
  writer_.WriteItem(item, type);
  const bool gid = (rd8(item, 0) & C::kGidFlag) != 0;
  switch (static_cast<ObjectType>(type)) {
    case ObjectType::Panel:
      ExportBitmap(rd32(item, C::CfPanelRecord::kBitmap));
      VisitLabel(CfGetLabel(item));
      break;
    case ObjectType::MultiState:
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
  if (!stop() && first(labels_, label)) writer_.WriteLabel(label);
}

void CFImageWalker::VisitActionList(CfAddress list, CfAddress owner) {
  if (stop() || !first(lists_, list)) return;
  writer_.WriteActionList(list, owner);
  for (unsigned n = 1, count = CfActionCount(owner); n <= count && !stop(); ++n) VisitAction(CfGetAction(owner, n));
}

void CFImageWalker::VisitAction(CfAddress action) {
  if (!first(actions_, action)) return;
  if (rd8(action, 0) == static_cast<std::uint8_t>(C::ActionKind::SpecificDBCode)) {
    const CfAddress block = rd32(action, C::CfActionRecord::kPayload);
    if (const CfAddress ext = rd32(block, C::CfSpecificDBCodeBlock::kExtData); first(extData_, ext))
      writer_.WriteExtData(ext);
  }
  writer_.WriteAction(action);
}

void CFImageWalker::ExportBitmap(CfAddress bitmap) {
  if (!stop()) reverse::ExportBitmap(writer_, bitmap, error_);
}

}  // namespace tw4800::reverse
