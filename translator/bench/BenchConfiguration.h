// The translate benchmark's configuration: `devices` device folders of 20 pages of 30 buttons
// and 500 bitmaps, written as "panelsmith.xml" with its "Bitmaps" folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace tw4800::translator::bench {

// Builds a synthetic configuration whose content depends only on the device count, so repeated
// runs measure the same input. `writeConfiguration` first writes the bitmap files, taking their
// bytes from `bitmapFile`, then appends the whole XML to one string and writes it in a single
// call. Objects refer to each other by id, so the running counters and the loop indexes have to
// stay in step. A home module with a single page precedes the devices: 50 devices give 1 + 50 x 20
// = 1001 pages and 30030 buttons.
constexpr int kPages = 20, kButtons = 30, kBitmaps = 500;

// Appends the low byte first, as BMP fields require; bits above the lowest 16 are dropped.
inline void put16(std::string& b, unsigned v) {
  b.push_back(static_cast<char>(v));
  b.push_back(static_cast<char>(v >> 8));
}
// Low half first, so the four bytes come out little-endian: 3654 (0x0E46) becomes 46 0E 00 00.
inline void put32(std::string& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A 40 x 30 true-colour picture with a gradient that depends on `seed`.
inline std::string bitmapFile(int seed) {
  // BMP rows occupy a multiple of four bytes. 40 pixels take 120 bytes and need no padding; 41
  // would take 123 and round up to 124.
  const int w = 40, h = 30, stride = (w * 3 + 3) / 4 * 4;
  std::string b = "BM";
  // Whole file size: 14 bytes of file header, 40 of info header and 30 rows of 120 bytes, 3654 in
  // total.
  put32(b, 54 + stride * h);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, w);
  // A positive height means the rows are stored bottom-up, so y = 0 below is the bottom row.
  put32(b, h);
  put16(b, 1);
  put16(b, 24);
  // Compression, image size, two resolutions and two colour counts. Zero is valid for each in an
  // uncompressed 24-bit picture, and the 24 bytes complete the 40-byte info header.
  for (int i = 0; i < 6; ++i) put32(b, 0);
  // Sums wrap at 256, so pictures repeat when the seed grows by 256: bitmap 257 has the same bytes
  // as bitmap 1.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        b.push_back(static_cast<char>((x * 6 + y * 8 + seed * 3 + c * 40) & 0xFF));
    b.append(static_cast<std::size_t>(stride - w * 3), '\0');
  }
  return b;
}

// Writes the configuration into `folder` (which must exist); returns the XML file's path.
inline std::filesystem::path writeConfiguration(const std::filesystem::path& folder, int devices) {
  namespace fs = std::filesystem;
  // Opening an output stream does not create folders, so this must precede the bitmap loop.
  fs::create_directories(folder / "Bitmaps");
  for (int i = 1; i <= kBitmaps; ++i)
    std::ofstream(folder / "Bitmaps" / ("Bitmap_id" + std::to_string(i) + ".bmp"), std::ios::binary)
        << bitmapFile(i);

  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--written by TW4800 "
      "Edit-->\n<ConfigurationFile>\n";
  x += "\t\t<Bitmaps>\n";
  // These relative paths must match the file names written above.
  for (int i = 1; i <= kBitmaps; ++i)
    x += "\t\t\t<bitmap id=\"" + std::to_string(i) +
         "\">\n\t\t\t\t<type>1800</type>\n\t\t\t\t<data>.\\Bitmaps\\Bitmap_id" + std::to_string(i) +
         ".bmp</data>\n\t\t\t</bitmap>\n";
  x += "\t\t</Bitmaps>\n\n";
  // Ids start at 1. Items and actions advance together, while labels run ahead because pages and
  // modules take one too: the home page uses labels 1 to 30 for buttons, 31 for itself and 32 for
  // its module.
  unsigned label = 1, item = 1, action = 1, page = 1;
  // Appends a complete Labels element at the current end of `x` and returns its id. Call it
  // between objects, before starting the one that refers to the label, or the element lands inside
  // that object.
  auto labelObj = [&](const std::string& text) {
    x += "\t\t<Labels>\n\t\t\t<label id=\"" + std::to_string(label) +
         "\">\n\t\t\t\t<type>15</type>\n\t\t\t\t<chars>" + text +
         "</chars>\n\t\t\t</label>\n\t\t</Labels>\n";
    return label++;
  };
  // Runs devices + 1 times, because m = 0 is the home module.
  for (int m = 0; m <= devices; ++m) {
    const int pages = m == 0 ? 1 : kPages;
    // Saved before the page loop moves the counter on: the home module starts at page 1, device 1
    // at page 2 and device 2 at page 22.
    const unsigned firstPage = page;
    x += "<!--  Start of Module -->\n";
    for (int p = 0; p < pages; ++p, ++page) {
      // Item references are gathered here because the page element can only be written after its
      // buttons.
      std::string refs;
      for (int b = 0; b < kButtons; ++b, ++item, ++action) {
        const unsigned l = labelObj("B" + std::to_string(item));
        x += "\t\t<Actions>\n\t\t\t<action id=\"" + std::to_string(action) +
             "\">\n<!-- Action Beep! "
             "-->\n\t\t\t\t<type>0A09</type>\n\t\t\t\t<frequency>4000</frequency>\n"
             "\t\t\t\t<volume>128</volume>\n\t\t\t\t<duration>2</duration>\n\t\t\t</action>\n\t\t</"
             "Actions>\n";
        // The list borrows the item's number as its id, so the item below can name it without
        // another counter.
        x += "\t\t<ActionLists>\n\t\t\t<actionlist id=\"" + std::to_string(item) +
             "\">\n\t\t\t<action id=\"" + std::to_string(action) +
             "\"/>\n\t\t\t</actionlist>\n\t\t</ActionLists>\n";
        // Buttons fill three columns of ten rows from y = 21: b = 29 lands at x = 66, y = 138. The
        // bitmap id stays within 1 to 500, since item 499 gets 500 and item 500 gets 1.
        x += "\t\t<Items>\n\t\t\t<item id=\"" + std::to_string(item) +
             "\">\n\t\t\t\t<type>3101</type>\n\t\t\t\t<color_normal>3</color_normal>\n"
             "\t\t\t\t<color_txt_normal>0</color_txt_normal>\n\t\t\t\t<color_pressed>0</"
             "color_pressed>\n"
             "\t\t\t\t<color_txt_pressed>3</color_txt_pressed>\n\t\t\t\t<font>1</font>\n"
             "\t\t\t\t<position_x>" +
             std::to_string((b % 3) * 33) + "</position_x>\n\t\t\t\t<position_y>" +
             std::to_string(21 + (b / 3) * 13) +
             "</position_y>\n\t\t\t\t<dimension_width>33</dimension_width>\n"
             "\t\t\t\t<dimension_height>13</dimension_height>\n\t\t\t\t<bitmap_normal id=\"" +
             std::to_string(1 + (item % kBitmaps)) + "\"/>\n\t\t\t\t<label id=\"" +
             std::to_string(l) +
             "\"/>\n\t\t\t\t<udp_functionid>5</udp_functionid>\n\t\t\t\t<actionlist id=\"" +
             std::to_string(item) + "\"/>\n\t\t\t</item>\n\t\t</Items>\n";
        refs += "\t\t\t\t<item id=\"" + std::to_string(item) + "\"/>\n";
      }
      const unsigned name = labelObj("Page" + std::to_string(page));
      // The last page of a module gets no next link, so a chain of pages ends inside its own
      // module.
      x += "\t\t<Pages>\n\t\t\t<page id=\"" + std::to_string(page) +
           "\">\n\t\t\t\t<type>4101</type>\n\t\t\t\t<name id=\"" + std::to_string(name) + "\"/>\n" +
           refs +
           (p + 1 < pages ? "\t\t\t\t<next id=\"" + std::to_string(page + 1) + "\"/>\n"
                          : std::string()) +
           "\t\t\t</page>\n\t\t</Pages>\n\n";
    }
    const unsigned name = labelObj(m == 0 ? "Home" : "Device" + std::to_string(m));
    // Module ids are m + 1, which makes m + 2 the following module; the last one has no next link.
    x += "\t\t<Modules>\n\t\t\t<module id=\"" + std::to_string(m + 1) + "\">\n\t\t\t\t<type>" +
         (m == 0 ? "8004" : "8008") + "</type>\n\t\t\t\t<name id=\"" + std::to_string(name) +
         "\"/>\n\t\t\t\t<firstpage id=\"" + std::to_string(firstPage) + "\"/>\n" +
         (m < devices ? "\t\t\t\t<next id=\"" + std::to_string(m + 2) + "\"/>\n" : std::string()) +
         "\t\t\t</module>\n\t\t</Modules>\n<!--  End of Module -->\n";
  }
  x += "\t\t<SegHeaders>\n\t\t\t<segheader "
       "id=\"0\">\n\t\t\t\t<version>V1.0</version>\n\t\t\t\t<size>AAAA</size>\n"
       "\t\t\t\t<creationdate>000;2026/12/21</creationdate>\n\t\t\t\t<creationtime>13:45:30</"
       "creationtime>\n"
       "\t\t\t</segheader>\n\t\t</SegHeaders>\n";
  x += "\t\t<Settings>\n\t\t\t<settings "
       "id=\"0\">\n\t\t\t\t<flags>30</flags>\n\t\t\t\t<lcdtimeout>1e</lcdtimeout>\n"
       "\t\t\t</settings>\n\t\t</Settings>\n";
  // The root names module 1 as home and module 2 as the first device, so `devices` must be at
  // least 1 for the second reference to resolve.
  x += "\t\t<CFRoots>\n\t\t\t<cfroot id=\"0\">\n\t\t\t\t<version_major>1</version_major>\n"
       "\t\t\t\t<version_minor>7</version_minor>\n\t\t\t\t<oemid>bb81</"
       "oemid>\n\t\t\t\t<productid>12ef</productid>\n"
       "\t\t\t\t<segheader id=\"0\"/>\n\t\t\t\t<settings id=\"0\"/>\n\t\t\t\t<homemodule "
       "id=\"1\"/>\n"
       "\t\t\t\t<devicemodule id=\"2\"/>\n\t\t\t</cfroot>\n\t\t</CFRoots>\n</ConfigurationFile>\n";
  const fs::path xml = folder / "panelsmith.xml";
  // The temporary stream closes at the end of this statement, so the file is closed before its
  // path is returned.
  std::ofstream(xml, std::ios::binary) << x;
  return xml;
}

}  // namespace tw4800::translator::bench
