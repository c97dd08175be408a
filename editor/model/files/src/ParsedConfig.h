// The parse records of one XML configuration: every object of the file kept by id, before
// the model is built from them. Values are plain numbers and byte texts; nothing here
// points into a model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tw4800::config {

struct ParsedBitmap {
  int id = 0;
  int type = 0;
  std::string data;  // the path as written (bytes)
};

struct ParsedModule {
  int id = 0;
  int type = 0;
  int x = 0, y = 0;            // folder position
  int width = -1, height = -1;  // folder size
  int next = 0;
  int firstPage = 0;
  int name = 0;
  int extData = 0;
  std::vector<int> keys;
};

struct ParsedExtData {
  int id = 0;
  int type = 0;
  int codeSet = 0, device = 0, brand = 0;
};

struct ParsedPage {
  int id = 0;
  int type = 0;
  int next = 0;
  int name = 0;
  std::vector<int> items;
};

struct ParsedItem {
  int id = 0;
  int type = 0;
  std::optional<int> colorNormal, colorPressed, colorTextNormal, colorTextPressed;
  std::optional<int> font;
  std::optional<int> x, y;  // y as written (page y + 21)
  std::optional<int> width, height;
  int label = 0;
  int bitmapNormal = 0;
  int bitmapPressed = 0;
  int actionList = 0;
  int gid = 0;
  int functionId = 0;
};

struct ParsedActionList {
  int id = 0;
  std::vector<int> actions;
};

struct ParsedAction {
  int id = 0;
  int type = 0;
  int module = 0;
  int page = 0;
  int target = 0;  // button item id, or the hard-key reference
  bool keyIsNumber = false;  // the hard-key reference is a key number, not a table position
  int duration = 0;
  int durationType = 0;
  int frequency = 0;
  int volume = 0;
  std::vector<std::uint8_t> code;
};

struct ParsedLabel {
  int id = 0;
  int type = 0;
  std::string chars;              // bytes
  std::vector<int> extendedChars; // values as written
  bool hasExtended = false;
};

struct ParsedSegHeader {
  std::string version;  // bytes
};

struct ParsedSettings {
  std::optional<int> lcdTimeOut;
  std::optional<int> backLightTimeOut;
};

// Records by id; the table's entries live in the arena of their ParsedConfig.
template <typename Rec>
using RecordTable = std::pmr::unordered_map<int, Rec>;

struct ParsedConfig {
  // Declared first, so that it outlives the tables: they are freed with it at once.
  std::pmr::monotonic_buffer_resource arena{std::size_t{1} << 16};
  std::map<int, ParsedBitmap> bitmaps;  // in id order, the order the pool is filled in
  std::vector<ParsedModule> modules;    // in file order
  RecordTable<ParsedExtData> extData{&arena};
  RecordTable<ParsedPage> pages{&arena};
  RecordTable<ParsedItem> items{&arena};
  RecordTable<ParsedActionList> actionLists{&arena};
  RecordTable<ParsedAction> actions{&arena};
  RecordTable<ParsedLabel> labels{&arena};
  std::optional<ParsedSegHeader> segHeader;  // the last one read
  std::optional<ParsedSettings> settings;    // the last one read
  int refusedIds = 0;                        // objects dropped for a negative id
};

// Number forms of the dialect: optional blanks and sign, then digits up to the first other
// character; no digits give 0. Decimal saturates at the 32-bit range; hexadecimal (optional
// "0x") keeps the low 32 bits.
int parseDecimal(std::string_view text);
int parseHex(std::string_view text);

// Reads an XML configuration file into `out`. False, with a reason, when the file cannot be
// read or does not parse; a file that parses is always walked (unknown elements are skipped).
bool parseConfigFile(const std::filesystem::path& file, ParsedConfig& out, std::string& error);
bool parseConfigText(std::string_view text, ParsedConfig& out, std::string& error);
// The same on a text it may change: the parse takes it apart in place, without a copy.
bool parseConfigBuffer(std::string& text, ParsedConfig& out, std::string& error);

}  // namespace tw4800::config
