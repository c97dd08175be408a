// The look of the remote's own screens: black, two greys and white, 1-pixel lines, slightly
// rounded corners, the device fonts for every word.
#include "pictures.h"

#include <algorithm>
#include <cstring>

#include <stdexcept>
#include <string>

namespace tw4800::sysimage {
namespace {

constexpr int kSmall = 0, kMedium = 1, kLarge = 2;

// ---- keyboard -------------------------------------------------------------------------------

// Cells 4 to 17 of pages 6 and 7: the ASCII punctuation.
#define TW_PUNCT "+-@#$%^&*_[]{}"
const char kKeys2[] = "abcdefghijklmnopqrstuvwxyz1234567890";
const char kKeys3[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,;:!?/\\()";
const char kKeys4[] = "\x85\x86\x87\x89\xB3\xA0\x99\x9B\xAB\xA9\x8B\xF7\xAE\xB6\xB3\xA0\xA2\xBE"
                      "\xB1\xB7\x7F\x81\x83\x8D\x8E\x9E\xAD\xD7\xAF\xB0\x8F\xAC\x95\x97\xA7\xA5";
const char kKeys5[] = "\xA4\x96\xA6\xA3\xB2\xF0\xB9\xBB\xBC\xBD\xC8\x9D\xC0\xC1\xC2\xC3\xC4\xC5"
                      "\xC6\xC7\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xE3\xF1\xFE\xE5\xE6\xEC\xED\xF5\xF8";
const char kKeys6[] = "\xFD\xFF\xE0\xE1" TW_PUNCT
                      "\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF2\xF3\xF4\xF6\xF9\xFA\xFB\xFC\xDF";
// A NUL marks a cell without a character, here cells 0 to 3 and 18 to 35. They are why
// keyboardCells() passes a length: a view built from the bare pointer would end at cell 0.
const char kKeys7[] = "\0\0\0\0" TW_PUNCT "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
#undef TW_PUNCT
// 36 cells plus the terminating NUL make 37. keyboardCells() hands out 36 characters unchecked, so
// a string one character short would turn its terminator into an empty last cell, and a shorter
// one would be read past its end.
static_assert(sizeof kKeys2 == 37 && sizeof kKeys3 == 37 && sizeof kKeys4 == 37 && sizeof kKeys5 == 37 &&
              sizeof kKeys6 == 37 && sizeof kKeys7 == 37);

// The page must be one that keyboardCells() knows: the loop indexes 36 cells without a bound
// check, and drawPicture() turns other pages away first.
void keyboard(Canvas& c, int page) {
    const std::string_view keys = keyboardCells(page);
    for (int cell = 0; cell < 36; ++cell) {
        const CellBox b = keyboardCellBox(cell);
        const char ch = keys[static_cast<std::size_t>(cell)];
        if (ch == 0) {
            c.roundFill(b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1, kLight);
            continue;
        }
        // The frame lies one pixel outside the cell box, so inverting a pressed cell leaves it
        // alone. Cell 7 has the box 19,18 to 32,32 and the frame 18,17 to 33,33. Cell 6 to its
        // left ends its frame at x 17, while cell 1 above ends at y 17 and shares that row.
        c.roundFrame(b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1, kDark);
        c.textCentred(b.x0, b.y0, b.x1, b.y1, kSmall, std::string_view(&ch, 1), kBlack);
    }
}

// ---- buttons and symbols --------------------------------------------------------------------

// A raised face: dark outline, a shadow on the right and bottom. The firmware writes the label.
void face(Canvas& c, int variant) {
    const int r = c.width() - 1, b = c.height() - 1;
    switch (variant) {
    case 1:  // pressed: sunk and dark, the label turns white
        c.roundFill(0, 0, r, b, kBlack);
        c.roundFrame(1, 1, r - 1, b - 1, kDark);
        break;
    case 2:  // not available
        c.roundFrame(0, 0, r - 1, b - 1, kLight);
        break;
    default:
        // The outline stops one pixel short on the right and bottom to leave room for the shadow,
        // which starts at 2 so that it looks offset from the face.
        c.roundFrame(0, 0, r - 1, b - 1, kBlack);
        c.hline(2, r, b, kDark);
        c.vline(r, 2, b, kDark);
        break;
    }
}

void triangle(Canvas& c, int cx, int cy, int size, int dir, int grey) {
    // dir: 0 left, 1 right, 2 up, 3 down; size = half the base
    for (int i = 0; i <= size; ++i) {
        // Each step draws a line two pixels longer than the one before, from the tip at i = 0 to
        // the base. The size / 2 shift centres the figure: with size 6 and direction 0 the tip is
        // at cx - 3 and the base, 13 pixels long, at cx + 3.
        switch (dir) {
        case 0: c.vline(cx - size / 2 + i, cy - i, cy + i, grey); break;
        case 1: c.vline(cx + size / 2 - i, cy - i, cy + i, grey); break;
        case 2: c.hline(cx - i, cx + i, cy - size / 2 + i, grey); break;
        default: c.hline(cx - i, cx + i, cy + size / 2 - i, grey); break;
        }
    }
}

void arrowButton(Canvas& c, int variant) {
    // Variants 0 to 3 are the triangle directions and 4 to 7 the same ones pressed, so 5 is a
    // pressed right arrow. arrow() in the table adds the 4 and must agree with this.
    const bool pressed = variant >= 4;
    face(c, pressed ? 1 : 0);
    const int ink = pressed ? kWhite : kBlack;
    triangle(c, (c.width() - 1) / 2, (c.height() - 1) / 2, 6, variant % 4, ink);
}

void symbol(Canvas& c, int variant) {
    // 16 is added to the kind for the pressed form, as symbol() in the table does, so a new
    // SymbolKind must stay below 16. A kind without a case leaves the bare face.
    const bool pressed = variant >= 16;
    const auto kind = static_cast<SymbolKind>(variant % 16);
    face(c, pressed ? 1 : 0);
    const int ink = pressed ? kWhite : kBlack;
    const int cx = (c.width() - 1) / 2, cy = (c.height() - 1) / 2;
    switch (kind) {
    case SymbolKind::Up: triangle(c, cx, cy, 5, 2, ink); break;
    case SymbolKind::Down: triangle(c, cx, cy, 5, 3, ink); break;
    case SymbolKind::Delete:  // backspace key: a tag pointing left with a cross
        for (int i = 0; i <= 5; ++i) c.vline(cx - 10 + i, cy - i, cy + i, ink);
        c.fill(cx - 4, cy - 5, cx + 9, cy + 5, ink);
        for (int i = -2; i <= 2; ++i) {
            // 3 - ink is the opposite grey, so the cross shows on a black tag and on a white one.
            // Each diagonal is drawn twice, one column apart, to make it two pixels wide.
            c.set(cx + 2 + i, cy + i, 3 - ink);
            c.set(cx + 2 + i, cy - i, 3 - ink);
            c.set(cx + 3 + i, cy + i, 3 - ink);
            c.set(cx + 3 + i, cy - i, 3 - ink);
        }
        break;
    case SymbolKind::Minus: c.fill(cx - 5, cy - 1, cx + 5, cy + 1, ink); break;
    case SymbolKind::Plus:
        c.fill(cx - 5, cy - 1, cx + 5, cy + 1, ink);
        c.fill(cx - 1, cy - 5, cx + 1, cy + 5, ink);
        break;
    case SymbolKind::Record:
        // The limit 26 instead of 25 lets in points such as (5, 1), so the disc ends in an edge of
        // three pixels on each side and not in a single one.
        for (int y = -5; y <= 5; ++y)
            for (int x = -5; x <= 5; ++x)
                if (x * x + y * y <= 26) c.set(cx + x, cy + y, ink);
        break;
    case SymbolKind::Play: triangle(c, cx + 1, cy, 5, 1, ink); break;
    }
}

// ---- status pictures ------------------------------------------------------------------------

void battery(Canvas& c, int level) {
    // Body 0..19 x 1..8, nub at the right, four cells.
    c.frame(1, 1, 19, 8, kBlack);
    c.fill(20, 3, 21, 6, kBlack);
    // Cell i covers columns 3 + 4i to 5 + 4i, so the cells are 3 to 5, 7 to 9, 11 to 13 and 15 to
    // 17. Level 0 fills none, level 4 all four, and a last single cell is grey instead of black.
    for (int i = 0; i < 4; ++i)
        if (i < level) c.fill(3 + 4 * i, 3, 5 + 4 * i, 6, level == 1 ? kDark : kBlack);
}

void volume(Canvas& c, int level) {
    // A loudspeaker and three bars of rising height; level 0 crosses the speaker out.
    const int b = c.height() - 3;
    c.fill(1, 8, 3, 12, kBlack);
    for (int i = 0; i < 4; ++i) c.vline(4 + i, 8 - i, 12 + i, kBlack);
    for (int i = 0; i < 3; ++i) {
        // The bars stand on one base line and grow by 4 pixels. In the table's 27 x 21 item b is
        // 18, so they start at x 11, 16 and 21 with tops at 13, 9 and 5. Bars above the level stay
        // light outlines.
        const int x0 = 11 + 5 * i, top = b - 5 - 4 * i;
        if (i < level)
            c.fill(x0, top, x0 + 3, b, kBlack);
        else
            c.frame(x0, top, x0 + 3, b, kLight);
    }
    if (level == 0) {
        c.line(0, 4, 9, 16, kBlack);
        c.line(0, 16, 9, 4, kBlack);
    }
}

void valueFrame(Canvas& c) { c.roundFrame(0, 0, c.width() - 1, c.height() - 1, kDark); }

void messageFrame(Canvas& c, int variant) {
    const int r = c.width() - 1, b = c.height() - 1;
    c.roundFrame(0, 0, r, b, kBlack);
    if (variant == 1) c.hline(2, r - 2, b - 2, kLight);  // the list of recorded steps
}

void channelGrid(Canvas& c) {
    // Seven loudspeaker places in a 3 x 3 grid of thirds, a listener in the middle.
    const int cw = c.width() / 3, ch = c.height() / 3;
    // The pairs are column, row. The two cells left out, at the left and right of the middle row,
    // get the small squares drawn after the loop.
    const int places[7][2] = {{1, 0}, {2, 0}, {0, 0}, {1, 2}, {2, 2}, {0, 2}, {1, 1}};
    for (const auto& p : places) c.frame(p[0] * cw + 1, p[1] * ch + 1, p[0] * cw + cw - 2, p[1] * ch + ch - 2, kDark);
    c.frame(cw / 2, ch + ch / 2 - 1, cw / 2 + 2, ch + ch / 2 + 1, kBlack);
    c.frame(2 * cw + cw / 2 - 3, ch + ch / 2 - 1, 2 * cw + cw / 2 - 1, ch + ch / 2 + 1, kBlack);
}

// ---- screens --------------------------------------------------------------------------------

void icon(Canvas& c, IconKind kind) {
    const int r = c.width() - 1, b = c.height() - 1;
    // The table's icons are 41 x 33, which puts the centre at 20,16. The battery, chip and remote
    // below use fixed coordinates laid out for that size, so another item size would leave them
    // off centre.
    const int cx = r / 2, cy = b / 2;
    switch (kind) {
    case IconKind::Battery:  // an empty battery with a warning mark
        c.frame(4, 8, 32, 24, kBlack);
        c.frame(5, 9, 31, 23, kBlack);
        c.fill(33, 12, 36, 20, kBlack);
        c.fill(7, 11, 9, 21, kDark);
        c.textCentred(10, 8, 30, 24, kMedium, "!", kBlack);
        break;
    case IconKind::Memory: {  // a memory chip, full
        c.fill(8, 6, 32, 26, kBlack);
        for (int i = 0; i < 6; ++i) {
            c.vline(10 + 4 * i, 2, 5, kBlack);
            c.vline(10 + 4 * i, 27, 30, kBlack);
        }
        c.textCentred(8, 6, 32, 26, kSmall, "FULL", kWhite);
        break;
    }
    case IconKind::Question:
    case IconKind::Info:
        for (int y = -15; y <= 15; ++y)
            for (int x = -15; x <= 15; ++x) {
                // Squared distances from 180 to 240 form the ring. On an axis 14 (196) and 15
                // (225) are in and 13 (169) is not, so it is two pixels thick there.
                const int d = x * x + y * y;
                if (d <= 240 && d >= 180) c.set(cx + x, cy + y, kBlack);
            }
        c.textCentred(cx - 12, cy - 12, cx + 12, cy + 12, kLarge, kind == IconKind::Question ? "?" : "i", kBlack);
        break;
    case IconKind::Warning:
        for (int i = 0; i <= 26; ++i) {
            // half runs from 0 at the apex to 15 at row 29, for example 7 at i = 13. The second
            // pair of pixels, one column further in, thickens the sides.
            const int half = i * 15 / 26;
            c.set(cx - half, 3 + i, kBlack);
            c.set(cx + half, 3 + i, kBlack);
            c.set(cx - half + 1, 3 + i, kBlack);
            c.set(cx + half - 1, 3 + i, kBlack);
        }
        c.hline(cx - 15, cx + 15, 29, kBlack);
        c.hline(cx - 14, cx + 14, 30, kBlack);
        c.textCentred(cx - 6, 10, cx + 6, 30, kMedium, "!", kBlack);
        break;
    case IconKind::NoConfig:  // a remote with an empty screen
        c.roundFrame(12, 1, 28, 31, kBlack);
        c.frame(15, 4, 25, 13, kDark);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) c.fill(15 + 4 * col, 16 + 4 * row, 16 + 4 * col, 17 + 4 * row, kBlack);
        c.textCentred(15, 4, 25, 13, kSmall, "?", kBlack);
        break;
    }
}

void panel(Canvas& c, const std::string& text, int variant) {
    const int r = c.width() - 1, b = c.height() - 1;
    // Variant 1 is the inverted form that the table uses for pressed panels. Variant 0 fills
    // nothing and keeps the ground a new Canvas starts with.
    if (variant == 1) c.fill(0, 0, r, b, kBlack);
    c.linesCentred(0, 0, r, b, kSmall, text, variant == 1 ? kWhite : kBlack);
}

void title(Canvas& c, const std::string& text) {
    c.fill(0, 0, c.width() - 1, c.height() - 1, kBlack);
    c.textCentred(0, 0, c.width() - 1, c.height() - 1, kSmall, text, kWhite);
}

void calibration(Canvas& c, int step) {
    const int r = c.width() - 1, b = c.height() - 1;
    // Steps other than 1 and 3 give the failure text; the table passes 4 for it.
    const char* text = step == 1   ? "CALIBRATION\n\nTouch the centre\nof the target\nwith the pen."
                       : step == 3 ? "CALIBRATION\n\nThe touch screen\nis calibrated."
                                   : "CALIBRATION\n\nThe touches were\nnot accepted.\nPlease try again.";
    c.linesCentred(0, 0, r, b, kSmall, text, kBlack);
    // The rule underlines the title: the row below its line, wherever the centring put it.
    const int lines = static_cast<int>(std::count(text, text + std::strlen(text), '\n')) + 1;
    const int lh = Canvas::lineHeight(kSmall);
    // This repeats the centring of linesCentred() and has to stay in step with it. Step 1 has five
    // lines, so in an item 65 high the block starts at (65 - 5 * lh) / 2, and one line height more
    // is the row below the title.
    c.hline(20, r - 20, (b + 1 - lh * lines) / 2 + lh, kLight);
}

void logo(Canvas& c, const std::string& text) {
    const int r = c.width() - 1, b = c.height() - 1;
    c.roundFill(0, 0, r, b, kBlack);
    c.roundFrame(2, 2, r - 2, b - 2, kLight);
    c.textCentred(0, 0, r, b, kLarge, text, kWhite);
}

}  // namespace

// The views point at static arrays, so callers may keep them. The empty default is what
// drawPicture() tests to refuse a page.
std::string_view keyboardCells(int page) {
    switch (page) {
    case 2: return {kKeys2, 36};
    case 3: return {kKeys3, 36};
    case 4: return {kKeys4, 36};
    case 5: return {kKeys5, 36};
    case 6: return {kKeys6, 36};
    case 7: return {kKeys7, 36};
    default: return {};
    }
}

Canvas drawPicture(const Picture& p, int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("picture without size");
    Canvas c(width, height);
    switch (p.art) {
    case Art::None: break;
    case Art::Button: face(c, p.variant); break;
    case Art::Arrow: arrowButton(c, p.variant); break;
    case Art::ValueFrame: valueFrame(c); break;
    case Art::Volume: volume(c, p.variant); break;
    case Art::Battery: battery(c, p.variant); break;
    case Art::Title: title(c, p.text); break;
    // The variant carries the enum as an int, put there by icon() in the table. A value that
    // matches no case leaves the canvas as constructed.
    case Art::Icon: icon(c, static_cast<IconKind>(p.variant)); break;
    case Art::Panel: panel(c, p.text, p.variant); break;
    case Art::MessageFrame: messageFrame(c, p.variant); break;
    case Art::Keyboard:
        if (keyboardCells(p.variant).empty()) throw std::invalid_argument("no such keyboard page");
        keyboard(c, p.variant);
        break;
    case Art::ChannelGrid: channelGrid(c); break;
    case Art::Calibration: calibration(c, p.variant); break;
    case Art::Logo: logo(c, p.text); break;
    case Art::Symbol: symbol(c, p.variant); break;
    }
    return c;
}

}  // namespace tw4800::sysimage
