/*
 * Keeps a four-level grey screen in memory, one byte per pixel from 0 (black) to 3 (white), and
 * draws fills, text and bitmaps into it. The public calls read pen, colours and font from one
 * shared Context, turn colours into levels with LevelOf, cut the shape to the screen and write to
 * frame under frameMutex. Each change is then copied to shown, which is what CopyFrame hands out;
 * inside a GUI_Lock section the copy waits for the outermost GUI_Unlock. GUI_Init has to run
 * before GUI_Lock, since it creates the semaphore that the section holds.
 */
#include "tw4800/gui.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

#include "tw4800/bitmap/device_bitmap.h"
#include "tw4800/cf_format.h"
#include "tw4800/kernel.h"

namespace dfont = tw4800::devicefont;

const GUI_FONT GUI_FontDevice11{&dfont::font(0)};
const GUI_FONT GUI_FontDevice16{&dfont::font(1)};
const GUI_FONT GUI_FontDevice20{&dfont::font(2)};

const GUI_FONT* GUI_DeviceFont(int index) {
  // Only the low two bits count, so 4 gives the first font again, and both 2 and 3 give
  // GUI_FontDevice20.
  switch (index & 3) {
    case 0: return &GUI_FontDevice11;
    case 1: return &GUI_FontDevice16;
    default: return &GUI_FontDevice20;
  }
}

namespace tw4800::gui {

namespace {

struct Context {
  std::mutex frameMutex;  // the pixels, for the window thread
  std::uint8_t frame[kWidth * kHeight];  // being drawn
  std::uint8_t shown[kWidth * kHeight];  // the last whole picture: no drawing section half done
  // Counts changes to frame; shownGeneration is its value at the last copy. The two differ while a
  // locked section holds drawing not yet shown.
  unsigned long generation = 0;
  unsigned long shownGeneration = 0;
  int lockDepth = 0;  // GUI_Lock nesting of the task drawing now
  std::uint32_t color = 0x000000;
  std::uint32_t bkColor = 0xFFFFFF;
  int penSize = 1;
  int textMode = GUI_TM_NORMAL;
  const GUI_FONT* font = &GUI_FontDevice11;
  OS_RSEMA sema;
  std::atomic<bool> lcdOn{false};
  std::atomic<int> lcdSwitches{0};
  std::atomic<FrameListener> listener{nullptr};
  Context() {
    std::memset(frame, 3, sizeof frame);
    std::memset(shown, 3, sizeof shown);
  }
};

Context& C() {
  static Context* c = new Context;  // never destroyed: tasks may still draw at exit
  return *c;
}

// With the frame lock held: a drawing changed the frame. Outside a GUI_Lock section the
// change is a whole picture at once; inside one it is shown when the section ends.
void shownLocked(Context& c) {
  std::memcpy(c.shown, c.frame, sizeof c.frame);
  c.shownGeneration = c.generation;
  // The listener runs with frameMutex held. The mutex is not recursive, so a listener must not
  // call CopyFrame, PixelAt or a drawing function itself.
  if (FrameListener l = c.listener.load()) l();
}

void changedLocked(Context& c) {
  c.generation += 1;
  if (c.lockDepth == 0) shownLocked(c);
}

// Both corners are inclusive: x0 == x1 is one column wide, and only x0 > x1 or y0 > y1 means
// nothing to draw.
struct Clip {
  int x0, y0, x1, y1;
  bool empty() const { return x0 > x1 || y0 > y1; }
};

// A rectangle wholly off the screen comes out empty: x from -10 to -5 becomes 0 to -5. Corners
// given in reverse order are not swapped and are empty too.
Clip clipToScreen(int x0, int y0, int x1, int y1) {
  return {std::max(x0, 0), std::max(y0, 0), std::min(x1, kWidth - 1), std::min(y1, kHeight - 1)};
}

// Writes without bounds checks beyond the empty test, so the caller must have cut r to the screen.
void fillLocked(Context& c, Clip r, int level) {
  if (r.empty()) return;
  for (int y = r.y0; y <= r.y1; ++y) std::memset(c.frame + y * kWidth + r.x0, level, static_cast<size_t>(r.x1 - r.x0 + 1));
}

void fill(Clip r, int level) {
  // Leaves before the lock, so an empty shape makes no new generation and does not call the
  // listener.
  if (r.empty()) return;
  Context& c = C();
  std::lock_guard lock(c.frameMutex);
  fillLocked(c, r, level);
  changedLocked(c);
}

// Draws palette-indexed rows; `levels` maps indices to grey levels, -1 for transparent.
void drawIndexed(const std::uint8_t* rows, int w, int h, int bytesPerLine, int bpp, const int* levels, int nLevels,
                 int x, int y) {
  Context& c = C();
  std::lock_guard lock(c.frameMutex);
  const int mask = (1 << bpp) - 1;
  for (int row = 0; row < h; ++row) {
    const int py = y + row;
    if (py < 0 || py >= kHeight) continue;
    const std::uint8_t* src = rows + static_cast<long>(row) * bytesPerLine;
    for (int col = 0; col < w; ++col) {
      const int px = x + col;
      if (px < 0 || px >= kWidth) continue;
      const int bit = col * bpp;
      // Pixels are packed from the high bit down. With bpp 2, column 5 starts at bit 10: byte 1,
      // shift 8 - 2 - 2 = 4. A depth that divides 8 keeps a pixel from straddling two bytes.
      const int idx = (src[bit >> 3] >> (8 - bpp - (bit & 7))) & mask;
      // An index beyond the palette is skipped like a transparent one, which also keeps the read
      // inside the filled part of levels.
      if (idx >= nLevels || levels[idx] < 0) continue;
      c.frame[py * kWidth + px] = static_cast<std::uint8_t>(levels[idx]);
    }
  }
  changedLocked(c);
}

// The clip must lie within the screen, because the XOR branch indexes frame with nothing but the
// clip test. Modes other than normal and XOR draw glyphs over the existing pixels without a
// background.
void drawText(std::string_view text, int x, int y, Clip clip) {
  Context& c = C();
  const dfont::Font& f = *c.font->font;
  const int level = LevelOf(c.color);
  // Background and glyphs are one picture: the window never sees the one without the other.
  std::lock_guard lock(c.frameMutex);
  if (c.textMode == GUI_TM_NORMAL) {
    const Clip bg = {std::max(x, clip.x0), std::max(y, clip.y0), std::min(x + dfont::stringWidth(f, text) - 1, clip.x1),
                     std::min(y + f.height - 1, clip.y1)};
    fillLocked(c, bg, LevelOf(c.bkColor));
  }
  if (c.textMode == GUI_TM_XOR) {
    for (char ch : text) {
      // Where char is signed, codes above 0x7F would otherwise turn negative.
      const auto b = static_cast<unsigned char>(ch);
      const int w = dfont::charWidth(f, b);
      for (int gy = 0; gy < f.height; ++gy)
        for (int gx = 0; gx < w; ++gx) {
          const int px = x + gx, py = y + gy;
          if (px < clip.x0 || px > clip.x1 || py < clip.y0 || py > clip.y1) continue;
          // XOR with 3 swaps 0 with 3 and 1 with 2, so drawing the same text again at the same
          // place restores the pixels.
          if (dfont::glyphPixel(f, b, gx, gy)) c.frame[py * kWidth + px] ^= 3;
        }
      x += w;
    }
  } else {
    dfont::Surface s{c.frame, kWidth, kHeight, kWidth, dfont::PixelFormat::Grey8};
    dfont::drawString(s, f, x, y, text, level, clip.x0, clip.y0, clip.x1, clip.y1);
  }
  changedLocked(c);
}

}  // namespace

// Picks the grey with the smallest squared distance over the three channels; red is the low byte.
// Pure red, 0x0000FF, is 65025 from black, 43350 from 0x55 and 65025 from 0xAA, so it becomes
// level 1.
int LevelOf(std::uint32_t rgb) {
  static const int greys[4] = {0x00, 0x55, 0xAA, 0xFF};
  const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  int best = 0;
  long bestDist = -1;
  for (int i = 0; i < 4; ++i) {
    const long d = static_cast<long>(r - greys[i]) * (r - greys[i]) + static_cast<long>(g - greys[i]) * (g - greys[i]) +
                   static_cast<long>(b - greys[i]) * (b - greys[i]);
    if (bestDist < 0 || d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

// The caller's buffer must hold kWidth * kHeight bytes. Pixels and generation are taken under one
// lock, so the number returned belongs to exactly this picture.
unsigned long CopyFrame(std::uint8_t* out) {
  Context& c = C();
  std::lock_guard lock(c.frameMutex);
  std::memcpy(out, c.shown, sizeof c.shown);
  return c.shownGeneration;
}

// Reads frame rather than shown, so it sees drawing from a section that is still open. Outside the
// screen it answers 3, the same as white.
std::uint8_t PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 3;
  Context& c = C();
  std::lock_guard lock(c.frameMutex);
  return c.frame[y * kWidth + x];
}

unsigned long FrameGeneration() {
  Context& c = C();
  std::lock_guard lock(c.frameMutex);
  return c.shownGeneration;
}

// Takes no frame lock, so a call to the previous listener may still be under way when this
// returns.
void SetFrameListener(FrameListener listener) { C().listener = listener; }

bool LcdIsOn() { return C().lcdOn.load(); }
int LcdSwitchCount() { return C().lcdSwitches.load(); }

}  // namespace tw4800::gui

using namespace tw4800::gui;

int GUI_Init() {
  Context& c = C();
  c.color = 0x000000;
  c.bkColor = 0xFFFFFF;
  c.penSize = 1;
  c.textMode = GUI_TM_NORMAL;
  c.font = &GUI_FontDevice11;
  // OS_InitKern empties the kernel's list of semaphores to release when their owner ends, so this
  // has to come after it for a dead task's section to be given back.
  OS_CreateRSema(&c.sema);
  // Must be zero before the fill below, or the white start picture would stay hidden until an
  // unlock.
  c.lockDepth = 0;
  c.lcdOn = false;
  c.lcdSwitches = 0;
  fill({0, 0, kWidth - 1, kHeight - 1}, 3);
  return 0;
}

// The semaphore comes first because OS_Use may put the task to sleep in the kernel, which must not
// happen while it holds frameMutex.
void GUI_Lock() {
  // The use count, not a count of our own: a section left open by a terminated task ends with it.
  const int depth = OS_Use(&C().sema);
  std::lock_guard lock(C().frameMutex);
  C().lockDepth = depth;
}

void GUI_Unlock() {
  Context& c = C();
  // An unlock without a lock ends here, before OS_Unuse could raise a kernel error.
  if (c.lockDepth <= 0) return;
  {
    std::lock_guard lock(c.frameMutex);
    // With two nested locks, the first unlock goes from 2 to 1 and shows nothing; the second
    // reaches 0 and copies the frame, but only if something was drawn.
    if (--c.lockDepth == 0 && c.shownGeneration != c.generation) shownLocked(c);
  }
  // Released last: OS_Unuse can switch to another task, which must find the picture already shown
  // and frameMutex free.
  OS_Unuse(&c.sema);
}

void GUI_SetColor(std::uint32_t rgb) { C().color = rgb & 0xFFFFFF; }
void GUI_SetBkColor(std::uint32_t rgb) { C().bkColor = rgb & 0xFFFFFF; }
std::uint32_t GUI_GetColor() { return C().color; }
std::uint32_t GUI_GetBkColor() { return C().bkColor; }

int GUI_SetPenSize(int size) {
  const int old = C().penSize;
  C().penSize = std::clamp(size, 1, 255);
  return old;
}
int GUI_GetPenSize() { return C().penSize; }

void GUI_Clear() { fill({0, 0, kWidth - 1, kHeight - 1}, LevelOf(C().bkColor)); }
void GUI_ClearRect(int x0, int y0, int x1, int y1) { fill(clipToScreen(x0, y0, x1, y1), LevelOf(C().bkColor)); }
void GUI_FillRect(int x0, int y0, int x1, int y1) { fill(clipToScreen(x0, y0, x1, y1), LevelOf(C().color)); }

void GUI_InvertRect(int x0, int y0, int x1, int y1) {
  const Clip r = clipToScreen(x0, y0, x1, y1);
  if (r.empty()) return;
  Context& c = C();
  std::lock_guard lock(c.frameMutex);
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) c.frame[y * kWidth + x] ^= 3;
  changedLocked(c);
}

void GUI_DrawPixel(int x, int y) { fill(clipToScreen(x, y, x, y), LevelOf(C().color)); }
// The pen grows downwards from y: size 3 at y = 10 covers rows 10 to 12. Vertical lines grow to
// the right in the same way.
void GUI_DrawHLine(int y, int x0, int x1) { fill(clipToScreen(x0, y, x1, y + C().penSize - 1), LevelOf(C().color)); }
void GUI_DrawVLine(int x, int y0, int y1) { fill(clipToScreen(x, y0, x + C().penSize - 1, y1), LevelOf(C().color)); }

// The outline is one pixel wide whatever the pen size. Outside a GUI_Lock section each side is a
// picture of its own.
void GUI_DrawRect(int x0, int y0, int x1, int y1) {
  const int level = LevelOf(C().color);
  fill(clipToScreen(x0, y0, x1, y0), level);
  fill(clipToScreen(x0, y1, x1, y1), level);
  fill(clipToScreen(x0, y0, x0, y1), level);
  fill(clipToScreen(x1, y0, x1, y1), level);
}

void GUI_DrawBitmap(const GUI_BITMAP* bm, int x, int y) {
  if (bm == nullptr || bm->data == nullptr || bm->xSize <= 0 || bm->ySize <= 0) return;
  const int bpp = bm->bitsPerPixel;
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return;
  // A row must hold all its pixels: 10 pixels at 2 bits need 20 bits, so at least 3 bytes per
  // line.
  if (bm->bytesPerLine * 8 < bm->xSize * bpp) return;
  int levels[256];
  int n = 1 << bpp;
  // Spreads the indices over 0 to 3 with integer division: at 4 bits, index 7 gives 21 / 15 = 1
  // and index 15 gives 3.
  for (int i = 0; i < n; ++i) levels[i] = i * 3 / (n - 1);  // without a palette: index as grey
  if (bm->palette && bm->palette->colors) {
    n = std::min(n, bm->palette->numEntries);
    for (int i = 0; i < n; ++i) levels[i] = LevelOf(bm->palette->colors[i]);
    if (bm->palette->hasTrans && n > 0) levels[0] = -1;
  }
  drawIndexed(bm->data, bm->xSize, bm->ySize, bm->bytesPerLine, bpp, levels, n, x, y);
}

bool GUI_DrawStreamedBitmapEx(const void* stream, unsigned long size, int x, int y) {
  if (stream == nullptr) return false;
  const auto v = tw4800::bitmap::readDeviceStream({static_cast<const std::uint8_t*>(stream), size});
  if (!v) return false;
  int levels[256];
  const int n = std::min(v->colourCount, 1 << v->bitsPerPixel);
  for (int i = 0; i < n; ++i) levels[i] = LevelOf(v->colour(i));
  if (v->transparent && n > 0) levels[0] = -1;
  drawIndexed(v->rows.data(), v->width, v->height, v->bytesPerRow, v->bitsPerPixel, levels, n, x, y);
  return true;
}

void GUI_DrawStreamedBitmap(const void* stream, int x, int y) {
  using S = tw4800::cf::DeviceBitmapStream;
  const auto* p = static_cast<const std::uint8_t*>(stream);
  if (p == nullptr) return;
  // The length the header gives: the caller vouches for it.
  const unsigned long need = S::kPalette + 4UL * tw4800::cf::readU16(p, S::kColourCount) +
                             static_cast<unsigned long>(tw4800::cf::readU16(p, S::kHeight)) * tw4800::cf::readU16(p, S::kBytesPerRow);
  // The result is dropped, so a stream that cannot be read simply draws nothing.
  GUI_DrawStreamedBitmapEx(stream, need, x, y);
}

const GUI_FONT* GUI_SetFont(const GUI_FONT* font) {
  const GUI_FONT* old = C().font;
  // A null font, or one without font data, keeps the current font; the return value is then still
  // the font in use.
  if (font && font->font) C().font = font;
  return old;
}
const GUI_FONT* GUI_GetFont() { return C().font; }

int GUI_SetTextMode(int mode) {
  const int old = C().textMode;
  C().textMode = mode;
  return old;
}

void GUI_DispStringAt(const char* text, int x, int y) {
  if (text == nullptr) return;
  drawText(text, x, y, {0, 0, kWidth - 1, kHeight - 1});
}

void GUI_DispStringInRect(const char* text, const GUI_RECT* rect, int align) {
  if (text == nullptr) return;
  GUI_RECT r = rect ? *rect : GUI_RECT{0, 0, kWidth - 1, kHeight - 1};
  // The clip only cuts; alignment below uses the uncut rectangle, so text keeps its place when
  // part of the rectangle is off the screen.
  Clip clip = clipToScreen(r.x0, r.y0, r.x1, r.y1);
  if (clip.empty()) return;
  const dfont::Font& f = *C().font->font;
  std::string_view all(text);
  int lines = 1;
  // A newline at the very end counts as one more, empty line and shifts centred or bottom-aligned
  // text up.
  for (char ch : all) lines += ch == '\n';
  const int textHeight = lines * f.height;
  int y = r.y0;
  if ((align & GUI_TA_VCENTER) == GUI_TA_VCENTER) {
    // Two 16-pixel lines in rows 0 to 39 start at (40 - 32) / 2 = 4. Text taller than the
    // rectangle starts above it and is clipped.
    y = r.y0 + (r.y1 - r.y0 + 1 - textHeight) / 2;
  } else if (align & GUI_TA_BOTTOM) {
    y = r.y1 + 1 - textHeight;
  }
  size_t start = 0;
  for (;;) {
    const size_t nl = all.find('\n', start);
    const std::string_view line = all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    const int w = dfont::stringWidth(f, line);
    int x = r.x0;
    if (align & GUI_TA_HCENTER) {
      x = r.x0 + (r.x1 - r.x0 + 1 - w) / 2;
    } else if (align & GUI_TA_RIGHT) {
      x = r.x1 + 1 - w;
    }
    drawText(line, x, y, clip);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
    y += f.height;
  }
}

int GUI_GetStringDistX(const char* text) { return text ? dfont::stringWidth(*C().font->font, text) : 0; }
int GUI_GetCharDistX(unsigned short c) { return c > 0xFF ? 0 : dfont::charWidth(*C().font->font, static_cast<unsigned char>(c)); }
int GUI_GetFontDistY() { return C().font->font->height; }

namespace {
// The listener hears of a switch as of a new picture: the window shows the display on or off.
void switchLcd(bool on) {
  Context& c = C();
  std::lock_guard lock(c.frameMutex);
  // Switching to the state already set neither counts nor calls the listener. A real switch leaves
  // shownGeneration alone, so polling FrameGeneration does not reveal it.
  if (c.lcdOn.exchange(on) == on) return;
  ++c.lcdSwitches;
  if (FrameListener l = c.listener.load()) l();
}
}  // namespace

void LCD_On() { switchLcd(true); }
void LCD_Off() { switchLcd(false); }
