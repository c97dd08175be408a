// Every text of the system image fits its field in its font: button and field labels, the
// texts drawn into pictures, and the widest values the status fields show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table.h"
#include "tw4800/devicefont.h"

namespace tw4800::sysimage {
namespace {

struct Misfit {
    std::string where;
    std::string text;
    int width;
    int room;
};

class FitCheck {
public:
    void check(const std::string& where, const std::string& text, int font, int room) {
        const int w = devicefont::stringWidth(devicefont::font(font), text);
        if (w > room) misfits.push_back({where, text, w, room});
    }

    // Labels are written over the item from its second column; a picture's lines are centred
    // over its whole width (a logo inside its frame).
    void item(const std::string& where, const Item& it) {
        if (it.label && it.w > 0) check(where + " label", *it.label, it.font, it.w - 1);
        for (const Picture* p : {&it.normal, &it.pressed}) {
            switch (p->art) {
            case Art::Title: check(where + " title", p->text, 0, it.w); break;
            case Art::Logo: check(where + " logo", p->text, 2, it.w - 6); break;
            case Art::Panel:
                for (std::size_t start = 0; start <= p->text.size();) {
                    std::size_t nl = p->text.find('\n', start);
                    if (nl == std::string::npos) nl = p->text.size();
                    check(where + " panel", p->text.substr(start, nl - start), 0, it.w);
                    start = nl + 1;
                }
                break;
            default: break;
            }
        }
        const devicefont::Font& f = devicefont::font(it.font);
        std::string widest;
        for (const std::string& v : statusValues(it.statusId))
            if (devicefont::stringWidth(f, v) > devicefont::stringWidth(f, widest)) widest = v;
        if (!widest.empty()) check(where + " value", widest, it.font, it.w);
    }

    void table(const std::vector<Module>& modules, const std::string& list) {
        for (const Module& m : modules)
            for (std::size_t p = 0; p < m.pages.size(); ++p)
                for (const Item& it : m.pages[p].items)
                    item(list + " " + m.name + " page " + std::to_string(p + 1), it);
    }

    std::vector<Misfit> misfits;

private:
    // The texts a status field shows (the widest of them in every font); none for fields whose
    // texts come from the user's configuration.
    static std::vector<std::string> statusValues(int statusId) {
        static const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        std::vector<std::string> out;
        switch (statusId) {
        case 1: out = {"12:00pm", "10:00am", "12:59pm"}; break;
        case 2:
            for (const char* d : days)
                for (const char* m : months)
                    for (const char* n : {"28", "30"}) out.push_back(std::string(d) + " " + m + " " + n);
            break;
        case 16: out = {"30 sec", "60 sec", "off"}; break;
        case 19: out = {"12/12", "8/9"}; break;
        case 21: out = {"10 sec", "60 sec", "on"}; break;
        case 23: out = {"28", "31"}; break;
        case 24: out.assign(std::begin(months), std::end(months)); break;
        case 25: out = {"2026", "2099"}; break;
        default: break;
        }
        return out;
    }
};

std::string report(const std::vector<Misfit>& misfits) {
    std::string s;
    for (const Misfit& m : misfits)
        s += m.where + ": \"" + m.text + "\" is " + std::to_string(m.width) + " px, room " + std::to_string(m.room) + "\n";
    return s;
}

TEST(SysImageFit, EveryTextFitsItsField) {
    FitCheck fit;
    fit.table(systemTable().sysPage, "system page");
    fit.table(systemTable().sysArea, "system area");
    fit.table(systemTable().home, "home");
    EXPECT_TRUE(fit.misfits.empty()) << report(fit.misfits);
}

// The check itself: a text one pixel too wide for its field is found.
TEST(SysImageFit, TooWideTextIsFound) {
    const devicefont::Font& f = devicefont::font(0);
    FitCheck fit;
    Item it;
    it.label = "Cancel";
    it.w = static_cast<std::uint8_t>(devicefont::stringWidth(f, "Cancel") + 1);
    fit.item("exact", it);
    EXPECT_TRUE(fit.misfits.empty());
    it.w -= 1;
    fit.item("short", it);
    ASSERT_EQ(fit.misfits.size(), 1u);
    EXPECT_EQ(fit.misfits[0].where, "short label");
}

}  // namespace
}  // namespace tw4800::sysimage
