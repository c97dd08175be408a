#include "ParsedConfig.h"

#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <string_view>

#include "tw4800/cp1252.h"

namespace tw4800::config {

namespace {

using pugi::xml_node;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of a text: its terminating zero, or a given end.
struct AtZero {
  bool operator()(const char* p) const { return *p == 0; }
};
struct AtEnd {
  const char* end;
  bool operator()(const char* p) const { return p == end; }
};

template <typename End>
int decimalFrom(const char* p, End atEnd) {
  while (!atEnd(p) && isBlank(*p)) ++p;
  bool neg = false;
  if (!atEnd(p) && (*p == '+' || *p == '-')) neg = *p++ == '-';
  long long v = 0;
  for (; !atEnd(p) && *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > (1ll << 32)) v = 1ll << 32;  // saturate; clamped below
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

template <typename End>
int hexFrom(const char* p, End atEnd) {
  while (!atEnd(p) && isBlank(*p)) ++p;
  bool neg = false;
  if (!atEnd(p) && (*p == '+' || *p == '-')) neg = *p++ == '-';
  if (!atEnd(p) && *p == '0' && !atEnd(p + 1) && (p[1] == 'x' || p[1] == 'X')) p += 2;
  std::uint32_t v = 0;
  for (; !atEnd(p); ++p) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  if (neg) v = 0u - v;
  return static_cast<int>(v);
}

// Whether an element name is `lit`: compared in line, stopping at the first difference, so
// that it reads no further than the name's terminating zero.
template <size_t N>
bool is(const char* own, const char (&lit)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (own[i] != lit[i]) return false;
  return true;
}

template <size_t N>
bool nameIs(const xml_node& n, const char (&lit)[N]) {
  return is(n.name(), lit);
}

// The parse keeps an element's first run of character data as the element's own value (before
// its children); a later run, or CDATA, is a child node of its own.

// The text of an element and all its descendants, as bytes of the editor's code page.
std::string textContent(const xml_node& node) {
  const char* own = node.value();
  if (!node.first_child()) {
    // As a rule a field holds one run of character data, most often plain ASCII.
    const char* p = own;
    while (*p && static_cast<unsigned char>(*p) < 0x80) ++p;
    if (!*p) return std::string(own, static_cast<size_t>(p - own));
    return tw4800::cp1252::fromUtf8(own);
  }
  std::string utf8 = own;
  // Iterative walk: a deeply nested hostile file must not exhaust the stack.
  xml_node cur = node.first_child();
  while (cur && cur != node) {
    const auto type = cur.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_element)
      utf8 += cur.value();
    if (cur.first_child()) {
      cur = cur.first_child();
      continue;
    }
    while (cur && cur != node && !cur.next_sibling()) cur = cur.parent();
    if (cur && cur != node) cur = cur.next_sibling();
  }
  return tw4800::cp1252::fromUtf8(utf8);
}

// The number that an element's text holds. Digits, signs and blanks are ASCII, so the text
// of a single run of character data is read as it stands, without a conversion.
int decimalOf(const xml_node& node) {
  if (!node.first_child()) return decimalFrom(node.value(), AtZero{});
  return parseDecimal(textContent(node));
}
int hexOf(const xml_node& node) {
  if (!node.first_child()) return hexFrom(node.value(), AtZero{});
  return parseHex(textContent(node));
}

// An object's id or a reference's value: the first attribute, whatever its name.
int nodeId(const xml_node& node) {
  const auto a = node.first_attribute();
  return a ? decimalFrom(a.value(), AtZero{}) : 0;
}

template <typename F>
void forElements(const xml_node& parent, F&& f) {
  for (xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) f(c);
}

// The fields of an object, each with its name beside it. Character data and comments have no
// name, so that they match no field.
template <typename F>
void forFields(const xml_node& parent, F&& f) {
  for (xml_node c = parent.first_child(); c; c = c.next_sibling()) f(c, c.name());
}

// "t;n": type from the first character alone, duration after the first ';'; without ';' the
// whole text is the duration and the type stays.
void readDuration(const std::string& text, ParsedAction& a) {
  const size_t semi = text.find(';');
  if (semi == std::string::npos) {
    a.duration = parseDecimal(text);
    return;
  }
  a.durationType = parseDecimal(text.substr(0, 1));
  a.duration = parseDecimal(std::string_view(text).substr(semi + 1));
}

class Walker {
 public:
  Walker(ParsedConfig& out, bool keyIdIsNumber) : m_out(out), m_keyIdIsNumber(keyIdIsNumber) {}

  void walkRoot(const xml_node& root) {
    forFields(root, [&](const xml_node& coll, const char* name) {
      void (Walker::*walk)(const xml_node&) = nullptr;
      if (is(name, "Bitmaps")) walk = &Walker::bitmap;
      else if (is(name, "Modules")) walk = &Walker::module;
      else if (is(name, "Pages")) walk = &Walker::page;
      else if (is(name, "Items")) walk = &Walker::item;
      else if (is(name, "Labels")) walk = &Walker::label;
      else if (is(name, "ActionLists")) walk = &Walker::actionList;
      else if (is(name, "Actions")) walk = &Walker::action;
      else if (is(name, "ExtendedData")) walk = &Walker::extData;
      else if (is(name, "SegHeaders")) walk = &Walker::segHeader;
      else if (is(name, "Settings")) walk = &Walker::settings;
      if (!walk) return;  // CFRoots and anything unknown
      forElements(coll, [&](const xml_node& obj) { (this->*walk)(obj); });
    });
  }

 private:
  // False, counted, for an object of a negative id: it is dropped.
  bool kept(int id) {
    if (id >= 0) return true;
    ++m_out.refusedIds;
    return false;
  }
  template <typename Rec>
  void store(RecordTable<Rec>& table, const Rec& rec) {
    if (kept(rec.id)) table.put(rec);
  }

  // Runs of one object's values or bytes in a pool: begun before its fields are read, ended
  // after.
  template <typename Pool>
  static Run begin(const Pool& pool) {
    return {static_cast<std::uint32_t>(pool.size()), 0};
  }
  template <typename Pool>
  static void end(Run& run, const Pool& pool) {
    run.size = static_cast<std::uint32_t>(pool.size()) - run.begin;
  }
  Run addBytes(std::string_view bytes) {
    Run run = begin(m_out.chars);
    m_out.chars.append(bytes);
    end(run, m_out.chars);
    return run;
  }

  void bitmap(const xml_node& obj) {
    ParsedBitmap r;
    r.id = nodeId(obj);
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "type")) r.type = decimalOf(f);
      else if (is(name, "data")) r.data = textContent(f);
    });
    if (!kept(r.id)) return;
    const int id = r.id;
    m_out.bitmaps.insert_or_assign(id, std::move(r));
  }

  void module(const xml_node& obj) {
    ParsedModule r;
    r.id = nodeId(obj);
    r.keys = begin(m_out.ints);
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "type")) r.type = hexOf(f);
      else if (is(name, "position_x")) r.x = decimalOf(f);
      else if (is(name, "position_y")) r.y = decimalOf(f);
      else if (is(name, "dimension_width")) r.width = decimalOf(f);
      else if (is(name, "dimension_height")) r.height = decimalOf(f);
      else if (is(name, "next")) r.next = nodeId(f);
      else if (is(name, "name")) r.name = nodeId(f);
      else if (is(name, "firstpage")) r.firstPage = nodeId(f);
      else if (is(name, "extdata")) r.extData = nodeId(f);
      else if (is(name, "key")) m_out.ints.push_back(nodeId(f));
    });
    end(r.keys, m_out.ints);
    if (kept(r.id)) m_out.modules.push_back(r);
  }

  void extData(const xml_node& obj) {
    ParsedExtData r;
    r.id = nodeId(obj);
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "type")) r.type = hexOf(f);
      else if (is(name, "udp_qdxcodesetid")) r.codeSet = hexOf(f);
      else if (is(name, "udp_qdxdeviceid")) r.device = hexOf(f);
      else if (is(name, "udp_qdxbrandid")) r.brand = hexOf(f);
    });
    store(m_out.extData, r);
  }

  void page(const xml_node& obj) {
    ParsedPage r;
    r.id = nodeId(obj);
    r.items = begin(m_out.ints);
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "type")) r.type = decimalOf(f);
      else if (is(name, "name")) r.name = nodeId(f);
      else if (is(name, "item")) m_out.ints.push_back(nodeId(f));
      else if (is(name, "next")) r.next = nodeId(f);
    });
    end(r.items, m_out.ints);
    store(m_out.pages, r);
  }

  void item(const xml_node& obj) {
    ParsedItem r;
    r.id = nodeId(obj);
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "type")) r.type = hexOf(f);
      else if (is(name, "color_normal")) r.colorNormal = decimalOf(f);
      else if (is(name, "color_pressed")) r.colorPressed = decimalOf(f);
      else if (is(name, "color_txt_normal")) r.colorTextNormal = decimalOf(f);
      else if (is(name, "color_txt_pressed")) r.colorTextPressed = decimalOf(f);
      else if (is(name, "font")) r.font = decimalOf(f);
      else if (is(name, "position_x")) r.x = decimalOf(f);
      else if (is(name, "position_y")) r.y = decimalOf(f);
      else if (is(name, "dimension_width")) r.width = decimalOf(f);
      else if (is(name, "dimension_height")) r.height = decimalOf(f);
      else if (is(name, "label")) r.label = nodeId(f);
      else if (is(name, "bitmap_normal")) r.bitmapNormal = nodeId(f);
      else if (is(name, "bitmap_pressed")) r.bitmapPressed = nodeId(f);
      else if (is(name, "actionlist")) r.actionList = nodeId(f);
      else if (is(name, "gid")) r.gid = hexOf(f);
      else if (is(name, "udp_functionid")) r.functionId = hexOf(f);
    });
    store(m_out.items, r);
  }

  void actionList(const xml_node& obj) {
    ParsedActionList r;
    r.id = nodeId(obj);
    r.actions = begin(m_out.ints);
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "action")) m_out.ints.push_back(nodeId(f));
    });
    end(r.actions, m_out.ints);
    store(m_out.actionLists, r);
  }

  void action(const xml_node& obj) {
    ParsedAction r;
    r.id = nodeId(obj);
    r.keyIsNumber = m_keyIdIsNumber;
    r.code = begin(m_out.chars);
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "type")) r.type = hexOf(f);
      else if (is(name, "moduleptr")) r.module = nodeId(f);
      else if (is(name, "pageptr")) r.page = nodeId(f);
      else if (is(name, "buttonptr")) r.target = nodeId(f);
      else if (is(name, "keyid")) {
        r.target = nodeId(f);
        // Our own files mark a key number with the table position beside it.
        const auto second = f.first_attribute().next_attribute();
        if (second && std::strcmp(second.name(), "position") == 0) r.keyIsNumber = true;
      } else if (is(name, "duration")) readDuration(textContent(f), r);
      else if (is(name, "frequency")) r.frequency = decimalOf(f);
      else if (is(name, "volume")) r.volume = decimalOf(f);
      else if (is(name, "code")) m_out.chars.push_back(static_cast<char>(hexOf(f) & 0xFF));
    });
    end(r.code, m_out.chars);
    store(m_out.actions, r);
  }

  void label(const xml_node& obj) {
    ParsedLabel r;
    r.id = nodeId(obj);
    r.extendedChars = begin(m_out.ints);
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "type")) r.type = decimalOf(f);
      else if (is(name, "chars")) r.chars = addBytes(textContent(f));
      else if (is(name, "extended_char")) m_out.ints.push_back(decimalOf(f));
    });
    end(r.extendedChars, m_out.ints);
    store(m_out.labels, r);
  }

  void segHeader(const xml_node& obj) {
    ParsedSegHeader r;
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "version")) r.version = textContent(f);
    });
    m_out.segHeader = std::move(r);
  }

  void settings(const xml_node& obj) {
    ParsedSettings r;
    forFields(obj, [&](const xml_node& f, const char* name) {
      if (is(name, "lcdtimeout")) r.lcdTimeOut = hexOf(f);
      else if (is(name, "lcdbacklighttimeout")) r.backLightTimeOut = hexOf(f);
    });
    m_out.settings = std::move(r);
  }

  ParsedConfig& m_out;
  bool m_keyIdIsNumber;
};

bool walkDocument(const pugi::xml_document& doc, ParsedConfig& out) {
  // The translator's reverse direction names hard keys by key number in `keyid`.
  bool fromTranslator = false;
  for (xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_comment) {
      if (std::string_view(n.value()).find("written by Oxa Edit") != std::string_view::npos) fromTranslator = true;
      break;
    }
    if (n.type() == pugi::node_element) break;
  }
  Walker w(out, fromTranslator);
  forElements(doc, [&](const xml_node& n) {
    if (nameIs(n, "ConfigurationFile")) w.walkRoot(n);
  });
  return true;
}

constexpr unsigned kParseOptions =
    ((pugi::parse_default | pugi::parse_comments) & ~pugi::parse_doctype) |
    pugi::parse_embed_pcdata;

bool parsed(const pugi::xml_parse_result& res, std::string& error) {
  if (!res)
    error =
        std::string("XML error: ") + res.description() + " at offset " + std::to_string(res.offset);
  return static_cast<bool>(res);
}

}  // namespace

int parseDecimal(std::string_view t) { return decimalFrom(t.data(), AtEnd{t.data() + t.size()}); }
int parseHex(std::string_view t) { return hexFrom(t.data(), AtEnd{t.data() + t.size()}); }

bool parseConfigFile(const std::filesystem::path& file, ParsedConfig& out, std::string& error) {
  pugi::xml_document doc;
  return parsed(doc.load_file(file.c_str(), kParseOptions, pugi::encoding_auto), error) &&
         walkDocument(doc, out);
}

bool parseConfigText(std::string_view text, ParsedConfig& out, std::string& error) {
  pugi::xml_document doc;
  return parsed(doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto),
                error) &&
         walkDocument(doc, out);
}

bool parseConfigBuffer(std::string& text, ParsedConfig& out, std::string& error,
                       ParseMemory* memory) {
  const ParseMemory::Use use(memory);
  pugi::xml_document doc;
  return parsed(doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_auto),
                error) &&
         walkDocument(doc, out);
}

}  // namespace tw4800::config
