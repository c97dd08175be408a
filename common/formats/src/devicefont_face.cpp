/*
 * Turns one bitmap device font into a complete TrueType file held in memory. trueTypeFace first
 * traces the glyph of each byte from 0x20 up into rectangles, then walks the outlines in glyph
 * order to lay down the glyph data, its offsets and its metrics while gathering the extremes the
 * header tables need. The big-endian Table writer builds each table in its own buffer, and these
 * are joined behind a directory at the end. Glyph numbering ties the parts together: outlines,
 * advances, locations, metrics and the character map must all use the same index. The whole-file
 * checksum has to come last, because it covers everything written before it.
 */
#include "tw4800/devicefont_face.h"

#include <algorithm>
#include <string>
#include <utility>

#include "tw4800/cp1252.h"

namespace tw4800::devicefont {

namespace {

constexpr int kFirstByte = 0x20;
constexpr int kByteCount = 0x100 - kFirstByte;
// Byte b becomes glyph b - 0x20 + 1, so 'A' (0x41) is glyph 34; with .notdef at 0 the face has 225
// glyphs.
constexpr int kGlyphCount = kByteCount + 1;  // .notdef, then one glyph per byte

// Big-endian table writer.
class Table {
 public:
  void u8(unsigned v) { m_bytes.push_back(static_cast<std::uint8_t>(v)); }
  void u16(unsigned v) {
    u8((v >> 8) & 0xFF);
    u8(v & 0xFF);
  }
  // Negative values go out in two's complement, so -1 becomes 0xFFFF. Bits above the low 16 are
  // dropped silently, so callers must stay within -32768 to 32767.
  void s16(int v) { u16(static_cast<unsigned>(v) & 0xFFFF); }
  void u32(std::uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  }
  // Reads exactly four characters and does not stop at a terminator, so the tag must have at least
  // four.
  void tag(const char* t) {
    for (int i = 0; i < 4; ++i) u8(static_cast<unsigned char>(t[i]));
  }
  void zeros(std::size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
  void append(const std::vector<std::uint8_t>& other) {
    m_bytes.insert(m_bytes.end(), other.begin(), other.end());
  }
  // Overwrites four bytes already written instead of appending; at + 4 must not exceed size().
  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
  std::size_t size() const { return m_bytes.size(); }
  const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
  std::vector<std::uint8_t>& bytes() { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// Adds up the data as big-endian 32-bit words, wrapping on overflow. Bytes missing from the last
// word count as zero, so an unpadded table gives the same sum as its padded copy in the file: 01
// 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
std::uint32_t checksum(const std::vector<std::uint8_t>& data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < data.size() ? data[i + k] : 0u);
    sum += word;
  }
  return sum;
}

// The largest power of two not above n, and its exponent.
std::pair<unsigned, unsigned> floorPower2(unsigned n) {
  // The loop keeps p equal to 2 to the power e: n = 10 ends at {8, 3}, and n = 1 stays at {1, 0}.
  unsigned p = 1, e = 0;
  while (p * 2 <= n) p *= 2, ++e;
  return {p, e};
}

struct Box {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct Outline {
  std::vector<std::uint8_t> glyf;  // the glyph's entry, padded to 4 bytes; empty without ink
  Box box;
  int points = 0;
  int contours = 0;
};

// One rectangle per run of set pixels in a row, clockwise, baseline at y = 0.
Outline outlineOf(const Font& f, unsigned char c) {
  constexpr int u = kFaceUnitsPerPixel;
  struct Rect {
    int left, bottom, right, top;
  };
  std::vector<Rect> rects;
  const int w = charWidth(f, c);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < w;) {
      // The for statement has no step of its own: a clear pixel advances x by one here, and a set
      // pixel advances it past its whole run below.
      if (!glyphPixel(f, c, x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && glyphPixel(f, c, x, y)) ++x;
      // Rows count downwards but font units count upwards. Row baseline - 1 spans 0 to u and so
      // rests on the baseline; row baseline spans -u to 0, below it.
      const int top = (f.baseline - y) * u;
      rects.push_back({start * u, top - u, x * u, top});
    }
  Outline o;
  if (rects.empty()) return o;
  // Seeded from the first rectangle, since a zero box would pull the origin into the bounds of a
  // glyph that lies wholly to one side of it.
  o.box = {rects[0].left, rects[0].bottom, rects[0].right, rects[0].top};
  for (const Rect& r : rects) {
    o.box.xMin = std::min(o.box.xMin, r.left);
    o.box.yMin = std::min(o.box.yMin, r.bottom);
    o.box.xMax = std::max(o.box.xMax, r.right);
    o.box.yMax = std::max(o.box.yMax, r.top);
  }
  o.contours = static_cast<int>(rects.size());
  o.points = o.contours * 4;
  Table t;
  t.s16(o.contours);
  t.s16(o.box.xMin);
  t.s16(o.box.yMin);
  t.s16(o.box.xMax);
  t.s16(o.box.yMax);
  // Each contour is given by the index of its last point: 3, 7, 11 and so on.
  for (int i = 0; i < o.contours; ++i) t.u16(static_cast<unsigned>(i * 4 + 3));
  t.u16(0);                                       // no instructions
  for (int i = 0; i < o.points; ++i) t.u8(0x01);  // on the curve, 16-bit deltas
  std::vector<std::pair<int, int>> pts;
  for (const Rect& r : rects) {
    pts.insert(pts.end(),
               {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}});
  }
  // Coordinates are stored as differences from the previous point, all x values before all y
  // values. The running value carries over from one rectangle to the next and restarts at 0 only
  // between the two axes.
  int last = 0;
  for (const auto& p : pts) t.s16(p.first - std::exchange(last, p.first));
  last = 0;
  for (const auto& p : pts) t.s16(p.second - std::exchange(last, p.second));
  o.glyf = std::move(t.bytes());
  // Keeps each glyph's start in the joined table on a 4-byte boundary. One rectangle takes 10 + 2
  // + 2 + 4 + 16 = 34 bytes and is padded to 36.
  o.glyf.resize((o.glyf.size() + 3) & ~std::size_t{3}, 0);
  return o;
}

// Format 4 character map of code point -> glyph pairs sorted by code point.
std::vector<std::uint8_t> cmapTable(const std::vector<std::pair<unsigned, unsigned>>& map) {
  struct Segment {
    unsigned start, end, glyph;
  };
  std::vector<Segment> segments;
  for (const auto& [cp, g] : map) {
    // A segment grows only while code point and glyph both rise by one, because one delta must
    // serve the whole segment. The input must be sorted, as only the latest segment is looked at.
    if (!segments.empty() && segments.back().end + 1 == cp &&
        segments.back().glyph + (cp - segments.back().start) == g)
      segments.back().end = cp;
    else
      segments.push_back({cp, cp, g});
  }
  // The format requires a last segment ending at 0xFFFF; its delta of 1 below wraps that code
  // point round to glyph 0.
  segments.push_back({0xFFFF, 0xFFFF, 0});
  const auto segCount = static_cast<unsigned>(segments.size());
  const auto [power, exponent] = floorPower2(segCount);
  Table sub;
  sub.u16(4);
  sub.u16(16 + 8 * segCount);
  sub.u16(0);
  sub.u16(segCount * 2);
  sub.u16(power * 2);
  sub.u16(exponent);
  sub.u16(segCount * 2 - power * 2);
  for (const Segment& s : segments) sub.u16(s.end);
  sub.u16(0);
  for (const Segment& s : segments) sub.u16(s.start);
  // The delta is added to the code point modulo 65536. A segment starting at 0x20 with glyph 1
  // stores 0xFFE1, and 0x20 + 0xFFE1 wraps to 1.
  for (const Segment& s : segments) sub.u16(s.start == 0xFFFF ? 1 : (s.glyph - s.start) & 0xFFFF);
  for (std::size_t i = 0; i < segments.size(); ++i) sub.u16(0);
  Table t;
  t.u16(0);
  t.u16(2);
  t.u16(0);  // Unicode, BMP
  t.u16(3);
  // Both encoding records point at the same subtable, which begins after the 4-byte header and two
  // 8-byte records.
  t.u32(20);
  t.u16(3);  // Windows, Unicode BMP
  t.u16(1);
  t.u32(20);
  t.append(sub.bytes());
  return t.bytes();
}

std::vector<std::uint8_t> nameTable(std::string_view family) {
  const std::string name(family);
  const std::pair<unsigned, std::string> records[] = {
      {1, name}, {2, "Regular"}, {3, name + " Regular"}, {4, name}, {5, "Version 1.0"}, {6, name}};
  const int count = static_cast<int>(std::size(records));
  Table strings, t;
  t.u16(0);
  t.u16(static_cast<unsigned>(count * 2));
  // Strings start behind the 6-byte header and twelve 12-byte records, at 150. The offsets in the
  // records count from there, which is why the strings collect in a separate buffer.
  t.u16(static_cast<unsigned>(6 + 12 * count * 2));
  // Macintosh Roman (ASCII), then Windows UTF-16BE, each sorted by name id.
  for (int platform : {1, 3}) {
    for (const auto& [id, text] : records) {
      const std::size_t offset = strings.size();
      for (char ch : text) {
        // Widening by a zero high byte holds for ASCII names; a multi-byte encoding would be split
        // into separate characters.
        if (platform == 3) strings.u8(0);
        strings.u8(static_cast<unsigned char>(ch));
      }
      t.u16(static_cast<unsigned>(platform));
      t.u16(platform == 3 ? 1 : 0);
      t.u16(platform == 3 ? 0x409 : 0);
      t.u16(id);
      t.u16(static_cast<unsigned>(strings.size() - offset));
      t.u16(static_cast<unsigned>(offset));
    }
  }
  t.append(strings.bytes());
  return t.bytes();
}

}  // namespace

std::vector<std::uint8_t> trueTypeFace(const Font& f, std::string_view family) {
  constexpr int u = kFaceUnitsPerPixel;
  const int ascent = f.baseline * u;
  const int descent = (f.height - f.baseline) * u;

  std::vector<Outline> outlines(kGlyphCount);
  std::vector<int> advances(kGlyphCount, 0);
  // .notdef has no outline but takes the width of a space, at least one pixel.
  advances[0] = std::max(1, charWidth(f, ' ')) * u;
  for (int b = kFirstByte; b < 0x100; ++b) {
    outlines[b - kFirstByte + 1] = outlineOf(f, static_cast<unsigned char>(b));
    advances[b - kFirstByte + 1] = charWidth(f, static_cast<unsigned char>(b)) * u;
  }

  Box all{0, -descent, 0, ascent};
  int maxPoints = 0, maxContours = 0, maxAdvance = 0, minLsb = 0, minRsb = 0, maxExtent = 0;
  bool first = true;
  Table glyf, loca, hmtx;
  for (int g = 0; g < kGlyphCount; ++g) {
    const Outline& o = outlines[g];
    // Taken before the append, so a glyph without ink gets the same offset as its successor, which
    // marks it as empty.
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    glyf.append(o.glyf);
    hmtx.u16(static_cast<unsigned>(advances[g]));
    hmtx.s16(o.glyf.empty() ? 0 : o.box.xMin);
    maxAdvance = std::max(maxAdvance, advances[g]);
    if (o.glyf.empty()) continue;
    maxPoints = std::max(maxPoints, o.points);
    maxContours = std::max(maxContours, o.contours);
    const int rsb = advances[g] - o.box.xMax;
    // The first glyph with ink replaces the starting values; otherwise the zeros would take part
    // in the minimums and maximums.
    if (first) {
      all = o.box;
      minLsb = o.box.xMin, minRsb = rsb, maxExtent = o.box.xMax;
      first = false;
    }
    all.xMin = std::min(all.xMin, o.box.xMin);
    all.yMin = std::min(all.yMin, o.box.yMin);
    all.xMax = std::max(all.xMax, o.box.xMax);
    all.yMax = std::max(all.yMax, o.box.yMax);
    minLsb = std::min(minLsb, o.box.xMin);
    minRsb = std::min(minRsb, rsb);
    maxExtent = std::max(maxExtent, o.box.xMax);
  }
  // One entry more than there are glyphs: the last glyph's length is found from this end offset.
  loca.u32(static_cast<std::uint32_t>(glyf.size()));

  std::vector<std::pair<unsigned, unsigned>> map;
  for (int b = kFirstByte; b < 0x100; ++b)
    map.emplace_back(static_cast<unsigned>(cp1252::toUnicode(static_cast<unsigned char>(b))),
                     static_cast<unsigned>(b - kFirstByte + 1));
  map.emplace_back(static_cast<unsigned>(kShownSoftHyphen),
                   static_cast<unsigned>(0xAD - kFirstByte + 1));
  // cmapTable relies on ascending code points, and the first and last characters are read from the
  // ends.
  std::sort(map.begin(), map.end());
  unsigned firstChar = map.front().first, lastChar = map.back().first;

  Table head;
  head.u32(0x00010000);
  head.u32(0x00010000);
  head.u32(0);  // checksum adjustment, set below
  head.u32(0x5F0F3CF5);
  head.u16(0x000B);  // baseline and left side bearing at 0, integer scaling
  head.u16(static_cast<unsigned>(f.height * u));
  head.zeros(16);  // created, modified
  head.s16(all.xMin);
  head.s16(all.yMin);
  head.s16(all.xMax);
  head.s16(all.yMax);
  head.u16(0);
  head.u16(8);
  head.s16(2);
  head.s16(1);  // 32-bit glyph locations
  head.s16(0);

  Table hhea;
  hhea.u32(0x00010000);
  hhea.s16(ascent);
  hhea.s16(-descent);
  hhea.s16(0);
  hhea.u16(static_cast<unsigned>(maxAdvance));
  hhea.s16(minLsb);
  hhea.s16(minRsb);
  hhea.s16(maxExtent);
  hhea.s16(1);
  hhea.s16(0);
  hhea.s16(0);
  hhea.zeros(8);
  hhea.s16(0);
  // Equal to the glyph count, so hmtx holds a full advance and bearing pair for each glyph.
  hhea.u16(kGlyphCount);

  Table maxp;
  maxp.u32(0x00010000);
  maxp.u16(kGlyphCount);
  maxp.u16(static_cast<unsigned>(maxPoints));
  maxp.u16(static_cast<unsigned>(maxContours));
  maxp.u16(0);
  maxp.u16(0);
  maxp.u16(2);  // zones
  maxp.zeros(16);

  // The average leaves out .notdef and zero-width glyphs, and falls back to 0 if no width remains.
  int advanceSum = 0, advanceCount = 0;
  for (int g = 1; g < kGlyphCount; ++g)
    if (advances[g] > 0) advanceSum += advances[g], ++advanceCount;
  Table os2;
  os2.u16(4);
  os2.s16(advanceCount ? advanceSum / advanceCount : 0);
  os2.u16(400);
  os2.u16(5);
  os2.u16(0);  // installable
  for (int v : {f.height * u / 2, f.height * u / 2, 0, descent, f.height * u / 2, f.height * u / 2,
                0, ascent / 2})
    os2.s16(v);         // subscript and superscript sizes and offsets
  os2.s16(u);           // strikeout size
  os2.s16(ascent / 3);  // strikeout position
  os2.s16(0);
  os2.zeros(10);        // PANOSE
  os2.u32(0x00000003);  // Basic Latin, Latin-1 Supplement
  os2.u32(0);
  os2.u32(0);
  os2.u32(0);
  os2.tag("TW48");
  os2.u16(0x0040);  // regular
  os2.u16(firstChar);
  os2.u16(std::min(lastChar, 0xFFFFu));
  os2.s16(ascent);
  os2.s16(-descent);
  os2.s16(0);
  os2.u16(static_cast<unsigned>(ascent));
  os2.u16(static_cast<unsigned>(descent));
  os2.u32(0x00000001);  // code page 1252
  os2.u32(0);
  os2.s16(ascent / 2);
  os2.s16(ascent * 3 / 4);
  os2.u16(0);
  os2.u16(' ');
  os2.u16(1);

  Table post;
  post.u32(0x00030000);
  post.u32(0);
  post.s16(-u);
  post.s16(u);
  post.zeros(20);

  // The directory must be sorted by tag in byte order, which puts the capitals of OS/2 first.
  const std::pair<const char*, std::vector<std::uint8_t>> tables[] = {
      {"OS/2", os2.bytes()},  {"cmap", cmapTable(map)}, {"glyf", glyf.bytes()},
      {"head", head.bytes()}, {"hhea", hhea.bytes()},   {"hmtx", hmtx.bytes()},
      {"loca", loca.bytes()}, {"maxp", maxp.bytes()},   {"name", nameTable(family)},
      {"post", post.bytes()}};
  const auto numTables = static_cast<unsigned>(std::size(tables));
  const auto [power, exponent] = floorPower2(numTables);
  Table file;
  file.u32(0x00010000);
  file.u16(numTables);
  file.u16(power * 16);
  file.u16(exponent);
  file.u16(numTables * 16 - power * 16);
  // Data begins behind the 12-byte header and ten 16-byte entries, at 172. Entries record the
  // unpadded size while offsets advance by the padded one, and the writing loop below must pad in
  // the same way.
  std::size_t offset = 12 + 16 * numTables, headAt = 0;
  for (const auto& [tag, data] : tables) {
    file.tag(tag);
    file.u32(checksum(data));
    file.u32(static_cast<std::uint32_t>(offset));
    file.u32(static_cast<std::uint32_t>(data.size()));
    if (std::string_view(tag) == "head") headAt = offset;
    offset += (data.size() + 3) & ~std::size_t{3};
  }
  for (const auto& entry : tables) {
    file.append(entry.second);
    file.zeros(((entry.second.size() + 3) & ~std::size_t{3}) - entry.second.size());
  }
  // The sum is taken while the adjustment field is still zero, then stored there, so the finished
  // file sums to 0xB1B0AFBA.
  file.put32(headAt + 8, 0xB1B0AFBAu - checksum(file.bytes()));
  return std::move(file.bytes());
}

}  // namespace tw4800::devicefont
