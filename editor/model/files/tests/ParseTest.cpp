// The parse records' tables and the memory a large parse takes its tree and records from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParseMemory.h"
#include "ParsedConfig.h"

using namespace tw4800::config;

namespace {

struct Rec {
  int id = 0;
  int value = 0;
};

struct Put {
  int id;
  int value;
};

}  // namespace

TEST(RecordTable, TheLastRecordOfAnIdIsFoundWhereverItsIdLies) {
  struct Case {
    const char* what;
    std::vector<Put> puts;
    std::vector<Put> found;  // value 0: no record
  };
  std::vector<Put> many;
  for (int i = 1; i <= 3000; ++i) many.push_back({i, i});
  auto farThenNear = std::vector<Put>{{20000, 7}};
  farThenNear.insert(farThenNear.end(), many.begin(), many.end());
  auto farNearAndFarAgain = farThenNear;
  farNearAndFarAgain.push_back({20000, 8});
  const std::vector<Case> cases = {
      {"none", {}, {{0, 0}, {1, 0}, {-1, 0}}},
      {"small ids", {{1, 10}, {0, 5}, {3, 30}}, {{0, 5}, {1, 10}, {2, 0}, {3, 30}, {4, 0}}},
      {"a later record replaces an earlier", {{4, 1}, {4, 2}, {2, 3}, {4, 9}}, {{4, 9}, {2, 3}}},
      {"the largest ids", {{2147483647, 1}, {2147483646, 2}, {5, 3}},
       {{2147483647, 1}, {2147483646, 2}, {5, 3}, {-2147483647 - 1, 0}}},
      {"a far id that the slots grow over later", farThenNear, {{20000, 7}, {3000, 3000}, {19999, 0}}},
      {"and a later record of it", farNearAndFarAgain, {{20000, 8}, {1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::pmr::monotonic_buffer_resource arena;
    RecordTable<Rec> table(&arena);
    for (const auto& p : c.puts) table.put({p.id, p.value});
    EXPECT_EQ(table.size(), c.puts.size());
    for (const auto& f : c.found) {
      const Rec* r = table.find(f.id);
      if (f.value == 0) {
        EXPECT_EQ(r, nullptr) << f.id;
        EXPECT_EQ(table.positionOf(f.id), -1) << f.id;
      } else {
        ASSERT_NE(r, nullptr) << f.id;
        EXPECT_EQ(r->value, f.value) << f.id;
        EXPECT_EQ(&table.at(table.positionOf(f.id)), r);
      }
    }
  }
}

namespace {

// A configuration of `items` buttons written without any blank: its tree and records take far
// more memory per byte of text than an indented file's.
std::string denseConfiguration(int items) {
  std::string text = "<ConfigurationFile><Items>";
  for (int i = 1; i <= items; ++i) {
    const std::string id = std::to_string(i);
    text += "<item id=\"" + id + "\"><type>3101</type><label id=\"" + id + "\"/><gid>" + id + "</gid></item>";
  }
  text += "</Items><Labels>";
  for (int i = 1; i <= items; ++i)
    text += "<label id=\"" + std::to_string(i) + "\"><chars>L" + std::to_string(i) + "</chars></label>";
  return text + "</Labels></ConfigurationFile>";
}

void expectDenseRecords(const ParsedConfig& pc, int items) {
  ASSERT_EQ(pc.items.size(), static_cast<size_t>(items));
  ASSERT_EQ(pc.labels.size(), static_cast<size_t>(items));
  for (int i : {1, items / 2, items}) {
    const ParsedItem* item = pc.items.find(i);
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->type, 0x3101);
    EXPECT_EQ(item->label, i);
    EXPECT_EQ(item->gid, std::stoi(std::to_string(i), nullptr, 16));
    const ParsedLabel* label = pc.labels.find(i);
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(pc.bytes(label->chars), "L" + std::to_string(i));
  }
}

}  // namespace

TEST(ParseMemory, ATreeAndRecordsLargerThanTheMemoryGoOnInTheHeap) {
  constexpr int kItems = 40000;
  const std::string dense = denseConfiguration(kItems);
  ASSERT_GT(dense.size(), size_t{2} << 20);

  // Memory made for a text of a third of the size, touching the text as it would while the
  // text is unpacked: the tree and the records outgrow it.
  std::string text = dense;
  ParseMemory memory(text.size() / 3, text.data(), text.size());
  ParsedConfig pc(&memory);
  std::string error;
  ASSERT_TRUE(parseConfigBuffer(text, pc, error, &memory)) << error;
  // The tree's memory and the text go; the records stay.
  memory.releaseTrees(std::move(text));
  expectDenseRecords(pc, kItems);

  // The same without memory of its own.
  std::string again = dense;
  ParsedConfig plain;
  ASSERT_TRUE(parseConfigBuffer(again, plain, error)) << error;
  expectDenseRecords(plain, kItems);
}

TEST(ParseMemory, AFileThatDoesNotParseIsRefusedWithItsOffset) {
  std::string text = denseConfiguration(30000);
  text.resize(text.size() - 10);  // cut inside the closing tags
  ParseMemory memory(text.size(), text.data(), text.size());
  ParsedConfig pc(&memory);
  std::string error;
  EXPECT_FALSE(parseConfigBuffer(text, pc, error, &memory));
  EXPECT_NE(error.find("XML error: "), std::string::npos) << error;
  EXPECT_NE(error.find(" at offset "), std::string::npos) << error;
  EXPECT_EQ(pc.items.size(), 0u);
  memory.releaseTrees(std::move(text));
}
