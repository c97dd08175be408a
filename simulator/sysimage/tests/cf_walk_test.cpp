// The firmware's view: the built-in image read through the Cf access functions finds every
// module, page, item and key of the screen listing.
#include <gtest/gtest.h>

#include <string>

#include "expected_listing.h"
#include "listing.h"
#include "tw4800/cfaccess.h"
#include "tw4800/sysimage.h"

namespace tw4800::sysimage {
namespace {

using expected::ExpAction;
using expected::ExpItem;
using expected::ExpKey;
using expected::ExpModule;

// Walks the image through the Cf functions and the parsed listing side by side, comparing them by
// position. The Cf functions share one installed image, so SetUp installs it before each test and
// TearDown removes it. expectList() goes from modules to pages, then hands each item to
// expectItem() and each key to expectKey(). Both end in expectGid(), which calls expectActions()
// for objects that play something. Further tests check fixed positions, key lookup, page wrapping
// and picture streams.
std::optional<std::string> labelText(CfAddress label) {
    // A missing label becomes an empty optional, so it stays distinct from a label whose text is
    // empty.
    if (label == kCfNone) return std::nullopt;
    const std::uint8_t* head = CfBytes(label, 2);
    // A label that can't be read becomes a marker text. The comparison with the listing then fails
    // with a readable message, and the null pointer is not dereferenced.
    if (head == nullptr) return std::string("<unreadable>");
    // The first head byte is the text length, and the text follows the two head bytes.
    const std::uint8_t* text = CfBytes(label + 2, head[0]);
    return text ? std::string(reinterpret_cast<const char*>(text), head[0]) : std::string("<unreadable>");
}

class SysImageCfWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        CfUnload();  // no downloaded image: only the system image is visible
        CfSetSystemImage(data(), size());
    }
    // The image is shared by the whole test process, so it is taken out again to keep later tests
    // from seeing it.
    void TearDown() override { CfSetSystemImage(nullptr, 0); }

    // GoogleTest builds a new fixture object for each test, so the listing is parsed anew each
    // time and no test can change what another one expects.
    expected::ExpImage want = expected::parseListing(expected::kListing);

    // Expects either no action or exactly one, as no listing entry plays more. The function
    // returns void because ASSERT needs that. A failed ASSERT leaves only this helper, and the
    // caller carries on.
    static void expectActions(CfAddress object, const ExpAction& a) {
        if (a.kind == ExpAction::Kind::None) {
            EXPECT_EQ(CfActionCount(object), 0u);
            return;
        }
        ASSERT_EQ(CfActionCount(object), 1u);
        const CfAddress action = CfGetAction(object, 1);
        // Actions count from 1, so number 2 is one past the end and must give kCfNone.
        EXPECT_EQ(CfGetAction(object, 2), kCfNone);
        EXPECT_EQ(CfObjectType(action), 0x08u);
        // Both kinds are read with CfActionDuration, but the units differ. The "5 sec delay"
        // button expects 5000, in milliseconds, while the beep expects 10, in tenths of a second,
        // which is one second.
        if (a.kind == ExpAction::Kind::Delay) {
            EXPECT_EQ(CfObjectKind(action), 7u);
            EXPECT_EQ(CfActionDuration(action), static_cast<std::uint32_t>(a.delayMs));
        } else {
            EXPECT_EQ(CfObjectKind(action), 9u);
            // Only the low 16 bits are compared, so higher bits in the returned value do not
            // matter here.
            EXPECT_EQ(CfBeepFrequency(action) & 0xFFFF, static_cast<std::uint32_t>(a.frequency));
            EXPECT_EQ(CfActionDuration(action), static_cast<std::uint32_t>(a.duration));
            EXPECT_EQ(CfBeepVolume(action), static_cast<unsigned>(a.volume));
        }
    }

    // A listed gid is found by CfGetGid; an item listed without one is inert (gid 1) or has
    // no action list.
    static void expectGid(CfAddress object, int gid, const ExpAction& a) {
        // A negative gid in the parsed entry means that the listing names none. An object carries
        // a gid or an action list, not both, so a listed gid also requires that no action list is
        // reported.
        if (gid >= 0) {
            EXPECT_EQ(CfGetGid(object), gid);
            EXPECT_EQ(CfGetActionList(object), kCfNone);
        } else if (a.kind != ExpAction::Kind::None) {
            // An object that plays something must report gid 0. Any other value would mean its
            // action list address was taken for a gid.
            EXPECT_EQ(CfGetGid(object), 0);
            expectActions(object, a);
        } else {
            // Two forms of an object that does nothing are accepted: the inert gid 1, or gid 0
            // with an empty action count. The "Macro" button on page 2 of "Mode" is such a case,
            // as it has pictures but no gid.
            const std::uint16_t g = CfGetGid(object);
            EXPECT_TRUE(g == 1 || (g == 0 && CfActionCount(object) == 0)) << "gid " << g;
        }
    }

    static void expectItem(CfAddress it, const ExpItem& e) {
        SCOPED_TRACE(e.text);
        // The position is packed with x in the low byte and y in the high byte, and the shift
        // binds tighter than the or. For an item at 30,12 this is 30 + 12 * 256 = 3102, or 0x0C1E.
        EXPECT_EQ(CfGetPosition(it), static_cast<std::uint16_t>(e.x | e.y << 8));
        // Packed in the same way with the width low: 41x33 gives 41 + 33 * 256 = 8489, or 0x2129.
        EXPECT_EQ(CfGetSize(it), static_cast<std::uint16_t>(e.w | e.h << 8));
        // A status of 0 or more marks a status item. It is checked by its status number and
        // picture list, and the return below skips the label and pressed picture checks that
        // belong to buttons and grids.
        if (e.status >= 0) {
            EXPECT_EQ(CfObjectType(it), 0x2Cu);
            EXPECT_EQ(CfGetStatusId(it), static_cast<unsigned>(e.status));
            EXPECT_EQ(CfGetGid(it), e.gid);
            // Asserted before the loop, so that a wrong count ends the check here instead of
            // failing once more for each picture.
            ASSERT_EQ(CfBitmapCount(it), static_cast<unsigned>(e.pictures));
            for (int i = 0; i < e.pictures; ++i) EXPECT_NE(CfGetBitmap(it, static_cast<unsigned>(i)), kCfNone);
            // Pictures count from 0, unlike actions, items and keys. With 5 pictures, 0 to 4 must
            // exist and 5 must give kCfNone; with none, index 0 already must.
            EXPECT_EQ(CfGetBitmap(it, static_cast<unsigned>(e.pictures)), kCfNone);
            return;
        }
        EXPECT_EQ(CfObjectType(it), e.grid ? 0x70u : 0x30u);
        EXPECT_EQ(labelText(CfGetLabel(it)), e.label);
        // Presence is compared in both directions, so a picture the listing does not name fails
        // just as a missing one does. Index 0 is the normal face and index 1 the pressed one.
        EXPECT_EQ(CfGetBitmap(it, 0) != kCfNone, e.picture);
        EXPECT_EQ(CfGetBitmap(it, 1) != kCfNone, e.pressed);
        expectGid(it, e.gid, e.action);
    }

    static void expectKey(CfAddress k, const ExpKey& e) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(CfObjectType(k), e.firm ? 0x34u : 0x38u);
        EXPECT_EQ(CfGetKeyId(k), e.id);
        // Labels are compared for firm keys only. A firm key listed without a text, such as key 5
        // of "BRANDMODE", must have no label at all.
        if (e.firm) {
            EXPECT_EQ(labelText(CfGetLabel(k)), e.label);
        }
        expectGid(k, e.gid, e.action);
    }

    // Takes the lookup function of one module list as a parameter, so all three lists share this
    // walk. The lookup counts from 1 and the vectors from 0, hence the "- 1" at each vector
    // access.
    static void expectList(CfAddress (*nth)(CfAddress, unsigned), const std::vector<ExpModule>& mods) {
        const CfAddress root = CfSystemRoot();
        for (unsigned n = 1; n <= mods.size(); ++n) {
            const ExpModule& e = mods[n - 1];
            // The traces put module, page and item into each failure message. Without them a
            // failure inside a shared helper would not tell which object it concerns.
            SCOPED_TRACE("module " + std::to_string(n) + " " + e.name);
            const CfAddress m = nth(root, n);
            // Later checks need a real module. When one is missing, the walk of this whole list
            // ends here.
            ASSERT_NE(m, kCfNone);
            EXPECT_EQ(CfObjectType(m), 0x80u);
            EXPECT_EQ(CfObjectKind(m), static_cast<unsigned>(e.kind));
            EXPECT_EQ(labelText(CfGetLabel(m)), e.name);
            // Each module covers the full screen of 100x160, packed like an item size: 100 + 160 *
            // 256 = 41060, or 0xA064.
            EXPECT_EQ(CfGetSize(m), static_cast<std::uint16_t>(100 | 160 << 8));
            EXPECT_EQ(CfGetPosition(m), 0);
            // The counts must match before the loop, so that k stays in range on both sides and
            // surplus keys in the image are noticed.
            ASSERT_EQ(CfKeyCount(m), e.keys.size());
            for (unsigned k = 1; k <= e.keys.size(); ++k) expectKey(CfGetKey(m, k), e.keys[k - 1]);
            ASSERT_EQ(CfCountPages(m), static_cast<unsigned>(e.pageCount));
            for (unsigned p = 1; p <= e.pages.size(); ++p) {
                SCOPED_TRACE("page " + std::to_string(p));
                const CfAddress page = CfNthPage(m, p);
                // Looks the page up by number and then asks for its number again, so the two
                // functions have to agree on the order of pages.
                EXPECT_EQ(CfPageIndex(m, page), p);
                const auto& items = e.pages[p - 1].items;
                for (unsigned i = 1; i <= items.size(); ++i) {
                    const CfAddress it = CfGetPageItem(page, i);
                    // Items have no count check before this loop. A missing item is caught here,
                    // and a surplus one by the request for one past the last below.
                    ASSERT_NE(it, kCfNone);
                    expectItem(it, items[i - 1]);
                }
                EXPECT_EQ(CfGetPageItem(page, static_cast<unsigned>(items.size()) + 1), kCfNone);
                const auto& keys = e.pages[p - 1].keys;
                // Page keys are counted and compared apart from the module's keys. The same key
                // may be listed in both places, as firm key 4 is in the system-area "USEMODE".
                ASSERT_EQ(CfKeyCount(page), keys.size());
                for (unsigned k = 1; k <= keys.size(); ++k) expectKey(CfGetKey(page, k), keys[k - 1]);
            }
        }
        // The list must end right after the last expected module, and 0 is not a valid number
        // because counting starts at 1.
        EXPECT_EQ(nth(root, static_cast<unsigned>(mods.size()) + 1), kCfNone);
        EXPECT_EQ(nth(root, 0), kCfNone);
    }
};

// This list has 14 modules, so the walk ends by asking for modules 15 and 0 and expects kCfNone
// for both.
TEST_F(SysImageCfWalkTest, SystemPageModules) { expectList(CfNthSysPageModule, want.sysPage); }
TEST_F(SysImageCfWalkTest, SystemAreaModules) { expectList(CfNthSysAreaModule, want.sysArea); }
TEST_F(SysImageCfWalkTest, HomeModules) { expectList(CfNthHomeModule, want.home); }

// Modules are addressed by their place in a list, so inserting or reordering one would shift the
// numbers used here even if its content stayed correct.
TEST_F(SysImageCfWalkTest, ModesFindTheirModulesByPosition) {
    const CfAddress root = CfSystemRoot();
    EXPECT_EQ(root, 0x800000u);
    EXPECT_EQ(labelText(CfGetLabel(CfNthSysPageModule(root, 2))), "Mode");
    EXPECT_EQ(CfNthSysPageModule(root, 15), kCfNone);
    // Modules 3, 8 and 11 are listed with no pages. They still have to exist, because they hold
    // the places of the modules after them.
    for (unsigned n : {3u, 8u, 11u}) EXPECT_EQ(CfCountPages(CfNthSysPageModule(root, n)), 0u) << n;
    // The device list is empty. The module labelled "Device" stands in the home list, where it is
    // the only entry.
    EXPECT_EQ(CfNthDeviceModule(root, 1), kCfNone);
    const CfAddress device = CfNthHomeModule(root, 1);
    EXPECT_EQ(labelText(CfGetLabel(device)), "Device");
    EXPECT_EQ(CfCountPages(device), 0u);
    EXPECT_EQ(CfNthHomeModule(root, 2), kCfNone);
}

TEST_F(SysImageCfWalkTest, KeysAreFoundByIdAsTheModesLookThemUp) {
    const CfAddress root = CfSystemRoot();
    // Label mode: hard key 1 on the module, the keyboard's grid on each keyboard page.
    const CfAddress label = CfNthSysPageModule(root, 5);
    // CfFindKey takes a key id, whereas CfGetKey takes a position. Hard key 1 happens to have both
    // equal to 1.
    EXPECT_EQ(CfGetGid(CfFindKey(label, 1)), 0x405);
    EXPECT_EQ(CfObjectType(CfGetPageItem(CfNthPage(label, 2), 1)), 0x70u);
    // The label-mode edit area: its firm keys by id.
    const CfAddress edit = CfNthPage(CfNthSysAreaModule(root, 5), 3);
    struct Case {
        unsigned id;
        const char* label;
        std::uint16_t gid;
    } cases[] = {{4, "Space", 0x907}, {5, "OK", 0x903}, {6, "Cancel", 0x902}, {7, "Del", 0x901}};
    for (const Case& c : cases) {
        // The page lists keys 4 to 7 in order, so the position is the id less 3: key 4 is at
        // position 1 and key 7 at position 4. Reading the id back confirms the mapping.
        const CfAddress k = CfGetKey(edit, c.id - 3);
        EXPECT_EQ(CfGetKeyId(k), c.id);
        EXPECT_EQ(labelText(CfGetLabel(k)), c.label);
        EXPECT_EQ(CfGetGid(k), c.gid);
        EXPECT_TRUE(CfItemHasLabel(k));
    }
    // Page chains wrap both ways.
    const CfAddress setup = CfNthSysPageModule(root, 6);
    // "SETUPMODE" has three pages, so the page after 3 is 1 and the page before 1 is 3. The stored
    // chain ends with 0, so the wrap comes from the access functions.
    EXPECT_EQ(CfNextPage(setup, CfNthPage(setup, 3)), CfNthPage(setup, 1));
    EXPECT_EQ(CfPrevPage(setup, CfNthPage(setup, 1)), CfNthPage(setup, 3));
}

TEST_F(SysImageCfWalkTest, PicturesAreStreamsOfTheirItemsSize) {
    const CfAddress root = CfSystemRoot();
    // The sixth item of the first page of the system-area "USEMODE" is the 23x10 status item with
    // five pictures. The two asserts after it stop the test if the page order changes and another
    // item stands here.
    const CfAddress battery = CfGetPageItem(CfNthPage(CfNthSysAreaModule(root, 1), 1), 6);
    ASSERT_EQ(CfGetStatusId(battery), 7u);
    ASSERT_EQ(CfBitmapCount(battery), 5u);
    for (unsigned i = 0; i < 5; ++i) {
        // The picture stream begins four bytes into the bitmap record. The first 32 bytes are
        // requested at once, so the reads below stay within the checked range.
        const std::uint8_t* s = CfBytes(CfGetBitmap(battery, i) + 4, 32);
        ASSERT_NE(s, nullptr);
        // Values are stored low byte first, so this expects byte 0x42 followed by 0x4D.
        EXPECT_EQ(s[0] | s[1] << 8, 0x4D42);
        // Width and height in the stream must repeat the item's 23x10. Each is a 16-bit value, so
        // its high byte is expected to be 0.
        EXPECT_EQ(s[4] | s[5] << 8, 23);
        EXPECT_EQ(s[6] | s[7] << 8, 10);
    }
}

}  // namespace
}  // namespace tw4800::sysimage
