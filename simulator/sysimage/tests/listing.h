// Parser of the screen listing: modules with their pages, items and keys.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tw4800::sysimage::expected {

struct ExpAction {
    enum class Kind { None, Delay, Beep } kind = Kind::None;
    int delayMs = 0, frequency = 0, duration = 0, volume = 0;
};

struct ExpItem {
    int x = 0, y = 0, w = 0, h = 0;
    std::optional<std::string> label;
    bool picture = false, pressed = false, grid = false, blank = false;
    int status = -1;    // status id, -1 for buttons
    int pictures = 0;   // length of a status item's bitmap list
    int gid = -1;       // -1: no gid listed
    ExpAction action;
    std::string text;   // the item as listed, for messages
};

struct ExpKey {
    bool firm = false;
    int id = 0;
    std::optional<std::string> label;
    int gid = -1;
    ExpAction action;
    std::string text;
};

struct ExpPage {
    std::vector<ExpItem> items;
    std::vector<ExpKey> keys;
};

struct ExpModule {
    std::string name;
    int kind = 0;
    int pageCount = 0;
    std::vector<ExpKey> keys;
    std::vector<ExpPage> pages;
};

struct ExpImage {
    std::vector<ExpModule> sysPage, sysArea, home;
};

// Throws std::runtime_error naming the line that does not parse.
ExpImage parseListing(const std::string& text);

}  // namespace tw4800::sysimage::expected
