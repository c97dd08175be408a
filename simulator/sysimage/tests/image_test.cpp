// The built-in image is a well-formed CF image of the required length at base 0x800000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "image.h"
#include "image_reader.h"
#include "tw4800/edition.h"
#include "tw4800/sysimage.h"

namespace tw4800::sysimage {
namespace {

using testing::ImageReader;
// The tests read the image through addresses, as its own pointer fields hold them: an address
// minus this base is an offset into the data. Some tests check fixed header fields, and one
// compares the compiled bytes with a fresh build. The walker follows pointers from the root,
// collects problems as text and notes the byte range of each record. After the walk it sweeps
// those ranges in order, so a gap or an overlap shows up even when the single records look right.
constexpr std::uint32_t kBase = cf::kSystemImageBase;

TEST(SysImage, HasTheRequiredLengthInRootAndSegmentHeader) {
    ASSERT_EQ(size(), 77302u);
    ImageReader img(data(), size());
    // The end is exclusive: 0x800000 + 77302 is 0x812DF6, one past the last byte.
    EXPECT_EQ(img.u32(kBase, cf::CfRootRecord::kEndOfImage), kBase + 77302u);
    const std::uint32_t seg = img.u32(kBase, cf::CfRootRecord::kSegHeader);
    EXPECT_EQ(img.u32(seg, cf::CfSegHeaderRecord::kImageLength), 77302u);
    // Five bytes are compared, so the zero after "v1.0" counts too.
    EXPECT_EQ(std::memcmp(data() + img.offset(seg), "v1.0\0", 5), 0);
}

TEST(SysImage, RootCarriesVersionEditionAndProduct) {
    ImageReader img(data(), size());
    // The minor number comes first, at offset 0, and the major number follows at offset 1.
    EXPECT_EQ(img.u8(kBase, 0), 7);  // 1.07
    EXPECT_EQ(img.u8(kBase, 1), 1);
    EXPECT_TRUE(cf::versionAccepted(img.u16(kBase)));
    EXPECT_EQ(img.u32(kBase, cf::CfRootRecord::kEdition), kEditionTW4800);
    EXPECT_EQ(img.u32(kBase, cf::CfRootRecord::kProductId), 0x12EFu);
    EXPECT_EQ(img.u32(kBase, cf::CfRootRecord::kReserved), 0u);
}

// Walks every record reachable from the root, checking each one and noting the bytes it
// covers; together the records must cover the whole image.
class Walker {
public:
    // Keeps a reference, so the reader must outlive the walker.
    explicit Walker(const ImageReader& img) : img_(img) {}

    std::vector<std::string> problems;

    // Coverage is checked last because it needs the ranges noted by the whole walk. The root is
    // noted first without a pointer check, since it sits at the base itself.
    void run() {
        cover(kBase, cf::CfRootRecord::kSize, "root");
        const std::uint32_t seg = img_.u32(kBase, cf::CfRootRecord::kSegHeader);
        if (ptr(seg, "segment header")) cover(seg, cf::CfSegHeaderRecord::kSize, "segment header");
        const std::uint32_t settings = img_.u32(kBase, cf::CfRootRecord::kSettings);
        if (ptr(settings, "settings")) cover(settings, cf::CfSettingsRecord::kSize, "settings");
        // Each root field is the head of a list linked through the next field; a zero ends the
        // list, and a list may be empty.
        for (std::size_t field : {cf::CfRootRecord::kSysPageModule, cf::CfRootRecord::kSysAreaModule, cf::CfRootRecord::kHomeModule,
                                  cf::CfRootRecord::kDeviceModule, cf::CfRootRecord::kTimerModule})
            for (std::uint32_t m = img_.u32(kBase, field); ptr(m, "module"); m = img_.u32(m, cf::CfModuleRecord::kNext)) module(m);
        checkCoverage();
    }

private:
    void problem(const std::string& s) { problems.push_back(s); }

    // A pointer field: none, or an address inside the image. True for a real target.
    bool ptr(std::uint32_t v, const char* what) {
        if (v == 0) return false;
        // The lower bound is tested first, so the unsigned subtraction cannot wrap. With 77302
        // bytes, base + 77301 is the last address accepted.
        if (v < kBase || v - kBase >= img_.size()) {
            problem(std::string(what) + " pointer outside the image: " + std::to_string(v));
            return false;
        }
        return true;
    }

    // Notes a record; false when it was seen before (shared records are walked once).
    bool cover(std::uint32_t addr, std::size_t len, const char* what) {
        const std::size_t off = addr - kBase;
        if (off % 2 != 0 || len % 2 != 0) problem(std::string(what) + " at an odd offset or of odd length");
        if (!cf::fits(img_.size(), off, len)) {
            problem(std::string(what) + " runs past the end");
            return false;
        }
        // A repeated offset keeps its first length. The caller learns from the result whether to
        // go on into the record, and a second visit with another length, say 10 after 8, is a
        // problem.
        auto [it, fresh] = ranges_.emplace(off, len);
        if (!fresh && it->second != len) problem(std::string(what) + " seen with two lengths");
        return fresh;
    }

    // An array pointer with its count: an empty array holds the base itself.
    std::vector<std::uint32_t> array(std::uint32_t p, std::size_t count, const char* what) {
        // The base stands for "no entries" here, so a zero pointer with count 0 is reported as
        // well.
        if (count == 0) {
            if (p != kBase) problem(std::string("empty ") + what + " array does not hold the base");
            return {};
        }
        if (!ptr(p, what)) {
            problem(std::string(what) + " array missing");
            return {};
        }
        cover(p, 4 * count, what);
        return img_.array(p, count);
    }

    void label(std::uint32_t l) {
        if (!ptr(l, "label")) return;
        const std::uint8_t n = img_.u8(l);
        if (!cover(l, cf::CfLabelRecord::size(n), "label")) return;
        if (img_.u8(l, 1) != cf::kLabelType) problem("label type byte");
        // The text starts at offset 2 and its zero stands at 2 + n. An even n needs one more zero
        // to keep the record's length even: with n = 6 the zero is at 8 and the padding at 9,
        // while n = 5 ends at 7 and needs none.
        if (img_.u8(l, 2 + n) != 0 || (n % 2 == 0 && img_.u8(l, 3 + n) != 0)) problem("label not terminated");
    }

    // A zero pointer passes silently, so an item may lack a bitmap. The size comes from the item
    // that refers to it, and the checks run again for every reference, so a shared bitmap must
    // match each of its items.
    void bitmap(std::uint32_t b, int w, int h) {
        if (!ptr(b, "bitmap")) return;
        if (img_.u16(b) != cf::kTypeBitmap) problem("bitmap type");
        const std::uint16_t len = img_.u16(b, cf::CfBitmapRecord::kStreamLength);
        const std::uint32_t s = b + cf::CfBitmapRecord::kStream;
        using S = cf::DeviceBitmapStream;
        if (img_.u16(s, S::kFormatId) != S::kFormatIdValue || img_.u16(s, S::kVersion) != S::kVersionValue ||
            img_.u16(s, S::kBitsPerPixel) != 2 || img_.u16(s, S::kColourCount) != 4 ||
            img_.u16(s, S::kBytesPerRow) != S::greyBytesPerRow(img_.u16(s, S::kWidth)))
            problem("bitmap stream header");
        if (img_.u16(s, S::kWidth) != w || img_.u16(s, S::kHeight) != h) problem("bitmap not of its item's size");
        // The stream may be longer than the pixels need, but not shorter, and must be even so that
        // the record's length stays even.
        if (len % 2 != 0 || len < S::greyStreamSize(w, h)) problem("bitmap stream length");
        for (std::size_t i = 0; i < 4; ++i)
            if (img_.u32(s, S::kPalette + 4 * i) != cf::kDeviceGreys[i]) problem("bitmap palette");
        cover(b, cf::CfBitmapRecord::size(len), "bitmap");
    }

    void actions(std::uint32_t header) {
        if (!ptr(header, "action list")) return;
        const std::uint16_t n = img_.u16(header, cf::CfActionListRecord::kCount);
        cover(header, cf::CfActionListRecord::kHeaderSize, "action list");
        const std::uint32_t arr = img_.u32(header, cf::CfActionListRecord::kArray);
        if (n == 0) {
            // An empty action list points at its own header, unlike the other empty arrays, which
            // hold the base.
            if (arr != header) problem("empty action list does not point at itself");
            return;
        }
        // The array of 4-byte pointers ends where the header begins: with three actions it starts
        // 12 bytes before the header.
        if (arr + 4u * n != header) problem("action array not right before its header");
        for (std::uint32_t a : array(arr, n, "action")) {
            if (!ptr(a, "action")) continue;
            cover(a, cf::CfActionRecord::kSize, "action");
            const std::uint16_t t = img_.u16(a);
            if (t != cf::kTypeDelay && t != cf::kTypeBeep) problem("unexpected action type");
        }
    }

    // The flag in the type decides how the word is read: with it, a gid from 1 to 0xFFFF; without
    // it, the address of an action list, or zero for none.
    void gidOrActions(std::uint16_t type, std::uint32_t word) {
        if (cf::hasGidFlag(type)) {
            if (word > 0xFFFF || word == 0) problem("gid word");
        } else {
            actions(word);
        }
    }

    void item(std::uint32_t it) {
        const std::uint16_t type = img_.u16(it);
        const std::uint8_t ot = cf::objectTypeByte(type);
        // Height comes before width and y before x in the record.
        const int w = img_.u8(it, 5), h = img_.u8(it, 4), x = img_.u8(it, 7), y = img_.u8(it, 6);
        // Position and size are checked just for the types drawn on the screen, not for keys. The
        // far edge may touch the border: x = 40 with w = 60 gives 100 and passes.
        if (ot == 0x30 || ot == 0x70 || ot == 0x2C) {
            if (x + w > 100 || y + h > 160 || w == 0 || h == 0) problem("item outside the screen");
        }
        if (ot == 0x30 || ot == 0x70) {
            // A button already noted is left here, so its bitmaps, label and actions are not
            // walked again.
            if (!cover(it, cf::CfButtonRecord::kSize, "button")) return;
            bitmap(img_.u32(it, cf::CfButtonRecord::kBitmapNormal), w, h);
            const std::uint32_t pressed = img_.u32(it, cf::CfButtonRecord::kBitmapPressed);
            if (ot == 0x70 && pressed != 0) problem("grid button with a pressed bitmap");
            bitmap(pressed, w, h);
            label(img_.u32(it, cf::CfButtonRecord::kLabel));
            gidOrActions(type, img_.u32(it, cf::CfButtonRecord::kActionOrGid));
        } else if (ot == 0x2C) {
            const std::uint8_t n = img_.u8(it, cf::CfMultiStateRecord::kBitmapCount);
            if (!cover(it, cf::CfMultiStateRecord::size(n), "status item")) return;
            const std::uint32_t arr = img_.u32(it, cf::CfMultiStateRecord::kBitmapArray);
            // The bitmap pointers lie inside this record, and the array field points at them. They
            // are read directly rather than through array(), which would note their bytes a second
            // time and make the coverage check report an overlap.
            if (n == 0 ? arr != kBase : arr != it + cf::CfMultiStateRecord::kBitmaps) problem("status bitmap array");
            for (std::uint8_t i = 0; i < n; ++i) bitmap(img_.u32(it, cf::CfMultiStateRecord::kBitmaps + 4u * i), w, h);
            if (!cf::hasGidFlag(type)) problem("status item without gid");
        } else if (ot == 0x34) {
            if (!cover(it, cf::CfFirmKeyRecord::kSize, "firm key")) return;
            // The top bit is masked off, leaving the key number. Firm keys use 4 to 7, and the
            // hard keys below use the rest of 1 to 18, so 3 and 8 are hard keys and 5 is not.
            const int id = cf::kindByte(type) & 0x7F;
            if (id < 4 || id > 7) problem("firm key id");
            label(img_.u32(it, cf::CfFirmKeyRecord::kLabel));
            gidOrActions(type, img_.u32(it, cf::CfFirmKeyRecord::kActionOrGid));
        } else if (ot == 0x38) {
            if (!cover(it, cf::CfHardKeyRecord::kSize, "hard key")) return;
            const int id = cf::kindByte(type) & 0x7F;
            if (id < 1 || id > 18 || (id >= 4 && id <= 7)) problem("hard key id");
            gidOrActions(type, img_.u32(it, cf::CfHardKeyRecord::kActionOrGid));
        } else {
            problem("unexpected item type " + std::to_string(type));
        }
    }

    // Unlike items, a module must not be shared: a second arrival is reported and its contents are
    // not walked again.
    void module(std::uint32_t m) {
        if (!cover(m, cf::CfModuleRecord::kSize, "module")) {
            problem("module reached twice");
            return;
        }
        if (cf::objectTypeByte(img_.u16(m)) != 0x80) problem("module type");
        label(img_.u32(m, cf::CfModuleRecord::kName));
        if (img_.u32(m, cf::CfModuleRecord::kIcon) != 0 || img_.u32(m, cf::CfModuleRecord::kActionList) != 0 ||
            img_.u32(m, cf::CfModuleRecord::kExtData) != 0)
            problem("module with icon, actions or extended data");
        for (std::uint32_t k : array(img_.u32(m, cf::CfModuleRecord::kKeyArray), img_.u8(m, cf::CfModuleRecord::kKeyCount), "module key"))
            if (ptr(k, "key")) item(k);
        for (std::uint32_t p = img_.u32(m, cf::CfModuleRecord::kFirstPage); ptr(p, "page"); p = img_.u32(p, cf::CfPageRecord::kNext)) {
            if (!cover(p, cf::CfPageRecord::kSize, "page")) {
                problem("page reached twice");
                // Leaving here also ends the walk of a page list that loops back on itself.
                return;
            }
            if (img_.u16(p) != cf::kTypePage) problem("page type");
            if (img_.u32(p, cf::CfPageRecord::kTemplated) != 0) problem("templated page");
            const auto items = array(img_.u32(p, cf::CfPageRecord::kItemArray), img_.u8(p, cf::CfPageRecord::kItemCount), "item");
            const auto keys = array(img_.u32(p, cf::CfPageRecord::kFirmKeyArray), img_.u8(p, cf::CfPageRecord::kFirmKeyCount), "firm key");
            for (std::uint32_t it : items)
                if (ptr(it, "item")) {
                    // Firm and hard keys are refused among the items, and the firm-key array below
                    // takes type 0x34 alone. A hard key therefore passes just through the module's
                    // own key array.
                    if (cf::objectTypeByte(img_.u16(it)) == 0x34 || cf::objectTypeByte(img_.u16(it)) == 0x38) problem("key in item array");
                    item(it);
                }
            for (std::uint32_t k : keys)
                if (ptr(k, "firm key")) {
                    if (cf::objectTypeByte(img_.u16(k)) != 0x34) problem("not a firm key in the firm-key array");
                    item(k);
                }
        }
    }

    // The map is sorted by offset, so one pass is enough. Ranges of 10 bytes at 0 and 4 bytes at
    // 12 report 10..12 as unreached; a range at 8 instead of 12 would be an overlap.
    void checkCoverage() {
        std::size_t at = 0;
        for (const auto& [off, len] : ranges_) {
            if (off < at) problem("records overlap at " + std::to_string(off));
            if (off > at) problem("unreached bytes at " + std::to_string(at) + ".." + std::to_string(off));
            // The maximum matters for a range nested in a longer one: after 20 bytes at 0, a range
            // of 4 at 4 must not pull the position back to 8, or a false gap would follow.
            at = std::max(at, off + len);
        }
        if (at != img_.size()) problem("unreached bytes at the end from " + std::to_string(at));
    }

    const ImageReader& img_;
    std::map<std::size_t, std::size_t> ranges_;
};

TEST(SysImage, IsWellFormedAndEveryByteBelongsToAReachableRecord) {
    ImageReader img(data(), size());
    Walker w(img);
    w.run();
    // Problems are reported one by one after the walk, so a single run shows everything it found.
    for (const std::string& p : w.problems) ADD_FAILURE() << p;
    EXPECT_TRUE(w.problems.empty());
}

TEST(SysImage, EveryPointerFieldIsNoneOrAtLeastTheBase) {
    // Pointer fields by record type; everything the walker did not reach is covered above.
    ImageReader img(data(), size());
    // The pointer fields from the segment header to the timer module lie 4 bytes apart, so
    // stepping through them visits each one.
    for (std::size_t field = cf::CfRootRecord::kSegHeader; field <= cf::CfRootRecord::kTimerModule; field += 4) {
        const std::uint32_t v = img.u32(kBase, field);
        EXPECT_TRUE(v == 0 || (v >= kBase && v < kBase + size())) << field;
    }
    // These five must be present. The device and timer modules are left out because zero is
    // allowed for them.
    for (std::size_t field : {cf::CfRootRecord::kSegHeader, cf::CfRootRecord::kSettings, cf::CfRootRecord::kSysPageModule,
                              cf::CfRootRecord::kSysAreaModule, cf::CfRootRecord::kHomeModule})
        EXPECT_GE(img.u32(kBase, field), kBase) << field;
}

}  // namespace
}  // namespace tw4800::sysimage

namespace tw4800::sysimage {
namespace {

TEST(SysImage, CompiledDataIsWhatTheTableAndDrawingsGive) {
    const std::vector<std::uint8_t> built = buildSystemImage();
    // The sizes must agree before the comparison, which reads built.size() bytes from the compiled
    // data.
    ASSERT_EQ(built.size(), size());
    EXPECT_TRUE(std::equal(built.begin(), built.end(), data()));
    // A second build must give the same bytes, so the result cannot depend on state left by the
    // first.
    EXPECT_EQ(buildSystemImage(), built);
}

}  // namespace
}  // namespace tw4800::sysimage
