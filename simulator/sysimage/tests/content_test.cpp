// The built-in image holds every module, page, item and key of the screen listing.
#include <gtest/gtest.h>

#include "expected_listing.h"
#include "image_reader.h"
#include "listing.h"
#include "tw4800/sysimage.h"

namespace tw4800::sysimage {
namespace {

using expected::ExpAction;
using expected::ExpItem;
using expected::ExpKey;
using expected::ExpModule;
using testing::ImageReader;

// Compares the parsed listing with the raw records of the image, using record offsets instead of
// the Cf access functions, so an error in the layout shows up by itself. expectList() follows a
// module chain from a root field and passes keys to expectKeys() and items to expectItem(). These
// check labels, pictures and the gid or action word through the smaller helpers. A pointer that
// leads outside the image makes the reader throw, which GoogleTest reports as a failure of that
// test.
class SysImageContentTest : public ::testing::Test {
protected:
    // Reads the built-in image in place. The fixture changes nothing in it, so the tests can run
    // in any order.
    ImageReader img{data(), size()};
    expected::ExpImage want = expected::parseListing(expected::kListing);

    std::optional<std::string> labelAt(std::uint32_t ptr) const {
        // A null pointer means no label, which differs from a label with empty text. A "blank"
        // item expects the former.
        if (ptr == 0) return std::nullopt;
        // The type is the second byte of a label, after the length. This must be EXPECT, because
        // ASSERT returns without a value and would not compile in a function that returns one.
        EXPECT_EQ(img.u8(ptr, 1), cf::kLabelType);
        return img.label(ptr);
    }

    void expectAction(std::uint32_t list, const ExpAction& a) const {
        // expectGid() calls this only for entries that play something, so nothing is checked for
        // the other ones here.
        if (a.kind == ExpAction::Kind::None) return;
        // Stops before address 0 is read. That read would throw too, but with a message that says
        // less.
        ASSERT_NE(list, 0u) << "no action list";
        ASSERT_EQ(img.u16(list, cf::CfActionListRecord::kCount), 1);
        // Two steps lead to the action: the list record holds the address of an array, and the
        // first word of that array is the address of the action. The count of 1 checked above
        // makes the first word the only one.
        const std::uint32_t action = img.u32(img.u32(list, cf::CfActionListRecord::kArray));
        // The payload's meaning depends on the action type. For a delay it is the number of
        // milliseconds itself, such as 500; for a beep it packs frequency, duration and volume
        // into one word, which the cf helpers take apart.
        const std::uint32_t payload = img.u32(action, cf::CfActionRecord::kPayload);
        if (a.kind == ExpAction::Kind::Delay) {
            EXPECT_EQ(img.u16(action), cf::kTypeDelay);
            EXPECT_EQ(payload, static_cast<std::uint32_t>(a.delayMs));
        } else {
            EXPECT_EQ(img.u16(action), cf::kTypeBeep);
            EXPECT_EQ(cf::beepFrequency(payload), a.frequency);
            EXPECT_EQ(cf::beepDuration(payload), a.duration);
            EXPECT_EQ(cf::beepVolume(payload), a.volume);
        }
    }

    // The gid or action list word of an item whose type word is `type`.
    void expectGid(std::uint16_t type, std::uint32_t word, int gid, const ExpAction& action) const {
        // One word serves two purposes, and the flag in the type word tells which: with the flag
        // it is a gid, without it the address of an action list. Flag and word must therefore be
        // checked together, or an address could pass for a gid.
        if (gid >= 0) {
            EXPECT_TRUE(cf::hasGidFlag(type));
            EXPECT_EQ(word, static_cast<std::uint32_t>(gid));
        } else if (action.kind != ExpAction::Kind::None) {
            EXPECT_FALSE(cf::hasGidFlag(type));
            expectAction(word, action);
        } else if (cf::hasGidFlag(type)) {
            // An object that does nothing may take either form: the flag with gid 1, or no flag
            // with a null list address.
            EXPECT_EQ(word, 1u) << "an item without gid carries the inert gid";
        } else {
            EXPECT_EQ(word, 0u) << "an item without gid has no action list";
        }
    }

    // Expects a picture of exactly the given size. The size is that of the item, so a picture
    // shared between items can only be right if those items are equally large.
    void expectPicture(std::uint32_t bitmap, int w, int h) const {
        ASSERT_NE(bitmap, 0u);
        EXPECT_EQ(img.u16(bitmap), cf::kTypeBitmap);
        // The stream lies inside the bitmap record, so its address is computed by adding an offset
        // and not read from a pointer.
        const std::uint32_t stream = bitmap + cf::CfBitmapRecord::kStream;
        EXPECT_EQ(img.u16(stream, cf::DeviceBitmapStream::kWidth), w);
        EXPECT_EQ(img.u16(stream, cf::DeviceBitmapStream::kHeight), h);
        EXPECT_EQ(img.u16(stream, cf::DeviceBitmapStream::kBitsPerPixel), 2);
    }

    void expectItem(std::uint32_t it, const ExpItem& e) const {
        SCOPED_TRACE(e.text);
        const std::uint16_t type = img.u16(it);
        // The four bytes are stored as height, width, y, x from offset 4 on. An item "30,12 41x33"
        // thus has 33, 41, 12, 30 there. All item kinds share these places, so they are checked
        // before the type is.
        EXPECT_EQ(img.u8(it, 7), e.x);
        EXPECT_EQ(img.u8(it, 6), e.y);
        EXPECT_EQ(img.u8(it, 5), e.w);
        EXPECT_EQ(img.u8(it, 4), e.h);
        if (e.status >= 0) {
            // Must be an ASSERT: the offsets below are those of a status record and would read
            // unrelated fields in any other type.
            ASSERT_EQ(cf::objectTypeByte(type), 0x2C);
            EXPECT_EQ(img.u16(it, cf::CfMultiStateRecord::kStatusId), e.status);
            // Status items always carry a gid here, so the flag is required without looking at an
            // action.
            EXPECT_TRUE(cf::hasGidFlag(type));
            EXPECT_EQ(img.u16(it, cf::CfMultiStateRecord::kGid), e.gid);
            const int n = img.u8(it, cf::CfMultiStateRecord::kBitmapCount);
            EXPECT_EQ(n, e.pictures);
            const std::uint32_t array = img.u32(it, cf::CfMultiStateRecord::kBitmapArray);
            // The picture addresses are expected inside the record itself. A status item without
            // pictures points to the image base instead of 0, so code that tests this pointer for
            // null would not detect an empty list; the count does.
            EXPECT_EQ(array, n ? it + cf::CfMultiStateRecord::kBitmaps : cf::kSystemImageBase);
            for (int i = 0; i < n; ++i) expectPicture(img.u32(array, 4 * static_cast<std::size_t>(i)), e.w, e.h);
            // Buttons and grids use a different record layout from here on, so a status item must
            // not reach the checks below.
            return;
        }
        ASSERT_EQ(cf::objectTypeByte(type), e.grid ? 0x70 : 0x30);
        // Buttons and grids are read with the same record offsets; only their type bytes, 0x30 and
        // 0x70, differ.
        EXPECT_EQ(labelAt(img.u32(it, cf::CfButtonRecord::kLabel)), e.label);
        const std::uint32_t normal = img.u32(it, cf::CfButtonRecord::kBitmapNormal);
        const std::uint32_t pressed = img.u32(it, cf::CfButtonRecord::kBitmapPressed);
        if (e.picture)
            expectPicture(normal, e.w, e.h);
        else
            EXPECT_EQ(normal, 0u);
        if (e.pressed) {
            expectPicture(pressed, e.w, e.h);
            // The pressed face must be a bitmap record of its own, since with the same one a press
            // would show no change.
            EXPECT_NE(pressed, normal);
        } else {
            EXPECT_EQ(pressed, 0u);
        }
        expectGid(type, img.u32(it, cf::CfButtonRecord::kActionOrGid), e.gid, e.action);
    }

    // Compares keys in stored order, for modules and pages alike. The parameter `want` hides the
    // fixture's member of that name, so here it means only the keys passed in. With firmOnly set,
    // hard keys are refused, as page key arrays hold firm keys alone.
    void expectKeys(const std::vector<std::uint32_t>& got, const std::vector<ExpKey>& want, bool firmOnly) const {
        // Equal sizes are needed before the loop, which uses one index for both vectors.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const ExpKey& e = want[i];
            SCOPED_TRACE(e.text);
            const std::uint16_t type = img.u16(got[i]);
            EXPECT_EQ(cf::objectTypeByte(type), e.firm ? 0x34 : 0x38);
            if (firmOnly) {
                EXPECT_TRUE(e.firm);
            }
            // The key id is in the low seven bits of the kind byte. The top bit is masked off, so
            // it cannot turn key 5 into 133.
            EXPECT_EQ(cf::kindByte(type) & 0x7F, e.id);
            // Firm and hard key records keep this word at different offsets, and only firm keys
            // have a label field to compare. Both branches set the word before it is used.
            std::uint32_t word;
            if (e.firm) {
                EXPECT_EQ(labelAt(img.u32(got[i], cf::CfFirmKeyRecord::kLabel)), e.label);
                word = img.u32(got[i], cf::CfFirmKeyRecord::kActionOrGid);
            } else {
                word = img.u32(got[i], cf::CfHardKeyRecord::kActionOrGid);
            }
            expectGid(type, word, e.gid, e.action);
        }
    }

    // The root field selects the list. Keys and pages are checked inside each module, so one
    // failed ASSERT in this function ends the rest of the list, while one in a helper ends only
    // that helper.
    void expectList(std::size_t rootField, const std::vector<ExpModule>& mods) const {
        const std::vector<std::uint32_t> chain = img.chain(rootField);
        ASSERT_EQ(chain.size(), mods.size());
        for (std::size_t i = 0; i < mods.size(); ++i) {
            const ExpModule& e = mods[i];
            SCOPED_TRACE("module " + std::to_string(i + 1) + " " + e.name);
            const std::uint32_t m = chain[i];
            // The type word joins 0x80 in the high byte with the module kind in the low byte: kind
            // 1 gives 0x8001, kind 4 gives 0x8004 and kind 226 gives 0x80E2.
            EXPECT_EQ(img.u16(m), 0x8000 | e.kind);
            EXPECT_EQ(img.u8(m, cf::CfModuleRecord::kWidth), 100);
            EXPECT_EQ(img.u8(m, cf::CfModuleRecord::kHeight), 160);
            EXPECT_EQ(img.u8(m, cf::CfModuleRecord::kX), 0);
            EXPECT_EQ(img.u8(m, cf::CfModuleRecord::kY), 0);
            EXPECT_EQ(labelAt(img.u32(m, cf::CfModuleRecord::kName)), e.name);
            // Module key arrays may mix hard and firm keys, hence false; the page keys below are
            // passed with true.
            expectKeys(img.moduleKeys(m), e.keys, false);
            const std::vector<std::uint32_t> pages = img.pages(m);
            ASSERT_EQ(pages.size(), static_cast<std::size_t>(e.pageCount));
            // The listing states the page count in the module's heading and also has one line per
            // page. Both must agree with the image, and this second check keeps e.pages[p] in
            // range.
            ASSERT_EQ(e.pages.size(), pages.size());
            for (std::size_t p = 0; p < pages.size(); ++p) {
                SCOPED_TRACE("page " + std::to_string(p + 1));
                EXPECT_EQ(img.u16(pages[p]), cf::kTypePage);
                const std::vector<std::uint32_t> items = img.pageItems(pages[p]);
                // The number of items is compared first, so a surplus or missing item is reported
                // as such and the loop never runs past either list.
                ASSERT_EQ(items.size(), e.pages[p].items.size());
                for (std::size_t k = 0; k < items.size(); ++k) expectItem(items[k], e.pages[p].items[k]);
                expectKeys(img.pageKeys(pages[p]), e.pages[p].keys, true);
            }
        }
    }
};

// Checks the listing alone, without the image. If the parser drops a module, this test fails as
// well and shows that the expectation is wrong and not the image.
TEST_F(SysImageContentTest, ListingParsesIntoEveryModule) {
    EXPECT_EQ(want.sysPage.size(), 14u);
    EXPECT_EQ(want.sysArea.size(), 13u);
    EXPECT_EQ(want.home.size(), 1u);
}

TEST_F(SysImageContentTest, SystemPageModules) { expectList(cf::CfRootRecord::kSysPageModule, want.sysPage); }
TEST_F(SysImageContentTest, SystemAreaModules) { expectList(cf::CfRootRecord::kSysAreaModule, want.sysArea); }
TEST_F(SysImageContentTest, HomeModules) { expectList(cf::CfRootRecord::kHomeModule, want.home); }

// A null address in the root record is an empty chain, the same end mark that chain() looks for.
// The "Device" module does not count here, because it is reached through the home field.
TEST_F(SysImageContentTest, DeviceAndTimerChainsAreEmpty) {
    EXPECT_EQ(img.u32(ImageReader::kBase, cf::CfRootRecord::kDeviceModule), 0u);
    EXPECT_EQ(img.u32(ImageReader::kBase, cf::CfRootRecord::kTimerModule), 0u);
}

}  // namespace
}  // namespace tw4800::sysimage
