// Test helpers: a private folder per test, configuration XML built from its objects, and
// reading fields of an image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "forward.h"
#include "tw4800/cf_format.h"
#include "tw4800/edition.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/ui.h"

namespace tw4800::translator::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the text byte for byte. The unnamed stream closes at the end of its statement,
// so the file is complete before a translation opens it.
inline void writeText(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline void writeBytes(const fs::path& p, const Bytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A file that cannot be opened reads as an empty vector, not as an error, so callers should check
// the size before trusting a comparison.
inline Bytes readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets its own folder, with the private temporary folder inside it, and the headless
// message boxes cleared and silent.
class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<tw4800::testing::TempFolder>("translator");
    dir_ = folder_->path();
    // The folder has to exist before the environment variable names it. The final 1 in setenv
    // overrides a value inherited from the shell or left by the previous test.
    fs::create_directories(dir_ / "run");
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    ui::setHeadlessEcho(false);
    ui::clearShown();
  }
  // Releases the folder object after each test; dir_ is a separate copy of the path and still
  // holds the old value afterwards.
  void TearDown() override { folder_.reset(); }

  const fs::path& dir() const { return dir_; }
  // Only composes the path under the XDG_RUNTIME_DIR set in SetUp; it creates nothing, so a test
  // can check whether the folder exists.
  fs::path streamFolder() const { return dir_ / "run" / "tw4800"; }

  // Writes `xml` as DATA/panelsmith.xml and translates it to DATA/panelsmith.cf.
  ForwardResult translate(const std::string& xml, std::uint32_t base = 0) {
    // Writing the XML also creates DATA, the folder the image goes into. A second call in one test
    // replaces the first XML.
    writeText(xmlPath(), xml);
    return TranslateForward(xmlPath().string(), imagePath().string(), base);
  }
  fs::path xmlPath() const { return dir_ / "DATA" / "panelsmith.xml"; }
  fs::path imagePath() const { return dir_ / "DATA" / "panelsmith.cf"; }
  Bytes image() const { return readBytes(imagePath()); }

  // Copies the texts out in the order of the recorded messages, starting from the clearShown in
  // SetUp.
  std::vector<std::string> shownTexts() const {
    std::vector<std::string> out;
    for (const auto& m : ui::shownMessages()) out.push_back(m.text);
    return out;
  }

 private:
  std::unique_ptr<tw4800::testing::TempFolder> folder_;
  fs::path dir_;
};

// ---- XML ---------------------------------------------------------------------------------------

inline std::string ref(const char* name, unsigned id) {
  // An empty element that points at an object by id: ref("next", 2) gives <next id="2"/>.
  return std::string("<") + name + " id=\"" + std::to_string(id) + "\"/>";
}
// The text goes in as it is, without escaping, so it may hold nested elements, and a literal & or
// < must be passed already escaped.
inline std::string el(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + text + "</" + name + ">";
}
// One object wrapped in its own collection, as the editor writes it.
inline std::string obj(const char* collection, const char* kind, unsigned id, const std::string& fields) {
  return std::string("<") + collection + "><" + kind + " id=\"" + std::to_string(id) + "\">" + fields + "</" + kind +
         "></" + collection + ">\n";
}
// The characters pass through el unescaped, so the caller's string has to be valid XML content.
inline std::string label(unsigned id, const std::string& chars) {
  return obj("Labels", "label", id, el("type", "15") + el("chars", chars));
}
// The three numbers are written in decimal, while the type is fixed text with a leading zero.
// Arguments run frequency, volume, duration, the same order as the elements.
inline std::string beep(unsigned id, unsigned freq, unsigned vol, unsigned dur) {
  return obj("Actions", "action", id,
             el("type", "0A09") + el("frequency", std::to_string(freq)) + el("volume", std::to_string(vol)) +
                 el("duration", std::to_string(dur)));
}
// References keep the order of the list, and an id may repeat. An empty list gives an actionlist
// with no children.
inline std::string actionList(unsigned id, std::initializer_list<unsigned> actions) {
  std::string f;
  for (unsigned a : actions) f += ref("action", a);
  return obj("ActionLists", "actionlist", id, f);
}

// The singletons the editor writes after the objects: segment header, settings and root.
inline std::string singletons(const std::string& rootRefs) {
  // All three objects have id 0 and sit in their own collections; the root's segheader and
  // settings references rely on those ids. The caller's references come last inside the root, and
  // an empty string leaves a root without modules.
  return obj("SegHeaders", "segheader", 0,
             el("version", "V1.0") + el("size", "AAAA") + el("creationdate", "000;2026/12/21") +
                 el("creationtime", "13:45:30")) +
         obj("Settings", "settings", 0,
             el("flags", "30") + el("lcdtimeout", "1e") + el("settings", "98") + el("buttonbacklighttimeout", "a") +
                 el("lcdbacklighttimeout", "a") + el("keypresssound_duration", "2") +
                 el("keypresssound_frequency", "7000") + el("keypresssound_volume", "128") +
                 el("successsound_duration", "2") + el("successsound_frequency", "9000") +
                 el("successsound_volume", "128") + el("failuresound_duration", "4") +
                 el("failuresound_frequency", "4000") + el("failuresound_volume", "128")) +
         obj("CFRoots", "cfroot", 0,
             el("version_major", "1") + el("version_minor", "7") + el("oemid", "bb81") + el("productid", "12ef") +
                 ref("segheader", 0) + ref("settings", 0) + rootRefs);
}

// The objects come before the root that refers to them. Their ids must match the ones used in
// rootRefs, as nothing here checks them.
inline std::string config(const std::string& objects, const std::string& rootRefs) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--written by TW4800 Edit-->\n<ConfigurationFile>\n" +
         objects + singletons(rootRefs) + "</ConfigurationFile>\n";
}

// ---- Image fields ------------------------------------------------------------------------------

inline std::uint8_t u8(const Bytes& b, std::size_t at) { return b.at(at); }
// EXPECT_LE records a failure but lets the test run on, so the second check is what stops a read
// past the end. In a 46-byte image, offset 44 is the last one accepted; 45 fails and yields 0.
inline std::uint16_t u16(const Bytes& b, std::size_t at) {
  EXPECT_LE(at + 2, b.size());
  return at + 2 <= b.size() ? cf::readU16(b.data(), at) : 0;
}
// Same double check for four bytes: in a 46-byte image the last valid offset is 42.
inline std::uint32_t u32(const Bytes& b, std::size_t at) {
  EXPECT_LE(at + 4, b.size());
  return at + 4 <= b.size() ? cf::readU32(b.data(), at) : 0;
}

// An image built by hand: bytes put at explicit offsets.
class HandImage {
 public:
  // The length is fixed here and the bytes start at zero, so a test sets only the fields it needs.
  // Writing past the end throws from at() and does not grow the image.
  explicit HandImage(std::size_t length) : b_(length, 0) {}
  HandImage& u8(std::size_t at, std::uint8_t v) {
    b_.at(at) = v;
    return *this;
  }
  // Low byte first: 0x1234 at offset 10 puts 0x34 at 10 and 0x12 at 11.
  HandImage& u16(std::size_t at, std::uint16_t v) {
    u8(at, static_cast<std::uint8_t>(v));
    return u8(at + 1, static_cast<std::uint8_t>(v >> 8));
  }
  // Low half first, so 0x00800068 is stored as 68 00 80 00.
  HandImage& u32(std::size_t at, std::uint32_t v) {
    u16(at, static_cast<std::uint16_t>(v));
    return u16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }
  // Writes the characters alone, with neither a length nor a terminating zero; a test that needs
  // one puts it separately.
  HandImage& text(std::size_t at, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) u8(at + i, static_cast<std::uint8_t>(s[i]));
    return *this;
  }
  // The reference is valid only while this HandImage lives; copy the bytes to keep them longer.
  const Bytes& bytes() const { return b_; }

 private:
  Bytes b_;
};

// Index of the first difference, for readable failures.
inline std::string firstDifference(const Bytes& got, const Bytes& want) {
  // Compares the common part only, so a shorter image that matches so far is reported by its
  // length below: 2 bytes against 3 give "lengths 2 and 3".
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    if (got[i] != want[i])
      return "first difference at offset " + std::to_string(i) + ": got " + std::to_string(got[i]) + ", want " +
             std::to_string(want[i]);
  return got.size() == want.size() ? "equal" : "lengths " + std::to_string(got.size()) + " and " + std::to_string(want.size());
}

}  // namespace tw4800::translator::testing
