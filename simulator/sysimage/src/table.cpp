// The built-in system image, module by module. Positions are x, y, width, height in LCD
// pixels; items stand in drawing order.
#include "table.h"

#include <utility>

namespace tw4800::sysimage {
namespace {

// Packs four 2-bit greys into a byte, the normal ground in the top bits: greys(1, 3, 0, 3) becomes
// 01 11 00 11, which is 0x73. An argument outside 0 to 3 would spill into the neighbouring bits.
constexpr std::uint8_t greys(int normal, int text, int pressed, int pressedText) {
    return static_cast<std::uint8_t>(normal << 6 | text << 4 | pressed << 2 | pressedText);
}
// Grey 0 black, 1 dark grey, 2 light grey, 3 white.
constexpr std::uint8_t kUserGreys = greys(3, 0, 0, 3);   // page content: black on white, pressed inverted
constexpr std::uint8_t kBarGreys = greys(0, 3, 0, 3);    // top row: white on black
constexpr std::uint8_t kInfoGreys = greys(3, 0, 3, 0);   // second row: black on white
constexpr std::uint8_t kStripGreys = greys(1, 3, 0, 3);  // firm-key strip: white on dark grey

constexpr std::uint16_t kInert = 0x001;  // gid no mode reacts to

// Coordinates are cut to a byte, so they have to stay within 0 to 255. The gid keeps the Item's
// default; blank() and the helpers built on it set the inert one.
Item box(int x, int y, int w, int h) {
    Item it;
    it.x = static_cast<std::uint8_t>(x);
    it.y = static_cast<std::uint8_t>(y);
    it.w = static_cast<std::uint8_t>(w);
    it.h = static_cast<std::uint8_t>(h);
    it.colours = kUserGreys;
    return it;
}

Picture art(Art a, std::string text = {}, int variant = 0) { return Picture{a, std::move(text), variant}; }

// A field that shows nothing and fills its place.
Item blank(int x, int y, int w, int h, std::uint8_t colours = kUserGreys) {
    Item it = box(x, y, w, h);
    it.gid = kInert;
    it.colours = colours;
    return it;
}

// A fixed text drawn by the firmware in the item's greys.
Item text(int x, int y, int w, int h, std::string label, std::uint8_t colours = kUserGreys, int font = 0) {
    Item it = blank(x, y, w, h, colours);
    it.label = std::move(label);
    it.font = static_cast<std::uint8_t>(font);
    return it;
}

// A picture that cannot be pressed.
Item picture(int x, int y, int w, int h, Picture p) {
    Item it = blank(x, y, w, h);
    it.normal = std::move(p);
    return it;
}

// A picture with a pressed form; gid 0 leaves it without gid and action list.
Item pressable(int x, int y, int w, int h, Picture normal, Picture pressed, std::uint16_t gid = 0) {
    Item it = box(x, y, w, h);
    it.normal = std::move(normal);
    it.pressed = std::move(pressed);
    it.gid = gid;
    return it;
}

// A labelled button drawn as a raised face.
Item face(int x, int y, int w, int h, const std::string& label, std::uint16_t gid = 0) {
    // The pictures hold the face alone, raised (0) and pressed (1). The label is a field of its
    // own in box()'s kUserGreys: black on the raised face, white on the black pressed one.
    Item it = pressable(x, y, w, h, art(Art::Button, {}, 0), art(Art::Button, {}, 1), gid);
    it.label = label;
    return it;
}

// A labelled button shown greyed out, with no pressed form: nothing happens on it.
Item greyed(int x, int y, int w, int h, const std::string& label) {
    Item it = picture(x, y, w, h, art(Art::Button, {}, 2));
    it.label = label;
    // Normal and pressed are the same light grey on white, and picture() supplies the inert gid.
    it.colours = greys(3, 2, 3, 2);
    return it;
}

// Fields may share a status id and differ by gid, as id 27 does on both BRANDMODE pages and id 29
// on the two-way pages. The date and time fields pass no pictures.
Item status(int x, int y, int w, int h, int id, std::uint16_t gid, std::vector<Picture> pictures = {},
            std::uint8_t colours = kUserGreys, int font = 0) {
    Item it = box(x, y, w, h);
    it.kind = ItemKind::Status;
    it.statusId = static_cast<std::uint8_t>(id);
    it.gid = gid;
    it.statusPictures = std::move(pictures);
    it.colours = colours;
    it.font = static_cast<std::uint8_t>(font);
    return it;
}

// For a status field whose frame looks alike in every state: each state gets its own copy of the
// picture.
std::vector<Picture> repeat(const Picture& p, int n) { return std::vector<Picture>(static_cast<std::size_t>(n), p); }

// Picture i has variant i, so the position in the list is the level. levels(Art::Battery, 5) gives
// 0 to 4 filled cells, levels(Art::Volume, 4) the crossed-out speaker and then one to three bars.
std::vector<Picture> levels(Art a, int n) {
    std::vector<Picture> out;
    for (int i = 0; i < n; ++i) out.push_back(art(a, {}, i));
    return out;
}

// Keys have no place on the LCD, so the box is left unset. A missing label (nullopt) is kept apart
// from an empty one.
Item key(ItemKind kind, int id, std::optional<std::string> label, std::uint16_t gid) {
    Item it;
    it.kind = kind;
    it.keyId = static_cast<std::uint8_t>(id);
    it.label = std::move(label);
    it.gid = gid;
    return it;
}
// This label is separate from the word that strip() or okField() draws at the bottom of the LCD,
// so a change of wording has to be made in both places.
Item firm(int id, std::string label, std::uint16_t gid) { return key(ItemKind::FirmKey, id, std::move(label), gid); }
Item firm(int id, std::uint16_t gid) { return key(ItemKind::FirmKey, id, std::nullopt, gid); }
Item hard(int id, std::uint16_t gid) { return key(ItemKind::HardKey, id, std::nullopt, gid); }

Action delay(int ms) {
    Action a;
    a.kind = Action::Kind::Delay;
    a.delayMs = static_cast<std::uint16_t>(ms);
    return a;
}
// The frequency has 16 bits, duration and volume only 8, so those two may not exceed 255.
Action beep(int frequency, int duration, int volume) {
    Action a;
    a.kind = Action::Kind::Beep;
    a.frequency = static_cast<std::uint16_t>(frequency);
    a.duration = static_cast<std::uint8_t>(duration);
    a.volume = static_cast<std::uint8_t>(volume);
    return a;
}
// Works on its own copy of the item. Setting the gid to 0 also removes the inert gid that text()
// gives, so the action is what the item carries.
Item playing(Item it, Action a) {
    it.gid = 0;
    it.action = a;
    return it;
}

// ---- pieces shared by many pages -----------------------------------------------------------

std::vector<Item> backlightKeys() { return {hard(1, 0x405), hard(2, 0x403), hard(3, 0x404)}; }

// base is a copy that grows in argument order, so the extra keys follow the shared ones. Nothing
// is replaced: a key id given twice would stand in the list twice.
template <typename... More>
std::vector<Item> keys(std::vector<Item> base, More... more) {
    (base.push_back(more), ...);
    return base;
}

// The three fields of the top row share 100 pixels without a hole: 0 to 51, 52 to 59 and 60 to 99.
// titleBar() covers the same area in one piece and can stand in for them.
Item dateField() { return status(0, 0, 52, 10, 2, 0x101, {}, kBarGreys); }
Item timeGap() { return blank(52, 0, 8, 10, kBarGreys); }
Item timeField() { return status(60, 0, 40, 10, 1, 0x100, {}, kBarGreys); }
Item titleBar(const std::string& title) { return picture(0, 0, 100, 10, art(Art::Title, title)); }
// The second row splits at x 22 and 77 (22 + 55 + 23 = 100). It starts at y 11, which leaves row
// 10 free under the top row. noPageNumber() fills the same box to keep the row closed.
Item pageNumber() { return status(0, 11, 22, 10, 19, 0x103, {}, kInfoGreys); }
Item noPageNumber() { return blank(0, 11, 22, 10, kInfoGreys); }
Item moduleName(std::uint16_t gid) { return status(22, 11, 55, 10, 20, gid, {}, kInfoGreys); }
Item fixedName(const std::string& name) { return text(22, 11, 55, 10, name, kInfoGreys); }
Item battery() { return status(77, 11, 23, 10, 7, 0x102, levels(Art::Battery, 5), kInfoGreys); }

// Bottom strip: four fields under the firm keys 4 to 7; an empty text is a blank field.
std::vector<Item> strip(const std::string& k4, const std::string& k5, const std::string& k6, const std::string& k7) {
    // The fields are 24 wide with a free column after each of the first three, at 24, 49 and 74.
    // The last is 25 wide so that the strip ends at x 99.
    const int xs[4] = {0, 25, 50, 75};
    const int ws[4] = {24, 24, 24, 25};
    const std::string* texts[4] = {&k4, &k5, &k6, &k7};
    std::vector<Item> out;
    // An empty text still yields an item, so the dark grey ground is filled and the result has
    // four items in key order.
    for (int i = 0; i < 4; ++i)
        out.push_back(texts[i]->empty() ? blank(xs[i], 150, ws[i], 10, kStripGreys)
                                        : text(xs[i], 150, ws[i], 10, *texts[i], kStripGreys));
    return out;
}

// Parts are appended in the order given, which becomes the drawing order. The elements of an
// initializer list are const, so the items are copied.
std::vector<Item> join(std::initializer_list<std::vector<Item>> parts) {
    std::vector<Item> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Page page(std::vector<Item> items, std::vector<Item> firmKeys = {}) { return Page{std::move(items), std::move(firmKeys)}; }

Module module(std::string name, int kind, std::vector<Page> pages, std::vector<Item> moduleKeys = {}) {
    return Module{std::move(name), static_cast<std::uint8_t>(kind), std::move(pages), std::move(moduleKeys)};
}

// Every hard and firm key plays a short delay: the factory test sees each key work.
std::vector<Item> factoryKeys() {
    std::vector<Item> out;
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
        Item k = id >= 4 && id <= 7 ? firm(id, 0) : hard(id, 0);
        out.push_back(playing(k, delay(100)));
    }
    return out;
}

// The delays and the beep that a macro can record.
std::vector<Item> extraButtons() {
    // The buttons are 96 x 18 at a pitch of 26, from y 23 to 127. The last ends at row 144, clear
    // of the strip at 150. PROGMODE and EXTRA both show this list.
    auto wide = [](int y, const std::string& label, Action a) { return playing(face(2, y, 96, 18, label), a); };
    return {wide(23, "0.5 sec delay", delay(500)), wide(49, "1 sec delay", delay(1000)),
            wide(75, "5 sec delay", delay(5000)), wide(101, "20 sec delay", delay(20000)),
            wide(127, "beep", beep(500, 10, 50))};
}

Item icon(IconKind k) { return picture(30, 12, 41, 33, art(Art::Icon, {}, static_cast<int>(k))); }
Item panel(int x, int y, int w, int h, const std::string& t) { return picture(x, y, w, h, art(Art::Panel, t)); }
// The box is the second field of strip(), the one for firm key 5. The text itself is inert, so a
// page that uses it also needs a firm(5, ...) to give the key its gid.
Item okField(const std::string& t = "OK") { return text(25, 150, 24, 10, t, kStripGreys); }

Item arrow(int x, int y, int dir, std::uint16_t gid) {
    return pressable(x, y, 24, 26, art(Art::Arrow, {}, dir), art(Art::Arrow, {}, dir + 4), gid);
}
// A settings value in its frame; the 16-pixel font unless the value is too wide for it.
Item value(int x, int y, int id, std::uint16_t gid, int font = 1) {
    // 52 pixels at x 24 fit exactly between the left arrow at 0 to 23 and the right one at 76 to
    // 99.
    return status(x, y, 52, 22, id, gid, repeat(art(Art::ValueFrame), 4), kUserGreys, font);
}
Item symbol(int x, int y, int w, int h, SymbolKind k, std::uint16_t gid = 0) {
    // The 16 added for the pressed form must match the split in the drawing code.
    return pressable(x, y, w, h, art(Art::Symbol, {}, static_cast<int>(k)), art(Art::Symbol, {}, static_cast<int>(k) + 16), gid);
}
Item digit(int x, int y, const char* d, std::uint16_t gid) { return face(x, y, 30, 18, d, gid); }
Item keyboard(int n) {
    // n is the keyboard page, 2 to 7; another number makes drawPicture() throw. The 100 x 100 size
    // is what keyboardCellBox() assumes, and its boxes count from this corner, so cell 0 starts at
    // y 52 on the LCD.
    Item it = box(0, 50, 100, 100);
    it.kind = ItemKind::Grid;
    it.normal = art(Art::Keyboard, {}, n);
    it.gid = 0x904;
    return it;
}
Item twoWay(int x, int y, int w, int h, std::uint16_t gid) { return status(x, y, w, h, 29, gid); }

// ---- system-page modules ---------------------------------------------------------------------

std::vector<Module> systemPages() {
    // The page contents, kind 1, mostly between y 22 and 149. systemAreas() has a module of the
    // same name for each one except EXTRA, mainly for the rows above and the strip below. The
    // numbers of pages need not match: PROGMODE has five here and eight there.
    std::vector<Module> m;

    // The words OK and Cancel are inert text; the gids sit on firm keys 5 and 6, and OK has a
    // different one on each page that offers it (0x407, 0x408, 0x862, 0xA0F). The last three
    // messages have no key.
    m.push_back(module("MESSAGES", 1, {
        page({icon(IconKind::Battery), panel(0, 49, 100, 53, "Battery low.\nPlease replace\nthe batteries."), okField()},
             {firm(5, "OK", 0x407)}),
        page({icon(IconKind::Memory), panel(0, 49, 100, 63, "Memory full.\nNo more labels\nor codes can\nbe stored."), okField()},
             {firm(5, "OK", 0x408)}),
        page({icon(IconKind::Question),
              panel(0, 49, 100, 94, "Revert?\n\nAll labels, codes\nand macros made\non the remote\nwill be erased."),
              okField(), text(50, 150, 24, 10, "Cancel", kStripGreys)},
             {firm(5, "OK", 0x862), firm(6, "Cancel", 0x863)}),
        page({icon(IconKind::Warning), panel(0, 49, 100, 53, "Unknown code.\nPlease check\nthe number."), okField()},
             {firm(5, "OK", 0xA0F)}),
        page({icon(IconKind::NoConfig), panel(0, 49, 100, 53, "No configuration.\nPlease download\none from the PC.")}),
        page({panel(0, 49, 100, 37, "Please wait ...")}),
        page({icon(IconKind::Info), panel(0, 49, 100, 53, "This function\nis not available.")}),
    }));

    // One layout for both forms: without full, Macro and Learn are greyed in the same boxes and
    // carry the inert gid in place of 0x504 and 0x501. Use, Label and Setup stay the same.
    auto modeMenu = [](bool full) {
        Item macro = full ? face(52, 24, 46, 18, "Macro", 0x504) : greyed(52, 24, 46, 18, "Macro");
        Item learn = full ? face(2, 50, 46, 18, "Learn", 0x501) : greyed(2, 50, 46, 18, "Learn");
        return page({face(2, 24, 46, 18, "Use", 0x500), macro, learn, face(52, 50, 46, 18, "Label", 0x503),
                     face(2, 127, 46, 18, "Setup", 0x502)});
    };
    m.push_back(module("Mode", 1, {modeMenu(true), modeMenu(false), modeMenu(true)}));

    m.push_back(module("LEARNMODE", 1, {}));

    // The instruction is a pressable without gid that inverts while pressed. On the second page a
    // digit's gid is 0xA00 plus the digit, and 0xA0A is the delete key. Both pages show status 27,
    // first in the small font, then in the framed entry field. Firm keys 5 and 6 are given once
    // for the module instead of per page.
    m.push_back(module("BRANDMODE", 1, {
        page({pressable(0, 30, 100, 35, art(Art::Panel, "Enter the code\nof the brand\nfor the device:", 0),
                        art(Art::Panel, "Enter the code\nof the brand\nfor the device:", 1)),
              status(0, 66, 100, 12, 27, 0xA10, {}, kUserGreys, 0),
              panel(0, 79, 100, 37, "The code list\ncomes with\nthe remote."),
              face(52, 128, 46, 18, "Next", 0xA0E)}),
        page({status(2, 23, 96, 22, 27, 0xA0B, repeat(art(Art::MessageFrame, {}, 0), 4), kUserGreys, 1),
              digit(2, 49, "1", 0xA01), digit(35, 49, "2", 0xA02), digit(68, 49, "3", 0xA03),
              digit(2, 75, "4", 0xA04), digit(35, 75, "5", 0xA05), digit(68, 75, "6", 0xA06),
              digit(2, 101, "7", 0xA07), digit(35, 101, "8", 0xA08), digit(68, 101, "9", 0xA09),
              digit(2, 127, "0", 0xA00), symbol(52, 127, 46, 18, SymbolKind::Delete, 0xA0A)}),
    }, {firm(5, 0xA0C), firm(6, 0xA0D)}));

    {
        std::vector<Page> pages;
        pages.push_back(page({pressable(0, 51, 100, 45, art(Art::Panel, "Touch a button\nto give it\na new label.", 0),
                                        art(Art::Panel, "Touch a button\nto give it\na new label.", 1)),
                              face(52, 128, 46, 18, "Next", 0x905)}));
        // Keyboard n becomes the module's nth page, because the instruction pushed before the loop
        // is the first. Another page ahead of it would shift the two numberings apart.
        for (int n = 2; n <= 7; ++n) pages.push_back(page({keyboard(n)}));
        m.push_back(module("LABELMODE", 1, std::move(pages), backlightKeys()));
    }

    // The gids follow two patterns. On the first page the value comes first, then the right and
    // left arrow: LCD has 0x843, 0x844 and 0x845. On the date page the arrows come first: the
    // lowest row has 0x820 right, 0x821 left and 0x822 for the value. The time has 0x800, 0x801
    // and 0x803, and uses font 0 to fit its frame.
    m.push_back(module("SETUPMODE", 1, {
        page({text(0, 22, 100, 10, "LCD"), arrow(0, 33, 0, 0x845), arrow(76, 33, 1, 0x844), value(24, 35, 16, 0x843),
              text(0, 66, 100, 10, "Backlight"), arrow(0, 77, 0, 0x848), arrow(76, 77, 1, 0x847), value(24, 79, 21, 0x846),
              text(0, 112, 100, 10, "Beep volume"), arrow(0, 123, 0, 0x842), arrow(76, 123, 1, 0x841),
              status(37, 125, 27, 21, 22, 0x840, levels(Art::Volume, 4))}),
        page({text(0, 22, 100, 10, "Date"), arrow(0, 32, 0, 0x827), arrow(76, 32, 1, 0x826), value(24, 34, 25, 0x828),
              arrow(0, 59, 0, 0x824), arrow(76, 59, 1, 0x823), value(24, 61, 24, 0x825),
              arrow(0, 86, 0, 0x821), arrow(76, 86, 1, 0x820), value(24, 88, 23, 0x822),
              text(0, 113, 100, 10, "Time"), arrow(0, 124, 0, 0x801), arrow(76, 124, 1, 0x800), value(24, 126, 1, 0x803, 0)}),
        page({picture(2, 22, 95, 27, art(Art::Logo, "TW4800")), face(16, 50, 66, 18, "Calibrate", 0x509),
              status(1, 70, 98, 57, 28, 0x861), blank(0, 128, 100, 1), face(25, 131, 46, 18, "Revert", 0x860)}),
    }));

    // On the last page the Up and Down symbols overlap the right side of the step frame and follow
    // it in the list, so they are drawn over it. The buttons and symbols of that page have no gid.
    // Next and Start on the first two pages share 0xB00.
    m.push_back(module("PROGMODE", 1, {
        page({pressable(0, 30, 100, 59, art(Art::Panel, "Macro\n\nTouch the button\nthat shall play\nthe macro.", 0),
                        art(Art::Panel, "Macro\n\nTouch the button\nthat shall play\nthe macro.", 1)),
              face(52, 128, 46, 18, "Next", 0xB00)}),
        page({panel(0, 30, 100, 85, "Now go to the\ndevices and touch\nthe buttons in\nthe order the\nmacro shall play\nthem. Stop ends\nthe recording."),
              face(52, 128, 46, 18, "Start", 0xB00)}),
        page(extraButtons()),
        page({panel(0, 30, 100, 96, "Save the macro?\n\nOK keeps the\nrecorded steps,\nCancel drops\nthem.")}),
        page({picture(2, 23, 96, 41, art(Art::MessageFrame, {}, 1)),
              symbol(81, 23, 17, 21, SymbolKind::Up), symbol(81, 43, 17, 21, SymbolKind::Down),
              face(2, 75, 46, 22, "Link"), symbol(63, 75, 22, 18, SymbolKind::Record),
              text(61, 95, 27, 8, "Move"),
              face(2, 101, 46, 22, "Beep"), symbol(63, 105, 22, 18, SymbolKind::Play),
              face(2, 127, 46, 22, "Delay"), symbol(51, 132, 22, 15, SymbolKind::Minus),
              symbol(75, 132, 22, 15, SymbolKind::Plus)}),
    }));

    m.push_back(module("USEMODE", 1, {}));

    m.push_back(module("FACTORYMODE", 1, {page({playing(text(36, 58, 28, 44, "A", kUserGreys, 2), delay(100))})},
                       factoryKeys()));

    m.push_back(module("EXTRA", 1, {page(extraButtons())}));

    m.push_back(module("TIMERMODE", 1, {}));

    // Both target pages give the same instruction; the firmware draws the target itself.
    auto calibration = [](int step) { return picture(0, 50, 100, 65, art(Art::Calibration, {}, step)); };
    // The first two pages are the same picture with Cancel on firm key 5. Step 3 is the success
    // text, and 4 falls into the drawing's last branch, the failure text.
    m.push_back(module("CALIBRATIONMODE", 1, {
        page({calibration(1), okField("Cancel")}, {firm(5, "Cancel", 0xD00)}),
        page({calibration(1), okField("Cancel")}, {firm(5, "Cancel", 0xD00)}),
        page({calibration(3)}),
        page({calibration(4)}),
    }));

    // The values share status id 29, so the gid tells them apart: 0x201 to 0x209 over both pages
    // and 0x211 for the channel grid. The numbers between, 0x20A to 0x210, belong to
    // TWOWAYMULTIMODE, so a new field needs one outside this range.
    m.push_back(module("TWOWAYMODE", 1, {
        page({twoWay(55, 22, 44, 14, 0x201), text(1, 23, 50, 10, "Power"),
              twoWay(55, 37, 44, 14, 0x202), text(1, 39, 50, 10, "Vol."),
              twoWay(55, 52, 44, 14, 0x203), text(1, 55, 50, 10, "Sleep"),
              text(1, 83, 98, 10, "Video In"), twoWay(1, 94, 98, 14, 0x204),
              text(1, 109, 98, 10, "Audio In"), twoWay(1, 120, 98, 14, 0x205),
              twoWay(1, 135, 98, 14, 0x209)}),
        page({text(1, 22, 98, 10, "Surr. Mode"), twoWay(1, 33, 97, 15, 0x206),
              text(1, 49, 98, 10, "Format"), twoWay(1, 60, 97, 15, 0x207),
              text(1, 76, 98, 10, "fs"), twoWay(1, 87, 97, 15, 0x208),
              text(1, 104, 98, 10, "CH Status"),
              status(18, 115, 60, 33, 29, 0x211, repeat(art(Art::ChannelGrid), 4))}),
    }, {firm(5, "RTN", 0x500), firm(6, "Multi", 0xC00)}));

    // Firm key 6 links the pair: Multi with 0xC00 on the main module, Main with 0xC01 here. RTN
    // carries 0x500, the gid of the Use button in the Mode menu.
    m.push_back(module("TWOWAYMULTIMODE", 1, {
        page({twoWay(55, 22, 44, 14, 0x20A), text(1, 23, 50, 10, "Multi"),
              twoWay(55, 37, 44, 14, 0x20B), text(1, 39, 50, 10, "Vol."),
              twoWay(55, 52, 44, 14, 0x20C), text(1, 55, 50, 10, "MR SK"),
              twoWay(55, 67, 44, 14, 0x20D), text(1, 70, 50, 10, "Sleep"),
              text(1, 83, 98, 10, "Video In"), twoWay(1, 94, 98, 14, 0x20E),
              text(1, 109, 98, 10, "Audio In"), twoWay(1, 120, 98, 14, 0x20F),
              twoWay(1, 135, 98, 14, 0x210)}),
    }, {firm(5, "RTN", 0x500), firm(6, "Main", 0xC01)}));

    return m;
}

// ---- system-area modules ---------------------------------------------------------------------

std::vector<Module> systemAreas() {
    std::vector<Module> m;
    const std::string none;

    // The two pages differ in Home alone, which takes both the word in the strip and firm key 7.
    // Mode stands on the pages and again in the module keys.
    m.push_back(module("USEMODE", 226, {
        page(join({{dateField(), timeGap(), timeField(), pageNumber(), moduleName(0x104), battery()},
                   strip("Mode", none, none, "Home")}),
             {firm(4, "Mode", 0x400), firm(7, "Home", 0x401)}),
        page(join({{dateField(), timeGap(), timeField(), pageNumber(), moduleName(0x104), battery()},
                   strip("Mode", none, none, none)}),
             {firm(4, "Mode", 0x400)}),
    }, keys(backlightKeys(), firm(4, "Mode", 0x400))));

    m.push_back(module("Mode", 226, {
        page(join({{dateField(), timeGap(), timeField(), noPageNumber(), fixedName("Mode"), battery()},
                   strip(none, none, none, none)})),
    }, backlightKeys()));

    {
        // done switches the word Done and firm key 4 together, so a page cannot have one without
        // the other. The LEARNING ... page is the one that has neither.
        auto learnPage = [&](const std::string& banner, bool done) {
            return page(join({{titleBar(banner), pageNumber(), moduleName(0x104), battery()},
                              strip(done ? "Done" : none, none, none, none)}),
                        done ? std::vector<Item>{firm(4, "Done", 0x700)} : std::vector<Item>{});
        };
        m.push_back(module("LEARNMODE", 226, {learnPage("LEARN", true),
                                              learnPage("LEARNING ...", false),
                                              learnPage("CODE STORED", true),
                                              learnPage("LEARNING FAILED", true)},
                           backlightKeys()));
    }

    m.push_back(module("BRANDMODE", 226, {
        page(join({{titleBar("BRAND"), noPageNumber(), moduleName(0x106), battery()}, strip(none, none, "Cancel", none)}),
             {firm(6, "Cancel", 0xA0D)}),
        page(join({{titleBar("BRAND"), noPageNumber(), moduleName(0x106), battery()}, strip(none, "OK", "Cancel", none)}),
             {firm(5, "OK", 0xA0C), firm(6, "Cancel", 0xA0D)}),
    }, backlightKeys()));

    {
        // The page number is 27 wide here instead of 22 and the name 50 instead of 55, so the row
        // still meets the battery at x 77.
        auto labelTop = [](const std::string& banner) {
            return std::vector<Item>{titleBar(banner), status(0, 11, 27, 10, 19, 0x103, {}, kInfoGreys),
                                     status(27, 11, 50, 10, 20, 0x106, {}, kInfoGreys), battery()};
        };
        // The edit page's entry field covers y 23 to 44, above the keyboard grid that starts at
        // 50. Firm key 7 is given twice: as Del with 0x901 on the edit page, and without a label
        // as 0x401 on the module.
        m.push_back(module("LABELMODE", 226, {
            page(join({{titleBar("LABEL"), noPageNumber(), moduleName(0x106), battery()}, strip(none, none, "Cancel", none)}),
                 {firm(6, "Cancel", 0x902)}),
            page(join({labelTop("LABEL: SELECT"), strip("Done", none, none, none)}), {firm(4, "Done", 0x906)}),
            page(join({labelTop("LABEL: EDIT"),
                       {status(2, 23, 96, 22, 27, 0x900, repeat(art(Art::MessageFrame, {}, 0), 4), kUserGreys, 1)},
                       strip("Space", "OK", "Cancel", "Del")}),
                 {firm(4, "Space", 0x907), firm(5, "OK", 0x903), firm(6, "Cancel", 0x902), firm(7, "Del", 0x901)}),
        }, keys(backlightKeys(), firm(7, 0x401))));
    }

    m.push_back(module("SETUPMODE", 226, {
        page(join({{dateField(), timeGap(), timeField(), pageNumber(), fixedName("Setup"), battery()},
                   strip("Mode", none, none, none)})),
    }, keys(backlightKeys(), firm(4, "Mode", 0x400))));

    {
        auto top = [](const std::string& banner, bool number, std::uint16_t nameGid) {
            std::vector<Item> out{titleBar(banner)};
            if (number) out.push_back(pageNumber()); else out.push_back(noPageNumber());
            out.push_back(moduleName(nameGid));
            out.push_back(battery());
            return out;
        };
        // The order of the push_back calls fixes the page order, so a page put in between shifts
        // those after it. The gids are the same on each page that has the key: Cancel 0xB01, OK
        // 0xB02, Extra 0xB03, Stop 0xB04.
        std::vector<Page> pages;
        pages.push_back(page(join({top("MACRO", false, 0x106), strip(none, none, "Cancel", none)}), {firm(6, "Cancel", 0xB01)}));
        pages.push_back(page(join({{titleBar("MACRO: SELECT"), noPageNumber(), pageNumber(), moduleName(0x106), battery()},
                                   strip(none, none, none, none)})));
        pages.push_back(page(join({top("MACRO", false, 0x106), strip(none, none, "Cancel", none)}), {firm(6, "Cancel", 0xB01)}));
        pages.push_back(page(join({{titleBar("MACRO"), pageNumber(), moduleName(0x104), battery()},
                                   strip("Stop", none, none, "Extra")}),
                             {firm(4, "Stop", 0xB04), firm(7, "Extra", 0xB03)}));
        pages.push_back(page(join({{titleBar("RECORDING"), pageNumber(), moduleName(0x104), battery()},
                                   strip("Stop", none, none, "Home")}),
                             {firm(4, "Stop", 0xB04), firm(7, "Home", 0x401)}));
        pages.push_back(page(join({{titleBar("RECORDING"), noPageNumber(), fixedName("EXTRA"), battery()},
                                   strip("Stop", none, none, "Home")}),
                             {firm(4, "Stop", 0xB04), firm(7, "Home", 0x401)}));
        pages.push_back(page(join({top("MACRO", false, 0x106), strip(none, "OK", "Cancel", none)}),
                             {firm(5, "OK", 0xB02), firm(6, "Cancel", 0xB01)}));
        pages.push_back(page(join({{titleBar("NOT RECORDED"), pageNumber(), moduleName(0x104), battery()},
                                   strip("Stop", none, none, "Home")}),
                             {firm(4, "Stop", 0xB04), firm(7, "Home", 0x401)}));
        m.push_back(module("PROGMODE", 226, std::move(pages), backlightKeys()));
    }

    // One text of 21 rows covers both top rows and one blank the whole strip, so there is no date,
    // name or battery field. The keys are the same list as in the kind 1 module.
    m.push_back(module("FACTORYMODE", 226, {page({text(0, 0, 100, 21, "FACTORY", kBarGreys, 1), blank(0, 150, 100, 10, kStripGreys)})},
                       factoryKeys()));

    // The strip is blank here, while the kind 1 pages put their OK and Cancel in the same rows. Of
    // the three backlight keys this module has hard key 1 alone.
    m.push_back(module("MESSAGES", 226, {page(strip(none, none, none, none))}, {hard(1, 0x405)}));

    m.push_back(module("TIMERMODE", 226, {}));

    m.push_back(module("CALIBRATIONMODE", 226, {}, backlightKeys()));

    // Home has gid 0x402 here and in TWOWAYMULTIMODE, not the 0x401 used elsewhere. Mode and Home
    // stand on the page and on the module, so a new gid has to be entered twice; RTN and Multi
    // repeat the module keys of the kind 1 TWOWAYMODE.
    m.push_back(module("TWOWAYMODE", 226, {
        page(join({{dateField(), timeGap(), timeField(), pageNumber(), fixedName("Status"), battery()},
                   strip("Mode", "RTN", "Multi", "Home")}),
             {firm(4, "Mode", 0x400), firm(5, "RTN", 0x500), firm(6, "Multi", 0xC00), firm(7, "Home", 0x402)}),
    }, keys(backlightKeys(), firm(4, "Mode", 0x400), firm(7, "Home", 0x402))));

    m.push_back(module("TWOWAYMULTIMODE", 226, {
        page(join({{dateField(), timeGap(), timeField(), pageNumber(), fixedName("Multi"), battery()},
                   strip("Mode", "RTN", "Main", "Home")}),
             {firm(4, "Mode", 0x400), firm(5, "RTN", 0x500), firm(6, "Main", 0xC01), firm(7, "Home", 0x402)}),
    }, keys(backlightKeys(), firm(4, "Mode", 0x400), firm(7, "Home", 0x402))));

    return m;
}

std::vector<Module> homeModules() {
    // A single module without pages that supplies keys alone. Firm key 7 has the gid 0x401 but no
    // label.
    return {module("Device", 4, {}, keys(backlightKeys(), firm(4, "Mode", 0x400), firm(7, 0x401)))};
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference can be held; C++ makes
// the initialisation of a local static thread-safe. The three lists must follow the member order
// of SystemTable.
const SystemTable& systemTable() {
    static const SystemTable table{systemPages(), systemAreas(), homeModules()};
    return table;
}

}  // namespace tw4800::sysimage
