// The append area: changed copies of records written behind the image, and the relocation
// table that maps an old record address to its newest copy.
//
// Flash layout: records grow upward from the append start (the sector after the image end);
// 8-byte entries {u32 old, u32 new} grow downward from the table top (0x80000). The first
// entry, going down, whose old address is 0xFFFFFFFF is the terminator; its second word is the
// next free address of the area.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>

#include "cf_internal.h"
#include "tw4800/cf_kernel.h"

using namespace tw4800::cfaccess;
namespace cf = tw4800::cf;

namespace {

constexpr std::uint32_t kErased = 0xFFFFFFFF;
constexpr std::uint32_t kEntrySize = 8;
constexpr long kFreeMargin = 10006;   // room kept for one record above the next free address
constexpr long kTableMargin = 9016;   // room kept for entries below the terminator
constexpr std::size_t kMaxRecord = 65535;

struct AppendState {
  bool tableValid = false;  // the relocation table may be searched
  bool usable = false;      // records may be appended
  CfAddress appendStart = 0;
  CfAddress topEntry = 0;
  CfAddress terminator = 0;
  CfAddress nextFree = 0;
};
AppendState gArea;

// Keeps interrupts of other tasks out for one scope.
struct Region {
  Region() { OS_EnterRegion(); }
  ~Region() { OS_LeaveRegion(); }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
};

CfAddress tableTop() {
  const std::uint8_t s = FlashSectorOf(kCfConfigMemoryTop);
  if (s == kFlashNoSector) return 0;
  return kCfConfigMemoryTop == FlashSectorEnd(s) ? FlashSectorStart(s + 1u) : FlashSectorStart(s);
}

unsigned tableSector() {
  const std::uint8_t s = FlashSectorOf(kCfConfigMemoryTop);
  return kCfConfigMemoryTop == FlashSectorEnd(s) ? s : s - 1u;
}

// The sector after the one holding the image end; 0 when the image end is no place in the flash.
CfAddress appendStartOf(std::uint32_t imageEnd) {
  const std::uint8_t s = FlashSectorOf(imageEnd);
  if (s == kFlashNoSector || s + 1u >= kFlashSectorCount) return 0;
  return FlashSectorStart(s + 1u);
}

std::uint32_t imageEnd() { return rawU32(cf::CfRootRecord::kEndOfImage); }

bool writeWord(CfAddress at, std::uint32_t value) {
  std::uint8_t bytes[4];
  cf::writeU32(bytes, 0, value);
  return FlashWrite(at, bytes, sizeof bytes) == 0;
}

// Erased areas are compared a block at a time: the area behind a small image spans most of
// the flash, and the image reader opens it at every load.
constexpr std::uint32_t kScanBlock = 4096;
constexpr auto kErasedBlock = [] {
  std::array<std::uint8_t, kScanBlock> block{};
  block.fill(0xFF);
  return block;
}();

bool erased(CfAddress from, CfAddress to) {
  if (from >= to) return true;
  const std::uint8_t* p = FlashSpan(from, to - from);
  if (p == nullptr) return false;
  for (std::size_t i = 0, n = to - from; i < n; i += kScanBlock)
    if (std::memcmp(p + i, kErasedBlock.data(), std::min<std::size_t>(n - i, kScanBlock)) != 0) return false;
  return true;
}

// Every entry above the terminator names a new address inside the records written so far.
bool entriesConsistent() {
  for (CfAddress e = gArea.terminator + kEntrySize; e <= gArea.topEntry; e += kEntrySize) {
    const std::uint32_t oldAddr = rawU32(e);
    const std::uint32_t newAddr = rawU32(std::uint64_t{e} + 4);
    if (oldAddr == kErased) continue;  // an entry erased by a repair: it never matches
    if (newAddr < gArea.appendStart || newAddr >= gArea.nextFree || (newAddr & 1) != 0) return false;
  }
  return true;
}

// Where the walk for the terminator begins: the top entry, or below the erased pairs that a
// repair which kept its terminator in place left above the entries written after it (an image
// read back from a device). Erased pairs lead a table only when an entry or a finished
// terminator follows them; otherwise the area is fresh.
CfAddress tableStart() {
  CfAddress e = gArea.topEntry;
  // Whole erased blocks of entries first, then smaller ones, then entry by entry.
  for (const CfAddress block : {kScanBlock, CfAddress{64}})
    while (e >= gArea.appendStart + kEntrySize + block && erased(e + kEntrySize - block, e + kEntrySize)) e -= block;
  while (e >= gArea.appendStart + kEntrySize && rawU32(e) == kErased &&
         rawU32(std::uint64_t{e} + 4) == kErased)
    e -= kEntrySize;
  if (e == gArea.topEntry || e < gArea.appendStart + kEntrySize) return gArea.topEntry;
  const std::uint32_t oldAddr = rawU32(e);
  const std::uint32_t word = rawU32(std::uint64_t{e} + 4);
  const bool inArea = word >= gArea.appendStart && word <= e && (word & 1) == 0;
  return inArea && (oldAddr == kErased || word < e) ? e : gArea.topEntry;
}

// The relocation table as maps from old to newest and from new to old address, so that a
// lookup does not scan the table. Rebuilt from the flash whenever its bytes or the table's
// bounds changed; without memory for it, lookups scan the table.
struct TableIndex {
  std::uint64_t generation = 0;
  CfAddress topEntry = 0;
  CfAddress terminator = 0;
  bool built = false;
  std::unordered_map<CfAddress, CfAddress> oldToNew, newToOld;
};
TableIndex gIndex;

const TableIndex* tableIndex() {
  if (gIndex.built && gIndex.generation == FlashGeneration() && gIndex.topEntry == gArea.topEntry &&
      gIndex.terminator == gArea.terminator)
    return &gIndex;
  gIndex.built = false;
  gIndex.oldToNew.clear();
  gIndex.newToOld.clear();
  try {
    // Oldest entry first, so the newest entry of an address is the one kept.
    for (CfAddress e = gArea.topEntry; e > gArea.terminator; e -= kEntrySize) {
      const std::uint32_t oldAddr = rawU32(e);
      const std::uint32_t newAddr = rawU32(std::uint64_t{e} + 4);
      if (oldAddr == kErased) continue;  // erased by a repair: never matches
      gIndex.oldToNew[oldAddr] = newAddr;
      gIndex.newToOld[newAddr] = oldAddr;
    }
  } catch (const std::bad_alloc&) {
    gIndex.oldToNew.clear();
    gIndex.newToOld.clear();
    return nullptr;
  }
  gIndex.generation = FlashGeneration();
  gIndex.topEntry = gArea.topEntry;
  gIndex.terminator = gArea.terminator;
  gIndex.built = true;
  return &gIndex;
}

// ---- Cache ----------------------------------------------------------------------------------

struct CacheNode {
  CfAddress oldAddress;
  CfAddress resolved;
  CacheNode* next;
};
CacheNode* gCache = nullptr;
std::uint8_t gCacheLimit = 0;
unsigned gCacheCount = 0;

// Drops the cached pair of an old address that has just been moved again.
void forgetCached(CfAddress oldAddress) {
  for (CacheNode** link = &gCache; *link != nullptr; link = &(*link)->next) {
    if ((*link)->oldAddress == oldAddress) {
      CacheNode* n = *link;
      *link = n->next;
      delete n;
      --gCacheCount;
      return;
    }
  }
}

// The address a change is recorded against. Callers read records through the table, so they
// may hold the newest copy of a record: that copy stands for the record it replaced, and the
// change must be recorded against that one, or lookups of the original would stop at the
// earlier copy. A copy that replaced nothing stands for itself.
CfAddress originalOf(CfAddress address) {
  if (address == 0) return 0;
  const CfAddress old = CfMapNewToOld(address);
  return old != 0 ? old : address;
}

}  // namespace

namespace tw4800::cfaccess {
bool cacheEnabled() { return gCacheLimit != 0; }
}  // namespace tw4800::cfaccess

// ---- Opening, erasing -----------------------------------------------------------------------

namespace tw4800::cfaccess {
void ResetAppendArea() {
  gArea = AppendState{};
  gIndex.built = false;
  gIndex.oldToNew.clear();
  gIndex.newToOld.clear();
}
}  // namespace tw4800::cfaccess

int CfOpenAppendLog() {
  ResetAppendArea();
  const CfAddress top = tableTop();
  gArea.appendStart = appendStartOf(imageEnd());
  gArea.topEntry = top - kEntrySize;
  // The image must leave room between its end's sector and the table.
  if (!FlashHasBuffer() || gArea.appendStart == 0 || gArea.appendStart >= gArea.topEntry) return 0;

  CfAddress t = tableStart();
  while (rawU32(t) != kErased) {
    if (t < gArea.appendStart + kEntrySize) return 0;  // no terminator: full or not a table
    t -= kEntrySize;
  }
  gArea.terminator = t;
  std::uint32_t next = rawU32(std::uint64_t{t} + 4);
  if (next == kErased) {
    // An unfinished terminator below entries: an append was interrupted. Start the area afresh,
    // with the terminator back at the top entry, where the next opening looks for it.
    if (t != gArea.topEntry) {
      const CfAddress start = gArea.appendStart;
      CfEraseAppendArea();
      gArea.appendStart = start;
      gArea.topEntry = top - kEntrySize;
      gArea.terminator = t = gArea.topEntry;
    }
    if (!writeWord(t + 4, gArea.appendStart)) return 0;
    next = gArea.appendStart;
  }
  if (next < gArea.appendStart || next > t || (next & 1) != 0) return 0;  // damaged table
  gArea.nextFree = next;
  if (!entriesConsistent()) return 0;
  gArea.tableValid = true;
  // Room that is not erased holds bytes of the image itself: appending would overwrite them.
  gArea.usable = erased(gArea.nextFree, gArea.terminator);
  return gArea.usable ? 1 : 0;
}

bool CfAppendAreaUsable() { return gArea.usable; }

int CfEraseAppendArea() {
  const CfAddress start = appendStartOf(imageEnd());
  if (start == 0) return 0;
  const unsigned first = FlashSectorOf(start);
  const unsigned last = tableSector();
  if (first <= last) FlashEraseSectors(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last));
  return 1;
}

// ---- Appending ------------------------------------------------------------------------------

CfAddress CfAllocAppend(CfAddress oldAddress, std::size_t length) {
  Region region;
  // A record of no bytes would share its address with the next one, which the table's check
  // at the next opening refuses.
  if (!gArea.usable || oldAddress == kErased || length == 0 || length > kMaxRecord) return 0;
  oldAddress = originalOf(oldAddress);
  const CfAddress address = gArea.nextFree;
  const std::uint64_t end = std::uint64_t{address} + length + (length & 1);
  // The record must end below the terminator's new place.
  if (gArea.terminator < gArea.appendStart + kEntrySize || end > gArea.terminator - kEntrySize) return 0;
  const CfAddress t = gArea.terminator;
  if (!writeWord(t, oldAddress)) return 0;
  gArea.terminator = t - kEntrySize;
  writeWord(gArea.terminator + 4, static_cast<std::uint32_t>(end));
  gArea.nextFree = static_cast<CfAddress>(end);
  if (oldAddress != 0) forgetCached(oldAddress);
  return address;
}

CfAddress CfAppendRecord(CfAddress oldAddress, const void* data, std::size_t length) {
  if (data == nullptr) return 0;
  Region region;
  const CfAddress address = CfAllocAppend(oldAddress, length);
  if (address == 0) return 0;
  FlashWrite(address, data, length);
  return address;
}

CfAddress CfMapOldToNew(CfAddress address) {
  if (!gArea.tableValid || address == 0) return address;
  if (const TableIndex* index = tableIndex()) {
    const auto found = index->oldToNew.find(address);
    return found != index->oldToNew.end() ? found->second : address;
  }
  for (CfAddress e = gArea.terminator + kEntrySize; e <= gArea.topEntry; e += kEntrySize)
    if (rawU32(e) == address) return rawU32(std::uint64_t{e} + 4);
  return address;
}

CfAddress CfMapNewToOld(CfAddress address) {
  if (!gArea.tableValid || address == 0) return address;
  if (const TableIndex* index = tableIndex()) {
    const auto found = index->newToOld.find(address);
    return found != index->newToOld.end() ? found->second : address;
  }
  for (CfAddress e = gArea.terminator + kEntrySize; e <= gArea.topEntry; e += kEntrySize)
    if (rawU32(std::uint64_t{e} + 4) == address && rawU32(e) != kErased) return rawU32(e);
  return address;
}

CfAddress CfStoreLabel(CfAddress label, const char* text) {
  const std::size_t n = text != nullptr ? strnlen(text, cf::CfLabelRecord::kMaxLength) : 0;
  std::uint8_t record[cf::CfLabelRecord::kMaxLength + 3];
  record[0] = static_cast<std::uint8_t>(n);
  record[1] = static_cast<std::uint8_t>(cf::ObjectType::Label);
  if (n != 0) std::memcpy(record + 2, text, n);
  record[2 + n] = 0;
  return CfAppendRecord(label, record, n + 3);
}

// ---- Space ----------------------------------------------------------------------------------

long CfAppendCapacity() {
  if (gArea.appendStart == 0) return 0;
  const long cap = static_cast<long>(tableTop()) - 2 - static_cast<long>(gArea.appendStart);
  return cap > 0 ? cap : 0;
}

long CfAppendFree() {
  if (!gArea.usable) return 0;
  return static_cast<long>(gArea.terminator) - static_cast<long>(gArea.nextFree);
}

bool CfAppendSpaceAvailable() {
  if (!gArea.usable) return false;
  const long low = static_cast<long>(gArea.nextFree) + kFreeMargin;
  const long high = static_cast<long>(gArea.terminator) - kTableMargin;
  if (low < 0 || high < 0) return false;
  const std::uint8_t a = FlashSectorOf(static_cast<std::uint32_t>(low));
  const std::uint8_t b = FlashSectorOf(static_cast<std::uint32_t>(high));
  if (a == kFlashNoSector || b == kFlashNoSector) return false;
  return static_cast<int>(b) - static_cast<int>(a) > 1;
}

int CfUsedMemoryPercent() {
  if (!gValid) return 0;
  const long capacity = CfAppendCapacity();
  if (!gArea.usable || capacity <= 0) return 100;
  const double used = 100.0 - static_cast<double>(CfAppendFree()) / static_cast<double>(capacity) * 100.0;
  if (used <= 0) return 0;
  if (used >= 100) return 100;
  return static_cast<int>(used);
}

CfAddress CfAppendStart() { return gArea.appendStart; }
CfAddress CfAppendNextFree() { return gArea.nextFree; }
CfAddress CfTableTop() { return tableTop(); }

// ---- Cache ----------------------------------------------------------------------------------

void CfSetCacheSize(unsigned size) { gCacheLimit = static_cast<std::uint8_t>(size > 255 ? 255 : size); }

void CfClearCache() {
  while (gCache != nullptr) {
    CacheNode* n = gCache->next;
    delete gCache;
    gCache = n;
  }
  gCacheCount = 0;
}

CfAddress CfCacheFind(CfAddress oldAddress) {
  for (const CacheNode* n = gCache; n != nullptr; n = n->next)
    if (n->oldAddress == oldAddress) return n->resolved;
  return 0;
}

CfAddress CfCacheLast() {
  const CacheNode* n = gCache;
  if (n == nullptr) return 0;
  while (n->next != nullptr) n = n->next;
  return n->resolved;
}

int CfCacheRemove(CfAddress resolved) {
  for (CacheNode** link = &gCache; *link != nullptr; link = &(*link)->next) {
    if ((*link)->resolved == resolved) {
      CacheNode* n = *link;
      *link = n->next;
      delete n;
      --gCacheCount;
      return 1;
    }
  }
  return 0;
}

int CfCacheAdd(CfAddress oldAddress, CfAddress resolved) {
  auto* node = new (std::nothrow) CacheNode{oldAddress, resolved, gCache};
  if (node == nullptr) return 0;
  gCache = node;
  ++gCacheCount;
  if (gCacheCount > gCacheLimit) CfCacheRemove(CfCacheLast());
  return 1;
}

unsigned CfCacheCount() { return gCacheCount; }
