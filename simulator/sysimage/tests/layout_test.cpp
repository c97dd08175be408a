// Byte layout of small tables: section order, empty arrays, labels, action lists, padding.
#include <gtest/gtest.h>

#include "layout.h"
#include "tw4800/cf_format.h"

namespace tw4800::sysimage {
namespace {

constexpr std::uint32_t B = kSystemBase;

std::vector<std::uint8_t> noStream(const Picture&, int, int) { return {}; }

std::vector<std::uint8_t> fakeStream(const Picture& p, int w, int h) {
    std::vector<std::uint8_t> s(cf::DeviceBitmapStream::greyStreamSize(static_cast<std::size_t>(w), static_cast<std::size_t>(h)), 0);
    s[0] = static_cast<std::uint8_t>(p.variant);
    return s;
}

std::uint32_t u32(const std::vector<std::uint8_t>& v, std::size_t off) { return cf::readU32(v.data(), off); }
std::uint16_t u16(const std::vector<std::uint8_t>& v, std::size_t off) { return cf::readU16(v.data(), off); }

// One system-page module "AB" with one page: a button "X" playing a 500 ms delay and a status
// item without pictures; one system-area module "Z" without pages and keys.
SystemTable smallTable() {
    Item button;
    button.x = 3;
    button.y = 4;
    button.w = 10;
    button.h = 12;
    button.label = "X";
    button.action.kind = Action::Kind::Delay;
    button.action.delayMs = 500;
    Item status;
    status.kind = ItemKind::Status;
    status.statusId = 27;
    status.gid = 0x900;
    status.w = status.h = 5;
    SystemTable t;
    t.sysPage.push_back(Module{"AB", 1, {Page{{button, status}, {}}}, {}});
    t.sysArea.push_back(Module{"Z", 226, {}, {}});
    return t;
}

TEST(SysImageLayout, PlacesSectionsAndResolvesPointersAtTheBase) {
    const auto img = layoutImage(smallTable(), noStream, 48001);
    // root 0, segment header 46, settings 78, modules 104 and 140, no key arrays, page 176,
    // item array 196, button 204, status 230, no bitmaps, variable area 250.
    ASSERT_EQ(img.size(), 280u);
    EXPECT_EQ(u32(img, 10), B + 46);
    EXPECT_EQ(u32(img, 14), B + 78);
    EXPECT_EQ(u32(img, 18), B + 104);
    EXPECT_EQ(u32(img, 22), B + 140);
    EXPECT_EQ(u32(img, 26), 0u);
    EXPECT_EQ(u32(img, 42), B + 280);
    EXPECT_EQ(u32(img, 46 + 20), 280u);
    // Modules: type, size, next, name, first page, empty key array.
    EXPECT_EQ(u16(img, 104), 0x8001);
    EXPECT_EQ(img[104 + 2], 160);
    EXPECT_EQ(img[104 + 3], 100);
    EXPECT_EQ(u32(img, 104 + 6), 0u);  // the two lists are separate chains
    EXPECT_EQ(u32(img, 104 + 10), B + 250);
    EXPECT_EQ(u32(img, 104 + 22), B + 176);
    EXPECT_EQ(u32(img, 104 + 28), B);
    EXPECT_EQ(u16(img, 140), 0x80E2);
    EXPECT_EQ(u32(img, 140 + 6), 0u);
    EXPECT_EQ(u32(img, 140 + 22), 0u);
    EXPECT_EQ(u32(img, 140 + 28), B);
    EXPECT_EQ(u32(img, 140 + 10), B + 276);
    // Page: counts, item array, empty firm-key array.
    EXPECT_EQ(u16(img, 176), 0x4101);
    EXPECT_EQ(img[176 + 10], 0);
    EXPECT_EQ(img[176 + 11], 2);
    EXPECT_EQ(u32(img, 176 + 12), B + 196);
    EXPECT_EQ(u32(img, 176 + 16), B);
    EXPECT_EQ(u32(img, 196), B + 204);
    EXPECT_EQ(u32(img, 200), B + 230);
    // Button without gid: its label and action list.
    EXPECT_EQ(u16(img, 204), 0x3101);
    EXPECT_EQ(img[204 + 4], 12);
    EXPECT_EQ(img[204 + 5], 10);
    EXPECT_EQ(img[204 + 6], 4);
    EXPECT_EQ(img[204 + 7], 3);
    EXPECT_EQ(u32(img, 204 + 8), 0u);
    EXPECT_EQ(u32(img, 204 + 16), B + 256);
    EXPECT_EQ(u32(img, 204 + 20), B + 270);
    // Status item with gid and no pictures: its bitmap array holds the base.
    EXPECT_EQ(u16(img, 230), 0x2D81);
    EXPECT_EQ(img[230 + 8], 0);
    EXPECT_EQ(u32(img, 230 + 10), B);
    EXPECT_EQ(u16(img, 230 + 14), 27);
    EXPECT_EQ(u16(img, 230 + 18), 0x900);
    // Variable area: "AB" {2, 0x15, 'A', 'B', 0, 0}, "X" {1, 0x15, 'X', 0}, the delay, its
    // array and the list header, then "Z".
    const std::vector<std::uint8_t> ab = {2, 0x15, 'A', 'B', 0, 0};
    EXPECT_TRUE(std::equal(ab.begin(), ab.end(), img.begin() + 250));
    const std::vector<std::uint8_t> x = {1, 0x15, 'X', 0};
    EXPECT_TRUE(std::equal(x.begin(), x.end(), img.begin() + 256));
    EXPECT_EQ(u16(img, 260), 0x0A07);
    EXPECT_EQ(u32(img, 262), 500u);
    EXPECT_EQ(u32(img, 266), B + 260);
    EXPECT_EQ(u16(img, 270), 1);
    EXPECT_EQ(u32(img, 272), B + 266);
}

TEST(SysImageLayout, GidReplacesTheActionListAndKeysCarryTheirIds) {
    SystemTable t;
    Item firm;
    firm.kind = ItemKind::FirmKey;
    firm.keyId = 5;
    firm.label = "OK";
    firm.gid = 0x407;
    Item hard;
    hard.kind = ItemKind::HardKey;
    hard.keyId = 12;
    hard.action.kind = Action::Kind::Beep;
    hard.action.frequency = 500;
    hard.action.duration = 10;
    hard.action.volume = 50;
    t.home.push_back(Module{"D", 4, {}, {firm, hard}});
    const auto img = layoutImage(t, noStream, 1);
    // root, segment header, settings, module 104, key array 140, items 148 (firm key) and 160.
    EXPECT_EQ(u16(img, 104), 0x8004);
    EXPECT_EQ(img[104 + 26], 2);
    EXPECT_EQ(u32(img, 104 + 28), B + 140);
    EXPECT_EQ(u32(img, 140), B + 148);
    EXPECT_EQ(u32(img, 144), B + 160);
    EXPECT_EQ(u16(img, 148), 0x3485);
    EXPECT_EQ(u32(img, 148 + 8), 0x407u);
    EXPECT_EQ(u16(img, 160), 0x380C);
    const std::uint32_t list = u32(img, 160 + 4) - B;
    EXPECT_EQ(u16(img, list), 1);
    const std::uint32_t action = u32(img, u32(img, list + 2) - B) - B;
    EXPECT_EQ(u16(img, action), 0x0A09);
    EXPECT_EQ(u32(img, action + 2), cf::packBeep(10, 500, 50));
}

TEST(SysImageLayout, EqualPicturesShareOneRecordAndOtherSizesDoNot) {
    Item a;
    a.w = 8;
    a.h = 2;
    a.normal = Picture{Art::Button, {}, 0};
    a.pressed = Picture{Art::Button, {}, 1};
    Item b = a;
    Item c = a;
    c.w = 12;
    SystemTable t;
    t.sysPage.push_back(Module{"M", 1, {Page{{a, b, c}, {}}}, {}});
    const auto img = layoutImage(t, fakeStream, 1);
    const std::size_t items = u32(img, u32(img, u32(img, 18) - B + 22) - B + 12) - B;
    auto item = [&](int i) { return u32(img, items + 4 * static_cast<std::size_t>(i)) - B; };
    EXPECT_EQ(u32(img, item(0) + 8), u32(img, item(1) + 8));
    EXPECT_EQ(u32(img, item(0) + 12), u32(img, item(1) + 12));
    EXPECT_NE(u32(img, item(0) + 8), u32(img, item(0) + 12));
    EXPECT_NE(u32(img, item(0) + 8), u32(img, item(2) + 8));
    // Three different pictures: 8x2 normal and pressed, 12x2 normal and pressed.
    const std::size_t streams = 2 * (4 + cf::DeviceBitmapStream::greyStreamSize(8, 2)) + 2 * (4 + cf::DeviceBitmapStream::greyStreamSize(12, 2));
    EXPECT_EQ(img.size(), 46u + 32 + 26 + 36 + 20 + 12 + 3 * 26 + streams + 2 + 2);
}

TEST(SysImageLayout, ExactLengthPadsTheLastPictureOrFails) {
    Item a;
    a.w = 4;
    a.h = 1;
    a.normal = Picture{Art::Battery, {}, 2};
    SystemTable t;
    t.sysPage.push_back(Module{"M", 1, {Page{{a}, {}}}, {}});
    const auto natural = layoutImage(t, fakeStream, 1);
    const auto padded = layoutImage(t, fakeStream, 1, static_cast<std::uint32_t>(natural.size() + 10));
    ASSERT_EQ(padded.size(), natural.size() + 10);
    EXPECT_EQ(u32(padded, 42), B + padded.size());
    EXPECT_EQ(u32(padded, 46 + 20), padded.size());
    const std::size_t page = u32(padded, u32(padded, 18) - B + 22) - B;
    const std::size_t item = u32(padded, u32(padded, page + 12) - B) - B;
    const std::size_t bitmap = u32(padded, item + 8) - B;
    EXPECT_EQ(u16(padded, bitmap + 2), cf::alignEven(cf::DeviceBitmapStream::greyStreamSize(4, 1)) + 10);
    EXPECT_THROW(layoutImage(t, fakeStream, 1, static_cast<std::uint32_t>(natural.size() - 2)), std::length_error);
    EXPECT_THROW(layoutImage(t, fakeStream, 1, static_cast<std::uint32_t>(natural.size() + 1)), std::length_error);
    SystemTable bare;
    bare.home.push_back(Module{"D", 4, {}, {}});
    EXPECT_THROW(layoutImage(bare, noStream, 1, 1000), std::length_error);
}

TEST(SysImageLayout, RefusesWhatTheFormatCannotHold) {
    SystemTable t;
    t.home.push_back(Module{std::string(256, 'x'), 4, {}, {}});
    EXPECT_THROW(layoutImage(t, noStream, 1), std::length_error);
    SystemTable many;
    Item it;
    it.w = it.h = 1;
    many.home.push_back(Module{"D", 4, {Page{std::vector<Item>(256, it), {}}}, {}});
    EXPECT_THROW(layoutImage(many, noStream, 1), std::length_error);
}

}  // namespace
}  // namespace tw4800::sysimage
