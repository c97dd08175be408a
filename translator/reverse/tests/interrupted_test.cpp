// A reverse call killed at any step into a folder that holds an earlier result: what the folder
// shows is the earlier result or the new one, except between the exchange of the pictures and
// the rename of the XML, and the next call finishes or undoes what the killed one left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "output_files.h"
#include "reverse_fixture.h"

using namespace tw4800::testing;
namespace cf = tw4800::cf;
namespace fs = std::filesystem;

namespace {

int gKillAt = 0;

void killAtStep(int step) {
  if (step == gKillAt) ::raise(SIGKILL);
}

// Three buttons with pictures and a label: the same layout for every `seed`, so that the
// pictures of two seeds have the same names and different pixels.
std::vector<std::uint8_t> picturesImage(std::uint8_t seed) {
  ImageBuilder b;
  b.segHeader("V1.0");
  b.settings();
  const auto home = b.module(cf::kTypeHomeModule, b.label(std::string(1, static_cast<char>('A' + seed))));
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  std::vector<std::uint32_t> buttons;
  for (std::uint8_t i = 0; i < 3; ++i) {
    const auto button = b.button(i, 0, b.label("B"));
    b.w32(button, cf::CfButtonRecord::kBitmapNormal,
          b.bitmap(4, 2, {seed, i, 2, 3, static_cast<std::uint8_t>((seed + i) % 4), 2, 1, 0}));
    buttons.push_back(button);
  }
  b.page(home, buttons);
  return b.finish();
}

// What a reader of the folder sees: the XML and every picture, by name. Hidden names (the
// scratch of a call) are listed apart.
struct Shown {
  std::map<std::string, std::string> files;
  std::vector<std::string> hidden;
};

Shown shown(const fs::path& folder) {
  Shown s;
  for (const fs::path& f : {folder, folder / "Bitmaps"}) {
    if (!fs::is_directory(f)) continue;
    for (const auto& e : fs::directory_iterator(f)) {
      const std::string name = e.path().filename().string();
      const std::string rel = f == folder ? name : "Bitmaps/" + name;
      if (name[0] == '.')
        s.hidden.push_back(rel);
      else if (!e.is_directory())
        s.files[rel] = readText(e.path());
    }
  }
  return s;
}

class InterruptedReverse : public ReverseTest {
 protected:
  fs::path out() const { return dir.path() / "up"; }
  std::string outXml() const { return (out() / "panelsmith.xml").string(); }
  std::string image(const char* name, const std::vector<std::uint8_t>& bytes) const {
    const std::string p = dir.file(name);
    EXPECT_TRUE(writeBytes(p, bytes));
    return p;
  }
  // The result of `image` alone in a fresh folder.
  Shown result(const std::string& image) {
    fs::remove_all(out());
    fs::create_directory(out());
    EXPECT_EQ(tw4800::ReverseTranslate(image, outXml()), 0);
    return shown(out());
  }
  // Runs the call in a child killed at the call's `step`-th step; false when the call ended
  // before it.
  bool killedAt(const std::string& image, int step) {
    const pid_t child = ::fork();
    if (child == 0) {
      gKillAt = step;
      tw4800::reverse::SetStepHook(killAtStep);
      const int code = tw4800::ReverseTranslate(image, outXml());
      ::_exit(code == 0 ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      return false;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return true;
  }
};

TEST_F(InterruptedReverse, AKillAtAnyStepLeavesOneWholeResult) {
  const std::string a = image("a.bin", picturesImage(1));
  const std::string b = image("b.bin", picturesImage(2));
  std::vector<std::uint8_t> cut = picturesImage(3);
  cut.resize(cut.size() - 2);
  const std::string damaged = image("cut.bin", cut);
  const Shown before = result(a), after = result(b);
  ASSERT_EQ(before.files.size(), 4u) << "the XML and three pictures";
  ASSERT_NE(before.files, after.files);
  for (const auto& [name, content] : before.files) EXPECT_NE(after.files.at(name), content) << name;

  int steps = 0, mixed = 0;
  for (int step = 1; step < 20; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    EXPECT_EQ(result(a).files, before.files);
    if (!killedAt(b, step)) {
      EXPECT_EQ(shown(out()).files, after.files);
      EXPECT_EQ(shown(out()).hidden, std::vector<std::string>{});
      break;
    }
    ++steps;
    Shown killed = shown(out());
    if (killed.files != before.files && killed.files != after.files) {
      // The XML and the pictures are two names, which no one step changes together: killed
      // between the pictures' exchange and the XML's rename, the folder shows the old XML
      // with the new pictures, and the new XML waits under its scratch name.
      ++mixed;
      EXPECT_EQ(killed.files.at("panelsmith.xml"), before.files.at("panelsmith.xml"));
      killed.files.erase("panelsmith.xml");
      for (const auto& [name, content] : killed.files) EXPECT_EQ(content, after.files.at(name)) << name;
    }
    // A later call that writes nothing (a damaged image) finishes or undoes the killed one.
    EXPECT_EQ(tw4800::ReverseTranslate(damaged, outXml()), tw4800::kReverseBadImage);
    const Shown later = shown(out());
    EXPECT_TRUE(later.files == before.files || later.files == after.files);
    if (killed.files != before.files) {
      EXPECT_EQ(later.files, after.files) << "finished";
    }
    EXPECT_EQ(later.hidden, std::vector<std::string>{});
  }
  EXPECT_GE(steps, 3) << "the exchange of the pictures, the rename of the XML, the old pictures' removal";
  EXPECT_LE(mixed, 1) << "only between the exchange and the rename";
}

// Scratch files of killed calls, also those of earlier versions (pictures staged one by one in
// Bitmaps), are removed by the next call into the folder; those of a living writer stay.
TEST_F(InterruptedReverse, TheScratchOfDeadWritersIsRemoved) {
  const std::string a = image("a.bin", picturesImage(1));
  const Shown whole = result(a);
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string d = std::to_string(dead), live = std::to_string(::getppid());
  const std::vector<std::string> scratch = {
      ".panelsmith.xml." + d + "-0-00ff.tmp", "Bitmaps/.Bitmap_Id40.bmp." + d + "-1-00fe.new",
      "Bitmaps/.run." + d + "-1234", ".panelsmith.xml." + live + "-0-00ff.tmp"};
  for (const std::string& s : scratch) ASSERT_TRUE(writeBytes((out() / s).string(), {1}));
  fs::create_directory(out() / (".Bitmaps." + d + "-77"));
  ASSERT_TRUE(writeBytes((out() / (".Bitmaps." + d + "-77") / (".run." + d + "-77")).string(), {}));
  ASSERT_TRUE(writeBytes((out() / (".Bitmaps." + d + "-77") / "Bitmap_Id1.bmp").string(), {1}));

  EXPECT_EQ(tw4800::ReverseTranslate(a, outXml()), 0);
  const Shown s = shown(out());
  EXPECT_EQ(s.files, whole.files);
  EXPECT_EQ(s.hidden, std::vector<std::string>{scratch.back()});
}

}  // namespace
