// Draws every page of the built-in system image the way the firmware shows it, into the GUI
// kit's frame buffer, and saves each screen as a PNG file (two device pixels per pixel).
//   tw4800_sysimage_render <output folder>
// Status fields show sample values; firm-key labels and the strip separators are drawn as the
// page object draws them.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image_reader.h"
#include "tw4800/gui.h"
#include "tw4800/kernel.h"
#include "tw4800/paths.h"
#include "tw4800/sysimage.h"

namespace {

namespace cf = tw4800::cf;
using tw4800::sysimage::testing::ImageReader;

// Indexed by grey level, 0 black to 3 white. The three colour bytes are equal, so their order does
// not matter.
constexpr std::uint32_t kGreys[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
constexpr int kScale = 2;

const GUI_FONT* fontOf(int index) {
    // The mask limits the index to 0 to 3; 2 and 3 both select the largest font.
    switch (index & 3) {
    case 0: return &GUI_FontDevice11;
    case 1: return &GUI_FontDevice16;
    default: return &GUI_FontDevice20;
    }
}

// Draws records of the image into the GUI kit's one frame buffer, so a screen must be grabbed
// before the next draw() clears it. Records are passed around as the image's own 32-bit pointers,
// with 0 for none. The reader is held by reference and must outlive this object.
class Screen {
public:
    explicit Screen(const ImageReader& img) : img_(img) {}

    void bitmap(std::uint32_t b, int x, int y) {
        const std::size_t off = img_.offset(b, cf::CfBitmapRecord::kStream);
        const std::uint16_t len = img_.u16(b, cf::CfBitmapRecord::kStreamLength);
        // A nonzero result means the stream was not drawn. It is only counted, so the remaining
        // pages are still rendered, and main() reports the total as a failure.
        if (!GUI_DrawStreamedBitmapEx(tw4800::sysimage::data() + off + cf::CfBitmapRecord::kStream, len, x, y)) ++refused;
    }

    int refused = 0;  // streams the GUI kit would not draw

    void text(const std::string& s, int x0, int y0, int x1, int y1, int font, int grey, int align = 14) {
        GUI_SetFont(fontOf(font));
        GUI_SetColor(kGreys[grey & 3]);
        // Transparent mode keeps the picture or fill already drawn behind the characters.
        GUI_SetTextMode(GUI_TM_TRANS);
        GUI_RECT r{x0, y0, x1, y1};
        GUI_DispStringInRect(s.c_str(), &r, align);
    }

    void button(std::uint32_t it) {
        // The geometry bytes at offsets 4 to 7 are height, width, top and left, in that order.
        // Rectangles of the GUI kit include their last pixel, hence the -1: x = 3 with w = 10
        // covers columns 3 to 12.
        const int x = img_.u8(it, 7), y = img_.u8(it, 6), w = img_.u8(it, 5), h = img_.u8(it, 4);
        const std::uint8_t colours = img_.u8(it, cf::CfButtonRecord::kColours);
        // A picture replaces the colour fill. The label comes after either of them, so it ends up
        // on top.
        if (const std::uint32_t b = img_.u32(it, cf::CfButtonRecord::kBitmapNormal)) {
            bitmap(b, x, y);
        } else {
            GUI_SetColor(kGreys[cf::colourNormal(colours)]);
            GUI_FillRect(x, y, x + w - 1, y + h - 1);
        }
        if (const std::uint32_t l = img_.u32(it, cf::CfButtonRecord::kLabel))
            text(img_.label(l), x + 1, y, x + w - 1, y + h - 1, img_.u8(it, cf::CfButtonRecord::kFont), cf::colourTextNormal(colours));
    }

    void status(std::uint32_t it, const std::string& moduleName, int pageIndex, int pageCount) {
        const int x = img_.u8(it, 7), y = img_.u8(it, 6), w = img_.u8(it, 5), h = img_.u8(it, 4);
        const std::uint8_t colours = img_.u8(it, cf::CfMultiStateRecord::kColours);
        const int id = img_.u16(it, cf::CfMultiStateRecord::kStatusId);
        const int gid = img_.u16(it, cf::CfMultiStateRecord::kGid);
        const int n = img_.u8(it, cf::CfMultiStateRecord::kBitmapCount);
        // Selects which of the item's n pictures to show. With n = 0 the battery case gives -1,
        // which is not used because the index is read only when n > 0.
        int which = 0;
        if (id == 7) which = n - 1;          // battery full
        if (id == 22) which = n > 2 ? 2 : 0; // beep volume 2
        if (n > 0) {
            // The picture pointers stand one after another in the record itself, four bytes each.
            bitmap(img_.u32(it, cf::CfMultiStateRecord::kBitmaps + 4u * static_cast<unsigned>(which)), x, y);
        } else {
            GUI_SetColor(kGreys[cf::colourNormal(colours)]);
            GUI_FillRect(x, y, x + w - 1, y + h - 1);
        }
        const int font = img_.u8(it, cf::CfMultiStateRecord::kFont);
        const int grey = cf::colourTextNormal(colours);
        std::string s;
        // Supplies the sample text by status id. An id not listed leaves the string empty, so only
        // the picture or fill drawn above appears. Cases 28 and 29 depend on more than one string
        // or on the gid.
        switch (id) {
        case 1: s = "12:00pm"; break;
        case 2: s = "Mon Dec 21"; break;
        case 16: s = "30 sec"; break;
        case 19: s = std::to_string(pageIndex) + "/" + std::to_string(pageCount); break;
        case 20: s = gid == 0x104 ? moduleName : "TV"; break;
        case 21: s = "10 sec"; break;
        case 23: s = "21"; break;
        case 24: s = "Dec"; break;
        case 25: s = "2026"; break;
        case 27: s = gid == 0xA10 ? "TV" : gid == 0xA0B ? "12.." : "Power"; break;
        case 28: {
            const char* lines[] = {"Free memory 100%", "OEM 48001 v1.0", "System NA", "v1.3.6", "CF v1.0"};
            const int lh = GUI_GetFontDistY();
            // Draws a line only if it fits into the item as a whole: at a line height of 11, a
            // field 40 high shows three lines.
            for (int i = 0; i < 5 && y + (i + 1) * lh <= y + h; ++i)
                text(lines[i], x, y + i * lh, x + w - 1, y + h - 1, font, grey, 0);
            return;
        }
        case 29: s = twoWaySample(gid); break;
        default: break;
        }
        if (id == 29 && gid == 0x211) {  // channel flags: a box for every channel bit that is 0
            const int cw = w / 3, ch = h / 3;
            // Column and row, in a 3 x 3 grid, of the box belonging to each flag bit. In 0xF7 only
            // bit 3 is 0, so a single box appears at {1, 2}, the middle of the bottom row.
            const int place[7][2] = {{1, 0}, {2, 0}, {0, 0}, {1, 2}, {2, 2}, {0, 2}, {1, 1}};
            const int flags = 0xF7;
            GUI_SetColor(kGreys[cf::colourPressed(colours)]);
            for (int bit = 0; bit < 7; ++bit)
                if (!(flags & (1 << bit)))
                    GUI_FillRect(x + place[bit][0] * cw, y + place[bit][1] * ch, x + place[bit][0] * cw + cw - 1,
                                 y + place[bit][1] * ch + ch - 1);
            return;
        }
        if (!s.empty()) text(s, x, y, x + w - 1, y + h - 1, font, grey);
    }

    // A gid not listed gives a single space. In the strings with \xFF the space also ends the
    // escape; a following C or E would be read as another hex digit.
    static std::string twoWaySample(int gid) {
        switch (gid) {
        case 0x201: return "ON";
        case 0x202: return "-28";
        case 0x203: return "16";
        case 0x204: return "DVD";
        case 0x205: return "DVD DIG";
        case 0x206: return "\xFF CINEMA";
        case 0x207: return "\xFF ES";
        case 0x208: return "48 K";
        case 0x20A: return "ON";
        case 0x20B: return "-36";
        case 0x20C: return "OFF";
        case 0x20D: return "0";
        case 0x20E: return "LD";
        case 0x20F: return "FM";
        case 0x210: return "89.00 M";
        default: return " ";
        }
    }

    void items(std::uint32_t page, const std::string& moduleName, int pageIndex, int pageCount) {
        // Items are drawn in list order, so a later one covers an earlier one where they overlap.
        // Types 0x30 and 0x70 are read with the same record layout; other types are passed over.
        for (std::uint32_t it : img_.pageItems(page)) {
            const std::uint8_t t = img_.type(it);
            if (t == 0x30 || t == 0x70)
                button(it);
            else if (t == 0x2C)
                status(it, moduleName, pageIndex, pageCount);
        }
    }

    // The firm key `id` of a page or of its module, if any.
    std::uint32_t firmKey(std::uint32_t module, std::uint32_t page, int id) const {
        // The page's own keys are searched before the module's, so a page can override a key of
        // its module. The id is the low seven bits of the first byte; the top bit is masked off.
        if (page)
            for (std::uint32_t k : img_.pageKeys(page))
                if ((img_.u8(k) & 0x7F) == id) return k;
        if (module)
            for (std::uint32_t k : img_.moduleKeys(module))
                if (img_.type(k) == 0x34 && (img_.u8(k) & 0x7F) == id) return k;
        return 0;
    }

    void draw(std::uint32_t areaModule, std::uint32_t areaPage, std::uint32_t userModule, std::uint32_t userPage) {
        GUI_SetBkColor(0xFFFFFF);
        GUI_Clear();
        // User area: cleared, the two middle firm-key fields dark, then its items.
        GUI_SetColor(0x555555);
        // The fields are 24 columns wide and end next to the separator columns 24, 49 and 74.
        GUI_FillRect(25, 150, 48, 160);
        GUI_FillRect(50, 150, 73, 160);
        if (areaPage) {
            const auto pages = img_.pages(areaModule);
            // Works out the numbers for the page counter in the area. Under a user page they
            // describe that page within its own module, so the third of five gives "3/5"; an area
            // shown alone counts its own pages.
            int index = 1;
            int count = static_cast<int>(pages.size());
            if (userModule) {
                const auto up = img_.pages(userModule);
                count = static_cast<int>(up.size());
                for (std::size_t i = 0; i < up.size(); ++i)
                    if (up[i] == userPage) index = static_cast<int>(i) + 1;
            } else {
                for (std::size_t i = 0; i < pages.size(); ++i)
                    if (pages[i] == areaPage) index = static_cast<int>(i) + 1;
            }
            items(areaPage, "Device", index, count);
        }
        // Drawn after the area, so user items cover area items where both claim the same pixels.
        if (userPage) items(userPage, "Device", 1, 1);
        GUI_SetColor(0xFFFFFF);
        GUI_SetPenSize(1);
        // Separators follow the items, which could otherwise paint over them.
        for (int x : {24, 49, 74}) GUI_DrawVLine(x, 150, 160);
        // The area's key wins over the user page's. If the area has the key but without a label,
        // the strip field is left as it is and the user's key is not consulted.
        for (int id : {5, 6}) {
            std::uint32_t k = firmKey(areaModule, areaPage, id);
            if (!k) k = firmKey(userModule, userPage, id);
            if (!k) continue;
            const std::uint32_t l = img_.u32(k, cf::CfFirmKeyRecord::kLabel);
            if (!l) continue;
            const int x0 = id == 5 ? 25 : 50, x1 = id == 5 ? 48 : 73;
            GUI_SetColor(0x555555);
            // Fills the field again, since items may have been drawn over it in the meantime.
            GUI_FillRect(x0, 150, x1, 160);
            text(img_.label(l), x0, 150, x1, 160, 0, 3);
        }
    }

private:
    const ImageReader& img_;
};

using Frame = std::vector<std::uint8_t>;  // grey levels, rows top first

Frame grabFrame() {
    // CopyFrame fills the whole buffer, one byte per pixel, so it must have its full size
    // beforehand.
    Frame f(static_cast<std::size_t>(tw4800::gui::kWidth * tw4800::gui::kHeight));
    tw4800::gui::CopyFrame(f.data());
    return f;
}

// A grey picture of width w (levels 0-3) as a PNG of 2-bit greys, each pixel scale x scale.
bool writePng(const std::filesystem::path& path, const Frame& frame, int fw, int scale) {
    // The height follows from the frame's size, so the frame must consist of whole rows of fw
    // pixels.
    const int fh = static_cast<int>(frame.size()) / fw;
    const int w = fw * scale, h = fh * scale;
    // Four pixels per byte, rounded up: 5 pixels take 2 bytes.
    const int row = (w + 3) / 4;
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // PNG expects a filter type byte in front of each row.
        raw.push_back(0);  // no filter
        std::vector<std::uint8_t> line(static_cast<std::size_t>(row), 0);
        // Each output pixel takes the source pixel at x / scale, y / scale. The levels are OR-ed
        // into zeroed bytes, first pixel highest; a level above 3 would spill into its neighbour.
        for (int x = 0; x < w; ++x)
            line[static_cast<std::size_t>(x / 4)] |=
                static_cast<std::uint8_t>(frame[static_cast<std::size_t>((y / scale) * fw + x / scale)] << (6 - 2 * (x % 4)));
        raw.insert(raw.end(), line.begin(), line.end());
    }
    // zlen goes in as the capacity and comes back as the compressed length, so the buffer is cut
    // to it afterwards.
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    z.resize(zlen);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& body) {
        auto be32 = [&](std::uint32_t v) {
            for (int i = 3; i >= 0; --i) png.push_back(static_cast<char>(v >> (8 * i)));
        };
        // A chunk's length counts the body alone, whereas its checksum covers the type and the
        // body. Both are stored with the highest byte first.
        be32(static_cast<std::uint32_t>(body.size()));
        std::string t(type, 4);
        t.append(body.begin(), body.end());
        png += t;
        be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(t.data()), static_cast<uInt>(t.size()))));
    };
    std::vector<std::uint8_t> ihdr = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0};  // 2-bit greyscale
    // Only the low two bytes of each four-byte dimension are filled in, so width and height must
    // stay below 65536.
    ihdr[2] = static_cast<std::uint8_t>(w >> 8);
    ihdr[3] = static_cast<std::uint8_t>(w);
    ihdr[6] = static_cast<std::uint8_t>(h >> 8);
    ihdr[7] = static_cast<std::uint8_t>(h);
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return tw4800::paths::writeFileAtomic(path, png);
}

std::string fileName(const char* kind, std::size_t module, const std::string& name, std::size_t page) {
    // The module number is padded to two digits so that files sort in image order, as in
    // "page-03-PROGMODE-2.png".
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s-%02zu-%s-%zu.png", kind, module, name.c_str(), page);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    // An error here is not reported at once: if the folder is unusable, the writes below fail and
    // are counted.
    std::filesystem::create_directories(out, ec);

    tw4800::kernel::SetClock(tw4800::kernel::Clock::Virtual);
    OS_InitKern();
    GUI_Init();

    int written = 0, failed = 0;
    try {
        ImageReader img(tw4800::sysimage::data(), tw4800::sysimage::size());
        Screen screen(img);
        const auto pageModules = img.chain(cf::CfRootRecord::kSysPageModule);
        const auto areaModules = img.chain(cf::CfRootRecord::kSysAreaModule);
        auto nameOf = [&](std::uint32_t m) { return img.label(img.u32(m, cf::CfModuleRecord::kName)); };
        // Returns the first area module of that name, or 0, which draw() takes as no area.
        auto areaNamed = [&](const std::string& n) -> std::uint32_t {
            for (std::uint32_t a : areaModules)
                if (nameOf(a) == n) return a;
            return 0;
        };
        std::vector<Frame> frames;
        // Saves whatever the frame buffer holds, so it has to follow its draw() directly. The
        // frame is kept even when writing fails, so the overview sheet still shows it.
        auto save = [&](const std::string& file) {
            frames.push_back(grabFrame());
            if (writePng(out / file, frames.back(), tw4800::gui::kWidth, kScale)) {
                ++written;
            } else {
                std::fprintf(stderr, "cannot write %s\n", (out / file).c_str());
                ++failed;
            }
        };

        // Each system area page alone, over an empty user area.
        for (std::size_t m = 0; m < areaModules.size(); ++m) {
            const auto pages = img.pages(areaModules[m]);
            for (std::size_t p = 0; p < pages.size(); ++p) {
                screen.draw(areaModules[m], pages[p], 0, 0);
                save(fileName("area", m + 1, nameOf(areaModules[m]), p + 1));
            }
        }
        // Each system page under the system area its mode shows with it.
        for (std::size_t m = 0; m < pageModules.size(); ++m) {
            const std::string name = nameOf(pageModules[m]);
            const auto pages = img.pages(pageModules[m]);
            for (std::size_t p = 0; p < pages.size(); ++p) {
                // By default a page goes with the area module of the same name and the same page
                // number; the exceptions follow. Page numbers here start at 1.
                std::string area = name;
                std::size_t areaPage = p + 1;
                if (name == "CALIBRATIONMODE") area = "MESSAGES";
                if (name == "LABELMODE") areaPage = p == 0 ? 1 : 3;
                // The table has five entries, so PROGMODE may have at most five pages. Its second
                // page, p = 1, goes with area page 3.
                if (name == "PROGMODE") areaPage = std::vector<std::size_t>{1, 3, 6, 7, 8}[p];
                if (name == "EXTRA") {
                    area = "PROGMODE";
                    areaPage = 6;
                }
                const std::uint32_t a = areaNamed(area);
                const auto ap = a ? img.pages(a) : std::vector<std::uint32_t>{};
                // A page number past the end falls back to the last area page: 4 of 2 pages gives
                // ap[1]. Without a matching area the pointer is 0 and the user page is drawn
                // alone.
                const std::uint32_t apage = ap.empty() ? 0 : ap[std::min(areaPage, ap.size()) - 1];
                screen.draw(a, apage, pageModules[m], pages[p]);
                save(fileName("page", m + 1, name, p + 1));
            }
        }

        // All screens side by side, eight to a row, on a dark background.
        const int cols = 8, gap = 4, fw = tw4800::gui::kWidth, fh = tw4800::gui::kHeight;
        // Rounds up, so a partly filled last row still gets its space: 17 screens need 3 rows.
        const int rows = (static_cast<int>(frames.size()) + cols - 1) / cols;
        const int sw = cols * (fw + gap) + gap, sh = rows * (fh + gap) + gap;
        Frame sheet(static_cast<std::size_t>(sw * sh), 1);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Screen i = 9 lands in column 1 of row 1. The extra gap added in front gives the
            // sheet a border on the left and top as wide as the spacing.
            const int ox = gap + static_cast<int>(i % cols) * (fw + gap), oy = gap + static_cast<int>(i / cols) * (fh + gap);
            for (int y = 0; y < fh; ++y)
                for (int x = 0; x < fw; ++x)
                    sheet[static_cast<std::size_t>((oy + y) * sw + ox + x)] = frames[i][static_cast<std::size_t>(y * fw + x)];
        }
        if (!writePng(out / "overview.png", sheet, sw, 1)) ++failed;
        if (screen.refused) {
            std::fprintf(stderr, "%d picture streams refused by the GUI kit\n", screen.refused);
            ++failed;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        ++failed;
    }
    // Stands after the try block so that the kernel is also stopped when reading the image threw
    // an exception.
    tw4800::kernel::Stop();
    std::printf("%d screens written to %s\n", written, out.c_str());
    return failed ? 1 : 0;
}
