// Whole images compared byte for byte with images put together by hand from the record tables.
#include "support.h"

namespace tw4800::translator::testing {
namespace {

// The worked example: one home module with a four-character name and one page, holding one
// button with a one-character label and a list of one beep.
std::string goldenXml() {
  return config(label(1, "Home") + label(2, "A") + label(3, "Page1") + beep(1, 4000, 128, 25) + actionList(1, {1}) +
                    obj("Items", "item", 1,
                        el("type", "3101") + el("color_normal", "3") + el("color_txt_normal", "0") +
                            el("color_pressed", "0") + el("color_txt_pressed", "3") + el("font", "1") +
                            el("position_x", "10") + el("position_y", "21") + el("dimension_width", "80") +
                            el("dimension_height", "30") + ref("label", 2) + el("udp_functionid", "5") +
                            ref("actionlist", 1)) +
                    obj("Pages", "page", 1, el("type", "4101") + ref("name", 3) + ref("item", 1)) +
                    obj("Modules", "module", 1,
                        el("type", "8004") + el("position_x", "0") + el("position_y", "0") +
                            el("dimension_width", "100") + el("dimension_height", "139") + ref("name", 1) +
                            ref("firstpage", 1)),
                ref("homemodule", 1));
}

Bytes goldenImage(std::uint32_t b) {
  HandImage h(218);
  // Root, 0..45
  h.u8(0, 7).u8(1, 1).u32(2, 48001).u32(6, 0x12EF).u32(10, 46 + b).u32(14, 78 + b).u32(26, 104 + b).u32(42, 218 + b);
  // Segment header, 46..77: version, length, date 2026/12/21 weekday 0, time 13:45:30
  h.text(46, "V1.0").u32(66, 218).u32(70, 0x031507EA).u32(74, 0xB5E0000D);
  // Settings, 78..103
  h.u16(78, 0x30).u8(82, 0x1E).u8(83, 0x0A).u8(84, 0x0A);
  h.u8(86, 2).u16(88, 7000).u8(90, 128);
  h.u8(92, 2).u16(94, 9000).u8(96, 128);
  h.u8(98, 4).u16(100, 4000).u8(102, 128);
  // Module, 104..139: type, height 139, width 100, y 0, x 0, name label, first page
  h.u16(104, 0x8004).u8(106, 139).u8(107, 100).u32(114, 190 + b).u32(126, 140 + b);
  // Page, 140..159: one item, its array at 160
  h.u16(140, 0x4101).u8(151, 1).u32(152, 160 + b);
  // Page item array, 160..163
  h.u32(160, 164 + b);
  // Button, 164..189: font 1, colours 0xC3, height 30, width 80, y 21, x 10, label, list, function id 5
  h.u16(164, 0x3101).u8(166, 1).u8(167, 0xC3).u8(168, 30).u8(169, 80).u8(170, 21).u8(171, 10);
  h.u32(180, 198 + b).u32(184, 212 + b).u8(188, 5);
  // Variable area from 190: module name, button label, beep, list array, list header
  h.u8(190, 4).u8(191, 0x15).text(192, "Home");
  h.u8(198, 1).u8(199, 0x15).text(200, "A");
  h.u16(202, 0x0A09).u32(204, 0x190FA080);
  h.u32(208, 202 + b);
  h.u16(212, 1).u32(214, 208 + b);
  return h.bytes();
}

class Golden : public TranslatorTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(Golden, WorkedExampleByteForByte) {
  const std::uint32_t base = GetParam();
  const ForwardResult r = translate(goldenXml(), base);
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes got = image();
  const Bytes want = goldenImage(base);
  EXPECT_EQ(got, want) << firstDifference(got, want);
  EXPECT_TRUE(shownTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Bases, Golden, ::testing::Values(0u, 0x800000u));

// Every kind of action on one button, with a hard key and a firm key (with gid) on a module that
// has extended data.
std::string actionsXml() {
  const std::string actions =
      obj("Actions", "action", 1, el("type", "0A07") + el("duration", "1500")) +
      obj("Actions", "action", 2,
          el("type", "0D30") + el("duration", "1;500") + el("code", "a") + el("code", "ff") + el("code", "3")) +
      obj("Actions", "action", 3, el("type", "0D31") + el("duration", "0;12")) +
      obj("Actions", "action", 4,
          el("type", "0D33") + ref("extdata", 9) + el("udp_functionid", "2a") + el("duration", "1;7")) +
      obj("Actions", "action", 5, el("type", "0D0A") + ref("moduleptr", 1) + ref("pageptr", 1)) +
      obj("Actions", "action", 6, el("type", "0D06") + ref("moduleptr", 1) + ref("keyid", 3)) +
      obj("Actions", "action", 7, el("type", "0D05") + ref("moduleptr", 1) + ref("pageptr", 1) + ref("buttonptr", 1)) +
      obj("Actions", "action", 8, el("type", "0D11")) +
      obj("Actions", "action", 10,
          el("type", "0D32") + el("channelid", "4") + el("extenderid", "5") + el("duration", "0;2") + el("code", "1") +
              el("code", "2"));
  return config(actions + actionList(1, {1, 2, 3, 4, 5, 6, 7, 8, 10}) + actionList(2, {}) +
                    obj("ExtendedData", "extdata", 9,
                        el("udp_qdxcodesetid", "1234") + el("udp_qdxdeviceid", "7") + el("udp_qdxbrandid", "beef")) +
                    obj("Items", "item", 1, el("type", "3101") + ref("actionlist", 1)) +
                    obj("Items", "item", 2, el("type", "3909") + el("udp_functionid", "11") + ref("actionlist", 2)) +
                    obj("Items", "item", 3, el("type", "35a1") + el("gid", "12") + ref("label", 1)) + label(1, "K") +
                    obj("Pages", "page", 1, el("type", "4101") + ref("item", 1) + ref("item", 3)) +
                    obj("Modules", "module", 1,
                        el("type", "8004") + ref("firstpage", 1) + ref("key", 2) + ref("extdata", 9)),
                ref("homemodule", 1));
}

Bytes actionsImage() {
  // Sections: root 0, segment header 46, settings 78, modules 104, key arrays 140 (4), pages 144,
  // page item arrays 164 (8), items 172: button 172 (26), firm key 198 (12), hard key 210 (8);
  // bitmaps 218 (0); variable area 218 to 386.
  //
  // Walk: module -> page -> button -> list 1 -> actions (the kind-51 action after its extended
  // data) -> list 1; firm key -> label; page; extended data again; hard key -> list 2; module;
  // root.
  HandImage h(386);
  h.u8(0, 7).u8(1, 1).u32(2, 48001).u32(6, 0x12EF).u32(10, 46).u32(14, 78).u32(26, 104).u32(42, 386);
  h.text(46, "V1.0").u32(66, 386).u32(70, 0x031507EA).u32(74, 0xB5E0000D);
  h.u16(78, 0x30).u8(82, 0x1E).u8(83, 0x0A).u8(84, 0x0A);
  h.u8(86, 2).u16(88, 7000).u8(90, 128).u8(92, 2).u16(94, 9000).u8(96, 128).u8(98, 4).u16(100, 4000).u8(102, 128);
  // Module: first page 144, one key (array at 140), the newer copy of its extended data
  h.u16(104, 0x8004).u32(126, 144).u8(130, 1).u32(132, 140).u32(136, 372);
  h.u32(140, 210);
  // Page: one firm key, one item; arrays at 164 and 168
  h.u16(144, 0x4101).u8(154, 1).u8(155, 1).u32(156, 164).u32(160, 168);
  h.u32(164, 172).u32(168, 198);
  // Button: only its action list
  h.u16(172, 0x3101).u32(192, 362);
  // Firm key: label and gid 0x12
  h.u16(198, 0x35A1).u32(202, 368).u16(206, 0x12);
  // Hard key: function id 0x11, empty list
  h.u16(210, 0x3909).u16(212, 0x11).u32(214, 380);
  // Variable area
  h.u16(218, 0x0A07).u32(220, 1500);                                            // delay
  h.u16(224, 500 | 0x8000).u16(226, 3).u8(228, 0x0A).u8(229, 0xFF).u8(230, 3);  // IR block, m = 3 (+1)
  h.u16(232, 0x0D30).u32(234, 224);
  h.u16(238, 0x0D31).u32(240, 12);                                              // database code
  h.u8(244, 7).u16(246, 0x1234).u16(248, 0xBEEF);                               // extended data
  h.u16(252, 0x2A).u16(254, 7 | 0x8000).u32(256, 244);                          // kind 51 block
  h.u16(260, 0x0D33).u32(262, 252);
  h.u32(266, 104).u32(270, 144);                                                // jump block
  h.u16(274, 0x0D0A).u32(276, 266);
  h.u32(280, 104).u16(284, 3);                                                  // key link block
  h.u16(286, 0x0D06).u32(288, 280);
  h.u32(292, 104).u32(296, 172);                                                // button link block
  h.u16(300, 0x0D05).u32(302, 292);
  h.u16(306, 0x0D11);                                                           // kind 17
  h.u8(312, 4).u8(313, 5).u16(314, 2).u16(316, 2).u8(318, 1).u8(319, 2);        // kind 50 block
  h.u16(320, 0x0D32).u32(322, 312);
  const std::uint32_t actions[] = {218, 232, 238, 260, 274, 286, 300, 306, 320};
  for (int i = 0; i < 9; ++i) h.u32(326 + 4 * i, actions[i]);                   // list 1
  h.u16(362, 9).u32(364, 326);
  h.u8(368, 1).u8(369, 0x15).text(370, "K");                                    // firm key's label
  h.u8(372, 7).u16(374, 0x1234).u16(376, 0xBEEF);                               // extended data again
  h.u16(380, 0).u32(382, 380);                                                  // list 2, empty
  return h.bytes();
}

TEST_F(TranslatorTest, EveryActionKindByteForByte) {
  const ForwardResult r = translate(actionsXml());
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes got = image();
  const Bytes want = actionsImage();
  EXPECT_EQ(got, want) << firstDifference(got, want);
}

// Ids far above the ones a file numbers from 1 are looked up apart from the small ones; the
// image does not depend on where an id is kept.
std::string withLargeIds(const std::string& xml, bool oddOnly) {
  static constexpr std::string_view kId = " id=\"";
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit = xml.find(kId); hit != std::string::npos; hit = xml.find(kId, at)) {
    const std::size_t open = xml.rfind('<', hit);
    const std::size_t digits = hit + kId.size();
    const std::size_t close = xml.find('"', digits);
    const unsigned long id = std::stoul(xml.substr(digits, close - digits));
    const bool large = id != 0 && xml.compare(open + 1, hit - open - 1, "keyid") != 0 && (!oddOnly || id % 2 == 1);
    out.append(xml, at, digits - at).append(std::to_string(large ? id + 4000000000UL : id));
    at = close;
  }
  return out.append(xml, at, std::string::npos);
}

TEST_F(TranslatorTest, LargeIdsGiveTheSameImage) {
  struct Case {
    const char* name;
    std::string xml;
    Bytes want;
  };
  const Case cases[] = {{"worked example", goldenXml(), goldenImage(0)}, {"every action", actionsXml(), actionsImage()}};
  for (const Case& c : cases) {
    for (const bool oddOnly : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (oddOnly ? ", odd ids large" : ", all ids large"));
      const std::string xml = withLargeIds(c.xml, oddOnly);
      ASSERT_NE(xml, c.xml);
      const ForwardResult r = translate(xml);
      ASSERT_TRUE(r.ok) << r.error;
      const Bytes got = image();
      EXPECT_EQ(got, c.want) << firstDifference(got, c.want);
    }
  }
}

}  // namespace
}  // namespace tw4800::translator::testing
