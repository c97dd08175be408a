// Builds small CF images by hand for the tests: records are appended one after the other at
// even offsets (readers find records only through pointers, never by their order).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tw4800/cf_format.h"
#include "tw4800/edition.h"

namespace tw4800::testing {

// Assembles an image in a growing byte vector whose start is the root record. Record methods
// append zeroed space, fill in fields low byte first and return the record's offset, which is also
// the address other records store to point to it. Children are thus built before what refers to
// them, except that pages and keys are attached to an existing module. The caller links modules
// into the root with w32, and finish() comes last because it writes the image length.
class ImageBuilder {
public:
  // The zeroed root starts with all its pointers at none. Version and edition are set because
  // CfLoadImage tests both.
  ImageBuilder() {
    b_.assign(cf::CfRootRecord::kSize, 0);
    w8(0, cf::CfRootRecord::kVersionMinor, cf::kVersionMinor);
    w8(0, cf::CfRootRecord::kVersionMajor, cf::kVersionMajor);
    w32(0, cf::CfRootRecord::kEdition, kEditionTW4800);
    w32(0, cf::CfRootRecord::kProductId, cf::kProductId);
  }

  // Start and size are both rounded to even: at size 40, add(5) returns 40 and grows the image to
  // 46. Growth can move the storage, so keep offsets rather than references into it. The root
  // occupies offset 0, so no record gets the address that means none.
  std::uint32_t add(std::size_t n) {
    const std::size_t at = cf::alignEven(b_.size());
    b_.resize(at + cf::alignEven(n), 0);
    return static_cast<std::uint32_t>(at);
  }
  // at() throws when a write falls outside the bytes added so far.
  void w8(std::uint32_t rec, std::size_t off, std::uint8_t v) { b_.at(rec + off) = v; }
  // Low byte first: 0x1234 is stored as 34 12.
  void w16(std::uint32_t rec, std::size_t off, std::uint16_t v) {
    w8(rec, off, static_cast<std::uint8_t>(v));
    w8(rec, off + 1, static_cast<std::uint8_t>(v >> 8));
  }
  void w32(std::uint32_t rec, std::size_t off, std::uint32_t v) {
    w16(rec, off, static_cast<std::uint16_t>(v));
    w16(rec, off + 2, static_cast<std::uint16_t>(v >> 16));
  }
  std::uint8_t r8(std::uint32_t at) const { return b_.at(at); }
  std::uint32_t r32(std::uint32_t at) const { return cf::readU32(b_.data(), at); }

  std::uint32_t segHeader(std::string_view version, std::uint32_t date = 0, std::uint32_t time = 0) {
    const std::uint32_t s = add(cf::CfSegHeaderRecord::kSize);
    // Text beyond 20 bytes is cut, and then no zero follows from this loop; shorter text is
    // followed by the zeros from add().
    for (std::size_t i = 0; i < version.size() && i < 20; ++i) w8(s, i, static_cast<std::uint8_t>(version[i]));
    w32(s, cf::CfSegHeaderRecord::kCreationDate, date);
    w32(s, cf::CfSegHeaderRecord::kCreationTime, time);
    w32(0, cf::CfRootRecord::kSegHeader, s);
    // Remembered so that finish() can fill in the image length. A second call replaces the first
    // header here and in the root.
    seg_ = s;
    return s;
  }
  std::uint32_t settings() {
    const std::uint32_t s = add(cf::CfSettingsRecord::kSize);
    w16(s, 0, 0x0003);
    w8(s, 4, 0x1E);
    w8(s, 5, 0x0A);
    w8(s, 6, 0x14);
    const std::uint16_t f[3] = {7000, 9000, 4000};
    const std::uint8_t d[3] = {2, 2, 4};
    for (int i = 0; i < 3; ++i) {
      // Three entries of 6 bytes, at 8, 14 and 20; their second and last bytes stay 0.
      const std::size_t o = 8 + 6 * i;
      w8(s, o, d[i]);
      w16(s, o + 2, f[i]);
      w8(s, o + 4, 128);
    }
    w32(0, cf::CfRootRecord::kSettings, s);
    return s;
  }
  std::uint32_t label(std::string_view text, std::uint8_t type = cf::kLabelType) {
    const std::uint32_t l = add(cf::CfLabelRecord::size(text.size()));
    // The length is one byte, so text should not exceed 255 bytes: 300 would be stored as 44.
    w8(l, 0, static_cast<std::uint8_t>(text.size()));
    w8(l, 1, type);
    for (std::size_t i = 0; i < text.size(); ++i) w8(l, 2 + i, static_cast<std::uint8_t>(text[i]));
    return l;
  }
  std::uint32_t module(std::uint16_t type = cf::kTypeHomeModule, std::uint32_t name = 0) {
    const std::uint32_t m = add(cf::CfModuleRecord::kSize);
    // The high byte of the type lands in byte 1, where typeOf looks for it. The module is not
    // reachable until the caller links it to the root or to another module.
    w16(m, 0, type);
    w8(m, cf::CfModuleRecord::kHeight, 160);
    w8(m, cf::CfModuleRecord::kWidth, 100);
    w32(m, cf::CfModuleRecord::kName, name);
    return m;
  }
  std::uint32_t array(const std::vector<std::uint32_t>& v) {
    // An empty array takes no space and gets address 0, the readers' "none".
    if (v.empty()) return 0;
    const std::uint32_t a = add(4 * v.size());
    for (std::size_t i = 0; i < v.size(); ++i) w32(a, 4 * i, v[i]);
    return a;
  }
  // Pages are appended to the module's page chain.
  std::uint32_t page(std::uint32_t module, const std::vector<std::uint32_t>& items = {},
                     const std::vector<std::uint32_t>& firmKeys = {}) {
    const std::uint32_t p = add(cf::CfPageRecord::kSize);
    w16(p, 0, cf::kTypePage);
    w8(p, cf::CfPageRecord::kItemCount, static_cast<std::uint8_t>(items.size()));
    w8(p, cf::CfPageRecord::kFirmKeyCount, static_cast<std::uint8_t>(firmKeys.size()));
    // array() grows the image in the middle of this record's setup, which is harmless because p is
    // an offset.
    w32(p, cf::CfPageRecord::kItemArray, array(items));
    w32(p, cf::CfPageRecord::kFirmKeyArray, array(firmKeys));
    // `at` is the address of a link field, not of a record, so the first page and later ones are
    // attached alike. The walk ends only at a zero link, so a test that wants a cyclic chain must
    // close it after its last page.
    std::uint32_t at = module + cf::CfModuleRecord::kFirstPage;
    while (r32(at) != 0) at = r32(at) + cf::CfPageRecord::kNext;
    w32(at, 0, p);
    return p;
  }
  std::uint32_t button(std::uint8_t x, std::uint8_t y, std::uint32_t label = 0, std::uint32_t actions = 0,
                       std::uint16_t type = cf::kTypeButton) {
    const std::uint32_t i = add(cf::CfButtonRecord::kSize);
    w16(i, 0, type);
    w8(i, cf::CfButtonRecord::kFont, 1);
    w8(i, cf::CfButtonRecord::kColours, cf::packColours(3, 0, 1, 2));
    w8(i, cf::CfButtonRecord::kHeight, 20);
    w8(i, cf::CfButtonRecord::kWidth, 30);
    w8(i, cf::CfButtonRecord::kY, y);
    w8(i, cf::CfButtonRecord::kX, x);
    w32(i, cf::CfButtonRecord::kLabel, label);
    // Read as an action list unless byte 0 carries the GID flag, which the caller can pass in
    // through the type.
    w32(i, cf::CfButtonRecord::kActionOrGid, actions);
    return i;
  }
  std::uint32_t hardKey(std::uint8_t id, std::uint32_t actions = 0, std::uint8_t functionId = 0) {
    const std::uint32_t k = add(cf::CfHardKeyRecord::kSize);
    w8(k, 0, id);
    // The type byte is written alone, since byte 0 already holds the key id.
    w8(k, 1, 0x38);
    w16(k, cf::CfHardKeyRecord::kFunctionId, functionId);
    w32(k, cf::CfHardKeyRecord::kActionOrGid, actions);
    return k;
  }
  std::uint32_t firmKey(std::uint8_t id, std::uint32_t label = 0, std::uint32_t actions = 0) {
    const std::uint32_t k = add(cf::CfFirmKeyRecord::kSize);
    w8(k, 0, id);
    w8(k, 1, 0x34);
    w32(k, cf::CfFirmKeyRecord::kLabel, label);
    w32(k, cf::CfFirmKeyRecord::kActionOrGid, actions);
    return k;
  }
  // The count is one byte, so at most 255 keys fit. A second call replaces the module's list.
  void keys(std::uint32_t module, const std::vector<std::uint32_t>& keys) {
    w8(module, cf::CfModuleRecord::kKeyCount, static_cast<std::uint8_t>(keys.size()));
    w32(module, cf::CfModuleRecord::kKeyArray, array(keys));
  }
  std::uint32_t action(std::uint16_t type, std::uint32_t payload) {
    const std::uint32_t a = add(cf::CfActionRecord::kSize);
    w16(a, 0, type);
    // The payload starts right after the two type bytes and is either a plain value or the address
    // of a block.
    w32(a, 2, payload);
    return a;
  }
  std::uint32_t beep(std::uint8_t tenths, std::uint16_t freq, std::uint8_t vol) {
    return action(cf::kTypeBeep, cf::packBeep(tenths, freq, vol));
  }
  std::uint32_t delay(std::uint16_t ms) { return action(cf::kTypeDelay, ms); }
  // The block is stored first, so that its offset can serve as the action's payload.
  std::uint32_t blockAction(std::uint16_t type, const std::vector<std::uint8_t>& block) {
    const std::uint32_t d = add(block.size());
    for (std::size_t i = 0; i < block.size(); ++i) w8(d, i, block[i]);
    return action(type, d);
  }
  // Turns addresses into block bytes, low byte first: 0x01020304 becomes 04 03 02 01. The first
  // word is where CfGetAliasModule reads the module.
  static std::vector<std::uint8_t> words(std::initializer_list<std::uint32_t> w32s) {
    std::vector<std::uint8_t> v;
    for (std::uint32_t w : w32s)
      for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return v;
  }
  std::uint32_t actionList(const std::vector<std::uint32_t>& actions) {
    const std::uint32_t arr = add(4 * actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) w32(arr, 4 * i, actions[i]);
    const std::uint32_t h = add(cf::CfActionListRecord::kHeaderSize);
    // Below 1024 actions the type bits of byte 1 stay clear, so CfGetActionList takes the address
    // for a list and not for some typed record.
    w16(h, 0, static_cast<std::uint16_t>(actions.size()));
    // An empty list points to its own header, an address inside the image; the count of 0 keeps
    // readers from using it.
    w32(h, 2, actions.empty() ? h : arr);
    return h;
  }
  std::uint32_t extData(std::uint8_t device, std::uint16_t codeSet, std::uint16_t brand) {
    const std::uint32_t e = add(cf::CfExtDataRecord::kSize);
    w8(e, 0, device);
    w16(e, 2, codeSet);
    w16(e, 4, brand);
    return e;
  }
  // A four-grey bitmap record; `pixels` holds one index 0-3 per pixel, top row first.
  std::uint32_t bitmap(std::uint16_t width, std::uint16_t height, const std::vector<std::uint8_t>& pixels) {
    using S = cf::DeviceBitmapStream;
    const std::size_t bpr = S::greyBytesPerRow(width);
    // The stored length includes the byte that pads an odd stream to even.
    const std::size_t len = cf::alignEven(S::greyStreamSize(width, height));
    const std::uint32_t r = add(4 + len);
    w16(r, 0, cf::kTypeBitmap);
    w16(r, 2, static_cast<std::uint16_t>(len));
    // Stream offsets count from here, after the type and length words.
    const std::uint32_t s = r + 4;
    w16(s, S::kFormatId, S::kFormatIdValue);
    w16(s, S::kVersion, S::kVersionValue);
    w16(s, S::kWidth, width);
    w16(s, S::kHeight, height);
    w16(s, S::kBytesPerRow, static_cast<std::uint16_t>(bpr));
    w16(s, S::kBitsPerPixel, 2);
    w16(s, S::kColourCount, 4);
    for (int i = 0; i < 4; ++i) w32(s, S::kPalette + 4 * i, cf::kDeviceGreys[i]);
    for (std::size_t y = 0; y < height; ++y)
      for (std::size_t x = 0; x < width; ++x) {
        // at() throws if fewer than width * height pixels are given.
        const std::uint8_t v = pixels.at(y * width + x) & 3;
        const std::size_t at = s + S::kGreyPixelOffset + y * bpr + x / 4;
        // Four pixels share a byte, the leftmost in the top bits: x = 5 goes to byte 1, shifted by
        // 4. OR is enough because add() zeroed the bytes.
        b_.at(at) |= static_cast<std::uint8_t>(v << (6 - 2 * (x % 4)));
      }
    return r;
  }

  // Sets the image length fields and gives the bytes.
  std::vector<std::uint8_t> finish() {
    // Bytes added through bytes() may have left an odd size. The result is a copy, so building can
    // go on and finish() can be called again.
    b_.resize(cf::alignEven(b_.size()));
    w32(0, cf::CfRootRecord::kEndOfImage, static_cast<std::uint32_t>(b_.size()));
    if (seg_ != 0) w32(seg_, cf::CfSegHeaderRecord::kImageLength, static_cast<std::uint32_t>(b_.size()));
    return b_;
  }

  // Gives tests direct access for damaging or extending an image.
  std::vector<std::uint8_t>& bytes() { return b_; }

private:
  std::vector<std::uint8_t> b_;
  // 0 means no segment header yet, which is unambiguous since the root sits at offset 0.
  std::uint32_t seg_ = 0;
};

inline bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so the file is closed even after a failed write. Its result counts because
  // buffered bytes may be written, and fail, only at that point.
  return std::fclose(f) == 0 && ok;
}

}  // namespace tw4800::testing
