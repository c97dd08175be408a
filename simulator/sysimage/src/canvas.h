// A small four-grey drawing surface for the system image's pictures.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tw4800::sysimage {

// Grey levels as the device numbers them.
enum Grey : int { kBlack = 0, kDark = 1, kLight = 2, kWhite = 3 };

class Canvas {
public:
    Canvas(int width, int height, int background = kWhite);

    int width() const { return w_; }
    int height() const { return h_; }
    int at(int x, int y) const;  // kWhite outside
    const std::vector<std::uint8_t>& pixels() const { return px_; }

    void set(int x, int y, int grey);  // clipped
    void fill(int x0, int y0, int x1, int y1, int grey);  // inclusive corners
    void frame(int x0, int y0, int x1, int y1, int grey);
    // A frame or a filled box whose corner pixels are left out.
    void roundFrame(int x0, int y0, int x1, int y1, int grey);
    void roundFill(int x0, int y0, int x1, int y1, int grey);
    void hline(int x0, int x1, int y, int grey);
    void vline(int x, int y0, int y1, int grey);
    void line(int x0, int y0, int x1, int y1, int grey);
    void invert(int x0, int y0, int x1, int y1);

    // Text in a device font (0 11, 1 16, 2 20 pixels).
    int textWidth(int font, std::string_view text) const;
    void text(int x, int y, int font, std::string_view text, int grey);
    // Centred both ways in the rectangle (inclusive corners).
    void textCentred(int x0, int y0, int x1, int y1, int font, std::string_view text, int grey);
    // Lines split at '\n', each centred horizontally, the block centred vertically.
    void linesCentred(int x0, int y0, int x1, int y1, int font, std::string_view text, int grey);
    static int lineHeight(int font);

private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

}  // namespace tw4800::sysimage
