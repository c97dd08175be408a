// The XML writer: a document as the XML configuration dialect, and the bitmap files beside it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <system_error>

#include "XmlText.h"
#include "core/TraceLog.h"
#include "files/Compression.h"
#include "files/Factory.h"
#include "files/WorkFolders.h"
#include "tw4800/cp1252.h"
#include "tw4800/edition.h"
#include "tw4800/paths.h"

namespace fs = std::filesystem;
using tw4800::editor::Trace;
using tw4800::editor::TraceEnabled;
namespace xml = tw4800::config::xml;

namespace {

// Hardkeys with an id of 0x3600 or more get neither a label nor a label reference in
// WriteHardkeyItems.
constexpr int kLabelBelowId = 0x3600;

// Looks up the number GenerateJumps gave an object. A null pointer and an object missing from the
// table both give the fallback, which the alias code sets to 1 for modules and pages and to 0 for
// buttons.
int positionIn(const std::unordered_map<const void*, int>& table, const void* p, int fallback) {
  if (!p) return fallback;
  const auto it = table.find(p);
  return it == table.end() ? fallback : it->second;
}

bool isAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A file of the working folder: DATA is scratch space that every step empties first, so
// there is no old file to protect and no reason to wait for the disk.
bool writeScratchFile(const fs::path& path, const std::optional<std::string>& bytes) {
  if (!bytes) return false;
  // The x makes the open fail when the file already exists, so this relies on the folder having
  // been emptied beforehand.
  std::FILE* f = std::fopen(path.c_str(), "wbx");
  if (!f) return false;
  const bool ok = std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts as well, because buffered bytes may reach the disk only here.
  return std::fclose(f) == 0 && ok;
}

// Truncation toward zero of a float value, kept inside the int range.
int truncToInt(double v) {
  // A float to int cast outside the int range is undefined, so NaN and both limits are dealt with
  // before the cast. In between, 2.9 gives 2 and -2.9 gives -2.
  if (!(v == v)) return 0;  // NaN
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// The number after `key` in the archive's global comment; -1 with the reader's error in
// `error` when the comment cannot be read.
int archiveCommentNumber(const std::string& archive, std::string_view key, std::string& error) {
  CCompression zip;
  const auto comment = zip.ReadGlobalComment(archive);
  if (!comment) {
    error = zip.GetLastError();
    return -1;
  }
  return tw4800::config::commentNumber(*comment, key);
}

}  // namespace

namespace tw4800::config::xml {

// Escapes text for element content: A&B becomes A&amp;B. Quotes pass unchanged, so the result does
// not suit an attribute value.
std::string escapeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    // With a signed char, the bytes of a multi-byte UTF-8 character would be negative, and the
    // control character test below would drop them.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n') continue;  // no XML 1.0 form; CR would not survive
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

}  // namespace tw4800::config::xml

CFactory::CFactory() = default;
CFactory::~CFactory() = default;

// Keeps the text as the last error and traces it at level 0. It returns false for bool callers;
// those that return a number write "return Fail(...), 0", where the comma operator discards the
// false.
bool CFactory::Fail(std::string text) {
  m_strError = std::move(text);
  Trace("ERROR: " + m_strError, 0);
  return false;
}

// Returns -1 when the archive comment cannot be read, with the reason left in m_strError;
// GetDocumentVersionMajor works the same way with another key.
int CFactory::GetDocumentType(std::string archive) {
  Trace("CFactory::GetDocumentType", 40);
  return archiveCommentNumber(archive, "Type:", m_strError);
}

int CFactory::GetDocumentVersionMajor(std::string archive) {
  Trace("CFactory::GetDocumentVersionMajor", 40);
  return archiveCommentNumber(archive, "Version:", m_strError);
}

void CFactory::CleanUpDir(std::string folder) {
  Trace("CFactory::CleanUpDir", 40);
  tw4800::config::cleanUpDir(folder);
}

// The two editions share one writer, and these records carry what differs in its output: the class
// name for traces, the comment under the XML declaration, the home folder's label, the settings
// flags, the OEM id and the archive type.
const EditionWriting kWritingTW4800 = {"CFactoryTW4800", "<!--written by TW4800 Edit-->", "Home", "30",
                                       tw4800::kEditionTW4800, 1};
const EditionWriting kWritingLXA720 = {"CFactoryLXA720", "<!--written by ZEM Edit-->", "Device", "18",
                                       tw4800::kEditionLXA720, 0};

CFactoryTW4800::CFactoryTW4800() : CFactoryTW4800(kWritingTW4800) {}
CFactoryTW4800::CFactoryTW4800(const EditionWriting& edition) : m_edition(edition) {
  traceOp(edition.className);
}
CFactoryTW4800::~CFactoryTW4800() { traceOp((std::string("~") + m_edition.className).c_str()); }

// The level is tested before the string is built, so a disabled trace costs no concatenation.
// Level 40 is the one used for entering a method.
void CFactoryTW4800::traceOp(const char* op) const {
  if (TraceEnabled(40)) Trace(std::string(m_edition.className) + "::" + op, 40);
}

CFactoryLXA720::CFactoryLXA720() : CFactoryTW4800(kWritingLXA720) {}
CFactoryLXA720::~CFactoryLXA720() = default;

// This edition never calls the translator: the result is always 0, with or without a document.
unsigned char CFactoryLXA720::TranslateToCF() {
  traceOp("TranslateToCF");
  return 0;
}

// Writes the document either as loose files in the working folder or, with archive set, as a
// packed archive under the document's own file name. Returns 1 on success and 0 on failure with
// the reason in m_strError. The folder is emptied before the work and again after every failure
// past that point; after a successful loose save the files stay there as the result.
unsigned char CFactoryTW4800::SaveArchitecture(CDocBase* document, bool archive) {
  traceOp("SaveArchitecture");
  m_strError.clear();
  if (!document) return Fail("no document to save"), 0;
  m_pDocument = document;
  if (m_strWorkFolder.empty()) m_strWorkFolder = tw4800::config::dataFolder().string();
  const fs::path work(m_strWorkFolder);
  const fs::path xmlPath = work / tw4800::config::kXmlFileName;

  // The document's archive may lie inside the working folder: it is never emptied away.
  const fs::path keep = archive ? fs::path(document->GetFileName()) : fs::path();
  std::error_code ec;
  tw4800::config::cleanUpDir(work, keep);
  fs::create_directories(work, ec);
  // The outcome is judged by whether the folder exists now, not by the error code of the creation,
  // which the next call overwrites.
  if (!fs::is_directory(work, ec)) return Fail("cannot create the working folder " + work.string()), 0;

  // For an archive the XML and the bitmap files are packed straight from memory, in the order
  // and form that packing them from DATA would give.
  std::vector<std::pair<std::string, std::string>> bitmaps;  // file name, bytes
  // This pointer is the switch WriteBitmapList looks at: set, it collects the bytes in the vector;
  // null, it writes files. It points at a local variable, so it is reset right after
  // MakeXMLStream, on the exception path too, and must not outlive this call.
  m_pMemoryBitmaps = archive ? &bitmaps : nullptr;
  std::string text;
  try {
    text = MakeXMLStream();
  } catch (const std::exception& e) {
    m_pMemoryBitmaps = nullptr;
    tw4800::config::cleanUpDir(work, keep);
    return Fail(std::string("cannot build the XML: ") + e.what()), 0;
  }
  m_pMemoryBitmaps = nullptr;
  // WriteBitmapList has already stored the error text through Fail, so only the cleaning up is
  // left to do.
  if (m_bBitmapFailed) {
    tw4800::config::cleanUpDir(work, keep);
    return 0;
  }
  if (!archive) {
    if (writeScratchFile(xmlPath, text)) return 1;
    tw4800::config::cleanUpDir(work, keep);
    return Fail("cannot write " + xmlPath.string()), 0;
  }

  // Emptying DATA took away the folder of an archive saved inside it: make it again.
  {
    // weakly_canonical also resolves a path whose last parts do not exist, which is needed here
    // because the folder may just have been removed.
    const fs::path folder = fs::weakly_canonical(fs::path(document->GetFileName()), ec).parent_path();
    const fs::path root = fs::weakly_canonical(work, ec);
    const auto rel = folder.lexically_relative(root);
    // A relative path that starts with ".." lies outside the working folder and is left alone.
    // With DATA as root, DATA/out gives "out" and is created again, while a sibling folder gives
    // "../other" and is skipped.
    if (!rel.empty() && *rel.begin() != "..") fs::create_directories(folder, ec);
  }
  // Sorting goes by name as text, not by number: Bitmap_id1.bmp, then Bitmap_id10.bmp, then
  // Bitmap_id2.bmp.
  std::sort(bitmaps.begin(), bitmaps.end());
  std::vector<CCompression::MemoryEntry> entries;
  entries.reserve(bitmaps.size() + 2);
  entries.push_back({tw4800::config::kXmlFileName, text});
  // The bitmap folder has an entry of its own, so it is present in the archive even when the
  // document has no bitmaps.
  entries.push_back({tw4800::config::kBitmapsFolder, {}, true});
  const std::string prefix = std::string(tw4800::config::kBitmapsFolder) + "/";
  for (const auto& [name, bytes] : bitmaps) entries.push_back({prefix + name, bytes});
  CCompression zip;
  const bool packed =
      zip.Pack(entries, document->GetFileName(), tw4800::config::archiveComment(m_edition.archiveType));
  // The folder is emptied whether or not packing worked. The keep path protects the new archive
  // when it lies inside.
  tw4800::config::cleanUpDir(work, keep);
  if (!packed) return Fail("cannot write " + document->GetFileName() + ": " + zip.GetLastError()), 0;
  return 1;
}

// Puts the sections together in an order that matters. GenerateJumps comes first, since aliases
// look up its tables and the reserve below uses its item count. WriteCFRoots comes after
// AppendModules, which sets the home and device module numbers it refers to.
std::string CFactoryTW4800::MakeXMLStream() {
  traceOp("MakeXMLStream");
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(m_edition.writerComment) + "\n<ConfigurationFile>\n";
  GenerateJumps();
  // About a kilobyte of text per item: one allocation for the whole text as a rule.
  s.reserve(m_items.size() * 1024 + 65536);
  s += WriteBitmapList();
  AppendModules(s);
  s += WriteSegHeader();
  s += WriteSettings();
  s += WriteCFRoots();
  s += "</ConfigurationFile>\n";
  return s;
}

// Numbers modules, pages and items from 1 before any text exists, so an alias can point at
// something written later than itself. Within a folder the programmable hardkeys come before the
// widgets of its pages, as in AppendModules. Two keys and a page of three widgets give items 1 to
// 5, and the next folder starts at 6.
void CFactoryTW4800::GenerateJumps() {
  traceOp("GenerateJumps");
  m_modules.clear();
  m_pages.clear();
  m_items.clear();
  if (!m_pDocument) return;
  int modules = 0, pages = 0, items = 0;
  for (int b = 0; b < m_pDocument->GetNrOfFolders(); ++b) {
    CFolder* folder = m_pDocument->GetFolder(b);
    if (!folder) continue;
    // The tables are keyed by address: they hold only while the document's objects stay where they
    // are, and are rebuilt on each MakeXMLStream.
    m_modules.emplace(folder, ++modules);
    for (int k = 0; k < folder->GetNrOfHardkeys(); ++k) {
      CHardkey* key = folder->GetHardkey(k);
      if (key && key->IsProgrammable()) m_items.emplace(key, ++items);
    }
    for (int i = 0; i < folder->GetNrOfFolders(); ++i) {
      CFolder* sub = folder->GetFolder(i);
      if (!sub) continue;
      m_pages.emplace(sub, ++pages);
      auto* page = dynamic_cast<CFolderPage*>(sub);
      for (int w = 0; page && w < page->GetNrOfWidgets(); ++w)
        if (CWidget* widget = page->GetWidget(w)) m_items.emplace(widget, ++items);
    }
  }
}

// Writes the list and, in the same pass, stores each picture in memory or on disk. Ids are the
// zero-based index plus one, the same sum WriteItem uses for its references.
std::string CFactoryTW4800::WriteBitmapList() {
  traceOp("WriteBitmapList");
  xml::Text t;
  t.openCollection("Bitmaps");
  const fs::path folder = fs::path(m_strWorkFolder) / tw4800::config::kBitmapsFolder;
  std::error_code ec;
  if (!m_pMemoryBitmaps) fs::create_directories(folder, ec);
  const int count = m_pDocument ? m_pDocument->GetNrOfBitmaps() : 0;
  for (int id = 1; id <= count; ++id) {
    const CCeBitmap* bmp = m_pDocument->GetBitmap(id - 1);
    // An empty slot is left out but keeps its number, so the bitmaps after it still match the
    // references from the buttons.
    if (!bmp) continue;
    const std::string name = "Bitmap_id" + std::to_string(id) + ".bmp";
    auto bytes = tw4800::model::bmp::EncodeFile(bmp->GetDIB());
    const bool kept = m_pMemoryBitmaps ? bytes.has_value() : writeScratchFile(folder / name, bytes);
    // The bytes are moved out only once they are known to exist; in file mode writeScratchFile has
    // already used them.
    if (kept && m_pMemoryBitmaps) m_pMemoryBitmaps->emplace_back(name, std::move(*bytes));
    if (!kept) {
      // A configuration without its picture is not saved at all.
      m_bBitmapFailed = true;
      Fail("cannot write the bitmap " + (folder / name).string());
      // The loop goes on to the remaining bitmaps, so after several failures m_strError names the
      // last one.
      continue;
    }
    t.openObject("bitmap", id);
    t.field("type", "1800");
    t.field("data", ".\\Bitmaps\\" + name);
    t.closeObject("bitmap");
  }
  t.closeCollection("Bitmaps").blank();
  return t.take();
}

std::string CFactoryTW4800::WriteModules() {
  std::string out;
  AppendModules(out);
  return out;
}

// Appends the modules to the text in place, which spares MakeXMLStream a second copy of the
// largest section. For each folder the order is pages, extended data, folder label, hardkey items
// and then the module object that refers to them. Without a document the text stays as it was.
void CFactoryTW4800::AppendModules(std::string& out) {
  traceOp("WriteModules");
  if (!m_pDocument) return;
  // The caller's string is moved into the builder and handed back at the end, so its reserved
  // space can serve for the appending.
  xml::Text t(std::move(out));
  const int n = m_pDocument->GetNrOfFolders();
  for (int b = 0; b < n; ++b) {
    m_iModuleCounter = b + 1;
    CFolder* folder = m_pDocument->GetFolder(b);
    if (!folder) continue;
    if (b == 0) m_iHomeModuleID = m_iModuleCounter;
    if (b == 1) m_iDeviceModuleID = m_iModuleCounter;
    t.line("", "<!--  Start of Module -->");

    std::string keyRefs;
    // The hardkey items are built before the pages, so they take the lower item numbers that
    // GenerateJumps gave them, although their text is placed after the pages.
    const std::string keys = WriteHardkeyItems(folder, keyRefs);

    int firstPage = 0;
    for (int i = 0; i < folder->GetNrOfFolders(); ++i) {
      CFolder* page = folder->GetFolder(i);
      if (!page) continue;
      // Remembered for the firstpage reference of the module; a folder without pages keeps 0.
      if (i == 0) firstPage = m_iPageCounter;
      std::string itemRefs;
      t.raw(WritePage(page, itemRefs));
      // The label has to be the last one written before the page object, because the name
      // reference takes the label counter minus one.
      t.raw(WriteLabel(page));
      t.openCollection("Pages");
      t.openObject("page", m_iPageCounter);
      t.field("type", "4101");
      t.ref("name", m_iLabelCounter - 1);
      t.raw(itemRefs);
      if (folder->GetFolder(i + 1)) t.ref("next", m_iPageCounter + 1);
      t.closeObject("page");
      t.closeCollection("Pages").blank();
      ++m_iPageCounter;
    }

    bool extWritten = false;
    if (folder->GetFolderType() != kFolderHome) {
      if (auto* device = dynamic_cast<CFolderDevice*>(folder)) {
        const CExtendedData ext = device->GetExtendedData();
        if (ext.IsValid()) {
          t.openCollection("ExtendedData");
          // Extended data draws its number from the action counter, so it never shares one with an
          // action. If the counter stands at 12, the object gets 12 and the next action 13.
          t.openObject("extdata", m_iActionCounter);
          t.field("udp_qdxcodesetid", xml::hex(static_cast<unsigned>(ext.GetCodeSetId().GetCodeSetId())));
          t.field("udp_qdxdeviceid", xml::hex(static_cast<unsigned>(ext.GetDeviceId().GetDeviceId())));
          t.field("udp_qdxbrandid", xml::hex(static_cast<unsigned>(ext.GetBrandId().GetBrandId())));
          t.closeObject("extdata");
          t.closeCollection("ExtendedData");
          ++m_iActionCounter;
          extWritten = true;
        }
      }
    }

    // This label must directly precede the module object, whose name is the label counter minus
    // one. The hardkey text added after it was built earlier and no longer moves the counters.
    t.raw(WriteLabel(folder));
    t.raw(keys);

    t.openCollection("Modules");
    t.openObject("module", m_iModuleCounter);
    t.field("type", b == 0 ? "8004" : "8008");
    const CPoint pos = folder->GetPosition();
    const CDimension dim = folder->GetDimension();
    t.field("position_x", xml::dec(pos.x));
    t.field("position_y", xml::dec(pos.y));
    t.field("dimension_width", xml::dec(dim.GetWidth()));
    t.field("dimension_height", xml::dec(dim.GetHeight()));
    t.ref("name", m_iLabelCounter - 1);
    t.ref("firstpage", firstPage);
    if (m_pDocument->GetFolder(b + 1)) t.ref("next", m_iModuleCounter + 1);
    // Still the number of the extended data above: no action is written between there and here.
    if (extWritten) t.ref("extdata", m_iActionCounter - 1);
    t.raw(keyRefs);
    t.closeObject("module");
    t.closeCollection("Modules");
    t.line("", "<!--  End of Module -->").blank();
  }
  out = t.take();
}

// Returns the items of the page as text and puts the references to them in itemRefs, since the
// items must stand before the page object and the references inside it. Widgets that are not
// buttons are passed over.
std::string CFactoryTW4800::WritePage(CFolder* page, std::string& itemRefs) {
  traceOp("WritePage");
  std::string out;
  auto* p = dynamic_cast<CFolderPage*>(page);
  if (!p) return out;
  for (int w = 0; w < p->GetNrOfWidgets(); ++w) {
    CWidget* widget = p->GetWidget(w);
    if (!widget || widget->GetWidgetType() != kWidgetButton) continue;
    auto* button = dynamic_cast<CWidgetButton*>(widget);
    if (!button) continue;
    out += WriteItem(button);
    xml::Text ref(48);
    ref.ref("item", m_iItemCounter);
    itemRefs += ref.str();
    // WriteItem reads the item counter but does not advance it; that happens here, once the
    // reference has been made with the same number.
    ++m_iItemCounter;
  }
  return out;
}

// Works like WritePage for the hardkeys of a folder: the items are returned and the key references
// collected in keyRefs for the module object. Keys that are not programmable are skipped, as in
// GenerateJumps, which keeps both numberings in step.
std::string CFactoryTW4800::WriteHardkeyItems(CFolder* folder, std::string& keyRefs) {
  std::string out;
  for (int k = 0; k < folder->GetNrOfHardkeys(); ++k) {
    CHardkey* key = folder->GetHardkey(k);
    if (!key || !key->IsProgrammable()) continue;
    const int id = key->GetHardkeyID();
    const bool hasLabel = id < kLabelBelowId;
    std::string label;
    if (hasLabel) label = WriteLabel(key);
    // A GID of -1 marks a key with its own action list; any other value makes it built in, and the
    // item then carries the gid in place of the list.
    const bool builtIn = key->GetGID() != -1;

    std::string actions;
    xml::Text item;
    item.openCollection("Items");
    item.openObject("item", m_iItemCounter);
    // Built-in keys have 0x80 added to the id: 0x3105 is written as 3185, the same step as between
    // 3101 and 3181 in WriteItem. The mask keeps the value within four hex digits.
    item.field("type", xml::hex4(static_cast<unsigned>(id + (builtIn ? 0x80 : 0)) & 0xFFFFu));
    item.comment("KeyType : " + key->GetHardkeyName());
    if (!builtIn) {
      actions = WriteActionList(key);
      // WriteActionList has just advanced the list counter, so minus one is the list it wrote.
      item.ref("actionlist", m_iActionListCounter - 1);
      const int fn = key->GetFunctionID().GetFunctionId();
      // A negative function id means there is none, and the field is left out.
      if (fn >= 0) item.field("udp_functionid", xml::hex(static_cast<unsigned>(fn)));
    } else {
      item.field("gid", xml::hex(static_cast<unsigned>(key->GetGID())));
    }
    if (hasLabel) item.ref("label", m_iLabelCounter - 1);
    item.closeObject("item");
    item.closeCollection("Items");

    out += actions;
    out += label;
    out += item.str();
    xml::Text ref(48);
    ref.ref("key", m_iItemCounter);
    keyRefs += ref.str();
    ++m_iItemCounter;
  }
  return out;
}

// Writes one label object and advances the label counter, so callers refer to it as the counter
// minus one. A label of ASCII letters and digits goes out as one chars field, which needs no
// escaping; a single other character turns the whole label into decimal codes, so "A b" becomes
// 65, 32, 98. An empty text counts as plain.
std::string CFactoryTW4800::LabelText(std::string_view text) {
  xml::Text t;
  t.openCollection("Labels");
  t.openObject("label", m_iLabelCounter);
  t.field("type", "15");
  bool plain = true;
  for (char c : text) plain = plain && isAsciiAlnum(static_cast<unsigned char>(c));
  if (plain) {
    t.field("chars", text);
  } else {
    // The unsigned cast keeps high bytes positive: 0xE9 is written as 233.
    for (char c : text) t.field("extended_char", xml::dec(static_cast<unsigned char>(c)));
  }
  t.closeObject("label");
  t.closeCollection("Labels");
  ++m_iLabelCounter;
  return t.take();
}

std::string CFactoryTW4800::WriteLabel(CFolder* folder) {
  traceOp("WriteLabel (Folder)");
  // Even a null folder produces an empty label, because callers count on the label counter having
  // moved.
  if (!folder) return LabelText("");
  return LabelText(folder->GetFolderType() == kFolderHome ? m_edition.homeLabel : folder->GetFolderName());
}

std::string CFactoryTW4800::WriteLabel(CWidgetButton* button) {
  traceOp("WriteLabel (Button)");
  return LabelText(button ? button->GetLabel() : std::string());
}

std::string CFactoryTW4800::WriteLabel(CHardkey* hardkey) {
  traceOp("WriteLabel (Hardkey)");
  return LabelText(hardkey ? hardkey->GetHardkeyLabel() : std::string());
}

template <typename Owner>
std::string CFactoryTW4800::WriteActionListOf(Owner* owner) {
  std::string actions;
  xml::Text list;
  list.openCollection("ActionLists");
  list.openObject("actionlist", m_iActionListCounter);
  for (int i = 0; owner && i < owner->GetNrOfActions(); ++i) {
    CAction* a = owner->GetAction(i);
    if (!a) continue;
    actions += WriteAction(a);
    // WriteAction takes exactly one number per call, so minus one is the action just added.
    list.ref("action", m_iActionCounter - 1, xml::kListRef);
  }
  list.closeObject("actionlist");
  list.closeCollection("ActionLists");
  ++m_iActionListCounter;
  actions += list.str();
  return actions;
}

std::string CFactoryTW4800::WriteActionList(CWidgetButton* button) {
  traceOp("WriteActionList");
  return WriteActionListOf(button);
}

std::string CFactoryTW4800::WriteActionList(CHardkey* hardkey) {
  traceOp("WriteActionList");
  return WriteActionListOf(hardkey);
}

std::string CFactoryTW4800::WriteAction(CAction* action) {
  traceOp("WriteAction");
  // The number is used up before the type is looked at, whichever branch follows;
  // WriteActionListOf depends on that.
  const int id = m_iActionCounter++;
  xml::Text t;
  t.openCollection("Actions");
  // The duration type and the duration share one field, separated by a semicolon: type 1 with 500
  // gives 1;500.
  auto duration = [](const CActionIRCode* ir) {
    return xml::dec(ir->GetDurationType()).str() + ";" + xml::dec(ir->GetDuration()).str();
  };
  switch (action->GetActionType()) {
    case kActionIRCode: {
      auto* ir = dynamic_cast<CActionIRCode*>(action);
      if (!ir) break;
      t.openObject("action", id, xml::kIrObject);
      switch (ir->GetIRCodeType()) {
        case kIRCodeSpecific:
          t.field("type", "0D33");
          t.comment("Action SpecificIR!");
          t.ref("extdata", id);
          t.field("duration", duration(ir));
          break;
        case kIRCodeLearned: {
          t.field("type", "0D30");
          t.comment("Action Learned IR!");
          t.field("duration", duration(ir));
          const CCode code = ir->GetCode();
          // Each element of the learned code becomes a code field of its own, in their original
          // order.
          for (int i = 0; i < code.GetNrOfCodeElements(); ++i) t.field("code", xml::hex(code.GetCodeElement(i)));
          break;
        }
        default:
          t.field("type", "0D31");
          t.comment("Action Normal IR!");
          t.field("duration", duration(ir));
          break;
      }
      t.closeObject("action");
      break;
    }
    case kActionAlias: {
      auto* alias = dynamic_cast<CActionAlias*>(action);
      if (!alias) break;
      t.openObject("action", id);
      // Used by all three alias forms; a missing or unknown device falls back to module 1.
      const int module = positionIn(m_modules, alias->GetFolderDevice(), 1);
      switch (alias->GetAliasType()) {
        case kAliasButtonLink:
          t.field("type", "0D05");
          t.comment("Action Button Alias!");
          t.ref("moduleptr", module);
          t.ref("pageptr", positionIn(m_pages, static_cast<const CFolder*>(alias->GetFolderPage()), 1));
          // The cast gives the same base class pointer that GenerateJumps stored. The table
          // compares plain addresses, and a derived pointer may differ from its base pointer. The
          // page lookup casts to CFolder for the same reason.
          t.ref("buttonptr", positionIn(m_items, static_cast<CWidget*>(alias->GetWidgetButton()), 0));
          break;
        case kAliasHardkeyLink: {
          t.field("type", "0D06");
          t.comment("Action Hardkey Alias!");
          t.ref("moduleptr", module);
          // The remote finds a key by its key number (the low byte of its id); the table
          // position beside it marks the number form for our own reader.
          int position = 0, number = 0;
          // Both values stay 0 when the device or the key is null, or when the key is not on that
          // device.
          CFolder* device = alias->GetFolderDevice();
          CHardkey* target = alias->GetHardkey();
          for (int k = 0; device && target && k < device->GetNrOfHardkeys(); ++k) {
            if (device->GetHardkey(k) == target) {
              position = k + 1;
              // The mask keeps seven bits, so the 0x80 that marks a built-in key can never be part
              // of the number: an id of 0x3105 gives 5.
              number = target->GetHardkeyID() & 0x7F;
              break;
            }
          }
          t.raw(xml::kField).raw("<keyid id=\"").raw(xml::dec(number)).raw("\" position=\"");
          t.raw(xml::dec(position)).raw("\"/>\n");
          break;
        }
        default:
          t.field("type", "0D0A");
          t.comment("Action Jump Alias!");
          t.ref("moduleptr", module);
          t.ref("pageptr", positionIn(m_pages, static_cast<const CFolder*>(alias->GetFolderPage()), 1));
          break;
      }
      t.closeObject("action");
      break;
    }
    case kActionBeep: {
      auto* beep = dynamic_cast<CActionBeep*>(action);
      if (!beep) break;
      t.openObject("action", id);
      t.field("type", "0A09");
      t.comment("Action Beep!");
      t.field("frequency", xml::dec(beep->GetFrequency()));
      t.field("volume", xml::dec(truncToInt(beep->GetVolume())));
      // The remote keeps a beep's duration in one byte: longer beeps play as the longest.
      t.field("duration", xml::dec(std::clamp(truncToInt(beep->GetDuration()), 0, 255)));
      t.closeObject("action");
      break;
    }
    case kActionDelay: {
      auto* delay = dynamic_cast<CActionDelay*>(action);
      if (!delay) break;
      t.openObject("action", id);
      t.field("type", "0A07");
      t.comment("Action Delay!");
      t.field("duration", xml::dec(delay->GetDelayMilliseconds()));  // rounded: 0.7 s is 700
      t.closeObject("action");
      break;
    }
    default:
      break;
  }
  t.closeCollection("Actions");
  return t.take();
}

// Writes a button as label, actions and item, in that order, so each object stands before the one
// that refers to it. The item number is the current counter, which WritePage advances afterwards.
std::string CFactoryTW4800::WriteItem(CWidgetButton* button) {
  traceOp("WriteItem");
  const std::string label = WriteLabel(button);
  // Saved straight after WriteLabel, while the counter minus one is sure to be this button's
  // label.
  const int labelId = m_iLabelCounter - 1;
  const bool builtIn = button->GetGID() != -1;
  xml::Text t;
  t.openCollection("Items");
  t.openObject("item", m_iItemCounter);
  t.field("type", builtIn ? "3181" : "3101");
  // Index 0 is the normal state and 1 the pressed one, for background and text colours as for the
  // bitmaps below.
  t.field("color_normal", xml::dec(m_pDocument->GetNomColor(button->GetColor(0))));
  t.field("color_txt_normal", xml::dec(m_pDocument->GetNomColor(button->GetColorText(0))));
  t.field("color_pressed", xml::dec(m_pDocument->GetNomColor(button->GetColor(1))));
  t.field("color_txt_pressed", xml::dec(m_pDocument->GetNomColor(button->GetColorText(1))));
  t.field("font", xml::dec(m_pDocument->GetNomFont(button->GetFontSize())));
  const CPoint pos = button->GetPosition();
  const CDimension dim = button->GetDimension();
  t.field("position_x", xml::dec(pos.x));
  // Every button is shifted down by 21, so y 0 is written as 21. Widening first keeps the addition
  // from overflowing an int.
  t.field("position_y", xml::dec(static_cast<long long>(pos.y) + 21));
  t.field("dimension_width", xml::dec(dim.GetWidth()));
  t.field("dimension_height", xml::dec(dim.GetHeight()));
  // The document counts bitmaps from 0 with -1 for none, while the XML ids start at 1: index 0
  // refers to bitmap 1.
  if (button->GetBitmap(0) != -1) t.ref("bitmap_normal", static_cast<long long>(button->GetBitmap(0)) + 1);
  if (button->GetBitmap(1) != -1) t.ref("bitmap_pressed", static_cast<long long>(button->GetBitmap(1)) + 1);
  t.ref("label", labelId);
  const int fn = button->GetFunctionID().GetFunctionId();
  if (fn >= 0) t.field("udp_functionid", xml::hex(static_cast<unsigned>(fn)));
  std::string actions;
  if (!builtIn) {
    actions = WriteActionList(button);
    t.ref("actionlist", m_iActionListCounter - 1);
  } else {
    t.field("gid", xml::hex(static_cast<unsigned>(button->GetGID())));
  }
  t.closeObject("item");
  t.closeCollection("Items");
  std::string out;
  out.reserve(label.size() + actions.size() + t.size());
  out += label;
  out += actions;
  out += t.str();
  return out;
}

std::string CFactoryTW4800::WriteSegHeader() {
  traceOp("WriteSegHeader");
  std::tm when{};
  // A set m_writeTime replaces the clock, which makes the header text repeatable for the same
  // document.
  if (m_writeTime) {
    when = *m_writeTime;
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &when);
  }
  CSysPropsLXA720* props = m_pDocument ? m_pDocument->GetEditionSysProps() : nullptr;
  // Without system properties the section is left out altogether; WriteSettings does the same.
  if (!props) return {};
  const CCFSegHeader header = props->GetCCFSegHeader();
  char date[32], time[32];
  // The "000;" is literal text in front of the formatted date.
  std::strftime(date, sizeof date, "000;%Y/%m/%d", &when);
  std::strftime(time, sizeof time, "%H:%M:%S", &when);
  xml::Text t;
  t.openCollection("SegHeaders");
  t.openObject("segheader", 0);
  // The version string is converted from code page 1252 before escaping, because escapeText
  // expects UTF-8.
  t.field("version", xml::escapeText(tw4800::cp1252::toUtf8(header.GetVersionString())));
  t.field("size", "AAAA");
  t.field("creationdate", date);
  t.field("creationtime", time);
  t.closeObject("segheader");
  t.closeCollection("SegHeaders");
  return t.take();
}

// Only the time-outs come from the document and the flags from the edition; the sound values are
// the same for every configuration.
std::string CFactoryTW4800::WriteSettings() {
  traceOp("WriteSettings");
  CSysPropsLXA720* props = m_pDocument ? m_pDocument->GetEditionSysProps() : nullptr;
  if (!props) return {};
  const CCFSettings s = props->GetCCFSettings();
  xml::Text t;
  t.openCollection("Settings");
  t.openObject("settings", 0);
  t.field("flags", m_edition.flags);
  t.field("lcdtimeout", xml::hex(static_cast<unsigned>(s.GetLCDTimeOut())));
  t.field("settings", "98");
  t.field("buttonbacklighttimeout", xml::hex(static_cast<unsigned>(s.GetBackLightTimeOut())));
  // The document has a single backlight time-out, which goes to both the button and the LCD field.
  t.field("lcdbacklighttimeout", xml::hex(static_cast<unsigned>(s.GetBackLightTimeOut())));
  t.field("keypresssound_duration", "2");
  t.field("keypresssound_frequency", "7000");
  t.field("keypresssound_volume", "128");
  t.field("successsound_duration", "2");
  t.field("successsound_frequency", "9000");
  t.field("successsound_volume", "128");
  t.field("failuresound_duration", "4");
  t.field("failuresound_frequency", "4000");
  t.field("failuresound_volume", "128");
  t.closeObject("settings");
  t.closeCollection("Settings");
  return t.take();
}

// Writes the root that ties the sections together. The zeros refer to the single segheader and
// settings objects, which are both written with id 0.
std::string CFactoryTW4800::WriteCFRoots() {
  traceOp("WriteCFRoots");
  xml::Text t;
  t.openCollection("CFRoots");
  t.openObject("cfroot", 0);
  t.field("version_major", "1");
  t.field("version_minor", "7");
  t.field("oemid", xml::hex4(m_edition.oemId));
  t.field("productid", "12ef");
  t.ref("segheader", 0);
  t.ref("settings", 0);
  // A module number of 0 means AppendModules found no such folder, and the reference is left out:
  // a document with one folder gets a homemodule but no devicemodule.
  if (m_iHomeModuleID != 0) t.ref("homemodule", m_iHomeModuleID);
  if (m_iDeviceModuleID != 0) t.ref("devicemodule", m_iDeviceModuleID);
  t.closeObject("cfroot");
  t.closeCollection("CFRoots");
  return t.take();
}
