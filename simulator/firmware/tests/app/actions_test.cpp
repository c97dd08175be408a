// The objects built from action records, the learned-code writer and the code-set store.
#include "app_fixture.h"
#include "app_internal.h"
#include "tw4800/flash.h"

namespace fwapp {
namespace {

using namespace tw4800::firmware::app;

class Actions : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootSample();
  }
  // The n-th action of the list of the button at a place of the home page.
  static CfAddress actionOf(sample::Place p, unsigned n) {
    return CfGetAction(CfGetActionList(GuiRecordAt(p.x | p.y << 8)), n);
  }
};

TEST_F(Actions, RecordsBecomeTheirObjects) {
  struct Case {
    sample::Place place;
    unsigned n;
    int kind;
  };
  const Case cases[] = {{sample::kSequence, 1, 48}, {sample::kSequence, 2, 9},  {sample::kSequence, 3, 7},
                        {sample::kSequence, 4, 51}, {sample::kJump, 1, 10},     {sample::kLink, 1, 5},
                        {sample::kHold, 1, 48},     {sample::kUnknownDb, 1, 51}};
  for (const Case& c : cases) {
    Action* a = nullptr;
    ASSERT_EQ(ActionFromRecord(&a, actionOf(c.place, c.n)), 0) << c.kind;
    EXPECT_EQ(Action_Kind(a), c.kind);
    Action_Destroy(&a);
  }
  Action* a = nullptr;
  ASSERT_EQ(ActionFromRecord(&a, actionOf(sample::kSequence, 1)), 0);
  EXPECT_EQ(Code_RepeatByte(a), 2);
  EXPECT_EQ(Code_HoldTime(a), 0);
  EXPECT_EQ(a->codeLength, 2);
  Action_Destroy(&a);
  ASSERT_EQ(ActionFromRecord(&a, actionOf(sample::kHold, 1)), 0);  // "1;5": held 500 ms
  EXPECT_EQ(Code_RepeatByte(a), 0);
  EXPECT_EQ(Code_HoldTime(a), 500);
  Action_Destroy(&a);
  ASSERT_EQ(ActionFromRecord(&a, actionOf(sample::kSequence, 4)), 0);
  EXPECT_EQ(a->deviceId, 13);
  EXPECT_EQ(a->codeSetId, 54);
  EXPECT_EQ(a->functionId, 1);
  Action_Destroy(&a);
  ASSERT_EQ(ActionFromRecord(&a, actionOf(sample::kJump, 1)), 0);
  EXPECT_EQ(Jump_EventCode(a), 0x8902);
  EXPECT_EQ(Jump_Module(a), CfNthHomeModule(CfUserRoot(), 1));
  EXPECT_EQ(KeyAlias_KeyId(a), -1);  // not a key alias
  Action_Destroy(&a);
  // No record, a record that is no action.
  EXPECT_NE(ActionFromRecord(&a, 0), 0);
  EXPECT_NE(ActionFromRecord(&a, GuiRecordAt(sample::kHeld.x | sample::kHeld.y << 8)), 0);
  EXPECT_EQ(a, nullptr);
}

TEST_F(Actions, LearnedCodeRecordAndCodeSetStore) {
  onTask([] {
    const std::uint8_t bytes[4] = {0x70, 0x00, 0x0F, 0x44};
    Action* code = nullptr;
    ASSERT_EQ(IRCode_Create(&code, 0, 0), 0);
    code->codeBytes = bytes;
    code->codeLength = 4;
    const CfAddress at = CfAllocAppend(0, 14);
    ASSERT_NE(at, 0u);
    EXPECT_EQ(WriteLearnedCodeRecord(code, at), 1);
    Action_Destroy(&code);
    const std::uint8_t* p = FlashSpan(at, 14);
    ASSERT_NE(p, nullptr);
    const std::uint8_t want[14] = {0x30, 0x0C, static_cast<std::uint8_t>(at + 6), static_cast<std::uint8_t>((at + 6) >> 8),
                                   static_cast<std::uint8_t>((at + 6) >> 16), 0, 0, 0, 4, 0, 0x70, 0x00, 0x0F, 0x44};
    EXPECT_EQ(std::vector<std::uint8_t>(p, p + 14), std::vector<std::uint8_t>(want, want + 14));
    // The stored record reads back as a code of its own.
    Action* back = nullptr;
    ASSERT_EQ(ActionFromRecord(&back, at), 0);
    EXPECT_EQ(back->codeLength, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(back->codeBytes, back->codeBytes + 4), std::vector<std::uint8_t>(bytes, bytes + 4));
    Action_Destroy(&back);

    // A new code set for the home module: later reads see it; a module without extended data
    // stores nothing.
    const CfAddress home = CfNthHomeModule(CfUserRoot(), 1);
    EXPECT_EQ(CfExtendedDataWord2(home), 81);
    EXPECT_EQ(StoreCodeSetId(home, 82), 1);
    EXPECT_EQ(CfExtendedDataWord2(home), 82);
    EXPECT_EQ(CfExtendedDataByte0(home), 14u);
    EXPECT_EQ(StoreCodeSetId(CfNthSysPageModule(CfSystemRoot(), 1), 5), 0);
  });
}

}  // namespace
}  // namespace fwapp
