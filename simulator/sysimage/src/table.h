// The content of the built-in system image as a declarative table: modules in list order,
// their pages, the items of each page in drawing order, and the module and page keys.
//
// The generator lays this table out as a CF image; pictures are named by what they show and
// drawn by pictures.cpp. Two items that name the same picture at the same size share one
// bitmap record. Button faces carry no text: the firmware draws every button's label centred
// over its picture in the device font, so the buttons of one size share their two faces.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw4800::sysimage {

// What a picture shows. The drawing code gives each kind its look.
enum class Art : std::uint8_t {
    None,
    Button,        // raised button face with its text (variant: 0 normal, 1 pressed, 2 disabled)
    Arrow,         // arrow button of the setup pages (variant: 0 left, 1 right, 2 up, 3 down; +4 pressed)
    ValueFrame,    // frame behind a settings value (variant: 0 plain, 1 small)
    Volume,        // beep volume bars (variant: level 0 to 3)
    Battery,       // battery gauge (variant: level 0 to 4)
    Title,         // title bar of a mode with its text
    Icon,          // message icon (variant: an IconKind)
    Panel,         // text panel, centred lines (variant: 0 plain, 1 pressed, 2 framed)
    MessageFrame,  // frame of a message field (variant: 0 plain, 1 with a caret box)
    Keyboard,      // label keyboard (variant: keyboard page 2 to 7)
    ChannelGrid,   // loudspeaker layout of the two-way channel field
    Calibration,   // calibration screen text (variant: step 1 to 4)
    Logo,          // product logo of the version page
    Symbol,        // small symbol button (variant: a SymbolKind; +16 pressed)
};

enum class IconKind : int { Battery, Memory, Question, Warning, NoConfig, Info };
enum class SymbolKind : int { Up, Down, Delete, Minus, Plus, Record, Play };

struct Picture {
    Art art = Art::None;
    std::string text;
    int variant = 0;

    explicit operator bool() const { return art != Art::None; }
    auto operator<=>(const Picture&) const = default;
};

enum class ItemKind : std::uint8_t { Button, Grid, Status, FirmKey, HardKey };

struct Action {
    enum class Kind : std::uint8_t { None, Delay, Beep };
    Kind kind = Kind::None;
    std::uint16_t delayMs = 0;
    std::uint16_t frequency = 0;
    std::uint8_t duration = 0;  // beep duration in tenths of a second
    std::uint8_t volume = 0;
};

struct Item {
    ItemKind kind = ItemKind::Button;
    std::uint8_t x = 0, y = 0, w = 0, h = 0;
    std::optional<std::string> label;
    std::uint16_t gid = 0;  // 0: the item has no gid
    Picture normal;
    Picture pressed;
    std::uint8_t statusId = 0;
    std::vector<Picture> statusPictures;
    std::uint8_t keyId = 0;  // keys: key code 1 to 18
    Action action;
    std::uint8_t font = 0;     // 0 the 11-pixel, 1 the 16-pixel, 2 the 20-pixel font
    std::uint8_t colours = 0;  // bits 7-6 normal, 5-4 text, 3-2 pressed, 1-0 pressed text
};

struct Page {
    std::vector<Item> items;
    std::vector<Item> firmKeys;
};

struct Module {
    std::string name;
    std::uint8_t kind = 1;  // 1 system page, 226 system area, 4 home
    std::vector<Page> pages;
    std::vector<Item> keys;
};

struct SystemTable {
    std::vector<Module> sysPage;
    std::vector<Module> sysArea;
    std::vector<Module> home;
};

// The one table of the system image.
const SystemTable& systemTable();

}  // namespace tw4800::sysimage
