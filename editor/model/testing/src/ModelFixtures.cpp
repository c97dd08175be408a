/*
 * Builds the documents and BMP images that the model's tests work on. The folder builders attach
 * each parent before its children, and the alias builders all go through one template that sets
 * the targets, raises link counts if asked and then gives the alias to its holder. The search
 * functions walk a document's folders recursively to gather its aliases, so a test can check what
 * still points where. The BMP builders turn rows of colours into complete file bytes: pixel data
 * comes first, because the headers need its size, and the parts are joined at the end.
 */
#include "model/testing/ModelFixtures.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace model_test {

// AddDevice(doc, "TV", 2, 3) gives pages "TV page 0" and "TV page 1", each with buttons B0, B1 and
// B2. Labels start again on each page, so a label alone does not identify a button.
CFolderDevice* AddDevice(CDocBase& doc, const std::string& name, int pages, int buttonsPerPage) {
  auto* device = new CFolderDevice;
  device->SetFolderType(kFolderDevice);
  device->SetFolderName(name);
  // The device joins the document before it has pages, and each page joins the device before it
  // has buttons, so each add works on a parent already in place.
  doc.AddFolder(device);
  for (int p = 0; p < pages; ++p) {
    auto* page = new CFolderPage;
    page->SetFolderType(kFolderPage);
    page->SetFolderName(name + " page " + std::to_string(p));
    page->SetMaxNrOfWidgets(50);
    device->AddFolder(page);
    for (int b = 0; b < buttonsPerPage; ++b) {
      auto* button = new CWidgetButton;
      button->SetWidgetType(kWidgetButton);
      button->SetButtonType(1);
      button->SetLabel("B" + std::to_string(b));
      page->AddWidget(button);
    }
  }
  return device;
}

// Gives null when the folder at that index is not a page.
CFolderPage* Page(CFolder* folder, int index) { return dynamic_cast<CFolderPage*>(folder->GetFolder(index)); }

// The page index has to name a real page, since Page's result is used at once; a widget of another
// kind gives null.
CWidgetButton* Button(CFolder* folder, int page, int button) {
  return dynamic_cast<CWidgetButton*>(Page(folder, page)->GetWidget(button));
}

namespace {
// Names the target on the alias through `set` when there is one, counting the link if asked.
template <class Target>
void nameTarget(CActionAlias* a, void (CActionAlias::*set)(Target*), Target* t, bool counted) {
  // A null target is skipped altogether: no count is raised and the alias keeps the pointer it was
  // created with.
  if (!t) return;
  if (counted) t->IncreaseLink();
  (a->*set)(t);
}

// Serves both buttons and hard keys, as it needs nothing from the holder but AddAction.
template <class Holder>
CActionAlias* alias(Holder* holder, int type, AliasTargets t, bool counted) {
  auto* a = new CActionAlias;
  a->SetActionType(kActionAlias);
  a->SetAliasType(type);
  nameTarget(a, &CActionAlias::SetFolderDevice, t.device, counted);
  nameTarget(a, &CActionAlias::SetFolderPage, t.page, counted);
  nameTarget(a, &CActionAlias::SetWidgetButton, t.button, counted);
  nameTarget(a, &CActionAlias::SetHardkey, t.key, counted);
  // Added last, so the holder receives an alias whose type, targets and counts are already
  // complete.
  holder->AddAction(a);
  return a;
}
}  // namespace

// Raises the count of the device and of the page by one each; the button and key targets stay
// unset.
CActionAlias* AddJump(CWidgetButton* holder, CFolder* device, CFolderPage* page) {
  return alias(holder, kAliasJump, {.device = device, .page = page}, true);
}
CActionAlias* AddJump(CHardkey* holder, CFolder* device, CFolderPage* page) {
  return alias(holder, kAliasJump, {.device = device, .page = page}, true);
}
CActionAlias* AddButtonLink(CWidgetButton* holder, CFolder* device, CFolderPage* page, CWidgetButton* target) {
  return alias(holder, kAliasButtonLink, {.device = device, .page = page, .button = target}, true);
}
CActionAlias* AddButtonLink(CHardkey* holder, CFolder* device, CFolderPage* page, CWidgetButton* target) {
  return alias(holder, kAliasButtonLink, {.device = device, .page = page, .button = target}, true);
}

// Names no page: the link is made of the device and the key alone.
CActionAlias* AddKeyLink(CWidgetButton* holder, CFolder* device, CHardkey* target) {
  return alias(holder, kAliasHardkeyLink, {.device = device, .key = target}, true);
}

// The type and the targets are not checked against each other, so a test can build combinations
// that the other builders do not produce.
CActionAlias* AddAlias(CWidgetButton* holder, int type, AliasTargets targets, bool counted) {
  return alias(holder, type, targets, counted);
}
CActionAlias* AddAlias(CHardkey* holder, int type, AliasTargets targets, bool counted) {
  return alias(holder, type, targets, counted);
}

namespace {
// Actions of other kinds fail the cast and are passed over.
template <class Holder>
void collect(Holder* h, std::vector<CActionAlias*>& out) {
  for (int i = 0; i < h->GetNrOfActions(); ++i)
    if (auto* a = dynamic_cast<CActionAlias*>(h->GetAction(i))) out.push_back(a);
}
// Order of the result: a page's own buttons, then everything in its subfolders, then the folder's
// hard keys.
void collectFolder(CFolder* f, std::vector<CActionAlias*>& out) {
  if (auto* page = dynamic_cast<CFolderPage*>(f))
    for (int w = 0; w < page->GetNrOfWidgets(); ++w)
      if (auto* b = dynamic_cast<CWidgetButton*>(page->GetWidget(w))) collect(b, out);
  for (int c = 0; c < f->GetNrOfFolders(); ++c) collectFolder(f->GetFolder(c), out);
  for (int k = 0; k < f->GetNrOfHardkeys(); ++k) collect(f->GetHardkey(k), out);
}
}  // namespace

// The pointers refer to the live actions, not copies, so the list goes stale once an alias is
// deleted.
std::vector<CActionAlias*> AllAliases(CDocBase& doc) {
  std::vector<CActionAlias*> out;
  for (int i = 0; i < doc.GetNrOfFolders(); ++i) collectFolder(doc.GetFolder(i), out);
  return out;
}

// Compares addresses only, so the target may already be deleted. A null target matches any alias
// that has one of its four pointers unset.
bool AnyAliasPointsAt(CDocBase& doc, const void* target) {
  for (CActionAlias* a : AllAliases(doc)) {
    if (static_cast<const void*>(a->GetFolderDevice()) == target) return true;
    // Goes through the base class first, because a base part may lie at a different address from
    // the whole object. Pass pages as CFolder* and buttons as CWidget* to compare like with like.
    if (static_cast<const void*>(static_cast<CFolder*>(a->GetFolderPage())) == target) return true;
    if (static_cast<const void*>(static_cast<CWidget*>(a->GetWidgetButton())) == target) return true;
    if (static_cast<const void*>(a->GetHardkey()) == target) return true;
  }
  return false;
}

// ---- BMP ----
namespace {
// Low byte first, as BMP requires: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Low half first: 0x12345678 becomes 78 56 34 12.
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
// Packs a colour into one comparable number: {64, 32, 16} gives 0x402010.
std::uint32_t key(Rgb c) { return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b; }

// Colours get their index in order of first appearance, reading from the top row, whatever row
// order the file will use. Three colours at 1 bit (max 2) throw.
std::vector<Rgb> paletteOf(const Picture& pic, size_t max) {
  std::vector<Rgb> pal;
  std::map<std::uint32_t, int> seen;
  for (const auto& row : pic)
    for (Rgb c : row)
      if (!seen.count(key(c))) {
        seen[key(c)] = static_cast<int>(pal.size());
        pal.push_back(c);
      }
  if (pal.size() > max) throw std::runtime_error("too many colours for the depth");
  return pal;
}
// The fallback 0 is not reached by the callers here, which look up colours of the same picture the
// palette came from.
int indexOf(const std::vector<Rgb>& pal, Rgb c) {
  for (size_t i = 0; i < pal.size(); ++i)
    if (key(pal[i]) == key(c)) return static_cast<int>(i);
  return 0;
}

// Always 14 bytes: the two letters, the file size, four reserved zero bytes and the offset of the
// pixels.
std::string fileHeader(size_t total, size_t offset) {
  std::string s = "BM";
  put32(s, static_cast<std::uint32_t>(total));
  put32(s, 0);
  put32(s, static_cast<std::uint32_t>(offset));
  return s;
}

// Writes 40 bytes. A negative height passes through the cast as two's complement, so -2 is stored
// as 0xFFFFFFFE, which marks rows stored from the top.
std::string infoHeader(int w, int h, int bits, std::uint32_t compression, std::uint32_t imageSize,
                       std::uint32_t clrUsed) {
  std::string s;
  put32(s, 40);
  put32(s, static_cast<std::uint32_t>(w));
  put32(s, static_cast<std::uint32_t>(h));
  put16(s, 1);
  put16(s, static_cast<std::uint32_t>(bits));
  put32(s, compression);
  put32(s, imageSize);
  put32(s, 2835);
  put32(s, 2835);
  put32(s, clrUsed);
  put32(s, 0);
  return s;
}
}  // namespace

// The picture needs at least one row, and the rows should all be as long as the first, which sets
// the width.
std::string MakeBmp(const Picture& pic, int bits, bool topDown, bool core) {
  const int h = static_cast<int>(pic.size());
  const int w = static_cast<int>(pic[0].size());
  std::vector<Rgb> pal;
  if (bits <= 8) pal = paletteOf(pic, size_t(1) << bits);
  // The table is always written in full: a 4-bit file with 3 colours still has 16 entries, the
  // last 13 black.
  const size_t entries = bits <= 8 ? (size_t(1) << bits) : 0;
  // Rows are padded to a multiple of 4 bytes. Five pixels at 24 bits are 120 bits: (120 + 31) / 32
  // = 4, so 16 bytes, one of them padding.
  const size_t stride = ((size_t(bits) * size_t(w) + 31) / 32) * 4;
  std::string pixels;
  for (int r = 0; r < h; ++r) {
    // BMP rows normally run from the bottom up, so the first row written is the picture's last.
    const auto& row = pic[size_t(topDown ? r : h - 1 - r)];
    std::string line(stride, '\0');
    for (int x = 0; x < w; ++x) {
      const Rgb c = row[size_t(x)];
      switch (bits) {
        case 1:
          // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1.
          if (indexOf(pal, c)) line[size_t(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
          break;
        case 4:
          // The even pixel takes the high nibble: indices 3 and 5 share the byte 0x35.
          line[size_t(x / 2)] |= static_cast<char>(indexOf(pal, c) << ((x % 2) ? 0 : 4));
          break;
        case 8:
          line[size_t(x)] = static_cast<char>(indexOf(pal, c));
          break;
        case 16: {
          // Keeps the top five bits of each channel: pure red gives 31 << 10 = 0x7C00, stored as
          // 00 7C.
          const std::uint32_t v = ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
          line[size_t(2 * x)] = static_cast<char>(v & 0xFF);
          line[size_t(2 * x + 1)] = static_cast<char>(v >> 8);
          break;
        }
        case 24:
          line[size_t(3 * x)] = static_cast<char>(c.b);
          line[size_t(3 * x + 1)] = static_cast<char>(c.g);
          line[size_t(3 * x + 2)] = static_cast<char>(c.r);
          break;
        case 32:
          // The fourth byte of each pixel keeps the zero that the line was filled with.
          line[size_t(4 * x)] = static_cast<char>(c.b);
          line[size_t(4 * x + 1)] = static_cast<char>(c.g);
          line[size_t(4 * x + 2)] = static_cast<char>(c.r);
          break;
      }
    }
    pixels += line;
  }
  std::string header, table;
  // This header holds width and height in 16 bits each, and its table entries have three bytes
  // instead of four.
  if (core) {
    put32(header, 12);
    put16(header, static_cast<std::uint32_t>(w));
    put16(header, static_cast<std::uint32_t>(h));
    put16(header, 1);
    put16(header, static_cast<std::uint32_t>(bits));
    for (size_t i = 0; i < entries; ++i) {
      const Rgb c = i < pal.size() ? pal[i] : Rgb{0, 0, 0};
      table.push_back(static_cast<char>(c.b));
      table.push_back(static_cast<char>(c.g));
      table.push_back(static_cast<char>(c.r));
    }
  } else {
    header = infoHeader(w, topDown ? -h : h, bits, 0, static_cast<std::uint32_t>(pixels.size()),
                        static_cast<std::uint32_t>(entries));
    for (size_t i = 0; i < entries; ++i) {
      const Rgb c = i < pal.size() ? pal[i] : Rgb{0, 0, 0};
      table.push_back(static_cast<char>(c.b));
      table.push_back(static_cast<char>(c.g));
      table.push_back(static_cast<char>(c.r));
      table.push_back(0);
    }
  }
  // For 8 bits with the 40-byte header: 14 + 40 + 256 * 4 = 1078.
  const size_t offset = 14 + header.size() + table.size();
  return fileHeader(offset + pixels.size(), offset) + header + table + pixels;
}

// Takes 4 or 8 bits and writes rows from the bottom up, the only order BMP allows for run-length
// data. Rows have no padding, as each ends with its own marker.
std::string MakeRleBmp(const Picture& pic, int bits) {
  const int h = static_cast<int>(pic.size());
  const int w = static_cast<int>(pic[0].size());
  const auto pal = paletteOf(pic, size_t(1) << bits);
  std::string data;
  for (int r = h - 1; r >= 0; --r) {
    const auto& row = pic[size_t(r)];
    int x = 0;
    while (x < w) {
      // Encoded runs of one colour (RLE4: of one colour in both nibbles).
      int n = 1;
      const int idx = indexOf(pal, row[size_t(x)]);
      while (x + n < w && n < 255 && indexOf(pal, row[size_t(x + n)]) == idx) ++n;
      // The count has to fit a byte and is at least 1, since a zero here would start an escape
      // code. At 8 bits, 300 pixels of index 2 become FF 02 2D 02; at 4 bits, five pixels of index
      // 3 become 05 33.
      data.push_back(static_cast<char>(n));
      data.push_back(static_cast<char>(bits == 4 ? (idx << 4) | idx : idx));
      x += n;
    }
    data.push_back(0);
    data.push_back(0);  // end of line
  }
  data.push_back(0);
  data.push_back(1);  // end of bitmap
  const size_t entries = size_t(1) << bits;
  // Compression 1 is RLE8 and 2 is RLE4. The data size is the encoded length, which a reader
  // cannot work out from width and height.
  std::string header = infoHeader(w, h, bits, bits == 8 ? 1 : 2, static_cast<std::uint32_t>(data.size()),
                                  static_cast<std::uint32_t>(entries));
  std::string table;
  for (size_t i = 0; i < entries; ++i) {
    const Rgb c = i < pal.size() ? pal[i] : Rgb{0, 0, 0};
    table += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r), 0};
  }
  const size_t offset = 14 + header.size() + table.size();
  return fileHeader(offset + data.size(), offset) + header + table + data;
}

std::string MakeBitFieldsBmp(const Picture& pic, int bits, std::uint32_t rm, std::uint32_t gm, std::uint32_t bm,
                             bool v5) {
  const int h = static_cast<int>(pic.size());
  const int w = static_cast<int>(pic[0].size());
  auto place = [](std::uint8_t c, std::uint32_t mask) {
    // An empty mask has no set bit, so the loop below would never end.
    if (!mask) return 0u;
    int shift = 0;
    std::uint32_t m = mask;
    while (!(m & 1)) {
      m >>= 1;
      ++shift;
    }
    // Scales 0..255 to the mask's range, rounding to nearest. With mask 0xF800, m is 31 and shift
    // 11: 128 gives (3968 + 127) / 255 = 16, placed as 0x8000. The mask's bits have to be
    // adjacent, and at most 24 of them, or the product may not fit 32 bits.
    return ((std::uint32_t(c) * m + 127) / 255) << shift;
  };
  const size_t stride = ((size_t(bits) * size_t(w) + 31) / 32) * 4;
  std::string pixels;
  for (int r = h - 1; r >= 0; --r) {
    std::string line;
    for (int x = 0; x < w; ++x) {
      const Rgb c = pic[size_t(r)][size_t(x)];
      // Joining by OR relies on masks that do not overlap.
      const std::uint32_t v = place(c.r, rm) | place(c.g, gm) | place(c.b, bm);
      if (bits == 16) put16(line, v);
      else put32(line, v);
    }
    // Pads the row: three 16-bit pixels take 6 bytes and grow to 8.
    line.resize(stride, '\0');
    pixels += line;
  }
  std::string header;
  if (v5) {
    header = infoHeader(w, h, bits, 3, static_cast<std::uint32_t>(pixels.size()), 0);
    // Overwrites the size field, 40, with 124. The explicit length 4 is needed, as the literal
    // would otherwise end at its first zero byte.
    header.replace(0, 4, std::string("\x7c\0\0\0", 4));
    put32(header, rm);
    put32(header, gm);
    put32(header, bm);
    put32(header, 0);           // alpha mask
    header.resize(124, '\0');   // colour space and the rest
  } else {
    header = infoHeader(w, h, bits, 3, static_cast<std::uint32_t>(pixels.size()), 0);
    // The header's size field still says 40; the masks follow it as 12 extra bytes, so the pixels
    // start at 14 + 52 = 66.
    put32(header, rm);
    put32(header, gm);
    put32(header, bm);
  }
  const size_t offset = 14 + header.size();
  return fileHeader(offset + pixels.size(), offset) + header + pixels;
}

// The colour moves on by one per column and by two per row: with 4 colours, row 0 reads 0 1 2 3
// and row 1 reads 2 3 0 1. The number of colours has to be 1 to 10, the size of the table, and a
// small picture may show fewer.
Picture Pattern(int w, int h, int colours) {
  static const Rgb kColours[] = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                 {0, 0, 255},     {255, 255, 0},   {0, 255, 255}, {255, 0, 255},
                                 {128, 128, 128}, {64, 32, 16}};
  Picture pic(static_cast<size_t>(h), std::vector<Rgb>(static_cast<size_t>(w)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pic[size_t(y)][size_t(x)] = kColours[(x + 2 * y) % colours];
  return pic;
}

}  // namespace model_test
