/*
 * Reads a text listing line by line into three lists of modules. A heading line selects the list,
 * a module line appends to it and a page line appends to the last module, so lines have to come in
 * that order. Items and keys are parsed by consumption: each helper cuts the phrase it knows out
 * of the remaining text and returns its values, and text left over at the end is an error. Apart
 * from empty lines and trailing spaces and dots, a line that fits no pattern stops the parse with
 * an exception.
 */
#include "listing.h"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace tw4800::sysimage::expected {
namespace {

// Dots go only from the end, where they close a sentence of the listing. A dot inside a quoted
// label stays, because the closing quote comes after it.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// Returns at least one part: text without the separator comes back whole, and an empty string
// gives one empty part. Quotes are not considered, so a label must not contain the separator.
std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + sep.size();
    }
    return out;
}

[[noreturn]] void fail(const std::string& what, const std::string& text) {
    throw std::runtime_error("cannot parse " + what + ": " + text);
}

// Takes the optional quoted label off the front of `rest`.
std::optional<std::string> takeLabel(std::string& rest) {
    rest = trim(rest);
    // No quote in front means no label, which differs from "" in the listing: that gives a label
    // holding an empty string.
    if (rest.empty() || rest.front() != '"') return std::nullopt;
    const std::size_t end = rest.find('"', 1);
    if (end == std::string::npos) fail("label", rest);
    std::string label = rest.substr(1, end - 1);
    rest = trim(rest.substr(end + 1));
    return label;
}

// "plays a delay of N ms" / "plays a beep (F Hz, duration D, volume V)"; removes it from rest.
ExpAction takeAction(std::string& rest) {
    ExpAction a;
    std::smatch m;
    static const std::regex delay(R"re(plays a delay of (\d+) ms)re");
    static const std::regex beep(R"re(plays a beep \((\d+) Hz, duration (\d+), volume (\d+)\))re");
    if (std::regex_search(rest, m, delay)) {
        a.kind = ExpAction::Kind::Delay;
        a.delayMs = std::stoi(m[1]);
        // The match refers to the characters of `rest`, so the numbers are read and the pieces
        // around the phrase joined into a new string before `rest` is overwritten.
        rest = trim(m.prefix().str() + m.suffix().str());
    } else if (std::regex_search(rest, m, beep)) {
        a.kind = ExpAction::Kind::Beep;
        a.frequency = std::stoi(m[1]);
        a.duration = std::stoi(m[2]);
        a.volume = std::stoi(m[3]);
        rest = trim(m.prefix().str() + m.suffix().str());
    }
    return a;
}

// Returns -1 when no gid is listed. The digits are hexadecimal: "gid 0x407" gives 1031.
int takeGid(std::string& rest) {
    std::smatch m;
    static const std::regex gid(R"re(gid 0x([0-9A-Fa-f]+))re");
    if (!std::regex_search(rest, m, gid)) return -1;
    const int v = std::stoi(m[1], nullptr, 16);
    rest = trim(m.prefix().str() + m.suffix().str());
    return v;
}

ExpKey parseKey(const std::string& text) {
    ExpKey k;
    k.text = text;
    std::smatch m;
    static const std::regex head(R"re(^(firm|hard) key (\d+)(.*)$)re");
    const std::string t = trim(text);
    if (!std::regex_match(t, m, head)) fail("key", text);
    k.firm = m[1] == "firm";
    k.id = std::stoi(m[2]);
    std::string rest = m[3];
    // The label goes first because takeLabel looks only at the front, while the action and gid are
    // searched for anywhere. For `firm key 5 "OK" gid 0x407` nothing remains after the three
    // calls.
    k.label = takeLabel(rest);
    k.action = takeAction(rest);
    k.gid = takeGid(rest);
    if (!trim(rest).empty()) fail("key", text);
    return k;
}

ExpItem parseItem(const std::string& text) {
    ExpItem it;
    it.text = text;
    std::smatch m;
    static const std::regex head(R"re(^(\d+),(\d+) (\d+)x(\d+)(.*)$)re");
    const std::string t = trim(text);
    if (!std::regex_match(t, m, head)) fail("item", text);
    it.x = std::stoi(m[1]);
    it.y = std::stoi(m[2]);
    it.w = std::stoi(m[3]);
    it.h = std::stoi(m[4]);
    std::string rest = m[5];
    it.label = takeLabel(rest);
    it.action = takeAction(rest);
    it.gid = takeGid(rest);
    auto take = [&](const std::string& word) {
        const std::size_t at = rest.find(word);
        if (at == std::string::npos) return false;
        rest.erase(at, word.size());
        rest = trim(rest);
        return true;
    };
    static const std::regex status(R"re(status (\d+)( \((\d+) pictures\))?)re");
    // Has to run before the search for "picture", which would otherwise hit the word inside
    // "status 7 (5 pictures)". That text gives status 7 and 5 pictures; without the bracket the
    // count is 0.
    if (std::regex_search(rest, m, status)) {
        it.status = std::stoi(m[1]);
        it.pictures = m[3].matched ? std::stoi(m[3]) : 0;
        rest = trim(m.prefix().str() + m.suffix().str());
    }
    // The longer phrase is taken first, since a search for "picture" would also match its last
    // word and leave "with pressed" behind as an error.
    it.pressed = take("with pressed picture");
    it.grid = take("(type 0x70)");
    it.picture = take("picture");
    it.blank = take("blank");
    if (!rest.empty()) fail("item", text);
    return it;
}

std::vector<ExpKey> parseKeys(const std::vector<std::string>& parts) {
    std::vector<ExpKey> out;
    for (const std::string& p : parts) out.push_back(parseKey(p));
    return out;
}

}  // namespace

ExpImage parseListing(const std::string& text) {
    ExpImage img;
    std::vector<ExpModule>* list = nullptr;
    std::istringstream in(text);
    std::string line;
    static const std::regex moduleLine(R"re(^- (\d+)\. "([^"]*)" \(module kind (\d+)\), (\d+) pages?(.*)$)re");
    static const std::regex pageLine(R"re(^  - page (\d+): (.*)$)re");
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::smatch m;
        if (line.rfind("System-page modules", 0) == 0) {
            list = &img.sysPage;
        } else if (line.rfind("System-area modules", 0) == 0) {
            list = &img.sysArea;
        } else if (line.rfind("Home modules", 0) == 0) {
            list = &img.home;
        } else if (std::regex_match(line, m, moduleLine) && list) {
            ExpModule mod;
            mod.name = m[2];
            mod.kind = std::stoi(m[3]);
            mod.pageCount = std::stoi(m[4]);
            // Numbers start at 1 in each list and must have no gaps, so a lost or repeated line is
            // noticed here.
            if (std::stoul(m[1]) != list->size() + 1) fail("module number", line);
            std::string rest = trim(m[5]);
            if (!rest.empty()) {
                const std::string prefix = "; module keys: ";
                if (rest.rfind(prefix, 0) != 0) fail("module", line);
                mod.keys = parseKeys(split(rest.substr(prefix.size()), "; "));
            }
            list->push_back(std::move(mod));
        } else if (std::regex_match(line, m, pageLine) && list && !list->empty()) {
            ExpModule& mod = list->back();
            if (std::stoul(m[1]) != mod.pages.size() + 1) fail("page number", line);
            ExpPage page;
            std::string body = trim(m[2]);
            std::string keys;
            const std::size_t at = body.find("; page keys: ");
            if (at != std::string::npos) {
                // 13 is the length of "; page keys: ". A page without items starts directly with
                // the 11 characters of "page keys: ", handled below.
                keys = body.substr(at + 13);
                body = body.substr(0, at);
            } else if (body.rfind("page keys: ", 0) == 0) {
                keys = body.substr(11);
                body.clear();
            }
            if (!body.empty())
                for (const std::string& part : split(body, "; ")) page.items.push_back(parseItem(part));
            if (!keys.empty()) page.keys = parseKeys(split(trim(keys), "; "));
            mod.pages.push_back(std::move(page));
        } else {
            fail("line", line);
        }
    }
    return img;
}

}  // namespace tw4800::sysimage::expected
