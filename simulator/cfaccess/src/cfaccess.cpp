// The configuration image reader: loading, the valid flag and every Cf access function.
#include <cstring>

#include "cf_internal.h"
#include "tw4800/cf_kernel.h"

namespace tw4800::cfaccess {
// Reads a configuration image in place: a 32-bit address names a record, its type byte is checked,
// and fields come out through bounds-checked spans, so a wrong address gives 0, null or 0xFFFF
// instead of a stray read. CfLoad fills the flash, has CfLoadImage check the header, and only then
// sets this flag, which makes flash addresses visible. Addresses in the system image do not depend
// on it. Lookups start at a root, follow module and page chains to items and keys, and go on to
// labels and action lists, where CfResolveAddress may swap a stored address for a mapped one.
bool gValid = false;
}  // namespace tw4800::cfaccess

using namespace tw4800::cfaccess;
namespace cf = tw4800::cf;
using cf::ObjectType;

namespace {

// Used where 0 would be a real answer: key ids have 7 bits and id 0 is legal, so 0 cannot mean
// "none".
constexpr std::uint16_t kNoKey = 0xFFFF;

// typeOf masks the two low bits of byte 1, so those bits do not affect the match.
bool isButton(CfAddress a) {
  const std::uint8_t t = typeOf(a);
  return t == static_cast<std::uint8_t>(ObjectType::Button) || t == static_cast<std::uint8_t>(ObjectType::ButtonNoPressed);
}
// Buttons and multi-state items share the geometry, font and colour fields.
bool hasGeometry(CfAddress a) { return isButton(a) || isType(a, ObjectType::MultiState); }
// Byte 0 tells how the shared action-or-GID field of buttons and keys is to be read.
bool gidFlag(CfAddress a) { return (u8(a, 0) & cf::kGidFlag) != 0; }

// ---- Chains ---------------------------------------------------------------------------------
// A chain is a run of records of one type linked through the pointer at `next`. It ends at
// none, at a record of another type, or where it comes back to a record already in it.

struct Chain {
  std::size_t next;
  ObjectType type;

  // A missing link, an invisible address and a record of another type all come back as 0, so loops
  // have one end test.
  CfAddress step(CfAddress a) const {
    const CfAddress n = u32(a, next);
    return isType(n, type) ? n : 0;
  }

  // Number of distinct records from `first` (Brent's cycle finding: no memory, linear time).
  unsigned length(CfAddress first) const {
    // From here on `first` counts as one record, which is why steps starts at 1.
    if (!isType(first, type)) return 0;
    CfAddress tortoise = first;
    CfAddress hare = step(first);
    unsigned power = 1, lambda = 1, steps = 1;
    while (hare != 0 && hare != tortoise) {
      // The tortoise jumps to the hare after 1, 2, 4, ... steps. Once it stands inside the cycle
      // and power is at least the cycle length, the hare meets it after exactly lambda steps.
      if (power == lambda) {
        tortoise = hare;
        power *= 2;
        lambda = 0;
      }
      hare = step(hare);
      ++lambda;
      ++steps;
    }
    // The chain ended, so each step reached a new record and steps is the count.
    if (hare == 0) return steps;
    // A cycle of length lambda; find where it starts.
    CfAddress t = first, h = first;
    // With h ahead by one whole cycle, t and h first meet at the cycle's start, mu steps from
    // `first`. For A -> B -> C -> B lambda is 2, h starts at C, both reach B after one step, and
    // the result is 1 + 2 = 3.
    for (unsigned i = 0; i < lambda; ++i) h = step(h);
    unsigned mu = 0;
    while (t != h) {
      t = step(t);
      h = step(h);
      ++mu;
    }
    return mu + lambda;
  }

  // Counts from 1. The length is taken first, so n beyond the last distinct record gives 0 even in
  // a cyclic chain: for A -> B -> C -> B, n = 4 gives 0, not B again. Each call therefore walks
  // the whole chain, also for a small n.
  CfAddress nth(CfAddress first, unsigned n) const {
    if (n == 0 || n > length(first)) return 0;
    CfAddress a = first;
    for (unsigned i = 1; i < n; ++i) a = step(a);
    return a;
  }
};

constexpr Chain kModuleChain{cf::CfModuleRecord::kNext, ObjectType::Module};
constexpr Chain kPageChain{cf::CfPageRecord::kNext, ObjectType::Page};

// A first-page pointer that leads to something other than a page makes the module look empty.
CfAddress firstPage(CfAddress module) {
  if (!isType(module, ObjectType::Module)) return 0;
  const CfAddress p = u32(module, cf::CfModuleRecord::kFirstPage);
  return isType(p, ObjectType::Page) ? p : 0;
}

// Entry n (1-based, at most count) of an array of u32 pointers at `array`.
CfAddress arrayEntry(CfAddress array, unsigned count, unsigned n) {
  if (n == 0 || n > count) return 0;
  return u32(array, 4 * std::size_t{n - 1});
}

// The root's field of the downloaded image.
std::uint32_t rootU32(std::size_t offset) { return gValid ? rawU32(offset) : 0; }

}  // namespace

// ---- Load and unload ------------------------------------------------------------------------

int CfLoadImage(const char* path) {
  // The flag stays false through the whole function, on success too; CfLoad raises it from the
  // return code. The header checks below must therefore use raw reads, because u16 and u32 would
  // give 0 for the flash.
  gValid = false;
  ResetAppendArea();  // a refused image gets no area: it opens only after the checks
  if (FlashInit() != 0) return 1;
  bool failed = true;
  // FlashReadImageFile gives the end address, or 0 on failure. With start address 0 an empty file
  // also ends at 0 and so counts as failed.
  if (path != nullptr && *path != '\0') failed = FlashReadImageFile(path, 0) == 0;
  const std::uint16_t version = rawU16(0);
  if (!cf::versionAccepted(version)) return 1;
  // The image must carry the same edition number as the one GetOemId reports, or it is refused.
  if (rawU32(cf::CfRootRecord::kEdition) != static_cast<std::uint32_t>(GetOemId())) return 1;
  if (failed) return 1;
  // Runs with the new image in the flash but gValid still false.
  CfOpenAppendLog();
  return 0;
}

int CfLoad(const char* commandLine) {
  // A size limit of 0 turns the cache off, so CfResolveAddress goes straight to the mapping.
  CfSetCacheSize(0);
  CfClearCache();  // pairs of an earlier image would answer for this one
  const int rc = CfLoadImage(commandLine);
  // Flash addresses become visible only here, after the load and its checks have succeeded.
  gValid = rc == 0;
  return rc;
}

// Flash pointers handed out by CfBytes and CfVersionString end here. FlashFree keeps the memory
// and a later FlashInit can reuse it, so an old pointer may then show bytes of another image.
void CfUnload() {
  CfClearCache();
  ResetAppendArea();
  FlashFree();
  gValid = false;
}

bool CfIsValid() { return gValid; }
// The downloaded image starts at address 0, which elsewhere means "no record". Functions that take
// a root therefore test for 0 themselves.
CfAddress CfUserRoot() { return 0; }
CfAddress CfSystemRoot() { return kFlashSystemBase; }

// ---- Root and segment header ----------------------------------------------------------------

unsigned CfVersionMinor() { return gValid ? rawU8(cf::CfRootRecord::kVersionMinor) : 0; }
// Root fields need raw reads guarded by gValid, since u8 treats address 0 as no record.
unsigned CfVersionMajor() { return gValid ? rawU8(cf::CfRootRecord::kVersionMajor) : 0; }
std::uint32_t CfOemId() { return rootU32(cf::CfRootRecord::kEdition); }
std::uint32_t CfProductId() { return rootU32(cf::CfRootRecord::kProductId); }

CfAddress CfGetSegHeader(CfAddress root) {
  // Root 0 depends on the valid flag, another root on the usual visibility rule. The address read
  // below is returned unchecked, so callers test it or use the checked field reads.
  if (root == 0 ? !gValid : !visible(root)) return 0;
  return rawU32(std::uint64_t{root} + cf::CfRootRecord::kSegHeader);
}

// Points into the image, with no copy made and no terminator added. Null when the header is not
// visible or the whole version field does not fit in its space.
const char* CfVersionString() {
  const CfAddress seg = CfGetSegHeader(0);
  if (!visible(seg)) return nullptr;
  return reinterpret_cast<const char*>(FlashSpan(seg, cf::CfSegHeaderRecord::kVersionLength));
}

// No test for a missing header is needed, because u32 gives 0 for address 0.
std::uint32_t CfImageSize() {
  const CfAddress seg = CfGetSegHeader(0);
  return u32(seg, cf::CfSegHeaderRecord::kImageLength);
}
std::uint32_t CfCreationDate() { return u32(CfGetSegHeader(0), cf::CfSegHeaderRecord::kCreationDate); }
std::uint32_t CfCreationTime() { return u32(CfGetSegHeader(0), cf::CfSegHeaderRecord::kCreationTime); }

// The stored address is resolved, so settings that were mapped elsewhere are found at their new
// place.
CfAddress CfGetSettings(CfAddress root) {
  if (root == 0 ? !gValid : !visible(root)) return 0;
  return CfResolveAddress(rawU32(std::uint64_t{root} + cf::CfRootRecord::kSettings));
}

// ---- Module chains --------------------------------------------------------------------------
// The root is read directly: root 0 only while valid, the system root always.

namespace {
// `field` is the root offset that holds the chain's first module; n counts from 1.
CfAddress rootModule(CfAddress root, std::size_t field, unsigned n) {
  if (root == 0 ? !gValid : !visible(root)) return 0;
  return kModuleChain.nth(rawU32(std::uint64_t{root} + field), n);
}
}  // namespace

// This function and the three below differ only in the root field where the chain starts. Each
// gives 0 past the last module, so a caller can count n up from 1 until it gets 0.
CfAddress CfNthSysPageModule(CfAddress root, unsigned n) { return rootModule(root, cf::CfRootRecord::kSysPageModule, n); }
CfAddress CfNthSysAreaModule(CfAddress root, unsigned n) { return rootModule(root, cf::CfRootRecord::kSysAreaModule, n); }
CfAddress CfNthHomeModule(CfAddress root, unsigned n) { return rootModule(root, cf::CfRootRecord::kHomeModule, n); }
CfAddress CfNthDeviceModule(CfAddress root, unsigned n) { return rootModule(root, cf::CfRootRecord::kDeviceModule, n); }

// ---- Pages ----------------------------------------------------------------------------------

unsigned CfCountPages(CfAddress module) { return kPageChain.length(firstPage(module)); }

// Going through all pages by number walks the chain again for each n, so the cost grows with the
// square of the page count.
CfAddress CfNthPage(CfAddress module, unsigned n) { return kPageChain.nth(firstPage(module), n); }

// The inverse of CfNthPage: positions count from 1, and 0 means the page is not in this module's
// chain.
unsigned CfPageIndex(CfAddress module, CfAddress page) {
  if (page == 0) return 0;
  const CfAddress first = firstPage(module);
  const unsigned count = kPageChain.length(first);
  CfAddress p = first;
  // The loop is bounded by the count, since in a cyclic chain the step does not reach 0.
  for (unsigned i = 1; i <= count; ++i, p = kPageChain.step(p))
    if (p == page) return i;
  return 0;
}

// Wraps round: with pages P1, P2, P3 the page after P3 is P1, and a single page follows itself.
// Whether `page` belongs to `module` is not checked; the module matters only for the wrap.
CfAddress CfNextPage(CfAddress module, CfAddress page) {
  if (!isType(page, ObjectType::Page)) return 0;
  const CfAddress next = kPageChain.step(page);
  return next != 0 ? next : firstPage(module);
}

// Links run forward only, so the chain is searched for the page that leads to this one.
CfAddress CfPrevPage(CfAddress module, CfAddress page) {
  if (!isType(page, ObjectType::Page)) return 0;
  const CfAddress first = firstPage(module);
  const unsigned count = kPageChain.length(first);
  CfAddress p = first, last = 0;
  for (unsigned i = 0; i < count; ++i, p = kPageChain.step(p)) {
    if (kPageChain.step(p) == page) return p;
    last = p;
  }
  // The first page has no predecessor in an ended chain, so it wraps to the last one. A page
  // outside the chain gives 0.
  return page == first ? last : 0;
}

// n counts from 1. The entry is returned as stored, without a check of the item's type.
CfAddress CfGetPageItem(CfAddress page, unsigned n) {
  if (!isType(page, ObjectType::Page)) return 0;
  return arrayEntry(u32(page, cf::CfPageRecord::kItemArray), u8(page, cf::CfPageRecord::kItemCount), n);
}

// ---- Keys -----------------------------------------------------------------------------------

unsigned CfKeyCount(CfAddress object) {
  // Pages and modules keep their keys in different fields; other types have none.
  if (isType(object, ObjectType::Page)) return u8(object, cf::CfPageRecord::kFirmKeyCount);
  if (isType(object, ObjectType::Module)) return u8(object, cf::CfModuleRecord::kKeyCount);
  return 0;
}

// n counts from 1. An entry need not be a key record; CfGetKeyId answers 0xFFFF for one that is
// not.
CfAddress CfGetKey(CfAddress object, unsigned n) {
  if (isType(object, ObjectType::Page))
    return arrayEntry(u32(object, cf::CfPageRecord::kFirmKeyArray), u8(object, cf::CfPageRecord::kFirmKeyCount), n);
  if (isType(object, ObjectType::Module))
    return arrayEntry(u32(object, cf::CfModuleRecord::kKeyArray), u8(object, cf::CfModuleRecord::kKeyCount), n);
  return 0;
}

// The top bit of byte 0 is not part of the id: 0x85 gives key 5.
std::uint16_t CfGetKeyId(CfAddress key) {
  if (isType(key, ObjectType::FirmKey) || isType(key, ObjectType::HardKey)) return u8(key, 0) & 0x7F;
  return kNoKey;
}

// The module's own keys are searched before those of its pages, and pages in chain order. The
// first match wins, so a module key hides a page key with the same id.
CfAddress CfFindKey(CfAddress module, unsigned keyId) {
  // Ids have 7 bits; the "no key" id 0xFFFF would match every record that is no key.
  if (keyId > 0x7F || !isType(module, ObjectType::Module)) return 0;
  for (unsigned n = 1, count = CfKeyCount(module); n <= count; ++n) {
    const CfAddress key = CfGetKey(module, n);
    if (CfGetKeyId(key) == keyId) return key;
  }
  const CfAddress first = firstPage(module);
  const unsigned pages = kPageChain.length(first);
  CfAddress page = first;
  for (unsigned i = 0; i < pages; ++i, page = kPageChain.step(page)) {
    for (unsigned n = 1, count = CfKeyCount(page); n <= count; ++n) {
      const CfAddress key = CfGetKey(page, n);
      if (CfGetKeyId(key) == keyId) return key;
    }
  }
  return 0;
}

// ---- Items ----------------------------------------------------------------------------------

std::uint16_t CfGetPosition(CfAddress object) {
  // The row goes in the high byte and the column in the low one: x = 10, y = 20 gives 0x140A. An
  // object without a position gives 0, the same as the top left corner.
  if (hasGeometry(object))
    return static_cast<std::uint16_t>((u8(object, cf::CfButtonRecord::kY) << 8) | u8(object, cf::CfButtonRecord::kX));
  if (isType(object, ObjectType::Module))
    return static_cast<std::uint16_t>((u8(object, cf::CfModuleRecord::kY) << 8) | u8(object, cf::CfModuleRecord::kX));
  return 0;
}

std::uint16_t CfGetSize(CfAddress object) {
  // Height is the high byte and width the low one, so 20 high by 30 wide gives 0x141E.
  if (hasGeometry(object))
    return static_cast<std::uint16_t>((u8(object, cf::CfButtonRecord::kHeight) << 8) |
                                      u8(object, cf::CfButtonRecord::kWidth));
  if (isType(object, ObjectType::Module))
    return static_cast<std::uint16_t>((u8(object, cf::CfModuleRecord::kHeight) << 8) |
                                      u8(object, cf::CfModuleRecord::kWidth));
  return 0;
}

unsigned CfGetFont(CfAddress object) { return hasGeometry(object) ? u8(object, cf::CfButtonRecord::kFont) & 3 : 0; }

unsigned CfGetColors(CfAddress object) {
  if (!hasGeometry(object)) return 0;
  const unsigned c = u8(object, cf::CfButtonRecord::kColours);
  // Reverses the order of the four 2-bit colours, so the topmost pair ends up lowest. 0xC6 holds
  // 3, 0, 1, 2 from the top and becomes 0x93.
  return ((c >> 6) & 3) | (((c >> 4) & 3) << 2) | (((c >> 2) & 3) << 4) | ((c & 3) << 6);
}

// The type picks the field, as each record keeps its text address at its own offset; for a module
// it is the name. A multi-state item gives 0.
CfAddress CfGetLabel(CfAddress object) {
  std::size_t field;
  if (isType(object, ObjectType::Panel)) field = cf::CfPanelRecord::kLabel;
  else if (isButton(object)) field = cf::CfButtonRecord::kLabel;
  else if (isType(object, ObjectType::FirmKey)) field = cf::CfFirmKeyRecord::kLabel;
  else if (isType(object, ObjectType::Module)) field = cf::CfModuleRecord::kName;
  else return 0;
  return CfResolveAddress(u32(object, field));
}

// A ButtonNoPressed record answers false here even if CfGetLabel finds a label for it.
bool CfItemHasLabel(CfAddress object) {
  if (!isType(object, ObjectType::Button) && !isType(object, ObjectType::FirmKey)) return false;
  return CfGetLabel(object) != 0;
}

// Unlike the item, key and action getters, n counts from 0. For a button 0 is the normal bitmap
// and any other n the pressed one.
CfAddress CfGetBitmap(CfAddress object, unsigned n) {
  if (isType(object, ObjectType::MultiState)) {
    if (n >= u8(object, cf::CfMultiStateRecord::kBitmapCount)) return 0;
    return u32(u32(object, cf::CfMultiStateRecord::kBitmapArray), 4 * std::size_t{n});
  }
  if (isButton(object)) return u32(object, n != 0 ? cf::CfButtonRecord::kBitmapPressed : cf::CfButtonRecord::kBitmapNormal);
  return 0;
}

// Gives 0 for a button although CfGetBitmap does answer for buttons.
unsigned CfBitmapCount(CfAddress object) {
  return isType(object, ObjectType::MultiState) ? u8(object, cf::CfMultiStateRecord::kBitmapCount) : 0;
}

unsigned CfGetStatusId(CfAddress object) {
  return isType(object, ObjectType::MultiState) ? u8(object, cf::CfMultiStateRecord::kStatusId) : 0;
}

std::uint16_t CfGetGid(CfAddress object) {
  // Without the flag the shared field holds an action list address, and its low half would pass
  // for an id.
  if (!gidFlag(object)) return 0;
  if (isType(object, ObjectType::MultiState)) return u16(object, cf::CfMultiStateRecord::kGid);
  if (isButton(object)) return u16(object, cf::CfButtonRecord::kActionOrGid);
  if (isType(object, ObjectType::FirmKey)) return u16(object, cf::CfFirmKeyRecord::kActionOrGid);
  if (isType(object, ObjectType::HardKey)) return u16(object, cf::CfHardKeyRecord::kActionOrGid);
  return 0;
}

unsigned CfGetFunctionId(CfAddress object) {
  const CfAddress a = CfResolveAddress(object);
  if (isButton(a)) return u8(a, cf::CfButtonRecord::kFunctionId);
  // Hard keys are read with the firm key's offset, so both records must keep the function id in
  // the same place.
  if (isType(a, ObjectType::FirmKey) || isType(a, ObjectType::HardKey)) return u8(a, cf::CfFirmKeyRecord::kFunctionId);
  return 0;
}

// ---- Action lists and actions ---------------------------------------------------------------

CfAddress CfGetActionList(CfAddress object) {
  // An object with a GID has no list: the shared field holds the id, not an address.
  if (!visible(object) || CfGetGid(object) != 0) return 0;
  CfAddress list;
  if (isButton(object)) list = u32(object, cf::CfButtonRecord::kActionOrGid);
  else if (isType(object, ObjectType::FirmKey)) list = u32(object, cf::CfFirmKeyRecord::kActionOrGid);
  else if (isType(object, ObjectType::HardKey)) list = u32(object, cf::CfHardKeyRecord::kActionOrGid);
  else if (isType(object, ObjectType::Module)) list = u32(object, cf::CfModuleRecord::kActionList);
  else list = object;
  // An object of a type not named above is taken to be a list itself, so list addresses can be
  // passed in as well.
  return CfResolveAddress(list);
}

unsigned CfActionCount(CfAddress object) {
  const CfAddress list = CfGetActionList(object);
  return list != 0 ? u8(list, cf::CfActionListRecord::kCount) : 0;
}

CfAddress CfGetAction(CfAddress object, unsigned n) {
  const CfAddress list = CfGetActionList(object);
  if (list == 0) return 0;
  const unsigned count = u8(list, cf::CfActionListRecord::kCount);
  if (n == 0 || n > count) return 0;
  // The list and its array are resolved separately, since either may have been mapped. The action
  // address read from the array is returned as it stands.
  const CfAddress array = CfResolveAddress(u32(list, cf::CfActionListRecord::kArray));
  return u32(array, 4 * std::size_t{n - 1});
}

namespace {
bool isValueAction(CfAddress a, cf::ActionKind kind) {
  return isType(a, ObjectType::ValueAction) && u8(a, 0) == static_cast<std::uint8_t>(kind);
}
bool isBlockAction(CfAddress a, cf::ActionKind kind) {
  return isType(a, ObjectType::ReferenceAction) && u8(a, 0) == static_cast<std::uint8_t>(kind);
}
// The payload of a reference action is the address of its data block. It is not resolved, and the
// reads that use it check it.
CfAddress block(CfAddress action) { return u32(action, cf::CfActionRecord::kPayload); }
}  // namespace

unsigned CfBeepVolume(CfAddress action) {
  return isValueAction(action, cf::ActionKind::Beep) ? u8(action, cf::CfActionRecord::kPayload) : 0;
}

std::uint32_t CfBeepFrequency(CfAddress action) {
  return isValueAction(action, cf::ActionKind::Beep) ? u32(action, cf::CfActionRecord::kPayload) >> 8 : 0;
}

// A delay fills the whole payload, while a beep keeps its duration in the top byte: 0x05000000
// gives 5. The value is not converted to a common unit.
std::uint32_t CfActionDuration(CfAddress action) {
  if (isValueAction(action, cf::ActionKind::Delay)) return u32(action, cf::CfActionRecord::kPayload);
  if (isValueAction(action, cf::ActionKind::Beep)) return u32(action, cf::CfActionRecord::kPayload) >> 24;
  return 0;
}

CfAddress CfGetAliasModule(CfAddress action) {
  // The three alias blocks all begin with the module address, so one read at offset 0 serves them.
  if (isBlockAction(action, cf::ActionKind::ButtonAlias) || isBlockAction(action, cf::ActionKind::KeyAlias) ||
      isBlockAction(action, cf::ActionKind::JumpAlias))
    return u32(block(action), 0);
  return 0;
}

CfAddress CfGetJumpPage(CfAddress action) {
  return isBlockAction(action, cf::ActionKind::JumpAlias) ? u32(block(action), cf::CfJumpAliasBlock::kPage) : 0;
}

CfAddress CfGetAliasButton(CfAddress action) {
  return isBlockAction(action, cf::ActionKind::ButtonAlias) ? u32(block(action), cf::CfButtonAliasBlock::kButton) : 0;
}

std::uint16_t CfGetAliasKeyId(CfAddress action) {
  if (!isBlockAction(action, cf::ActionKind::KeyAlias)) return kNoKey;
  const CfAddress b = block(action);
  // The span is tested first because u16 gives 0 for an unreadable block, and 0 is a legal key id.
  return visible(b) && FlashSpan(b, cf::CfKeyAliasBlock::kSize) != nullptr ? u16(b, cf::CfKeyAliasBlock::kKeyId) : kNoKey;
}

CfAddress CfGetExtendedData(CfAddress object) {
  const CfAddress a = CfResolveAddress(object);
  if (!isType(a, ObjectType::Module)) return 0;
  // Resolved twice in all: once for the module, once for the data it points to.
  return CfResolveAddress(u32(a, cf::CfModuleRecord::kExtData));
}

unsigned CfExtendedDataByte0(CfAddress object) { return u8(CfGetExtendedData(object), cf::CfExtDataRecord::kDeviceId); }

std::uint16_t CfExtendedDataWord2(CfAddress object) {
  const CfAddress ext = CfGetExtendedData(object);
  // Tells missing data (0xFFFF) from a stored 0, which CfExtendedDataByte0 cannot do.
  if (!visible(ext) || FlashSpan(ext, cf::CfExtDataRecord::kSize) == nullptr) return kNoKey;
  return u16(ext, cf::CfExtDataRecord::kCodeSetId);
}

// ---- Generic --------------------------------------------------------------------------------

unsigned CfObjectType(CfAddress address) { return typeOf(address); }
unsigned CfObjectKind(CfAddress address) { return u8(address, 0); }
// The raw byte, with the two low bits that CfObjectType masks out.
unsigned CfObjectFlag1(CfAddress address) { return u8(address, 1); }

// In these three reads 0 can mean a stored zero or an unreadable address; CfBytes tells them apart
// by giving null.
std::uint8_t CfReadU8(CfAddress address) { return u8(address, 0); }
std::uint16_t CfReadU16(CfAddress address) { return u16(address, 0); }
std::uint32_t CfReadU32(CfAddress address) { return u32(address, 0); }

// The whole length must lie inside the flash or the system image, otherwise the result is null.
const std::uint8_t* CfBytes(CfAddress address, std::size_t length) {
  return visible(address) ? FlashSpan(address, length) : nullptr;
}

CfAddress CfResolveAddress(CfAddress address) {
  if (address == 0) return 0;
  // A label with the fixed flag stays where it is, so neither the cache nor the mapping is asked.
  if (isType(address, ObjectType::Label) && (u8(address, 1) & cf::kLabelFixedFlag) != 0) return address;
  if (!cacheEnabled()) return CfMapOldToNew(address);
  // 0 means a miss here, which works because address 0 was answered above.
  if (const CfAddress cached = CfCacheFind(address); cached != 0) return cached;
  const CfAddress resolved = CfMapOldToNew(address);
  // Only addresses that moved are cached; one that maps to itself goes through CfMapOldToNew on
  // each call.
  if (resolved != address) CfCacheAdd(address, resolved);
  return resolved;
}
