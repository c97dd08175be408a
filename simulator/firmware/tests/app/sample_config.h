// The sample configuration of the application's tests and benchmarks: XML built from its
// objects, and the picture its bitmap button shows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "bmp_builder.h"

namespace fwapp {

// ---- configuration XML ---------------------------------------------------------------------

inline std::string ref(const char* name, unsigned id) {
  // Builds the configuration as plain strings, from the inside out: el and ref make fields, obj
  // wraps the fields of one object, and the builders named after object kinds call these. config
  // then puts the joined objects, the singletons and the root's module references into one
  // document. Objects point at each other by id only, so a wrong number still gives well-formed
  // XML and the builders do not notice it. sampleConfig is the full example, and the points in
  // `sample` have to follow its button positions.
  return std::string("<") + name + " id=\"" + std::to_string(id) + "\"/>";
}
// The text goes in unescaped, so it must not contain characters such as < or & that XML reserves.
inline std::string el(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + text + "</" + name + ">";
}
// Each object gets a collection element of its own, so the results can simply be joined, and the
// same collection appears many times in one document.
inline std::string obj(const char* collection, const char* kind, unsigned id, const std::string& fields) {
  return std::string("<") + collection + "><" + kind + " id=\"" + std::to_string(id) + "\">" + fields + "</" + kind +
         "></" + collection + ">\n";
}
inline std::string label(unsigned id, const std::string& chars) {
  return obj("Labels", "label", id, el("type", "15") + el("chars", chars));
}
// The references keep the order of the arguments, which is the order of the actions in the list.
inline std::string actionList(unsigned id, std::initializer_list<unsigned> actions) {
  std::string f;
  for (unsigned a : actions) f += ref("action", a);
  return obj("ActionLists", "actionlist", id, f);
}
// Each string becomes one code element, in the given order. The duration is passed through as
// text, such as "0;2", and is not checked here.
inline std::string irCode(unsigned id, const std::string& duration, std::initializer_list<const char*> bytes) {
  std::string f = el("type", "0D30") + el("duration", duration);
  for (const char* b : bytes) f += el("code", b);
  return obj("Actions", "action", id, f);
}
inline std::string beep(unsigned id, unsigned freq, unsigned vol, unsigned tenths) {
  return obj("Actions", "action", id,
             el("type", "0A09") + el("frequency", std::to_string(freq)) + el("volume", std::to_string(vol)) +
                 el("duration", std::to_string(tenths)));
}
inline std::string delay(unsigned id, unsigned ms) {
  return obj("Actions", "action", id, el("type", "0A07") + el("duration", std::to_string(ms)));
}
inline std::string jump(unsigned id, unsigned module, unsigned page) {
  return obj("Actions", "action", id, el("type", "0D0A") + ref("moduleptr", module) + ref("pageptr", page));
}
inline std::string buttonAlias(unsigned id, unsigned module, unsigned page, unsigned button) {
  return obj("Actions", "action", id,
             el("type", "0D05") + ref("moduleptr", module) + ref("pageptr", page) + ref("buttonptr", button));
}
inline std::string keyAlias(unsigned id, unsigned module, unsigned key) {
  return obj("Actions", "action", id, el("type", "0D06") + ref("moduleptr", module) + ref("keyid", key));
}
inline std::string dbCode(unsigned id, const std::string& duration) {
  return obj("Actions", "action", id, el("type", "0D31") + el("duration", duration));
}
// The function id is written in hexadecimal without a prefix, so 200 becomes "c8". Callers pass
// the number itself, not its hex spelling.
inline std::string specificDbCode(unsigned id, unsigned extdata, unsigned function, const std::string& duration) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", function);
  return obj("Actions", "action", id,
             el("type", "0D33") + ref("extdata", extdata) + el("udp_functionid", hex) + el("duration", duration));
}
// Both ids are written in hexadecimal: device 13 with code set 54 gives "d" and "36". The buffer
// for the code set has room for seven digits and the terminator. The brand is fixed at 1.
inline std::string extData(unsigned id, unsigned device, unsigned codeSet) {
  char d[16], c[8];
  std::snprintf(d, sizeof d, "%x", device);
  std::snprintf(c, sizeof c, "%x", codeSet);
  return obj("ExtendedData", "extdata", id,
             el("udp_qdxcodesetid", c) + el("udp_qdxdeviceid", d) + el("udp_qdxbrandid", "1"));
}
// sampleConfig fills this by position, so a new field belongs at the end; put in the middle, it
// would shift the values of the existing calls. Zero in labelId, bitmap or function leaves that
// field out of the XML.
struct ButtonSpec {
  int x, y, w, h;
  unsigned labelId;
  unsigned list = 0;  // action list id, 0 for none
  unsigned gid = 0;   // with a gid instead of a list
  unsigned bitmap = 0;
  const char* colours = "2,0,0,3";  // normal, text, pressed, pressed text
  unsigned font = 0;
  unsigned function = 0;
};
inline std::string button(unsigned id, const ButtonSpec& b) {
  // These values stay for colours that the string does not supply: "1,2" would give 1, 2, 0, 3.
  int c[4] = {3, 0, 0, 3};
  std::sscanf(b.colours, "%d,%d,%d,%d", &c[0], &c[1], &c[2], &c[3]);
  std::string f = el("type", b.gid ? "3181" : "3101") + el("color_normal", std::to_string(c[0])) +
                  el("color_txt_normal", std::to_string(c[1])) + el("color_pressed", std::to_string(c[2])) +
                  el("color_txt_pressed", std::to_string(c[3])) + el("font", std::to_string(b.font)) +
                  el("position_x", std::to_string(b.x)) + el("position_y", std::to_string(b.y)) +
                  el("dimension_width", std::to_string(b.w)) + el("dimension_height", std::to_string(b.h));
  if (b.labelId) f += ref("label", b.labelId);
  if (b.bitmap) f += ref("bitmap_normal", b.bitmap);
  if (b.function) f += el("udp_functionid", std::to_string(b.function));
  // A gid wins over a list: a button with both gets type 3181 and no actionlist reference. The gid
  // is written in hexadecimal, so 0x404 appears as "404".
  if (b.gid) {
    char g[16];
    std::snprintf(g, sizeof g, "%x", b.gid);
    f += el("gid", g);
  } else if (b.list) {
    f += ref("actionlist", b.list);
  }
  return obj("Items", "item", id, f);
}
// A hard key (key numbers 8 to 21) with its function id and action list.
inline std::string hardKey(unsigned id, unsigned key, unsigned function, unsigned list) {
  // The key number fills the last two hex digits of the type: key 8 gives "3908" and key 21 gives
  // "3915".
  char t[16], fn[8];
  std::snprintf(t, sizeof t, "39%02x", key);
  std::snprintf(fn, sizeof fn, "%x", function);
  return obj("Items", "item", id, el("type", t) + el("udp_functionid", fn) + ref("actionlist", list));
}
// `name` is the id of a label, not a text. `next` links to the following page by id, and 0 ends
// the chain.
inline std::string page(unsigned id, unsigned name, std::initializer_list<unsigned> items, unsigned next = 0) {
  std::string f = el("type", "4101") + ref("name", name);
  for (unsigned i : items) f += ref("item", i);
  if (next) f += ref("next", next);
  return obj("Pages", "page", id, f);
}
// Only the first page is named here; further pages hang on it through their own `next`. `keys`
// takes item ids, such as 20 for the hard key with number 8.
inline std::string module(unsigned id, const char* type, unsigned name, unsigned firstPage,
                          std::initializer_list<unsigned> keys, unsigned ext = 0, unsigned next = 0) {
  std::string f = el("type", type) + el("position_x", "0") + el("position_y", "0") + el("dimension_width", "100") +
                  el("dimension_height", "139") + ref("name", name) + ref("firstpage", firstPage);
  for (unsigned k : keys) f += ref("key", k);
  if (ext) f += ref("extdata", ext);
  if (next) f += ref("next", next);
  return obj("Modules", "module", id, f);
}
// The object holds just the path of the picture file, not its pixels.
inline std::string bitmapObject(unsigned id, const std::string& file) {
  return obj("Bitmaps", "bitmap", id, el("type", "1800") + el("data", file));
}
// These three objects use id 0, and the root refers to the other two by that id, so the numbers
// must change together. `rootRefs` is where the modules are attached to the root.
inline std::string singletons(const std::string& rootRefs) {
  return obj("SegHeaders", "segheader", 0,
             el("version", "V1.0") + el("size", "AAAA") + el("creationdate", "000;2026/12/21") +
                 el("creationtime", "13:45:30")) +
         obj("Settings", "settings", 0,
             el("flags", "30") + el("lcdtimeout", "1e") + el("settings", "98") + el("buttonbacklighttimeout", "a") +
                 el("lcdbacklighttimeout", "a") + el("keypresssound_duration", "1") +
                 el("keypresssound_frequency", "7000") + el("keypresssound_volume", "100") +
                 el("successsound_duration", "2") + el("successsound_frequency", "9000") +
                 el("successsound_volume", "100") + el("failuresound_duration", "4") +
                 el("failuresound_frequency", "2000") + el("failuresound_volume", "100")) +
         obj("CFRoots", "cfroot", 0,
             el("version_major", "1") + el("version_minor", "7") + el("oemid", "bb81") + el("productid", "12ef") +
                 ref("segheader", 0) + ref("settings", 0) + rootRefs);
}
inline std::string config(const std::string& objects, const std::string& rootRefs) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConfigurationFile>\n" + objects + singletons(rootRefs) +
         "</ConfigurationFile>\n";
}

// A 20 x 10 picture: a black frame around a light grey inside.
inline std::vector<std::uint8_t> framePicture() {
  // Pixels are stored row by row, so the bottom row starts at index 9 * 20 = 180 of 200. The
  // corners are set by both loops, with the same value.
  const int w = 20, h = 10;
  std::vector<std::uint32_t> px(w * h, 0xAAAAAA);
  for (int x = 0; x < w; ++x) px[x] = px[(h - 1) * w + x] = 0;
  for (int y = 0; y < h; ++y) px[y * w] = px[y * w + w - 1] = 0;
  tw4800::bitmap::testing::BmpSpec s;
  s.width = w;
  s.height = h;
  s.bitsPerPixel = 24;
  // Width, height and depth must match those in the spec, since the header is made from the spec
  // and the rows from these arguments.
  s.data = tw4800::bitmap::testing::packRows(w, h, 24, false, px);
  return tw4800::bitmap::testing::makeBmp(s);
}

// ---- the sample configuration ----------------------------------------------------------------
//
// Home module (1), "Home", pages 1 "Main" and 2 "Second"; device module (2) "TV" with one page.
// Buttons of page 1 (ids 1 to 9), hard keys 8 and 9 of the home module (ids 20, 21).
namespace sample {
inline constexpr unsigned kTvDevice = 13, kTvCodeSet = 54, kVcrDevice = 14, kVcrCodeSet = 81;
struct Place {
  int x, y;
};
// Each point lies inside a button of page 1. kHeld (10, 30), for example, falls in button 1, which
// covers x 2 to 47 and y 22 to 41. Moving a button means moving its point too.
inline constexpr Place kHeld{10, 30}, kSequence{60, 30}, kJump{10, 54}, kLink{60, 54}, kHold{10, 78},
    kSelfLink{60, 78}, kNext{10, 102}, kBack{60, 102}, kForward{10, 126}, kUnknownDb{60, 126};
// kGrid differs from the others: it is the top left corner of the grid item, to which the tests
// add an offset.
inline constexpr Place kHome2{10, 30}, kPrev2{60, 30}, kDev2{10, 54}, kCodeBack2{60, 54}, kDevicePower{10, 30}, kGrid{2, 60};
}  // namespace sample

// With `firmKey`, the device module's page also holds firm key 5 "Vol" and the home module's
// first page firm key 6 "Lamp" (both a beep).
inline std::string sampleConfig(bool firmKey = false) {
  using namespace sample;
  // Ids are unique within one kind only: label 1, action 1, item 1 and page 1 exist side by side.
  // Buttons, hard keys, firm keys and the grid are all items and share one range.
  std::string o;
  o += label(1, "Home") + label(2, "Main") + label(3, "Second") + label(4, "TV") + label(5, "Held") +
       label(6, "Seq") + label(7, "Pg 2") + label(8, "Link") + label(9, "Hold") + label(10, "Self") +
       label(11, "Next") + label(12, "Back") + label(13, "Fwd") + label(14, "Home") + label(15, "Prev") +
       label(16, "Power") + label(17, "Dev") + label(18, "Bad");
  o += bitmapObject(1, "Bitmaps/frame.bmp");
  // The home module refers to entry 1, the device module to entry 3, and the specificDbCode
  // actions to entry 2. Their code sets 81, 60 and 54 differ, so a sent code can show which entry
  // was used.
  o += extData(1, kVcrDevice, kVcrCodeSet) + extData(2, kTvDevice, kTvCodeSet) + extData(3, kTvDevice, 60);
  // Actions and lists.
  o += irCode(1, "0;0", {"1", "2", "3"});                // held until release
  o += irCode(2, "0;2", {"aa", "bb"}) + beep(3, 4000, 100, 3) + delay(4, 250) + specificDbCode(5, 2, 1, "0;1");
  o += jump(6, 1, 2) + jump(15, 2, 3) + beep(16, 5000, 80, 1);
  // These two action types have no builder of their own, so their fields are spelled out.
  o += obj("Actions", "action", 17,
           el("type", "0D32") + el("channelid", "4") + el("extenderid", "5") + el("duration", "0;1") +
               el("code", "c1") + el("code", "c2") + el("code", "c3")) +
       obj("Actions", "action", 18, el("type", "0D12"));
  o += buttonAlias(7, 1, 1, 2) + beep(8, 3000, 90, 1);
  o += irCode(9, "1;5", {"11", "22"});
  // This alias points at button 6, whose list 6 starts with this very action, so following it
  // leads back to the start.
  o += buttonAlias(10, 1, 1, 6);
  // Key 9 plays list 8, whose only action is this key alias to key 8, and key 8 has list 7 with
  // the dbCode. The alias takes the key number, not item id 20.
  o += dbCode(11, "0;1") + keyAlias(12, 1, 8);
  o += specificDbCode(13, 2, 200, "0;1");  // a function without a command
  o += dbCode(14, "0;0");
  // Beep 8 closes lists 4, 5, 6, 7 and 9, so hearing it shows that playing went on past the first
  // action.
  o += actionList(1, {1}) + actionList(2, {2, 3, 4, 5}) + actionList(3, {6}) + actionList(4, {7, 8}) +
       actionList(5, {9, 8}) + actionList(6, {10, 8}) + actionList(7, {11, 8}) + actionList(8, {12}) +
       actionList(9, {13, 8}) + actionList(10, {14}) + actionList(11, {15}) + actionList(12, {16}) +
       actionList(13, {17, 18});
  // Items of page 1.
  o += button(1, {2, 22, 46, 20, 5, 1}) + button(2, {52, 22, 46, 20, 6, 2}) + button(3, {2, 46, 46, 20, 7, 3}) +
       button(4, {52, 46, 46, 20, 8, 4, 0, 1, "2,0,1,3"}) + button(5, {2, 70, 46, 20, 9, 5}) +
       button(6, {52, 70, 46, 20, 10, 6}) + button(7, {2, 94, 46, 20, 11, 0, 0x404, 0, "1,3,0,3"}) +
       button(8, {52, 94, 46, 20, 12, 0, 0x409, 0, "1,3,0,3"}) + button(9, {2, 118, 46, 20, 13, 0, 0x410, 0, "1,3,0,3"}) +
       button(10, {52, 118, 46, 20, 18, 9});
  // Page 2 and the device module's page.
  o += button(11, {2, 22, 46, 20, 14, 0, 0x401, 0, "0,3,3,0", 1}) + button(12, {52, 22, 46, 20, 15, 0, 0x403});
  o += button(14, {2, 46, 46, 20, 17, 11}) + label(19, "Code") + button(16, {52, 46, 46, 20, 19, 13});
  // The dbCode in list 10 names no function, so the button's function 4 is the only one given on
  // this path.
  o += button(13, {2, 22, 96, 30, 16, 10, 0, 0, "3,0,0,3", 2, 4});
  // Written out by hand because button() produces only types 3101 and 3181. The grid has no label.
  o += obj("Items", "item", 15,
           el("type", "7101") + el("color_normal", "2") + el("color_txt_normal", "0") + el("color_pressed", "0") +
               el("color_txt_pressed", "3") + el("font", "0") + el("position_x", "2") + el("position_y", "60") +
               el("dimension_width", "60") + el("dimension_height", "60") + ref("actionlist", 12));
  o += hardKey(20, 8, 18, 7) + hardKey(21, 9, 0, 8);
  // The last digit of the type is the firm key's number, 5 or 6. Both reuse list 12, the beep that
  // the grid also plays.
  if (firmKey) {
    o += label(20, "Vol") +
         obj("Items", "item", 22, el("type", "3505") + ref("label", 20) + ref("actionlist", 12));
    o += label(21, "Lamp") +
         obj("Items", "item", 23, el("type", "3506") + ref("label", 21) + ref("actionlist", 12));
  }
  // Items 22 and 23 exist only with `firmKey`, so the page references to them depend on the same
  // flag.
  o += (firmKey ? page(1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 23}, 2)
                : page(1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 2)) +
       page(2, 3, {11, 12, 14, 16}) + (firmKey ? page(3, 17, {13, 15, 22}) : page(3, 17, {13, 15}));
  // The device module stands first in the text, but the root references below decide by id which
  // module plays which role.
  o += module(2, "8008", 4, 3, {}, 3) + module(1, "8004", 1, 1, {20, 21}, 1);
  return config(o, ref("homemodule", 1) + ref("devicemodule", 2));
}

}  // namespace fwapp
