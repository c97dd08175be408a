// The XML reader and the model building: tolerance, references, and refused input.
#include <gtest/gtest.h>

#include "documents/testing/DocumentFixtures.h"
#include "files/Compression.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

namespace {

// Feeds small XML texts to the reader and checks the folders, pages, buttons, keys and actions
// built from them. The format is a set of flat collections joined by ids: a module names its first
// page, a page its items and the next page, an item its label, action list and bitmaps. wrap adds
// the root element and a comment naming the writer, which can change how key links are read. load
// writes the text to a file and returns 1 when it was read and 0 when it was refused. The folder
// and button helpers then pick results by position.
std::string wrap(const std::string& body, const std::string& comment = "<!--written by TW4800 Edit-->") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + comment + "\n<ConfigurationFile>\n" + body +
         "</ConfigurationFile>\n";
}

// Loads XML text into a document; the result of LoadXMLFile.
int load(const Env& env, CDocTW4800& doc, const std::string& xml) {
  const fs::path file = env / "in" / "panelsmith.xml";
  // The file gets a folder of its own because bitmap paths in the XML are looked up from the
  // folder the file stands in.
  writeText(file, xml);
  CFactoryTW4800 f;
  return f.LoadXMLFile(&doc, file.string());
}

// One module of type 8004, which becomes the home folder. Its chain starts at page 1, so a body
// that defines page 1 finds it as the first page of folder 0.
const std::string kHomeModule =
    "<Modules><module id=\"1\"><type>8004</type><firstpage id=\"1\"/></module></Modules>";

// The text goes in unescaped, so a caller can pass entities, comments, CDATA or elements, and has
// to escape what should be plain text.
std::string label(int id, const std::string& chars) {
  return "<Labels><label id=\"" + std::to_string(id) + "\"><type>15</type><chars>" + chars +
         "</chars></label></Labels>";
}

CFolder* folder(CDocTW4800& doc, int i) { return doc.GetFolder(i); }
// Gives null when folder f is missing, or when the page or widget found is of another type, so a
// test can check the pointer before using it.
CWidgetButton* button(CDocTW4800& doc, int f, int p, int w) {
  CFolder* fo = doc.GetFolder(f);
  auto* page = fo ? dynamic_cast<CFolderPage*>(fo->GetFolder(p)) : nullptr;
  return page ? dynamic_cast<CWidgetButton*>(page->GetWidget(w)) : nullptr;
}

}  // namespace

TEST(XmlReader, ItemFields) {
  struct Case {
    const char* fields;
    int x, y, font;
    COLORREF color;
  };
  // position_x is taken as it is, while 21 is subtracted from position_y: 21 gives 0 and 0 gives
  // -21. Fonts and colours are indexes into the document's tables: font 2 is size 12, -1 and 7 lie
  // outside and give -1, colour 2 is 0xAAAAAA and 9 lies outside and gives 0.
  const Case cases[] = {
      {"<position_x>5</position_x><position_y>21</position_y>", 5, 0, -1, 0},
      {"<position_y>0</position_y>", 0, -21, -1, 0},
      {"<font>2</font>", 0, 0, 12, 0},
      {"<font>-1</font>", 0, 0, -1, 0},
      {"<font>7</font>", 0, 0, -1, 0},
      {"<color_normal>9</color_normal>", 0, 0, -1, 0},
      {"<color_normal>2</color_normal>", 0, 0, -1, 0xAAAAAA},
      {"<position_x>  +12xyz</position_x>", 12, 0, -1, 0},
      {"<position_x>99999999999999</position_x>", 2147483647, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    Env env;
    auto d = newDocument();
    ASSERT_EQ(load(env, **d,
                   wrap(kHomeModule + "<Pages><page id=\"1\"><item id=\"1\"/></page></Pages><Items><item id=\"1\">"
                        "<type>3101</type>" +
                        std::string(c.fields) + "</item></Items>")),
              1);
    CWidgetButton* b = button(**d, 0, 0, 0);
    ASSERT_NE(b, nullptr);
    // The number parser skips leading spaces, accepts a plus sign and stops at the first character
    // that is no digit, so "  +12xyz" is 12. A value too large for an int becomes 2147483647
    // instead of wrapping round.
    EXPECT_EQ(b->GetPosition().x, c.x);
    EXPECT_EQ(b->GetPosition().y, c.y);
    EXPECT_EQ(b->GetFontSize(), c.font);
    EXPECT_EQ(b->GetColor(0), c.color);
  }
}

TEST(XmlReader, CollectionsAnyOrderAndNamesExact) {
  Env env;
  auto d = newDocument();
  // The item comes before the page that names it and its label comes last, so references can be
  // resolved only after the whole file is read. The Items collection appears three times, and the
  // items of the first two both reach the page.
  const std::string xml = wrap(
      "<Items><item id=\"1\"><type>3101</type><label id=\"5\"/></item></Items>" + kHomeModule +
      "<Pages><page id=\"1\"><item id=\"1\"/><item id=\"2\"/></page></Pages>"
      "<pages><page id=\"1\"><item id=\"3\"/></page></pages>"
      "<Items><item id=\"2\"><type>3101</type></item></Items>"
      "<Items><item id=\"3\"><type>3101</type></item></Items>" +
      label(5, "Late"));
  ASSERT_EQ(load(env, **d, xml), 1);
  ASSERT_EQ(d->doc->GetNrOfFolders(), 1);
  auto* page = dynamic_cast<CFolderPage*>(folder(**d, 0)->GetFolder(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetNrOfWidgets(), 2);  // lower-case "pages" skipped
  EXPECT_EQ(button(**d, 0, 0, 0)->GetLabel(), "Late");
  // A page without a name is numbered by its place in the home folder.
  EXPECT_EQ(page->GetFolderName(), "Device Overview 1");
}

TEST(XmlReader, IdsAndDuplicates) {
  Env env;
  auto d = newDocument();
  // Item 0 is defined without an id attribute and item 7 twice. The ids -3 and 2147483647 are
  // named by no page; they are there to show that a negative or very large id does not upset the
  // load.
  const std::string xml = wrap(kHomeModule +
                               "<Pages><page id=\"1\"><item id=\"0\"/><item id=\"7\"/></page></Pages>"
                               "<Items><item><type>3101</type><label id=\"1\"/></item>"
                               "<item id=\"7\"><type>3101</type><label id=\"1\"/></item>"
                               "<item id=\"7\"><type>3101</type><label id=\"2\"/></item>"
                               "<item id=\"-3\"><type>3101</type></item>"
                               "<item id=\"2147483647\"><type>3101</type></item></Items>" +
                               label(1, "Zero") + label(2, "Second"));
  ASSERT_EQ(load(env, **d, xml), 1);
  EXPECT_EQ(button(**d, 0, 0, 0)->GetLabel(), "Zero");    // no attribute: id 0
  EXPECT_EQ(button(**d, 0, 0, 1)->GetLabel(), "Second");  // the later object of an id wins
}

TEST(XmlReader, SegmentHeaderAndSettings) {
  Env env;
  auto d = newDocument();
  const std::string xml =
      wrap(kHomeModule +
           "<SegHeaders><segheader id=\"0\"><version>first</version></segheader>"
           "<segheader id=\"0\"><version>V2 &lt;&amp;&gt; caf\xC3\xA9</version></segheader></SegHeaders>"
           "<Settings><settings id=\"0\"><lcdbacklighttimeout>1e</lcdbacklighttimeout></settings></Settings>");
  ASSERT_EQ(load(env, **d, xml), 1);
  // The later header with id 0 wins, entities are decoded, and the two UTF-8 bytes C3 A9 become
  // the single byte E9, so strings in the model hold one byte per character.
  EXPECT_EQ(d->doc->GetSysProps().GetCCFSegHeader().GetVersionString(), "V2 <&> caf\xE9");
  // The time-out is read as hexadecimal: "1e" is 30. Read as decimal it would stop at the e and
  // give 1.
  EXPECT_EQ(d->doc->GetSysProps().GetCCFSettings().GetBackLightTimeOut(), 0x1e);
  // A new document has 10 here, so the load does not keep the old settings for fields the file
  // leaves out.
  EXPECT_EQ(d->doc->GetSysProps().GetCCFSettings().GetLCDTimeOut(), 0);  // constructor value
}

TEST(XmlReader, ActionsOfEveryKind) {
  Env env;
  auto d = newDocument();
  const std::string xml = wrap(
      kHomeModule +
      "<Pages><page id=\"1\"><item id=\"1\"/></page></Pages>"
      "<Items><item id=\"1\"><type>3101</type><actionlist id=\"1\"/><udp_functionid>0</udp_functionid></item></Items>"
      "<ActionLists><actionlist id=\"1\"><action id=\"1\"/><action id=\"2\"/><action id=\"3\"/>"
      "<action id=\"4\"/><action id=\"5\"/><action id=\"6\"/><action id=\"7\"/><action/></actionlist></ActionLists>"
      "<Actions><action id=\"1\"><type>0A07</type><duration>1500</duration></action>"
      "<action id=\"2\"><type>0A09</type><frequency>2000</frequency><volume>84</volume><duration>5</duration></action>"
      "<action id=\"3\"><type>0D33</type><duration>0;0</duration></action>"
      "<action id=\"4\"><type>0D30</type><duration>12;5</duration><code>1FF</code><code>0x0a</code></action>"
      "<action id=\"5\"><type>0D31</type><duration>250</duration></action>"
      "<action id=\"6\"><type>0D32</type></action>"
      "<action id=\"7\"><type>0c30</type><duration>1;250</duration></action></Actions>");
  ASSERT_EQ(load(env, **d, xml), 1);
  CWidgetButton* b = button(**d, 0, 0, 0);
  ASSERT_NE(b, nullptr);
  // A udp_functionid of 0 in the file comes out as -1.
  EXPECT_EQ(b->GetFunctionID().GetFunctionId(), -1);
  // Of the eight references five give actions, and the list closes up: the action with id 4 stands
  // at index 2 and the one with id 7 at index 4.
  ASSERT_EQ(b->GetNrOfActions(), 5);  // 0D33, 0D32 and the missing action 0 are skipped
  auto* delay = dynamic_cast<CActionDelay*>(b->GetAction(0));
  ASSERT_NE(delay, nullptr);
  // The delay is written in milliseconds and held in seconds, so 1500 becomes 1.5. The beep's
  // duration below is not converted: 5 stays 5.
  EXPECT_FLOAT_EQ(delay->GetDelay(), 1.5f);
  auto* beep = dynamic_cast<CActionBeep*>(b->GetAction(1));
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->GetFrequency(), 2000);
  EXPECT_FLOAT_EQ(beep->GetDuration(), 5.0f);
  EXPECT_FLOAT_EQ(beep->GetVolume(), 84.0f);
  auto* learned = dynamic_cast<CActionIRCode*>(b->GetAction(2));
  ASSERT_NE(learned, nullptr);
  EXPECT_EQ(learned->GetIRCodeType(), 2);
  // In "12;5" the duration is the part after the semicolon, and the duration type becomes 1. A
  // plain "250", as in the next IR action, gives type 0.
  EXPECT_EQ(learned->GetDurationType(), 1);
  EXPECT_EQ(learned->GetDuration(), 5);
  ASSERT_EQ(learned->GetCode().GetNrOfCodeElements(), 2);
  // Code elements are hexadecimal and keep their low byte, so 1FF becomes FF. The second one shows
  // that a 0x prefix is accepted.
  EXPECT_EQ(learned->GetCode().GetCodeElement(0), 0xFF);
  EXPECT_EQ(learned->GetCode().GetCodeElement(1), 0x0A);
  auto* normal = dynamic_cast<CActionIRCode*>(b->GetAction(3));
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->GetIRCodeType(), 0);
  EXPECT_EQ(normal->GetDuration(), 250);
  EXPECT_EQ(normal->GetDurationType(), 0);
  // The type "0c30", written in lower case, gives the same IR code type as 0D30.
  EXPECT_EQ(dynamic_cast<CActionIRCode*>(b->GetAction(4))->GetIRCodeType(), 2);
}

TEST(XmlReader, ModulesPagesAndLabels) {
  Env env;
  auto d = newDocument();
  const std::string xml = wrap(
      "<Modules><module id=\"2\"><type>8008</type><firstpage id=\"5\"/><extdata id=\"9\"/></module>"
      "<module id=\"1\"><type>8004</type><firstpage id=\"1\"/></module>"
      "<module id=\"3\"><type>1234</type><firstpage id=\"8\"/></module>"
      "<module id=\"4\"><type>8004</type></module></Modules>"
      "<Pages><page id=\"1\"><next id=\"2\"/></page><page id=\"2\"><name id=\"1\"/><next id=\"3\"/></page>"
      "<page id=\"3\"/><page id=\"5\"/><page id=\"8\"/></Pages>"
      "<Labels><label id=\"1\"><type>15</type><extended_char>72</extended_char><extended_char>105</extended_char>"
      "</label></Labels>"
      "<ExtendedData><extdata id=\"9\"><udp_qdxcodesetid>2b</udp_qdxcodesetid><udp_qdxdeviceid>3</udp_qdxdeviceid>"
      "<udp_qdxbrandid>1A2</udp_qdxbrandid></extdata></ExtendedData>");
  ASSERT_EQ(load(env, **d, xml), 1);
  // Folders follow the order of the modules in the file, not their ids: module 2 comes first and
  // is folder 0. Module 4 has no first page and still becomes a folder.
  ASSERT_EQ(d->doc->GetNrOfFolders(), 3);  // the module of type 1234 is dropped
  CFolder* dev = folder(**d, 0);
  EXPECT_EQ(dev->GetFolderType(), 2);
  EXPECT_EQ(dev->GetFolderName(), "");
  // An unnamed device page is called after its device, a space and its number. This device has no
  // name either, which leaves " 1".
  EXPECT_EQ(dev->GetFolder(0)->GetFolderName(), " 1");
  // The module lists no keys, yet the folder has its full set; key items fill in existing keys
  // rather than create them.
  EXPECT_EQ(dev->GetNrOfHardkeys(), 20);
  const CExtendedData ext = static_cast<CFolderDevice*>(dev)->GetExtendedData();
  // The ids in the extended data are hexadecimal: 2b is 43 and 1A2 is 418.
  EXPECT_EQ(ext.GetCodeSetId().GetCodeSetId(), 0x2b);
  EXPECT_EQ(ext.GetBrandId().GetBrandId(), 0x1a2);
  CFolder* home = folder(**d, 1);
  EXPECT_EQ(home->GetFolderType(), 0);
  EXPECT_EQ(home->GetFolderName(), "Home");
  // The chain runs from the first page through each next reference: 1, 2, 3.
  ASSERT_EQ(home->GetNrOfFolders(), 3);
  EXPECT_EQ(home->GetFolder(0)->GetFolderName(), "Device Overview 1");
  EXPECT_EQ(home->GetFolder(1)->GetFolderName(), "Hi");
  // The number is the page's position, not a count of unnamed pages, so the named second page
  // still uses up 2.
  EXPECT_EQ(home->GetFolder(2)->GetFolderName(), "Device Overview 3");
  EXPECT_EQ(folder(**d, 2)->GetFolderName(), "Home");  // two homes are two folders
}

TEST(XmlReader, ExtendedCharactersGiveTheirLowByte) {
  struct Case {
    const char* values;
    std::string text;
  };
  // 300 is 256 + 44, and 44 is the comma; -5 has the low byte 256 - 5 = 251, or FB. -100 adds
  // nothing, though -5 does. The literal "\xE9" "A" is split because a hex escape would otherwise
  // take the A as a further digit.
  const Case cases[] = {
      {"72,105", "Hi"},
      {"233,0,65", "\xE9" "A"},  // 0 adds nothing
      {"256,300", ","},         // low bytes 0x00 and 0x2C
      {"-5", "\xFB"},
      {"1000,-100,66", "B"},    // more than three digits: no character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    std::string fields;
    // Turns the comma-separated values into one extended_char element each. The last value has no
    // comma, so substr takes all that is left and the view becomes empty, which ends the loop.
    for (std::string_view rest = c.values; !rest.empty();) {
      const size_t comma = rest.find(',');
      fields += "<extended_char>" + std::string(rest.substr(0, comma)) + "</extended_char>";
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    Env env;
    auto d = newDocument();
    ASSERT_EQ(load(env, **d,
                   wrap(kHomeModule + "<Pages><page id=\"1\"><name id=\"1\"/></page></Pages>"
                                      "<Labels><label id=\"1\"><type>15</type>" +
                        fields + "</label></Labels>")),
              1);
    EXPECT_EQ(folder(**d, 0)->GetFolder(0)->GetFolderName(), c.text);
  }
}

// A field's text in any form the XML allows reads the same from a file and from an archive
// (whose text the reader parses in place).
TEST(XmlReader, FieldTextInEveryForm) {
  struct Case {
    const char* chars;  // the page name's label
    const char* x;      // the button's position_x
    std::string name;
    int left;
  };
  // Comments vanish, while CDATA and the text of nested elements join the text around them. The
  // pieces have to be joined before a number is parsed: "1<!--note-->2" is 12, not 1. Spaces stay
  // in a name but are skipped in front of a number, and "&#54;" is the digit 6.
  const Case cases[] = {
      {"Plain", "7", "Plain", 7},
      {"A<!--note-->B", "1<!--note-->2", "AB", 12},
      {"<![CDATA[x<y]]>", "<![CDATA[9]]>", "x<y", 9},
      {"A<![CDATA[B]]>C", " <![CDATA[3]]>", "ABC", 3},
      {"<!--first-->tail", "<!--first-->4", "tail", 4},
      {"A<b>in<c>ner</c></b>C", "<b>5</b>", "AinnerC", 5},
      {"caf\xC3\xA9 &amp; co", "&#54;", "caf\xE9 & co", 6},
      {"  padded  ", "  8  ", "  padded  ", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chars);
    const std::string xml =
        wrap(kHomeModule + "<Pages><page id=\"1\"><name id=\"1\"/><item id=\"1\"/></page></Pages>" +
             label(1, c.chars) + "<Items><item id=\"1\"><type>3101</type><position_x>" + c.x +
             "</position_x></item></Items>");
    // Each text is read twice, once from a file on disk and once packed in an archive, with a new
    // Env and document so that the second pass cannot see results of the first.
    for (const bool fromArchive : {false, true}) {
      SCOPED_TRACE(fromArchive ? "archive" : "file");
      Env env;
      auto d = newDocument();
      if (fromArchive) {
        const fs::path archive = env / "in.zcf";
        CCompression zip;
        // The entry has to be called panelsmith.xml, the name under which the document's own saves
        // store the XML.
        ASSERT_TRUE(
            zip.Pack({{"panelsmith.xml", xml}}, archive.string(), "Type:001\nVersion:001.000"));
        ASSERT_TRUE(d->doc->SetFileName(archive.string()));
        // LoadArchitecture is given no path: it takes the archive from the document's file name,
        // so SetFileName has to come first.
        CFactoryTW4800 f;
        ASSERT_EQ(f.LoadArchitecture(d->doc.get()), 1) << f.GetLastError();
      } else {
        ASSERT_EQ(load(env, **d, xml), 1);
      }
      EXPECT_EQ(folder(**d, 0)->GetFolder(0)->GetFolderName(), c.name);
      CWidgetButton* b = button(**d, 0, 0, 0);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetPosition().x, c.left);
    }
  }
}

TEST(XmlReader, HardKeys) {
  Env env;
  auto d = newDocument();
  const std::string xml = wrap(
      "<Modules><module id=\"1\"><type>8004</type><key id=\"1\"/><key id=\"2\"/><key id=\"3\"/><key id=\"4\"/>"
      "</module></Modules>"
      "<Items><item id=\"1\"><type>3990</type><gid>405</gid><actionlist id=\"1\"/></item>"
      "<item id=\"2\"><type>3912</type><gid>1</gid></item>"
      "<item id=\"3\"><type>3505</type><actionlist id=\"1\"/><udp_functionid>1f</udp_functionid>"
      "<label id=\"1\"/></item>"
      "<item id=\"4\"><type>3585</type><gid>7</gid></item></Items>"
      "<ActionLists><actionlist id=\"1\"><action id=\"1\"/></actionlist></ActionLists>"
      "<Actions><action id=\"1\"><type>0A07</type><duration>100</duration></action></Actions>" +
      label(1, "L1"));
  ASSERT_EQ(load(env, **d, xml), 1);
  CFolder* home = folder(**d, 0);
  // The gid 405 is read as hexadecimal.
  EXPECT_EQ(home->GetHardkey(15)->GetGID(), 0x405);  // "OK"
  // Item 1 names an action list as well as a gid; within one item the gid wins and the actions are
  // left out.
  EXPECT_EQ(home->GetHardkey(15)->GetNrOfActions(), 0);
  // Items 3 and 4 both describe this key and are merged: the action, function id and label come
  // from the first and the gid from the second. A gid in a later item does not remove actions the
  // key already has.
  CHardkey* left = home->GetHardkey(4);  // "Hard button midleft"; 3585 also names it, with a gid
  EXPECT_EQ(left->GetNrOfActions(), 1);
  EXPECT_EQ(left->GetFunctionID().GetFunctionId(), 0x1f);
  EXPECT_EQ(left->GetHardkeyLabel(), "L1");
  EXPECT_EQ(left->GetGID(), 7);
  EXPECT_EQ(home->GetNrOfFolders(), 0);  // key items make no buttons
}

TEST(XmlReader, LinksResolveWhateverTheModuleOrder) {
  struct Case {
    const char* what;
    std::string keyid;
    std::string comment;
    const char* keyName;
  };
  // The same id can mean two keys. A keyid without a position, in a file this editor is named as
  // writer of, is a place in the key table, so 19 is "Menu". With a position attribute, or under
  // the other writer's comment, it is the key's own number, so 19 is "Exit". Number 18 belongs to
  // no key and gives none.
  const Case cases[] = {
      {"older files name the table position", "<keyid id=\"19\"/>", "<!--written by TW4800 Edit-->", "Menu"},
      {"older files, first key", "<keyid id=\"1\"/>", "<!--written by TW4800 Edit-->", "Backlight"},
      {"our files name the key number", "<keyid id=\"19\" position=\"18\"/>", "<!--written by TW4800 Edit-->", "Exit"},
      {"our files, Status", "<keyid id=\"21\" position=\"20\"/>", "<!--written by TW4800 Edit-->", "Status"},
      {"the translator's files name the key number", "<keyid id=\"21\"/>", "<!--written by Oxa Edit-->", "Status"},
      {"no such key number", "<keyid id=\"18\" position=\"0\"/>", "<!--written by TW4800 Edit-->", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Env env;
    auto d = newDocument();
    // The link stands in the home module; its targets live in a device module read later.
    const std::string xml = wrap(
        "<Modules><module id=\"1\"><type>8004</type><firstpage id=\"1\"/></module>"
        "<module id=\"2\"><type>8008</type><firstpage id=\"2\"/></module></Modules>"
        "<Pages><page id=\"1\"><item id=\"1\"/></page><page id=\"2\"><item id=\"2\"/></page></Pages>"
        "<Items><item id=\"1\"><type>3101</type><actionlist id=\"1\"/></item>"
        "<item id=\"2\"><type>3101</type></item></Items>"
        "<ActionLists><actionlist id=\"1\"><action id=\"1\"/><action id=\"2\"/><action id=\"3\"/>"
        "<action id=\"4\"/></actionlist></ActionLists>"
        "<Actions><action id=\"1\"><type>0D06</type><moduleptr id=\"2\"/>" +
            c.keyid +
            "</action>"
            "<action id=\"2\"><type>0D05</type><moduleptr id=\"9\"/><pageptr id=\"2\"/><buttonptr id=\"2\"/></action>"
            "<action id=\"3\"><type>0D0A</type><moduleptr id=\"9\"/><pageptr id=\"2\"/></action>"
            "<action id=\"4\"><type>0C0A</type><moduleptr id=\"2\"/><pageptr id=\"2\"/></action></Actions>",
        c.comment);
    // The targets do not exist yet while the home module is built, so links have to be resolved
    // after the last module is done.
    ASSERT_EQ(load(env, **d, xml), 1);
    CWidgetButton* b = button(**d, 0, 0, 0);
    ASSERT_NE(b, nullptr);
    // All four actions are kept, even those whose target cannot be found; such a link has null
    // targets instead of being dropped.
    ASSERT_EQ(b->GetNrOfActions(), 4);
    CFolder* dev = folder(**d, 1);
    auto* key = dynamic_cast<CActionAlias*>(b->GetAction(0));
    // The device is found through moduleptr alone, so it is set even in the case where the key is
    // not.
    EXPECT_EQ(key->GetFolderDevice(), dev);
    if (c.keyName) {
      ASSERT_NE(key->GetHardkey(), nullptr);
      EXPECT_EQ(key->GetHardkey()->GetHardkeyName(), c.keyName);
      EXPECT_EQ(key->GetHardkey()->IsLinked(), 1);
    } else {
      EXPECT_EQ(key->GetHardkey(), nullptr);
    }
    // A button link with a wrong module still finds page and button; a jump does not.
    auto* link = dynamic_cast<CActionAlias*>(b->GetAction(1));
    EXPECT_EQ(link->GetFolderDevice(), nullptr);
    EXPECT_EQ(link->GetFolderPage(), dev->GetFolder(0));
    // Module 9 does not exist, but a button link can be found from its page and button ids; just
    // its device stays null.
    EXPECT_EQ(link->GetWidgetButton(), button(**d, 1, 0, 0));
    auto* jump = dynamic_cast<CActionAlias*>(b->GetAction(2));
    EXPECT_EQ(jump->GetFolderDevice(), nullptr);
    // The jump names the same page 2 as the button link, but with the unknown module 9 it gets no
    // page at all. The next action has the right module and does.
    EXPECT_EQ(jump->GetFolderPage(), nullptr);
    auto* jump2 = dynamic_cast<CActionAlias*>(b->GetAction(3));
    EXPECT_EQ(jump2->GetFolderPage(), dev->GetFolder(0));
    // One link points at this button, and its count is raised although the link's module was
    // wrong.
    EXPECT_EQ(button(**d, 1, 0, 0)->IsLinked(), 1);
    EXPECT_EQ(dev->GetFolder(0)->IsLinked(), 2);  // the button link and the good jump
  }
}

TEST(XmlReader, RefusedStructures) {
  struct Case {
    const char* what;
    std::string body;
  };
  // A page may stand in one chain once, and an item on one page once. A cycle would keep a walk
  // along next from ending, and a shared page or item would put one object in two places of the
  // model.
  const Case cases[] = {
      {"cyclic next chain", kHomeModule + "<Pages><page id=\"1\"><next id=\"2\"/></page>"
                                          "<page id=\"2\"><next id=\"1\"/></page></Pages>"},
      {"page that is its own next", kHomeModule + "<Pages><page id=\"1\"><next id=\"1\"/></page></Pages>"},
      {"two modules share a chain",
       "<Modules><module id=\"1\"><type>8004</type><firstpage id=\"1\"/></module>"
       "<module id=\"2\"><type>8008</type><firstpage id=\"1\"/></module></Modules><Pages><page id=\"1\"/></Pages>"},
      {"item on two pages", kHomeModule + "<Pages><page id=\"1\"><item id=\"1\"/><next id=\"2\"/></page>"
                                          "<page id=\"2\"><item id=\"1\"/></page></Pages>"
                                          "<Items><item id=\"1\"><type>3101</type></item></Items>"},
      {"item twice on one page", kHomeModule + "<Pages><page id=\"1\"><item id=\"1\"/><item id=\"1\"/></page></Pages>"
                                               "<Items><item id=\"1\"><type>3101</type></item></Items>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Env env;
    auto d = newDocument();
    // The factory is made here rather than through load, because the test needs its error text
    // after the refusal.
    CFactoryTW4800 f;
    const fs::path file = env / "in" / "panelsmith.xml";
    writeText(file, wrap(c.body));
    EXPECT_EQ(f.LoadXMLFile(d->doc.get(), file.string()), 0);
    EXPECT_FALSE(f.GetLastError().empty());
    // The new document started with a home folder, so 0 shows that a refused load leaves neither
    // the old contents nor a half-built model.
    EXPECT_EQ(d->doc->GetNrOfFolders(), 0);
  }
}

TEST(XmlReader, DamagedXmlIsRefused) {
  // The last text has a null byte in the middle: 19 characters, the null and 20 more make 40. The
  // length is passed because a string built from the bare literal would end at the null.
  const std::vector<std::string> cases = {
      "", "<ConfigurationFile>", "<?xml version=\"1.0\"?><ConfigurationFile><Pages></ConfigurationFile>",
      "not xml at all", std::string("<ConfigurationFile>\0</ConfigurationFile>", 40),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    Env env;
    auto d = newDocument();
    EXPECT_EQ(load(env, **d, c), 0);
    EXPECT_EQ(d->doc->GetNrOfFolders(), 0);
  }
  // A file that parses but holds no configuration is read as an empty one.
  Env env;
  auto d = newDocument();
  // A foreign root element is no error. The result is 1 and the Modules element inside it is not
  // used, but the document still loses its old folders.
  EXPECT_EQ(load(env, **d, "<?xml version=\"1.0\"?><Other><Modules/></Other>"), 1);
  EXPECT_EQ(d->doc->GetNrOfFolders(), 0);
}

TEST(XmlReader, EntitiesAndDoctypeAreNotExpanded) {
  Env env;
  auto d = newDocument();
  // Built by hand instead of with wrap, because a DOCTYPE has to stand before the root element.
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE c [<!ENTITY big \"AAAA\"><!ENTITY ext SYSTEM \"/etc/passwd\">]>\n"
      "<ConfigurationFile>" +
      kHomeModule + "<Pages><page id=\"1\"><name id=\"1\"/></page></Pages>" + label(1, "&ext;&big;x") +
      "</ConfigurationFile>";
  // Refused, or read with the references left as they stand; never the file's contents.
  if (load(env, **d, xml) == 1) {
    ASSERT_EQ(d->doc->GetNrOfFolders(), 1);
    ASSERT_EQ(d->doc->GetFolder(0)->GetNrOfFolders(), 1);
    // The whole name is compared, so an expanded "big" fails the test just as the text of the
    // external file would.
    EXPECT_EQ(d->doc->GetFolder(0)->GetFolder(0)->GetFolderName(), "&ext;&big;x");
  } else {
    EXPECT_EQ(d->doc->GetNrOfFolders(), 0);
  }
}

TEST(XmlReader, BitmapPathsStayInsideTheXmlFolder) {
  struct Case {
    const char* data;
    bool found;
  };
  // Backslashes and slashes both separate folders, and letter case is ignored even where the file
  // system tells cases apart. A path that leaves the folder, is absolute or names a drive is not
  // followed.
  const Case cases[] = {
      {".\\Bitmaps\\Bitmap_id1.bmp", true},
      {".\\BITMAPS\\bitmap_ID1.BMP", true},
      {"Bitmaps/Bitmap_id1.bmp", true},
      {"..\\secret.bmp", false},
      {".\\Bitmaps\\..\\..\\secret.bmp", false},
      {"/tmp/secret.bmp", false},
      {"c:\\secret.bmp", false},
      {".\\Bitmaps\\link.bmp", false},
      {".\\Bitmaps\\missing.bmp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    Env env;
    writeText(env / "in" / "Bitmaps" / "Bitmap_id1.bmp", makeBmp(30, 10, 0x55));
    // The three widths tell which picture was used: 30 is the one in Bitmaps, 28 the default and
    // 31 this one outside the folder. Since the file exists, the relative ".." cases cannot pass
    // merely because nothing is there.
    writeText(env / "secret.bmp", makeBmp(31, 11, 0xAA));
    // This link's own path lies inside the folder but its target does not, so checking the text of
    // the path would not be enough; the resolved target counts.
    fs::create_symlink(env / "secret.bmp", env / "in" / "Bitmaps" / "link.bmp");
    auto d = newDocument();
    ASSERT_EQ(load(env, **d,
                   wrap(kHomeModule + "<Pages><page id=\"1\"><item id=\"1\"/></page></Pages>"
                                      "<Items><item id=\"1\"><type>3101</type><bitmap_normal id=\"1\"/>"
                                      "<bitmap_pressed id=\"1\"/></item></Items>"
                                      "<Bitmaps><bitmap id=\"1\"><type>1800</type><data>" +
                        std::string(c.data) + "</data></bitmap></Bitmaps>")),
              1);
    CWidgetButton* b = button(**d, 0, 0, 0);
    ASSERT_NE(b, nullptr);
    // The file's picture, or else the default bitmaps of a new button (28 x 22).
    const CDimension size = d->doc->GetBitmapDimension(b->GetBitmap(0));
    EXPECT_EQ(size.GetWidth(), c.found ? 30 : 28);
    EXPECT_EQ(b->GetDimension().GetWidth(), c.found ? 30 : 28);
    // The pressed state names the same bitmap id and must also end up with a picture, whether the
    // file was found or not.
    EXPECT_NE(b->GetBitmap(1), -1);
  }
}
