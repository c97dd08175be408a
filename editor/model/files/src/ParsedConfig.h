// The parse records of one XML configuration: every object of the file kept by id, before
// the model is built from them. Values are plain numbers and byte texts; nothing here
// points into a model.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ParseMemory.h"

namespace tw4800::config {

// A run of values in one of the pools of a ParsedConfig.
struct Run {
  std::uint32_t begin = 0;
  std::uint32_t size = 0;
};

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
  Run keys;  // ids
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
  Run items;  // ids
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
  Run actions;  // ids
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
  Run code;  // bytes
};

struct ParsedLabel {
  int id = 0;
  int type = 0;
  Run chars;          // bytes
  Run extendedChars;  // values as written; when there are any, they stand for the text
};

struct ParsedSegHeader {
  std::string version;  // bytes
};

struct ParsedSettings {
  std::optional<int> lcdTimeOut;
  std::optional<int> backLightTimeOut;
};

// The records of one kind: by id, the last record of that id, and by position, for tables of
// the caller's beside it. Small ids, as files have them, are looked up in a table of slots; an
// id far beyond the number of records goes to a hash table instead.
template <typename Rec>
class RecordTable {
 public:
  explicit RecordTable(std::pmr::memory_resource* memory)
      : m_records(memory), m_slots(memory), m_far(memory) {}

  // Keeps `rec` (of an id >= 0) as the record of its id, in place of an earlier one.
  void put(const Rec& rec) {
    const auto position = static_cast<std::uint32_t>(m_records.size());
    m_records.push_back(rec);
    const auto id = static_cast<std::size_t>(rec.id);
    if (id >= m_slots.size() && id < kNearIds + 4 * m_records.size())
      m_slots.resize(std::max(id + 1, 2 * m_slots.size()), 0);
    if (id < m_slots.size()) m_slots[id] = position + 1;
    else m_far.insert_or_assign(rec.id, position);
  }

  // The position of the record of `id`; -1 for none.
  int positionOf(int id) const {
    if (id < 0) return -1;
    if (static_cast<std::size_t>(id) < m_slots.size())
      if (const std::uint32_t slot = m_slots[static_cast<std::size_t>(id)]) return static_cast<int>(slot - 1);
    if (m_far.empty()) return -1;
    const auto it = m_far.find(id);
    return it == m_far.end() ? -1 : static_cast<int>(it->second);
  }
  const Rec& at(int position) const { return m_records[static_cast<std::size_t>(position)]; }
  const Rec* find(int id) const {
    const int position = positionOf(id);
    return position < 0 ? nullptr : &at(position);
  }
  // Records replaced by a later one of their id count too.
  std::size_t size() const { return m_records.size(); }

 private:
  static constexpr std::size_t kNearIds = 4096;
  std::pmr::vector<Rec> m_records;
  std::pmr::vector<std::uint32_t> m_slots;  // by id: 1 + position, 0 for none
  // Ids beyond the slots when they came. The slots may grow over them later; a slot then wins,
  // being the later record.
  std::pmr::unordered_map<int, std::uint32_t> m_far;
};

struct ParsedConfig {
  explicit ParsedConfig(std::pmr::memory_resource* upstream = std::pmr::get_default_resource())
      : arena(std::size_t{1} << 16, upstream) {}

  std::span<const int> values(Run run) const { return {ints.data() + run.begin, run.size}; }
  std::string_view bytes(Run run) const { return {chars.data() + run.begin, run.size}; }

  // Declared first, so that it outlives the tables: they are freed with it at once.
  std::pmr::monotonic_buffer_resource arena;
  std::map<int, ParsedBitmap> bitmaps;  // in id order, the order the pool is filled in
  std::vector<ParsedModule> modules;    // in file order
  RecordTable<ParsedExtData> extData{&arena};
  RecordTable<ParsedPage> pages{&arena};
  RecordTable<ParsedItem> items{&arena};
  RecordTable<ParsedActionList> actionLists{&arena};
  RecordTable<ParsedAction> actions{&arena};
  RecordTable<ParsedLabel> labels{&arena};
  std::pmr::vector<int> ints{&arena};  // the records' runs of ids and values
  std::pmr::string chars{&arena};      // their runs of bytes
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
// The same on a text it may change: the parse takes it apart in place, without a copy. The
// XML tree takes its memory from `memory` when given, and is gone when the call returns.
bool parseConfigBuffer(std::string& text, ParsedConfig& out, std::string& error,
                       ParseMemory* memory = nullptr);

}  // namespace tw4800::config
