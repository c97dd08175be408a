// What the use mode shows: the home page against its reference picture, a page built while the
// heap is exhausted, and the configuration-to-IR path through the translator library itself.
#include <fstream>

#include "TW4800_Translate.h"
#include "app_fixture.h"
#include "app_internal.h"
#include "png_writer.h"

namespace fwapp {
namespace {

// Reference pictures: 100 x 160 greys packed four to a byte, leftmost pixel in the top bits.
// TW4800_UPDATE_REFERENCES=1 writes them anew into the source tree.
std::string referencePath(const char* name) { return std::string(TW4800_APP_REFERENCES) + "/" + name; }

std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& f) {
  std::vector<std::uint8_t> out(f.size() / 4, 0);
  for (std::size_t i = 0; i < f.size(); ++i) out[i / 4] = static_cast<std::uint8_t>(out[i / 4] | (f[i] & 3) << (6 - 2 * (i % 4)));
  return out;
}

void expectFrameMatches(const std::vector<std::uint8_t>& f, const char* name) {
  const auto packed = pack(f);
  const std::string path = referencePath(name);
  if (std::getenv("TW4800_UPDATE_REFERENCES") != nullptr) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(want.size(), packed.size()) << path;
  int differing = 0, first = -1;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const int w = (want[i / 4] >> (6 - 2 * (i % 4))) & 3;
    if (w != f[i]) {
      ++differing;
      if (first < 0) first = static_cast<int>(i);
    }
  }
  EXPECT_EQ(differing, 0) << name << ": first difference at x " << first % 100 << ", y " << first / 100;
}

// Empty when both pictures are equal; else how many pixels differ and where the first is.
std::string difference(const std::vector<std::uint8_t>& got,
                       const std::vector<std::uint8_t>& want) {
  int differing = 0, first = -1;
  for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
    if (got[i] == want[i]) continue;
    ++differing;
    if (first < 0) first = static_cast<int>(i);
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels, the first at x " + std::to_string(first % 100) +
         ", y " + std::to_string(first / 100);
}

class Screen : public AppTest {};

TEST_F(Screen, HomePageEqualsItsReference) {
  bootSample();
  expectFrameMatches(frame(), "home.bin");
  // A pressed button without a pressed bitmap is drawn in its pressed colours; the release
  // restores the page.
  press(sample::kSequence);
  EXPECT_NE(frame(), std::vector<std::uint8_t>());
  const auto pressed = frame();
  lift();
  advance(2000);
  expectFrameMatches(frame(), "home.bin");
  EXPECT_NE(pack(pressed), pack(frame()));
}

// Whatever plays a list, the screen looks as before once the list has ended: the firm-key
// labels of the bottom strip stay, the player's notice over the battery field goes.
TEST_F(Screen, TheScreenLooksAsBeforeOnceAListHasEnded) {
  boot(translate(sampleConfig(true)));
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  const auto before = frame();
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"firm key 6", [] { keyDown(6), keyUp(6); }},
      {"hard key 8", [] { keyDown(8), keyUp(8); }},
      {"button Seq", [] { touch(sample::kSequence); }},
      {"button Held", [] { touch(sample::kHeld); }},
  };
  for (const auto& c : cases) {
    tw4800::firmware::hooks::Reset();
    c.act();
    advance(2500);
    EXPECT_FALSE(beeps().empty() && irSends().empty()) << c.what << ": nothing played";
    EXPECT_EQ(difference(frame(), before), "") << c.what;
  }
  // A jump into the device module, and a grid press there: the page's firm key 5 shows as when
  // the page is drawn anew.
  touch(sample::kJump);
  touch(sample::kDev2);
  advance(1000);
  const CfAddress device = CfNthDeviceModule(CfUserRoot(), 1);
  ASSERT_EQ(GuiGetShownModule(), device);
  const auto afterJump = frame();
  onTask([&] { GuiShowPage(device, CfNthPage(device, 1)); });
  const auto drawn = frame();
  EXPECT_EQ(difference(afterJump, drawn), "");
  touch({sample::kGrid.x + 25, sample::kGrid.y + 35});
  advance(1000);
  EXPECT_EQ(difference(frame(), drawn), "");
}

// "Link" shows a 20 x 10 picture on its 46 x 20 button and has no pressed picture: held, the
// whole button is inverted; released, it looks as before the press.
TEST_F(Screen, APictureButtonIsInvertedOnlyWhileItIsHeld) {
  bootSample();
  const auto before = frame();
  press(sample::kLink);
  const auto held = frame();
  int notInverted = 0;
  for (int y = 46; y < 66; ++y)
    for (int x = 52; x < 98; ++x)
      if (held[y * 100 + x] != 3 - before[y * 100 + x]) ++notInverted;
  EXPECT_EQ(notInverted, 0);
  lift();
  advance(2500);
  EXPECT_EQ(difference(frame(), before), "");
}

TEST_F(Screen, APageBuiltWithoutMemoryLeavesOnlyLiveButtons) {
  bootSample();
  const CfAddress home = CfNthHomeModule(CfUserRoot(), 1);
  const CfAddress device = CfNthDeviceModule(CfUserRoot(), 1);
  onTask([&] {
    // The device page's second item is a grid button where the home page has a soft button:
    // its replacement cannot be made while the heap is exhausted.
    std::vector<void*> taken;
    for (std::size_t size : {176, 104, 72, 40, 8})
      while (void* p = MemAlloc(size)) taken.push_back(p);
    GuiShowPage(device, CfNthPage(device, 1));
    for (void* p : taken) MemFree(p);
    GuiShowPage(home, CfNthPage(home, 1));
  });
  // Every button of the home page is there again and answers.
  for (const sample::Place p : {sample::kHeld, sample::kSequence, sample::kJump, sample::kLink, sample::kHold,
                                sample::kSelfLink, sample::kNext, sample::kBack, sample::kForward, sample::kUnknownDb})
    EXPECT_NE(GuiRecordAt(p.x | p.y << 8), 0u) << p.x << "," << p.y;
  EXPECT_NE(GuiFindByGid(0x409), nullptr);
  tw4800::firmware::hooks::Reset();
  touch(sample::kHeld);
  advance(500);
  EXPECT_EQ(irSends().size(), 1u);
}

// The sample IR-code database names Philips (brand 1) TV (device 13) code set 54; function 5 is
// Mute. A button whose action is that code sends the built-in table's Mute command.
TEST_F(Screen, ACodeChosenInTheConfigurationIsSentThroughTheTranslatorLibrary) {
  const std::string xml = config(
      label(1, "Home") + label(2, "Mute") + extData(1, 13, 54) + specificDbCode(1, 1, 5, "0;2") + beep(2, 1000, 50, 1) +
          actionList(1, {1, 2}) + button(1, {10, 40, 80, 40, 2, 1}) + page(1, 1, {1}) + module(1, "8004", 1, 1, {}),
      ref("homemodule", 1));
  const fs::path data = dir() / "DATA";
  fs::create_directories(data);
  std::ofstream(data / "panelsmith.xml", std::ios::binary) << xml;
  ASSERT_EQ(TW4800_Translate((data / "panelsmith.xml").string(), (data / "panelsmith.cf").string(), 1, 0), 1);
  boot(data / "panelsmith.cf");
  ASSERT_EQ(ControllerGetModeType(), kModeUse);
  tw4800::firmware::hooks::Reset();
  touch({50, 60});
  advance(1500);
  ASSERT_EQ(irSends().size(), 1u);
  std::uint8_t code[tw4800::firmware::kCodeBufferSize];
  int length = 0;
  ASSERT_EQ(tw4800::firmware::FindBuiltInCode(13, 54, 5, code, &length), 0);
  EXPECT_EQ(irSends()[0].code, std::vector<std::uint8_t>(code, code + length));
  EXPECT_EQ(irSends()[0].code, std::vector<std::uint8_t>(code, code + tw4800::firmware::EncodeCodeF1(0x000D, code)));
  EXPECT_EQ(irSends()[0].repeat, 2u);
}

// TW4800_WRITE_DOCS=<folder> writes the pictures of the sample configuration's pages there.
TEST_F(Screen, DocumentationPictures) {
  const char* folder = std::getenv("TW4800_WRITE_DOCS");
  if (folder == nullptr) GTEST_SKIP() << "TW4800_WRITE_DOCS not set";
  bootSample();
  const std::string dirName = folder;
  writeGreyPng(dirName + "/use-home-page-1.png", frame(), 100, 160, 2);
  press(sample::kSequence);
  writeGreyPng(dirName + "/use-home-page-1-pressed.png", frame(), 100, 160, 2);
  lift();
  advance(2000);
  touch(sample::kJump);
  advance(300);
  writeGreyPng(dirName + "/use-home-page-2.png", frame(), 100, 160, 2);
  touch(sample::kDev2);
  advance(300);
  writeGreyPng(dirName + "/use-device-page-1.png", frame(), 100, 160, 2);
  press({sample::kGrid.x + 25, sample::kGrid.y + 35});
  writeGreyPng(dirName + "/use-device-grid-pressed.png", frame(), 100, 160, 2);
  lift();
  // The home page with its firm key 6 before and after the key's list; the picture button
  // "Link" held and after its release.
  boot(translate(sampleConfig(true)));
  writeGreyPng(dirName + "/use-home-firm-key.png", frame(), 100, 160, 2);
  keyDown(6);
  keyUp(6);
  advance(2500);
  writeGreyPng(dirName + "/use-home-firm-key-played.png", frame(), 100, 160, 2);
  press(sample::kLink);
  writeGreyPng(dirName + "/use-home-picture-held.png", frame(), 100, 160, 2);
  lift();
  advance(2500);
  writeGreyPng(dirName + "/use-home-picture-released.png", frame(), 100, 160, 2);
}

}  // namespace
}  // namespace fwapp
