// Random and mutated images through every Cf accessor and the append area: each module,
// page, item, key and action the chains reach, and addresses taken from the input itself.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tw4800/cf_format.h"
#include "tw4800/cfaccess.h"
#include "tw4800/edition.h"

namespace {

const std::string& imagePath() {
  // Never destroyed: the folder is removed at exit, after the static destructors have run.
  static const std::string& path = *new std::string([] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "tw4800-cfaccess-fuzz-XXXXXX").string();
    const char* made = mkdtemp(tmpl.data());
    if (made == nullptr) std::abort();
    std::atexit([] {
      std::error_code gone;
      std::filesystem::remove_all(std::filesystem::path(imagePath()).parent_path(), gone);
    });
    return std::string(made) + "/image.bin";
  }());
  return path;
}

volatile std::uint32_t gSink;

// The next index of a walk from the first entry of a list to one past its end. The middle of a
// long list is skipped: its entries take the paths of the first ones, and a record read from
// random bytes may claim 255 of them.
unsigned next(unsigned n, unsigned count) { return n == 8 && count > 10 ? count - 1 : n + 1; }

void item(CfAddress i) {
  gSink = gSink + CfGetPosition(i) + CfGetSize(i) + CfGetFont(i) + CfGetColors(i) + CfGetLabel(i) + CfItemHasLabel(i) +
          CfGetBitmap(i, 0) + CfGetBitmap(i, 1) + CfBitmapCount(i) + CfGetStatusId(i) + CfGetGid(i) +
          CfGetFunctionId(i) + CfGetKeyId(i) + CfObjectKind(i) + CfObjectFlag1(i);
  const unsigned count = CfActionCount(i);
  for (unsigned n = 0; n <= count + 1; n = next(n, count)) {
    const CfAddress a = CfGetAction(i, n);
    gSink = gSink + CfBeepVolume(a) + CfBeepFrequency(a) + CfActionDuration(a) + CfGetAliasModule(a) +
            CfGetJumpPage(a) + CfGetAliasButton(a) + CfGetAliasKeyId(a);
  }
}

void module(CfAddress m) {
  item(m);
  gSink = gSink + CfGetExtendedData(m) + CfExtendedDataByte0(m) + CfExtendedDataWord2(m) + CfKeyCount(m);
  for (unsigned k = 1, keys = CfKeyCount(m); k <= keys + 1; k = next(k, keys)) item(CfGetKey(m, k));
  for (unsigned id : {0u, 3u, 5u, 0x7Fu}) gSink = gSink + CfFindKey(m, id);
  const unsigned pages = CfCountPages(m);
  for (unsigned p = 1; p <= pages && p < 64; ++p) {
    const CfAddress page = CfNthPage(m, p);
    gSink = gSink + CfPageIndex(m, page) + CfNextPage(m, page) + CfPrevPage(m, page);
    for (unsigned n = 1; n <= 255; ++n) {
      const CfAddress i = CfGetPageItem(page, n);
      if (i == 0) break;
      item(i);
    }
    for (unsigned k = 1, keys = CfKeyCount(page); k <= keys + 1; k = next(k, keys)) item(CfGetKey(page, k));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  if (image.size() >= 6 && (image[0] & 1) == 0) {
    image[0] = tw4800::cf::kVersionMinor;
    image[1] = tw4800::cf::kVersionMajor;
    tw4800::cf::writeU32(image.data(), 2, tw4800::kEditionTW4800);
  }
  {
    std::ofstream f(imagePath(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  if (CfLoad(imagePath().c_str()) == 0) {
    if (const char* v = CfVersionString()) gSink = gSink + static_cast<unsigned char>(v[19]);
    gSink = gSink + CfImageSize() + CfCreationDate() + CfCreationTime() + CfGetSettings(0) + CfUsedMemoryPercent();
    for (unsigned n = 1; n < 16; ++n) {
      module(CfNthHomeModule(0, n));
      module(CfNthDeviceModule(0, n));
      module(CfNthSysPageModule(0, n));
      module(CfNthSysAreaModule(0, n));
    }
    // Addresses the input names, read as every kind of record: those of its first 256 bytes,
    // where the mutations put them as readily as further on, at a cost each run can bear.
    for (std::size_t at = 0; at + 4 <= size && at < 256; at += 4) module(tw4800::cf::readU32(data, at));
    // Appends until the area refuses, then a revert.
    for (int i = 0; i < 4 && CfAppendSpaceAvailable(); ++i) {
      const CfAddress moved = CfStoreLabel(static_cast<CfAddress>(size) + 2u * i, "fuzz");
      gSink = gSink + moved + CfMapOldToNew(moved) + CfMapNewToOld(moved);
    }
    gSink = gSink + CfAppendCapacity() + CfAppendFree();
    CfEraseAppendArea();
    gSink = gSink + CfOpenAppendLog() + CfAppendNextFree();
  }
  CfUnload();
  return 0;
}
