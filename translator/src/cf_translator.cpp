/*
 * Turns an XML configuration into the bytes of a device image. LoadXml or LoadXmlText fills doc_,
 * ParseConfigurationFile builds a graph of nodes from it, and BuildImage or BuildImageBytes runs a
 * layout pass and a writing pass over that graph from the root; they have to be called in this
 * order. A reference may come before its definition: it either creates an empty node to be filled
 * later or waits in deferred_ until the whole document is read. Load and write failures return
 * false with error_ set, while a refused value or an absent root throws TranslateError.
 */
#include "cf_translator.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "image_passes.h"
#include "tw4800/bitmap/device_bitmap.h"
#include "dib_converter.h"
#include "tw4800/cp1252.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"

namespace tw4800::translator {
namespace {

namespace fs = std::filesystem;

// ---- Values ----------------------------------------------------------------------------------
//
// A number's digits are read up to the first character that is not a digit; leading blanks and
// a sign are allowed, text without digits reads 0. The value saturates far beyond any field, so
// a long digit string cannot wrap into a small number.

constexpr std::int64_t kSaturate = std::int64_t{1} << 40;

// Gives -1 for a character that is no digit of the radix, which is what ends the loop in
// parseNumber.
template <int Radix>
int digitValue(char c) {
  // The cast turns a character below '0' into a large number, so one comparison checks both ends.
  if (static_cast<unsigned char>(c - '0') < 10) return c - '0';
  if constexpr (Radix == 16) {
    // Setting this bit maps A-F onto a-f, and no character other than those twelve lands in the
    // range.
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  }
  return -1;
}

// In base 16 "2ag" reads 42, stopping at the g. The pointer must not be null; pugixml gives an
// empty string for an absent value, which reads 0.
template <int Radix>
std::int64_t parseNumber(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
  bool negative = false;
  // The sign is consumed here, and digits must follow directly: "- 5" reads 0.
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  std::int64_t v = 0;
  // Limiting at each step keeps v * Radix + d far inside 64 bits, however long the text is.
  for (int d = digitValue<Radix>(*s); d >= 0; d = digitValue<Radix>(*++s)) v = std::min(v * Radix + d, kSaturate);
  return negative ? -v : v;
}

// An empty element reads 0 here and in hex().
std::int64_t dec(const pugi::xml_node& n) { return parseNumber<10>(n.child_value()); }
std::int64_t hex(const pugi::xml_node& n) { return parseNumber<16>(n.child_value()); }

// Where a value came from, for the message of a refused value.
struct Where {
  // Points to a string literal at the uses in the parsers, so nothing needs to own it.
  const char* kind;
  std::uint32_t id;
};

// Magnitudes (positions, sizes, durations, volumes, ...) that exceed their field are clamped
// to its range: the nearest value the device can show or play.
template <class T>
T clampTo(std::int64_t v) {
  // The comparison is made in 64 bits before narrowing: for an 8-bit field 300 becomes 255 and -5
  // becomes 0.
  constexpr std::int64_t hi = std::numeric_limits<T>::max();
  return static_cast<T>(std::clamp<std::int64_t>(v, 0, hi));
}

// For ranges narrower than their type, such as the two-bit colours (0 to 3).
std::int64_t clampRange(std::int64_t v, std::int64_t hi) { return std::clamp<std::int64_t>(v, 0, hi); }

// Identifiers, type words and character codes that exceed their field are refused: a wrapped
// or clamped id would name a different function, key or record kind.
template <class T>
T fitOrRefuse(std::int64_t v, const pugi::xml_node& n, const Where& w) {
  // Held in 64 bits so that the full range of a 32-bit field can be compared without wrapping; for
  // an 8-bit field 255 passes and 256 throws.
  constexpr std::int64_t hi = std::numeric_limits<T>::max();
  if (v < 0 || v > hi)
    throw TranslateError("The value " + std::to_string(v) + " of \"" + n.name() + "\" in " + w.kind + " " +
                         std::to_string(w.id) + " does not fit its field (0 to " + std::to_string(hi) + ")");
  return static_cast<T>(v);
}

// The id of an object or of the object a reference names: the first attribute, in decimal.
std::uint32_t idOf(const pugi::xml_node& n) {
  // The attribute's name is not looked at. Without an attribute the text is empty and the id 0,
  // which FindOrCreate treats as no object.
  const std::int64_t v = parseNumber<10>(n.first_attribute().value());
  if (v < 0 || v > std::numeric_limits<std::uint32_t>::max())
    throw TranslateError("The id \"" + std::string(n.first_attribute().value()) + "\" of \"" + n.name() +
                         "\" is not a valid id");
  return static_cast<std::uint32_t>(v);
}

// The "t;n" form of an IR duration: n, or n | 0x8000 (a hold time) when t is not 0. Without a
// semicolon the text is n alone. n is clamped to 0-0x7FFF only, so that it never reaches the
// hold flag.
std::uint16_t durationWord(const char* s) {
  // "1;500" gives 0x81F4, "0;12" gives 12 and "500" alone gives 500.
  const char* semi = std::strchr(s, ';');
  // t's digits end at the semicolon at the latest.
  const std::int64_t t = semi == nullptr ? 0 : parseNumber<10>(s);
  // An n of 40000 is cut to 0x7FFF here, before the flag is added, so "1;40000" gives 0xFFFF and
  // "0;40000" gives 0x7FFF.
  const std::int64_t n = clampRange(parseNumber<10>(semi == nullptr ? s : semi + 1), 0x7FFF);
  return static_cast<std::uint16_t>(t != 0 ? n | cf::kDurationHoldFlag : n);
}

// Scans "%d<sep>%d<sep>..." as sscanf would: each number may have leading blanks and a sign;
// false unless every number is there.
bool scanNumbers(std::string_view s, std::string_view separators, std::int64_t* out) {
  // Reads one number more than there are separators, so out needs that much room: ";//" fills four
  // entries from "3;2002/5/17".
  std::size_t i = 0;
  for (std::size_t k = 0; k <= separators.size(); ++k) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    const std::size_t digitsAt = i;
    std::int64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = std::min<std::int64_t>(v * 10 + (s[i++] - '0'), kSaturate);
    // A number without digits ends the scan. Entries before it are already written and the rest
    // are untouched, so the caller must not read out after false.
    if (i == digitsAt) return false;
    out[k] = negative ? -v : v;
    // The separator has to follow the number at once. After the last number nothing is checked, so
    // trailing text is accepted.
    if (k < separators.size()) {
      if (i >= s.size() || s[i] != separators[k]) return false;
      ++i;
    }
  }
  return true;
}

std::uint32_t field(std::int64_t v) { return static_cast<std::uint32_t>(v); }  // wraps as %d into unsigned

// The answer is not looked at: OK and Cancel both carry on, and the caller decides what the
// failure means.
void converterBox(std::string_view text) {
  ui::Message m;
  m.text = std::string(text);
  m.title = bitmap::kErrorCaption;
  m.buttons = ui::Buttons::OkCancel;
  m.icon = ui::Icon::Error;
  m.defaultButton = 1;
  m.systemModal = true;
  ui::messageBox(m);
}

// An action node seen as each class it may have. CreateAction makes the class from the kind,
// so the kind tells it without a run-time cast.
struct ActionClasses {
  // For a null action all pointers stay null, so the tests in ParseActions fail one by one and no
  // extra check is needed.
  explicit ActionClasses(CFAction* a = nullptr) {
    if (!a) return;
    // The cases must match CreateAction. If a kind is created as one class there and cast to
    // another here, the static_cast gives a pointer that must not be used.
    switch (a->kind()) {
      case cf::ActionKind::ButtonAlias: alias = static_cast<CFButtonAliasAction*>(a); break;
      case cf::ActionKind::KeyAlias: keyAlias = static_cast<CFKeyAliasAction*>(a); break;
      case cf::ActionKind::Delay:
      // Two kinds share one class, so the kind is still needed to tell how their value is written.
      case cf::ActionKind::DBCode: value = static_cast<CFValueAction*>(a); break;
      case cf::ActionKind::Beep: beep = static_cast<CFBeepAction*>(a); break;
      case cf::ActionKind::JumpAlias: jump = static_cast<CFJumpAliasAction*>(a); break;
      case cf::ActionKind::IRCode: ir = static_cast<CFIRCodeAction*>(a); break;
      // Sets both pointers: code and duration are filled through ir, the channel and extender
      // through specificIr.
      case cf::ActionKind::SpecificIRCode: ir = specificIr = static_cast<CFSpecificIRCodeAction*>(a); break;
      case cf::ActionKind::SpecificDBCode: db = static_cast<CFSpecificDBCodeAction*>(a); break;
      // The kinds that end here take no fields from the XML.
      default: break;
    }
  }
  CFButtonAliasAction* alias = nullptr;
  CFKeyAliasAction* keyAlias = nullptr;
  CFValueAction* value = nullptr;
  CFBeepAction* beep = nullptr;
  CFJumpAliasAction* jump = nullptr;
  CFIRCodeAction* ir = nullptr;
  CFSpecificIRCodeAction* specificIr = nullptr;
  CFSpecificDBCodeAction* db = nullptr;
};

// Compared in line: most names of a dispatch differ in their first letters.
bool is(const char* own, const char* name) {
  // The loop stops at the first difference or at the end of name. The last comparison then holds
  // only if both strings end there: "pages" does not match "page", nor the other way round.
  while (*name != 0 && *own == *name) {
    ++own;
    ++name;
  }
  return *own == *name;
}

// Runs `f(child, name)` on every element child of `n`. The parse options keep no comments,
// processing instructions or declarations, so a child has a name only when it is an element.
template <class F>
void forElements(const pugi::xml_node& n, F&& f) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    const char* name = c.name();
    // The name is passed along so that the callbacks can compare it many times without asking the
    // node again.
    if (*name != 0) f(c, name);
  }
}

// The first element child of a collection with the given name.
pugi::xml_node firstNamed(const pugi::xml_node& n, const char* name) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    const char* own = c.name();
    // The first element decides: when it bears another name the result is the empty node, and
    // later siblings are not tried.
    if (*own != 0) return is(own, name) ? c : pugi::xml_node();
  }
  return {};
}

// The first of the nodes a singleton collection created; none when there is none.
template <class T>
T* firstOf(const std::vector<std::unique_ptr<T>>& nodes) {
  // The vector keeps ownership; the pointer is valid as long as the node stays in it.
  return nodes.empty() ? nullptr : nodes.front().get();
}

// A field's text stays in its element (child_value reads it there): half the nodes to parse.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

}  // namespace

// ---- Lifetime and loading --------------------------------------------------------------------

CFTranslator::CFTranslator(fs::path xmlFolder) : xmlFolder_(std::move(xmlFolder)) {}

CFTranslator::~CFTranslator() {
  // The other nodes keep all their memory in the arena (nodes.h).
  bitmaps_.forEach([](CFBitmap* b) { std::destroy_at(b); });
}

bool CFTranslator::LoadXml(const fs::path& path) {
  std::error_code ec;
  // The overload with an error code does not throw, so a path that cannot be examined gives the
  // same message as an absent file.
  if (!fs::is_regular_file(path, ec)) {
    error_ = "The configuration file cannot be opened: " + path.string();
    return false;
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  // An unknown size counts as 0, for which SetTextSize falls back to its lower bound. The call
  // comes before the walk, which is what fills the maps.
  SetTextSize(ec ? 0 : static_cast<std::size_t>(size));
  const pugi::xml_parse_result r = doc_.load_file(path.c_str(), kParseOptions, pugi::encoding_auto);
  if (!r) {
    // The description and the offset come from pugixml and are all that points the user to the
    // place.
    error_ = "The configuration file does not parse: " + std::string(r.description()) + " at offset " +
             std::to_string(r.offset);
    return false;
  }
  return true;
}

// The text may be released after the call, since load_buffer parses a copy. Picture paths are
// still resolved against the folder given to the constructor.
bool CFTranslator::LoadXmlText(std::string_view text) {
  SetTextSize(text.size());
  const pugi::xml_parse_result r = doc_.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  if (!r) {
    error_ = "The configuration does not parse: " + std::string(r.description()) + " at offset " +
             std::to_string(r.offset);
    return false;
  }
  return true;
}

// ---- Find and create -------------------------------------------------------------------------

void CFTranslator::SetTextSize(std::size_t bytes) {
  // An object with its references takes far more than 32 bytes of text, so the ids of a file
  // numbered from 1 stay below the bound; larger ids go to the hash map. A table indexed by id
  // holds at most a quarter of the text's size in pointers.
  const std::size_t limit = std::clamp<std::size_t>(bytes / 32, 1024, std::numeric_limits<std::uint32_t>::max());
  // The maps have different types, hence the generic lambda. One MiB of text gives a limit of
  // 32768, or 256 KiB of 8-byte pointers per table; text under 32 KiB gets 1024.
  auto set = [&](auto& map) { map.setDenseLimit(static_cast<std::uint32_t>(limit)); };
  set(items_);
  set(labels_);
  set(pages_);
  set(bitmaps_);
  set(actions_);
  set(actionLists_);
  set(modules_);
  set(extData_);
}

template <class T>
T* CFTranslator::FindOrCreate(Map<T>& map, std::uint32_t id) {
  // Id 0 stands for no object, so a reference to it yields null and creates nothing.
  if (id == 0) return nullptr;
  // Taken by reference, so that the new node is stored without a second lookup. A first mention,
  // be it reference or definition, creates the node; later ones get the same node.
  T*& slot = map.slot(id);
  if (!slot) slot = Make<T>();
  return slot;
}

// These accessors return null for id 0. An id that is referenced but not defined leaves a node
// with its default values in the graph.
CFLabel* CFTranslator::Label(std::uint32_t id) { return FindOrCreate(labels_, id); }
CFPage* CFTranslator::Page(std::uint32_t id) { return FindOrCreate(pages_, id); }
CFBitmap* CFTranslator::Bitmap(std::uint32_t id) { return FindOrCreate(bitmaps_, id); }
CFActionList* CFTranslator::ActionList(std::uint32_t id) { return FindOrCreate(actionLists_, id); }
CFModule* CFTranslator::Module(std::uint32_t id) { return FindOrCreate(modules_, id); }
CFExtendedData* CFTranslator::ExtendedData(std::uint32_t id) { return FindOrCreate(extData_, id); }

// Unlike the accessors above, these two do not create: the class of an item or action is known
// only from its type element. References to them therefore wait for Resolve.
CFItem* CFTranslator::FindItem(std::uint32_t id) const { return items_.find(id); }
CFAction* CFTranslator::FindAction(std::uint32_t id) const { return actions_.find(id); }

CFItem* CFTranslator::FindOrCreateItem(std::uint32_t id, std::uint16_t type) {
  if (CFItem* found = FindItem(id)) return found;  // keeps its class and type word
  CFItem* item = nullptr;
  // Both button types share a class; ParseItems separates them again where the pressed picture is
  // read.
  switch (cf::objectType(type)) {
    case cf::ObjectType::Panel: item = Make<CFPanel>(type); break;
    case cf::ObjectType::MultiState: item = Make<CFMultiStateItem>(type); break;
    case cf::ObjectType::Button:
    case cf::ObjectType::ButtonNoPressed: item = Make<CFButton>(type); break;
    case cf::ObjectType::FirmKey: item = Make<CFFirmKey>(type); break;
    case cf::ObjectType::HardKey: item = Make<CFHardKey>(type); break;
    // An unknown object type leaves no entry in the map, so references to this id later find
    // nothing.
    default: return nullptr;
  }
  items_.slot(id) = item;
  return item;
}

CFAction* CFTranslator::CreateAction(std::uint32_t id, std::uint16_t type) {
  // A second definition of an id gets null, so ParseActions ignores its contents and the first one
  // stands. Items differ: there a repeated id continues the existing node.
  if (FindAction(id)) return nullptr;
  CFAction* a = nullptr;
  try {
    switch (cf::actionKind(type)) {
      case cf::ActionKind::ButtonAlias: a = Make<CFButtonAliasAction>(type); break;
      case cf::ActionKind::KeyAlias: a = Make<CFKeyAliasAction>(type); break;
      // The type word passed to the node keeps the two kinds apart.
      case cf::ActionKind::Delay:
      case cf::ActionKind::DBCode: a = Make<CFValueAction>(type); break;
      case cf::ActionKind::Beep: a = Make<CFBeepAction>(type); break;
      case cf::ActionKind::JumpAlias: a = Make<CFJumpAliasAction>(type); break;
      case cf::ActionKind::Kind17: a = Make<CFAction17>(type); break;
      case cf::ActionKind::Kind18: a = Make<CFAction18>(type); break;
      case cf::ActionKind::Kind21: a = Make<CFAction21>(type); break;
      case cf::ActionKind::Kind22: a = Make<CFAction22>(type); break;
      case cf::ActionKind::IRCode: a = Make<CFIRCodeAction>(type); break;
      case cf::ActionKind::SpecificIRCode: a = Make<CFSpecificIRCodeAction>(type); break;
      case cf::ActionKind::SpecificDBCode: a = Make<CFSpecificDBCodeAction>(type); break;
      // An unknown kind is skipped without a message, and lists that refer to it come out shorter.
      default: return nullptr;
    }
  } catch (const std::bad_alloc&) {
    converterBox("Creation of action failed");
    return nullptr;
  }
  // Stored last, so a failed creation leaves no entry behind.
  actions_.slot(id) = a;
  return a;
}

// ---- The walk of the document ----------------------------------------------------------------

void CFTranslator::ParseConfigurationFile() {
  using Parser = void (CFTranslator::*)(const pugi::xml_node&, const char*);
  // Pairs a collection's name with the member function that takes its elements one at a time.
  struct Collection {
    const char* name;
    Parser parse;
  };
  // Collections whose elements all go to the parser, in document order. Those handled further
  // below contribute one object each.
  static constexpr Collection kEach[] = {
      {"Pages", &CFTranslator::ParsePages},           {"Items", &CFTranslator::ParseItems},
      {"Labels", &CFTranslator::ParseLabels},         {"Bitmaps", &CFTranslator::ParseBitmaps},
      {"ActionLists", &CFTranslator::ParseActionLists}, {"Actions", &CFTranslator::ParseActions},
      {"Modules", &CFTranslator::ParseModules},       {"ExtendedData", &CFTranslator::ParseExtendedData},
  };
  forElements(doc_, [&](const pugi::xml_node& top, const char* topName) {
    // Other top-level elements are passed over without an error.
    if (!is(topName, "ConfigurationFile")) return;
    forElements(top, [&](const pugi::xml_node& coll, const char* collName) {
      for (const Collection& c : kEach)
        if (is(collName, c.name)) {
          // The element's name goes along because each parser checks it and ignores strangers in
          // its collection.
          forElements(coll, [&](const pugi::xml_node& obj, const char* kind) { (this->*c.parse)(obj, kind); });
          // Leaves the lambda for this collection; the walk goes on with the next.
          return;
        }
      if (is(collName, "CFRoots")) {
        // Each CFRoots collection adds a root, and the last one parsed is the one the image is
        // built from.
        if (auto o = firstNamed(coll, "cfroot")) ParseCFRoots(o);
      } else if (is(collName, "SegHeaders")) {
        if (auto o = firstNamed(coll, "segheader")) ParseSegHeaders(o);
      } else if (is(collName, "Settings")) {
        if (auto o = firstNamed(coll, "settings")) ParseSettings(o);
      }
    });
  });
  // The list is taken out and the member cleared, because a moved-from vector has no guaranteed
  // content. By now all definitions are read, so the order of the collections in the file does not
  // matter. Resolving in order of entry keeps items, actions and keys in the order in which the
  // document lists them.
  std::vector<Deferred> deferred = std::move(deferred_);
  deferred_.clear();
  for (const Deferred& d : deferred) Resolve(d);
}

void CFTranslator::Resolve(const Deferred& d) {
  // The kind tells the class behind from, so whoever calls ResolveLater must pair the two
  // correctly; nothing checks the cast.
  switch (d.kind) {
    // An undefined item reaches AddItem as null, whereas action lists and module keys leave it
    // out.
    case Deferred::Kind::PageItem: static_cast<CFPage*>(d.from)->AddItem(FindItem(d.id), &arena_); break;
    case Deferred::Kind::ListAction:
      if (CFAction* a = FindAction(d.id)) static_cast<CFActionList*>(d.from)->actions.push_back(a, &arena_);
      break;
    // The button becomes null when its item was not defined.
    case Deferred::Kind::AliasButton: static_cast<CFButtonAliasAction*>(d.from)->button = FindItem(d.id); break;
    case Deferred::Kind::ModuleKey:
      if (CFItem* k = FindItem(d.id)) static_cast<CFModule*>(d.from)->keys.push_back(k, &arena_);
      break;
    case Deferred::Kind::RootSegHeader: {
      // Null when no segment header had been read at the reference. In that case the first one of
      // the document is taken, which can only have come later.
      auto* now = static_cast<CFSegHeader*>(d.current);
      static_cast<CFRoot*>(d.from)->segHeader = now ? now : firstOf(segHeaders_);
      break;
    }
    case Deferred::Kind::RootSettings: {
      // Same rule as for the segment header.
      auto* now = static_cast<CFSettings*>(d.current);
      static_cast<CFRoot*>(d.from)->settings = now ? now : firstOf(settings_);
      break;
    }
  }
}

void CFTranslator::ParsePages(const pugi::xml_node& n, const char* kind) {
  if (!is(kind, "page")) return;
  const Where w{"page", idOf(n)};
  CFPage* page = Page(w.id);
  // A page with id 0 cannot be referred to and is skipped with all its contents.
  if (!page) return;
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    // Hexadecimal text, so "4101" is stored as 0x4101; more than four significant digits are
    // refused.
    if (is(name, "type")) page->type = fitOrRefuse<std::uint16_t>(hex(c), c, w);
    else if (is(name, "item")) ResolveLater({Deferred::Kind::PageItem, page, idOf(c)});
    else if (is(name, "next")) page->next = Page(idOf(c));
    else if (is(name, "templated")) page->templated = Page(idOf(c));
  });
}

void CFTranslator::ParseItems(const pugi::xml_node& n, const char* kind) {
  if (!is(kind, "item")) return;
  const Where w{"item", idOf(n)};
  // The pointers below are views of one node, and those that do not fit its class stay null. Each
  // test of a view therefore also asks whether the field applies to this type.
  CFItem* item = nullptr;
  CFScreenItem* screen = nullptr;
  CFButton* button = nullptr;
  CFPanel* panel = nullptr;
  CFMultiStateItem* multi = nullptr;
  CFHardKey* key = nullptr;  // hard and firm keys
  CFFirmKey* firm = nullptr;
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    if (is(name, "type")) {
      // For a repeated id this returns the existing node, and the fields that follow are added to
      // it.
      item = FindOrCreateItem(w.id, fitOrRefuse<std::uint16_t>(hex(c), c, w));
      // A second type element may change what item is, so the old views are dropped before the new
      // ones are set.
      screen = button = nullptr;
      panel = nullptr;
      multi = nullptr;
      key = firm = nullptr;
      if (!item) return;
      // The class of an item follows from its object type (FindOrCreateItem).
      switch (cf::objectType(item->type)) {
        case cf::ObjectType::Panel: screen = panel = static_cast<CFPanel*>(item); break;
        case cf::ObjectType::MultiState: screen = multi = static_cast<CFMultiStateItem*>(item); break;
        case cf::ObjectType::Button:
        case cf::ObjectType::ButtonNoPressed: screen = button = static_cast<CFButton*>(item); break;
        // A firm key sets both views, because it shares action lists and function id with hard
        // keys but has labels of its own.
        case cf::ObjectType::FirmKey: key = firm = static_cast<CFFirmKey*>(item); break;
        case cf::ObjectType::HardKey: key = static_cast<CFHardKey*>(item); break;
        default: break;
      }
      return;
    }
    if (!item) return;  // nothing to fill before the type
    // Packs two bits per colour. With normal 3, text 0, pressed 1 and pressed text 2 the byte is
    // 0xC0 + 0x04 + 0x02 = 0xC6. It uses screen unchecked, so each call first tests it.
    auto colour = [&](int shift) {
      const auto v = static_cast<std::uint8_t>(clampRange(dec(c), 3));
      screen->colours = static_cast<std::uint8_t>((screen->colours & ~(3 << shift)) | (v << shift));
    };
    // Position and dimension further down hold x or width in the high byte and y or height in the
    // low one: x 4 and y 30 give 0x041E. Each element replaces its own half, so they may come in
    // any order.
    if (screen && is(name, "color_normal")) colour(6);
    else if (screen && is(name, "color_txt_normal")) colour(4);
    else if (screen && is(name, "color_pressed")) colour(2);
    else if (screen && is(name, "color_txt_pressed")) colour(0);
    else if (screen && is(name, "font")) screen->font = clampTo<std::uint8_t>(hex(c));
    else if (screen && is(name, "position_x"))
      screen->position = static_cast<std::uint16_t>((screen->position & 0x00FF) | (clampTo<std::uint8_t>(dec(c)) << 8));
    else if (screen && is(name, "position_y"))
      screen->position = static_cast<std::uint16_t>((screen->position & 0xFF00) | clampTo<std::uint8_t>(dec(c)));
    else if (screen && is(name, "dimension_width"))
      screen->dimension = static_cast<std::uint16_t>((screen->dimension & 0x00FF) | (clampTo<std::uint8_t>(dec(c)) << 8));
    else if (screen && is(name, "dimension_height"))
      screen->dimension = static_cast<std::uint16_t>((screen->dimension & 0xFF00) | clampTo<std::uint8_t>(dec(c)));
    else if (is(name, "label")) {
      CFLabel* l = Label(idOf(c));
      if (!l) return;
      // A panel has one label, so a later reference replaces the earlier; the other classes
      // collect theirs in order.
      if (panel) panel->label = l;
      else if (button) button->labels.push_back(l, &arena_);
      else if (multi) multi->labels.push_back(l, &arena_);
      else if (firm) firm->labels.push_back(l, &arena_);
    } else if (multi && is(name, "image")) {
      // One picture per state, in document order and with repeats, since the position in the list
      // carries meaning.
      if (CFBitmap* b = Bitmap(idOf(c))) multi->normalBitmaps.push_back(b, &arena_);
    } else if ((button || panel) && is(name, "bitmap_normal")) {
      // The panel or button view implies that screen is set, so it needs no test here.
      if (CFBitmap* b = Bitmap(idOf(c))) screen->normalBitmaps.push_back(b, &arena_);
    } else if (button && item->objectType() == static_cast<std::uint8_t>(cf::ObjectType::Button) &&
               is(name, "bitmap_pressed")) {
      // Reached for the plain button type; the other type of the same class ignores a pressed
      // picture.
      if (CFBitmap* b = Bitmap(idOf(c))) button->pressedBitmaps.push_back(b, &arena_);
    } else if (is(name, "actionlist")) {
      CFActionList* l = ActionList(idOf(c));
      if (!l) return;
      // The key view covers firm keys too. For other classes the reference is read and not
      // attached.
      if (button) button->actionLists.push_back(l, &arena_);
      else if (key) key->actionLists.push_back(l, &arena_);
    } else if (!panel && is(name, "gid")) {
      // Panels are excluded by the condition; all other classes accept the id, as hexadecimal
      // text.
      item->SetGid(fitOrRefuse<std::uint16_t>(hex(c), c, w));
    } else if (is(name, "udp_functionid")) {
      // One byte: "1a" is stored as 26, "100" is refused.
      if (button) button->functionId = fitOrRefuse<std::uint8_t>(hex(c), c, w);
      else if (key) key->functionId = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    } else if (multi && is(name, "statusid")) {
      multi->statusId = fitOrRefuse<std::uint16_t>(hex(c), c, w);
    }
  });
}

void CFTranslator::ParseLabels(const pugi::xml_node& n, const char* kind) {
  if (!is(kind, "label")) return;
  const Where w{"label", idOf(n)};
  CFLabel* label = Label(w.id);
  if (!label) return;
  // Collected apart from the node, so that these characters can be applied after all children are
  // read.
  std::string extended;
  bool anyExtended = false;
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    if (is(name, "type")) {
      label->type = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    } else if (is(name, "chars")) {
      // The text is converted from UTF-8 to the one-byte code page, so one stored byte stands for
      // one character.
      label->SetText(cp1252::fromUtf8(c.child_value()));
    } else if (is(name, "extended_char")) {
      anyExtended = true;
      // Codes are decimal: 233 adds the byte 0xE9. Beyond the maximum length nothing is added, yet
      // the value is still checked, so a bad code is refused wherever it stands.
      if (extended.size() < cf::CfLabelRecord::kMaxLength)
        extended.push_back(static_cast<char>(fitOrRefuse<std::uint8_t>(dec(c), c, w)));
      else
        fitOrRefuse<std::uint8_t>(dec(c), c, w);
    }
  });
  // Replaces text from a chars element, whichever of the two came first in the file.
  if (anyExtended) label->SetText(extended);
}

void CFTranslator::ParseBitmaps(const pugi::xml_node& n, const char* kind) {
  if (!is(kind, "bitmap")) return;
  const Where w{"bitmap", idOf(n)};
  CFBitmap* bitmap = Bitmap(w.id);
  if (!bitmap) return;
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    if (is(name, "type")) bitmap->type = fitOrRefuse<std::uint16_t>(hex(c), c, w);
    else if (is(name, "data")) {
      // A view into the document's own text, valid while doc_ is not loaded again.
      const std::string_view data = c.child_value();
      // A bitmap without data stays in the graph with no stream and raises no message.
      if (!data.empty()) ConvertBitmap(*bitmap, data);
    }
  });
}

void CFTranslator::ParseActionLists(const pugi::xml_node& n, const char* kind) {
  if (!is(kind, "actionlist")) return;
  // The list exists even when it has no actions. Its actions wait for Resolve, because an action
  // may be defined further down.
  CFActionList* list = ActionList(idOf(n));
  if (!list) return;
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    if (is(name, "action"))
      ResolveLater({Deferred::Kind::ListAction, list, idOf(c)});
  });
}

void CFTranslator::ParseActions(const pugi::xml_node& n, const char* kind) {
  if (!is(kind, "action")) return;
  const Where w{"action", idOf(n)};
  CFAction* action = nullptr;
  ActionClasses as;
  // The first type element decides. Without this flag a second one could try again after an
  // unknown kind or a repeated id had given null.
  bool typed = false;
  // Gathered here and moved into the node once at the end, using the same arena as the node's own
  // memory.
  std::pmr::vector<std::uint8_t> code(&arena_);
  bool anyCode = false;
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    if (is(name, "type")) {
      if (!typed) {
        action = CreateAction(w.id, fitOrRefuse<std::uint16_t>(hex(c), c, w));
        as = ActionClasses(action);
      }
      typed = true;
      return;
    }
    if (!action) return;  // nothing to fill before the type, or an id defined twice
    // Hides the parameter of the same name, which holds the element's name and is no longer
    // needed.
    const cf::ActionKind kind = action->kind();
    if (is(name, "duration")) {
      if (auto* v = as.value) {
        // A delay is a plain number, clamped to 65535. The other kind of this class uses the "t;n"
        // form.
        v->value = kind == cf::ActionKind::Delay ? clampTo<std::uint16_t>(dec(c)) : durationWord(c.child_value());
      } else if (auto* b = as.beep) {
        b->SetDuration(clampTo<std::uint8_t>(dec(c)));
      } else if (auto* ir = as.ir) {
        // Covers the specific IR kind as well, since both pointers are set for it.
        ir->duration = durationWord(c.child_value());
      } else if (auto* db = as.db) {
        db->duration = durationWord(c.child_value());
      }
    } else if (is(name, "frequency")) {
      if (auto* b = as.beep) b->SetFrequency(clampTo<std::uint16_t>(dec(c)));
    } else if (is(name, "volume")) {
      if (auto* b = as.beep) b->SetVolume(clampTo<std::uint8_t>(dec(c)));
    } else if (is(name, "code")) {
      if (as.ir) {
        anyCode = true;
        // One byte per element, in hexadecimal and in order: "a", "ff", "3" give 0A FF 03.
        code.push_back(fitOrRefuse<std::uint8_t>(hex(c), c, w));
      }
    } else if (is(name, "udp_functionid")) {
      if (auto* db = as.db) db->functionId = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    } else if (is(name, "moduleptr")) {
      // Looked up once for the three kinds that hold a module. For other kinds the node is created
      // but not attached.
      CFModule* m = Module(idOf(c));
      if (auto* a = as.alias) a->module = m;
      else if (auto* k = as.keyAlias) k->module = m;
      else if (auto* j = as.jump) j->module = m;
    } else if (is(name, "pageptr")) {
      if (auto* j = as.jump) j->page = Page(idOf(c));
    } else if (is(name, "buttonptr")) {
      // An item needs its type before it can exist, so this reference waits while the module
      // reference above does not.
      if (auto* a = as.alias) ResolveLater({Deferred::Kind::AliasButton, a, idOf(c)});
    } else if (is(name, "keyid")) {
      // The number stands in the first attribute like a reference, but it is a plain key number:
      // no object is looked up, and it has to fit 16 bits.
      if (auto* k = as.keyAlias)
        k->keyId = fitOrRefuse<std::uint16_t>(parseNumber<10>(c.first_attribute().value()), c, w);
    } else if (is(name, "channelid")) {
      if (auto* s = as.specificIr) s->channelId = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    } else if (is(name, "extenderid")) {
      if (auto* s = as.specificIr) s->extenderId = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    } else if (is(name, "extdata")) {
      // The block may be defined later in the file; this creates it empty if needed.
      if (auto* db = as.db) db->extData = ExtendedData(idOf(c));
    }
  });
  // Without a code element the node keeps the code it was created with.
  if (as.ir && anyCode) as.ir->code = std::move(code);
}

void CFTranslator::ParseModules(const pugi::xml_node& n, const char* kind) {
  if (!is(kind, "module")) return;
  const Where w{"module", idOf(n)};
  CFModule* module = Module(w.id);
  if (!module) return;
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    if (is(name, "type")) {
      module->type = fitOrRefuse<std::uint16_t>(hex(c), c, w);
      // Set together with the type, so a module that is merely referenced keeps the default here.
      module->xmlId = w.id;
    } else if (is(name, "position_x")) {
      // Each coordinate replaces its own byte of the word, so the elements may come in either
      // order. Values above 255 are clamped and cannot spill into the other half.
      module->position = static_cast<std::uint16_t>((module->position & 0x00FF) | (clampTo<std::uint8_t>(dec(c)) << 8));
    } else if (is(name, "position_y")) {
      module->position = static_cast<std::uint16_t>((module->position & 0xFF00) | clampTo<std::uint8_t>(dec(c)));
    } else if (is(name, "dimension_width")) {
      // Packed like the position: width 100 and height 139 give 0x648B.
      module->dimension = static_cast<std::uint16_t>((module->dimension & 0x00FF) | (clampTo<std::uint8_t>(dec(c)) << 8));
    } else if (is(name, "dimension_height")) {
      module->dimension = static_cast<std::uint16_t>((module->dimension & 0xFF00) | clampTo<std::uint8_t>(dec(c)));
    } else if (is(name, "next")) {
      // Links a chain that the root enters by its first module; the successor may still be empty
      // at this point.
      module->next = Module(idOf(c));
    } else if (is(name, "name")) {
      module->name = Label(idOf(c));
    } else if (is(name, "icon")) {
      module->icon = Bitmap(idOf(c));
    } else if (is(name, "actionlist")) {
      module->actionList = ActionList(idOf(c));
    } else if (is(name, "firstpage")) {
      module->firstPage = Page(idOf(c));
    } else if (is(name, "key")) {
      // Keys are items and so have to wait; the names, pages and lists above are created on first
      // mention.
      ResolveLater({Deferred::Kind::ModuleKey, module, idOf(c)});
    } else if (is(name, "extdata")) {
      module->extData = ExtendedData(idOf(c));
    }
  });
}

void CFTranslator::ParseExtendedData(const pugi::xml_node& n, const char* kind) {
  if (!is(kind, "extdata")) return;
  const Where w{"extdata", idOf(n)};
  CFExtendedData* e = ExtendedData(w.id);
  if (!e) return;
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    // All five fields are hexadecimal, so a brand id of "beef" is 0xBEEF. Too large a value is
    // refused, not cut.
    if (is(name, "udp_qdxcodesetid")) e->codeSetId = fitOrRefuse<std::uint16_t>(hex(c), c, w);
    else if (is(name, "udp_qdxdeviceid")) e->deviceId = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    else if (is(name, "udp_qdxbrandid")) e->brandId = fitOrRefuse<std::uint16_t>(hex(c), c, w);
    else if (is(name, "channelid")) e->channelId = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    else if (is(name, "extenderid")) e->extenderId = fitOrRefuse<std::uint8_t>(hex(c), c, w);
  });
}

void CFTranslator::ParseCFRoots(const pugi::xml_node& n) {
  const Where w{"cfroot", idOf(n)};
  roots_.push_back(std::make_unique<CFRoot>());
  // The node is owned through a pointer, so its address holds when the vector grows. root_ follows
  // the latest root.
  CFRoot* root = root_ = roots_.back().get();
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    // The enum value is the index into the array of chain heads. Id 0 leaves a null head.
    auto chain = [&](Chain k) { root->chains[static_cast<int>(k)] = Module(idOf(c)); };
    // Version bytes are hexadecimal text: "10" is stored as 16.
    if (is(name, "version_major")) root->versionMajor = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    else if (is(name, "version_minor")) root->versionMinor = fitOrRefuse<std::uint8_t>(hex(c), c, w);
    else if (is(name, "oemid")) root->edition = fitOrRefuse<std::uint32_t>(hex(c), c, w);
    else if (is(name, "productid")) root->productId = fitOrRefuse<std::uint32_t>(hex(c), c, w);
    // The segment header and the settings current at the reference, or else the first ones the
    // file holds after it.
    else if (is(name, "segheader"))
      ResolveLater({Deferred::Kind::RootSegHeader, root, 0, segHeader_});
    else if (is(name, "settings"))
      ResolveLater({Deferred::Kind::RootSettings, root, 0, currentSettings_});
    else if (is(name, "sysareamodule")) chain(Chain::SysArea);
    else if (is(name, "syspagemodule")) chain(Chain::SysPage);
    else if (is(name, "homemodule")) chain(Chain::Home);
    else if (is(name, "devicemodule")) chain(Chain::Device);
    else if (is(name, "timermodule")) chain(Chain::Timer);
    else if (is(name, "offset")) root->offsetValue = clampTo<std::uint32_t>(hex(c));
  });
}

void CFTranslator::ParseSegHeaders(const pugi::xml_node& n) {
  segHeaders_.push_back(std::make_unique<CFSegHeader>());
  // Also becomes the current header, which a root parsed after this point takes.
  CFSegHeader* s = segHeader_ = segHeaders_.back().get();
  forElements(n, [&](const pugi::xml_node& c, const char* name) {
    if (is(name, "version")) {
      const std::string text = cp1252::fromUtf8(c.child_value());
      // Cleared first, because a repeated element with a shorter text would leave the tail of the
      // longer one.
      s->version.fill(0);
      // Longer text is cut to the field; text of exactly that length leaves no zero at the end.
      std::copy_n(text.begin(), std::min(text.size(), s->version.size()), s->version.begin());
    } else if (is(name, "creationdate")) {
      // Left without values on purpose: the entries are read only after scanNumbers has filled all
      // of them.
      std::int64_t v[4];  // weekday; year/month/day
      // "003;2002/05/17" gives 3, 2002, 5 and 17. Text of another shape stores 0 instead of a
      // partly read date.
      s->creationDate = scanNumbers(c.child_value(), ";//", v)
                            ? cf::packDate({field(v[0]), field(v[1]), field(v[2]), field(v[3])})
                            : 0;
    } else if (is(name, "creationtime")) {
      std::int64_t v[3];  // hours:minutes:seconds
      // Same rule as for the date: all three numbers or 0.
      s->creationTime = scanNumbers(c.child_value(), "::", v) ? cf::packTime({field(v[0]), field(v[1]), field(v[2])}) : 0;
    }
  });
}

void CFTranslator::ParseSettings(const pugi::xml_node& n) {
  const Where w{"settings", idOf(n)};
  settings_.push_back(std::make_unique<CFSettings>());
  // The settings current at a later root reference; the vector owns them.
  CFSettings* s = currentSettings_ = settings_.back().get();
  // The order is the index into sounds, so moving an entry would move its values to another sound.
  static constexpr const char* kSounds[] = {"keypresssound_", "successsound_", "failuresound_"};
  forElements(n, [&](const pugi::xml_node& c, const char* own) {
    const std::string_view name = own;
    // Flags are refused when too large, while the timeouts below are clamped to 255.
    if (is(own, "flags")) s->flags = fitOrRefuse<std::uint16_t>(hex(c), c, w);
    else if (is(own, "lcdtimeout")) s->lcdTimeout = clampTo<std::uint8_t>(hex(c));
    else if (is(own, "buttonbacklighttimeout")) s->buttonBacklightTimeout = clampTo<std::uint8_t>(hex(c));
    else if (is(own, "lcdbacklighttimeout")) s->lcdBacklightTimeout = clampTo<std::uint8_t>(hex(c));
    else {
      for (int i = 0; i < 3; ++i) {
        if (!name.starts_with(kSounds[i])) continue;
        // What remains after the prefix names the part; an unknown part changes nothing.
        const std::string_view part = name.substr(std::strlen(kSounds[i]));
        // One word holds a sound: volume in the low byte, frequency in the middle two, duration on
        // top. Volume 128, frequency 4000 and duration 20 give 0x140FA080. Each branch masks out
        // its own bits, so the parts may come in any order.
        std::uint32_t& snd = s->sounds[i];
        if (part == "volume") snd = (snd & 0xFFFFFF00) | clampTo<std::uint8_t>(dec(c));
        else if (part == "frequency") snd = (snd & 0xFF0000FF) | (std::uint32_t{clampTo<std::uint16_t>(dec(c))} << 8);
        else if (part == "duration") snd = (snd & 0x00FFFFFF) | (std::uint32_t{clampTo<std::uint8_t>(dec(c))} << 24);
      }
    }
  });
}

// ---- Bitmap conversion -----------------------------------------------------------------------

void CFTranslator::ConvertBitmap(CFBitmap& b, std::string_view data) {
  // Cleared first, so that a failed conversion of a repeated data element does not leave the
  // earlier picture in place.
  b.streamLength = 0;
  b.streamPath.clear();
  b.stream.clear();
  // A failure shows its message and sets the flag, but does not throw: parsing goes on and further
  // bad pictures are reported too.
  auto failed = [&](std::string_view text) {
    converterBox(text);
    bitmapFailed_ = true;
  };
  // The path is relative to the XML's folder and may not leave it.
  if (!paths::safeComponents(data)) {
    failed("Illegal bitmap path (outside the configuration's folder): " + std::string(data));
    return;
  }
  const auto source = paths::resolveInside(xmlFolder_, data);
  // An empty source can mean a link on the way or a file that is not there. This test picks out
  // the link, so that it gets its own message.
  if (!source && paths::resolvesThroughLink(xmlFolder_, data)) {
    failed("Illegal bitmap path (symbolic link): " + std::string(data));
    return;
  }
  bitmap::DibConverter dib;
  dib.DibCreate();
  // A file that was not found is treated as a load error and takes the same way out as a damaged
  // one.
  const bitmap::LoadError loaded = source ? dib.DibLoadFile(*source) : bitmap::LoadError::FileTooShort;
  if (loaded != bitmap::LoadError::None) {
    failed(bitmap::message(loaded));
    return;
  }
  dib.DibReduceToPalette();
  // Taken after the reduction, because the stream is made from the reduced picture.
  const std::size_t size = dib.streamSize();
  // Checked before anything is written, and also needed by the narrowing cast at the end.
  if (size > cf::CfBitmapRecord::kMaxStreamLength) {
    failed(bitmap::message(bitmap::LoadError::TooLarge));
    return;
  }
  // The stream file takes the picture's name with the extension "dta" and is written over by
  // the next conversion of that name; it is not removed. The image takes the stream from memory,
  // so pictures of one name in different folders, or translations side by side, never mix.
  if (tempFolder_.empty()) tempFolder_ = paths::userTempDir();
  // The folders of the path are dropped here, so the stream file lands directly in the temporary
  // folder.
  std::string name = paths::fileName(data);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) {
    // "pics/b1.bmp" becomes "b1.dta". A stem longer than 64 characters is cut to 64, and a name
    // without a dot is replaced by "dta" as a whole.
    name.erase(std::min<std::size_t>(dot, 64));
    name += ".dta";
  } else {
    name = "dta";
  }
  fs::path file = tempFolder_ / name;
  const bool written = dib.DibSaveFile(file, bitmap::DibConverter::kDeviceStreamFile);
  // Has to come before DibDestroy, as the stream belongs to the converter until it is moved out.
  if (written) b.stream = std::move(dib.savedStream());
  dib.DibDestroy();
  if (!written) {
    failed("The converted picture cannot be written to " + tempFolder_.string());
    return;
  }
  b.streamPath = std::move(file);
  // The stored length is rounded up to an even number, so a stream of 33 bytes counts as 34.
  b.streamLength = static_cast<std::uint16_t>(cf::alignEven(size));
}

// ---- Image -----------------------------------------------------------------------------------

CFRoot& CFTranslator::RequireRoot() {
  // Throws instead of returning false, so both build functions can use the reference without a
  // check.
  if (!root_) throw TranslateError("The configuration has no root (\"cfroot\")");
  return *root_;
}

std::vector<std::uint8_t> CFTranslator::BuildImageBytes(std::uint32_t base) {
  CFRoot& root = RequireRoot();
  // The layout pass has to run first: the writer is constructed from its sizes.
  LayoutVisitor layout;
  root.Accept(layout);
  ImageWriterVisitor writer(layout.sizes(), base);
  root.Accept(writer);
  // The bytes are returned as they are; no file is touched.
  return writer.image();
}

bool CFTranslator::BuildImage(const fs::path& out, std::uint32_t base) {
  CFRoot& root = RequireRoot();
  LayoutVisitor layout;
  root.Accept(layout);
  // The same two passes as in BuildImageBytes, so a change to their order or arguments belongs in
  // both.
  ImageWriterVisitor writer(layout.sizes(), base);
  root.Accept(writer);
  // Only this step reports through error_; an absent root or a refused value has already thrown.
  if (!writer.WriteImage(out)) {
    error_ = "The image file cannot be written: " + out.string();
    return false;
  }
  return true;
}

}  // namespace tw4800::translator
