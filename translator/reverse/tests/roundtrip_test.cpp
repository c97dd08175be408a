// XML -> image -> XML -> image with the forward translator: the second image equals the first,
// up to what the reverse direction does not write back (named in RoundTripLoses).
#include <pugixml.hpp>

#include "bitmap_export.h"
#include "support.h"
#include "tw4800/reverse_translate.h"

namespace tw4800::translator::testing {
namespace {

// A grey 8-bit bitmap file whose pixels are the four device greys (index x 85).
void writeGreyPicture(const fs::path& p, unsigned width, unsigned height, unsigned seed) {
  // Rows are padded to a multiple of four bytes: width 13 gives a stride of 16, width 4 stays 4.
  // The padding bytes keep the 0 that the vector starts with.
  const unsigned stride = (width + 3) & ~3u;
  std::vector<std::uint8_t> rows(std::size_t{height} * stride, 0);
  // The remainder picks one of 0, 85, 170 and 255. With seed 0 the pixel at x = 1, y = 0 has 7 % 4
  // = 3 and so 255. The seed shifts the pattern, so pictures written with different seeds do not
  // start with the same pixel by accident of position alone.
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) rows[y * stride + x] = static_cast<std::uint8_t>(85 * ((x * 7 + y * 3 + seed) % 4));
  // The bytes come back as a string and are copied into the byte vector that writeBytes takes.
  const std::string bytes = reverse::GreyBmpBytes(width, height, stride, rows.data());
  writeBytes(p, Bytes(bytes.begin(), bytes.end()));
}

// Both halves of the trip run through files: the first image lies at imagePath(), everything made
// from it lies under DATA_UPLOAD. A test that wants a fresh reverse translation therefore removes
// that one folder.
class RoundTrip : public TranslatorTest {
protected:
  fs::path upload() const { return dir() / "DATA_UPLOAD" / "panelsmith.xml"; }
  fs::path again() const { return dir() / "DATA_UPLOAD" / "again.cf"; }

  // The first image, the reverse translation of it and the second image.
  void run(const std::string& xml, Bytes& first, Bytes& second) {
    // The assertions in run() leave run() alone, not the test that called it. After a failure here
    // the caller goes on with empty or half-filled vectors, and its later comparisons say nothing;
    // the test is already marked as failed.
    const ForwardResult r = translate(xml);
    ASSERT_TRUE(r.ok) << r.error;
    first = image();
    // Tests that remove the folder between runs rely on this line to bring it back; on an existing
    // folder it does nothing.
    fs::create_directories(upload().parent_path());
    ASSERT_EQ(ReverseTranslate(imagePath().string(), upload().string()), 0);
    // The second forward run names its own input and output, so it does not write over the image
    // that the reverse direction has just read.
    const ForwardResult r2 = TranslateForward(upload().string(), again().string(), 0);
    ASSERT_TRUE(r2.ok) << r2.error;
    second = readBytes(again());
  }
  // Parses the upload anew at each call. Loading resets doc_, so nodes taken from an earlier call
  // are no longer valid after the next one.
  pugi::xml_document& uploaded() {
    const Bytes text = readBytes(upload());
    // An ASSERT cannot stand here because the function returns a value. load_buffer works on its
    // own copy of the bytes, so the local vector may go at the end of the call.
    EXPECT_TRUE(doc_.load_buffer(text.data(), text.size()));
    return doc_;
  }
  // A member and not a local, because the nodes handed to the tests point into it.
  pugi::xml_document doc_;
};

// The type word comes before the data and is the same for all bitmaps of these tests.
std::string bitmap(unsigned id, const std::string& data) {
  return obj("Bitmaps", "bitmap", id, el("type", "1800") + el("data", data));
}
// The fields must start with the type: the forward parser skips what an action holds before it,
// since the type decides the class of the node.
std::string action(unsigned id, const std::string& fields) { return obj("Actions", "action", id, fields); }

// What the editor's configurations hold: a home module continuing into two device modules,
// buttons with bitmaps (one shared), labels plain and not, gid buttons and keys, every action
// kind the editor writes, extended data, pages chained.
std::string editorConfiguration() {
  // Ids count per collection, so bitmap 1, label 1 and item 1 do not collide. Item 1 stands on
  // pages 1 and 4 and bitmap 1 belongs to items 1 and 6, which exercises shared records. The two
  // bitmap paths use different separators. Action list 4 is empty on purpose, yet item 6 refers to
  // it. The duration "1;500" becomes 500 with the hold flag, 0x81F4, while "0;12" stays 12.
  const std::string objects =
      bitmap(1, "pics/b1.bmp") + bitmap(2, "pics\\b2.bmp") + label(1, "Home") + label(2, "Play") + label(3, "TV") +
      label(4, "Vol-") + label(5, "Mute") + label(6, "DVD") +
      obj("ExtendedData", "extdata", 1,
          el("udp_qdxcodesetid", "1234") + el("udp_qdxdeviceid", "7") + el("udp_qdxbrandid", "beef") +
              el("channelid", "2") + el("extenderid", "3")) +
      beep(1, 4000, 128, 20) + action(2, el("type", "0A07") + el("duration", "1500")) +
      action(3, el("type", "0D0A") + ref("moduleptr", 2) + ref("pageptr", 3)) +
      action(4, el("type", "0D06") + ref("moduleptr", 2) + ref("keyid", 5)) +
      action(5, el("type", "0D05") + ref("moduleptr", 2) + ref("pageptr", 2) + ref("buttonptr", 3)) +
      action(6, el("type", "0D30") + el("duration", "1;500") + el("code", "a") + el("code", "ff") + el("code", "3")) +
      action(7, el("type", "0D31") + el("duration", "0;12")) +
      action(8, el("type", "0D33") + ref("extdata", 1) + el("udp_functionid", "2a") + el("duration", "1;7")) +
      action(9, el("type", "0D11")) + actionList(1, {1, 2}) + actionList(2, {3, 4}) +
      actionList(3, {5, 6, 7, 8, 9}) + actionList(4, {}) +
      obj("Items", "item", 1,
          el("type", "3101") + el("color_normal", "3") + el("color_txt_normal", "0") + el("color_pressed", "1") +
              el("color_txt_pressed", "2") + el("font", "2") + el("position_x", "4") + el("position_y", "30") +
              el("dimension_width", "40") + el("dimension_height", "20") + ref("bitmap_normal", 1) +
              ref("bitmap_pressed", 2) + ref("label", 2) + el("udp_functionid", "7") + ref("actionlist", 1)) +
      obj("Items", "item", 2, el("type", "3181") + el("gid", "1f") + ref("label", 5)) +
      obj("Items", "item", 3, el("type", "3101") + ref("label", 4) + el("udp_functionid", "3") + ref("actionlist", 3)) +
      obj("Items", "item", 4, el("type", "3805") + el("udp_functionid", "1a") + ref("actionlist", 2)) +
      obj("Items", "item", 5, el("type", "3886") + el("gid", "22")) +
      obj("Items", "item", 6, el("type", "3101") + ref("bitmap_normal", 1) + ref("actionlist", 4)) +
      obj("Pages", "page", 1, el("type", "4101") + ref("item", 1) + ref("item", 2)) +
      obj("Pages", "page", 2, el("type", "4101") + ref("item", 3) + ref("item", 6) + ref("next", 3)) +
      obj("Pages", "page", 3, el("type", "4101")) + obj("Pages", "page", 4, el("type", "4101") + ref("item", 1)) +
      obj("Modules", "module", 1,
          el("type", "8004") + el("dimension_width", "100") + el("dimension_height", "139") + ref("name", 1) +
              ref("firstpage", 1) + ref("key", 4) + ref("next", 2)) +
      obj("Modules", "module", 2,
          el("type", "8008") + ref("name", 3) + ref("firstpage", 2) + ref("key", 5) + ref("extdata", 1) + ref("next", 3)) +
      obj("Modules", "module", 3, el("type", "8008") + ref("name", 6) + ref("firstpage", 4));
  // Module 2 is reached twice, as the successor of module 1 and as the head of the device chain.
  return config(objects, ref("homemodule", 1) + ref("devicemodule", 2));
}

TEST_F(RoundTrip, EditorConfigurationGivesTheSameImage) {
  // The pictures must be on disk before run(), because the forward direction converts them while
  // it parses. A width of 4 fills its row exactly, and 13 needs three bytes of padding.
  writeGreyPicture(xmlPath().parent_path() / "pics" / "b1.bmp", 4, 2, 0);
  writeGreyPicture(xmlPath().parent_path() / "pics" / "b2.bmp", 13, 5, 1);
  Bytes first, second;
  run(editorConfiguration(), first, second);
  EXPECT_EQ(second, first) << firstDifference(second, first);
  // Two images that both lacked their pictures would also be equal. The folder shows that the
  // reverse direction did have pictures to write out.
  EXPECT_TRUE(fs::exists(upload().parent_path() / "Bitmaps"));
}

TEST_F(RoundTrip, WorkedExampleGivesTheSameImage) {
  Bytes first, second;
  // One straight path and no pictures: root, module, page, button, action list, beep. A failure
  // here but not above, or the reverse, narrows the search.
  run(config(label(1, "Home") + label(2, "A") + beep(1, 4000, 128, 25) + actionList(1, {1}) +
                 obj("Items", "item", 1, el("type", "3101") + ref("label", 2) + el("udp_functionid", "5") + ref("actionlist", 1)) +
                 obj("Pages", "page", 1, el("type", "4101") + ref("item", 1)) +
                 obj("Modules", "module", 1, el("type", "8004") + ref("name", 1) + ref("firstpage", 1)),
             ref("homemodule", 1)),
      first, second);
  EXPECT_EQ(second, first) << firstDifference(second, first);
}

// What a round trip keeps beyond the editor's configuration: each case's second image equals
// its first.
struct KeepCase {
  // Used for the trace of a failing case and not for the translation.
  const char* what;
  std::string objects;
  std::string rootRefs;
  // The minor version stands before the major one, and the brace lists in keepCases() follow that
  // order. The defaults are the values withVersion() searches for, so a case that names no version
  // leaves the text as it was.
  std::string versionMinor = "7";
  std::string versionMajor = "1";
};

// Works on its own copy of the text and replaces the first occurrence of each version element.
std::string withVersion(std::string xml, const std::string& major, const std::string& minor) {
  // The assertion leaves the lambda and not withVersion(): when the element is not found the test
  // fails, but the unchanged text is still returned.
  const auto swap = [&xml](const std::string& from, const std::string& to) {
    const std::size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    xml.replace(at, from.size(), to);
  };
  swap(el("version_major", "1"), el("version_major", major));
  swap(el("version_minor", "7"), el("version_minor", minor));
  return xml;
}

// The shared pictures case must stay last, because ASharedPictureIsOneFile takes it with back().
std::vector<KeepCase> keepCases() {
  // The smallest configuration used here: one empty page in one home module, so a difference can
  // come from little else than the version bytes.
  const std::string home = obj("Pages", "page", 1, el("type", "4101")) +
                           obj("Modules", "module", 1, el("type", "8004") + ref("firstpage", 1));
  // Read as hexadecimal, "10" is 16, "ff" is 255 and "a" is 10. A direction that took the text as
  // decimal would change the pair "1", "10" and fail.
  std::vector<KeepCase> cases;
  // The version bytes, as the forward direction reads them (hexadecimal text).
  for (const auto& [major, minor] :
       {std::pair{"1", "7"}, std::pair{"1", "10"}, std::pair{"2", "ff"}, std::pair{"a", "0"}})
    cases.push_back({"version", home, ref("homemodule", 1), minor, major});
  // Every picture of a multi-state item, the first included.
  cases.push_back(
      {"multi-state pictures",
       bitmap(1, "p1.bmp") + bitmap(2, "p2.bmp") + bitmap(3, "p3.bmp") +
           obj("Items", "item", 1,
               el("type", "2C80") + el("statusid", "1c") + el("gid", "33") + ref("image", 1) +
                   ref("image", 2) + ref("image", 3) + ref("image", 1)) +
           obj("Pages", "page", 1, el("type", "4101") + ref("item", 1)) +
           obj("Modules", "module", 1, el("type", "8004") + ref("firstpage", 1)),
       ref("homemodule", 1)});
  // A picture shared by buttons on several pages and modules stays one bitmap record.
  {
    // Two pictures serve six buttons. Odd items show bitmap 2 and even items bitmap 1. Items 3 and
    // 6 have no pressed picture, the other four use bitmap 1, so items 2 and 4 name one bitmap for
    // both states.
    std::string objects = bitmap(1, "p1.bmp") + bitmap(2, "p2.bmp");
    for (unsigned i = 1; i <= 6; ++i)
      objects += obj("Items", "item", i,
                     el("type", "3101") + ref("bitmap_normal", i % 2 + 1) +
                         (i % 3 ? ref("bitmap_pressed", 1) : std::string()));
    // The sharing crosses a page chain (page 1 to page 2) and a module border (page 3 belongs to
    // module 2).
    objects +=
        obj("Pages", "page", 1,
            el("type", "4101") + ref("item", 1) + ref("item", 2) + ref("next", 2)) +
        obj("Pages", "page", 2, el("type", "4101") + ref("item", 3) + ref("item", 4)) +
        obj("Pages", "page", 3, el("type", "4101") + ref("item", 5) + ref("item", 6)) +
        obj("Modules", "module", 1, el("type", "8004") + ref("firstpage", 1) + ref("next", 2)) +
        obj("Modules", "module", 2, el("type", "8008") + ref("firstpage", 3));
    cases.push_back({"shared pictures", objects, ref("homemodule", 1) + ref("devicemodule", 2)});
  }
  return cases;
}

TEST_F(RoundTrip, Keeps) {
  // Three sizes, 4 x 1, 5 x 2 and 6 x 3, each with its own seed, so that two pictures cannot be
  // swapped unnoticed.
  for (unsigned i = 1; i <= 3; ++i)
    writeGreyPicture(xmlPath().parent_path() / ("p" + std::to_string(i) + ".bmp"), 3 + i, i, i);
  for (const KeepCase& c : keepCases()) {
    SCOPED_TRACE(std::string(c.what) + " " + c.versionMajor + "." + c.versionMinor);
    // Clears what the previous case left, so that an old upload or old picture cannot stand in for
    // a new one.
    fs::remove_all(upload().parent_path());
    Bytes first, second;
    run(withVersion(config(c.objects, c.rootRefs), c.versionMajor, c.versionMinor), first, second);
    // Compared as a plain condition: a failure then prints firstDifference and not two byte
    // vectors.
    EXPECT_TRUE(second == first) << firstDifference(second, first);
  }
}

TEST_F(RoundTrip, ASharedPictureIsOneFile) {
  for (unsigned i = 1; i <= 3; ++i)
    writeGreyPicture(xmlPath().parent_path() / ("p" + std::to_string(i) + ".bmp"), 3 + i, i, i);
  // Only the objects and root references of the case are used; the version stays as config()
  // writes it.
  const KeepCase c = keepCases().back();
  Bytes first, second;
  run(config(c.objects, c.rootRefs), first, second);
  // Six normal and four pressed references lead to two files. The third picture written above is
  // not part of this case.
  EXPECT_EQ(std::distance(fs::directory_iterator(upload().parent_path() / "Bitmaps"),
                          fs::directory_iterator()),
            2);
  // The files alone would not show a doubled element, so the bitmap elements of the upload are
  // counted as well.
  const auto pictures = uploaded().child("ConfigurationFile").child("Bitmaps").children("bitmap");
  EXPECT_EQ(std::distance(pictures.begin(), pictures.end()), 2);
}

// A specific database code's function id is the low byte of its field, all that the device
// reads: a high byte that is not 0 is dropped, so the upload translates forward again, to the
// image the forward direction wrote.
TEST_F(RoundTrip, AFunctionIdWithAHighByteTranslatesForward) {
  writeGreyPicture(xmlPath().parent_path() / "pics" / "b1.bmp", 4, 2, 0);
  writeGreyPicture(xmlPath().parent_path() / "pics" / "b2.bmp", 13, 5, 1);
  Bytes first, second;
  // This first trip supplies both the image to patch and an upload in which the action's address
  // can be looked up.
  run(editorConfiguration(), first, second);
  // An action's id is its record's address; its payload points to its block.
  const auto action = uploaded().child("ConfigurationFile").child("Actions").find_child([](pugi::xml_node a) {
    // The string_view makes this a comparison of characters; two plain pointers would be compared
    // by address.
    return std::string_view(a.child_value("type")) == "0D33";
  });
  ASSERT_TRUE(action);
  // Two steps lead to the block: the id gives the record, and the 32-bit word at its payload
  // offset gives the block's place in the image.
  const std::uint32_t block = cf::readU32(first.data(), action.attribute("id").as_uint() + cf::CfActionRecord::kPayload);
  // The patch goes into a copy, because the untouched image is what the last line expects.
  Bytes patched = first;
  // Confirms that the address was followed correctly before anything is changed: 0x2A is the
  // function id "2a" of action 8.
  ASSERT_EQ(patched.at(block + cf::CfSpecificDBCodeBlock::kFunctionId), 0x2A);
  // The low byte stands first, so the next byte is the high one and the field now reads 0xAC2A.
  patched.at(block + cf::CfSpecificDBCodeBlock::kFunctionId + 1) = 0xAC;
  writeBytes(imagePath(), patched);
  // The upload of the first trip would satisfy the checks below even if the reverse direction
  // wrote nothing.
  fs::remove_all(upload().parent_path());
  fs::create_directories(upload().parent_path());
  ASSERT_EQ(ReverseTranslate(imagePath().string(), upload().string()), 0);
  const ForwardResult r = TranslateForward(upload().string(), again().string(), 0);
  ASSERT_TRUE(r.ok) << r.error;
  // The expected image is the one before the patch: with 0xAC dropped, the field is 0x002A again.
  EXPECT_EQ(readBytes(again()), first) << firstDifference(readBytes(again()), first);
}

// What the reverse direction does not write back, so a second image lacks it.
TEST_F(RoundTrip, RoundTripLoses) {
  writeGreyPicture(xmlPath().parent_path() / "icon.bmp", 8, 8, 2);
  Bytes first, second;
  // Each loss has its own object: item 1 has a function id without an action list, item 2 leads to
  // the IR action, and item 3 is the firm key and sole user of label 1. Page 1 names itself as its
  // template, and module 1 is both the home and the timer chain.
  run(config(label(1, "K") + bitmap(1, "icon.bmp") +
                 action(1, el("type", "0D32") + el("channelid", "4") + el("extenderid", "5") + el("duration", "0;2") +
                               el("code", "1")) +
                 actionList(1, {1}) + actionList(2, {}) +
                 obj("Items", "item", 1, el("type", "3101") + el("udp_functionid", "9")) +
                 obj("Items", "item", 2, el("type", "3101") + ref("actionlist", 1)) +
                 obj("Items", "item", 3, el("type", "3403") + ref("label", 1)) +
                 obj("Pages", "page", 1, el("type", "4101") + ref("item", 1) + ref("item", 2) + ref("item", 3) + ref("templated", 1)) +
                 obj("Modules", "module", 1,
                     el("type", "8004") + ref("firstpage", 1) + ref("icon", 1) + ref("actionlist", 2)),
             ref("homemodule", 1) + ref("timermodule", 1)),
      first, second);
  // Proves that something is lost at all; the checks below name what.
  EXPECT_NE(second, first);
  pugi::xml_node root = uploaded().child("ConfigurationFile");
  // A button's function id without an action list.
  for (auto item : root.child("Items").children("item")) EXPECT_FALSE(item.child("udp_functionid") && !item.child("actionlist"));
  // The firm keys of a page, and with them their labels.
  EXPECT_FALSE(root.child("Items").find_child_by_attribute("item", "id", "0"));
  // Of the three items on the page the two buttons remain.
  for (auto page : root.child("Pages").children("page")) EXPECT_EQ(std::distance(page.children("item").begin(), page.children("item").end()), 2);
  // With the firm key gone nothing refers to the label, and the section is left empty.
  EXPECT_FALSE(root.child("Labels").first_child());
  // A specific IR code's channel, extender, duration and code.
  auto ir = root.child("Actions").first_child();
  // The action itself survives with its type; its contents are what is missing.
  EXPECT_STREQ(ir.child_value("type"), "0D32");
  EXPECT_FALSE(ir.child("code"));
  EXPECT_FALSE(ir.child("duration"));
  // A module's icon and action list, a page's templated page, the timer chain.
  auto module = root.child("Modules").first_child();
  EXPECT_FALSE(module.child("icon"));
  EXPECT_FALSE(module.child("actionlist"));
  EXPECT_FALSE(root.child("Pages").first_child().child("templated"));
  // The reference is kept although the module is written because of the home chain here.
  EXPECT_TRUE(root.child("CFRoots").first_child().child("timermodule")) << "referenced, but its chain is not visited";
}

}  // namespace
}  // namespace tw4800::translator::testing
