/*
 * Exercises the firmware's object layer: messages, a growing pointer list, subjects that notify
 * observers by event code, and the pieces that carry messages between tasks. A message is copied
 * into a mailbox, by a forwarder or directly; a receiver running in its own task takes it out and
 * notifies the observers attached to its subject for that code. The objects live on the firmware
 * heap, so the kernel and heap are set up first, and several tests drain the heap to see what
 * happens without memory. Much of the rest concerns observers that change the subject while it is
 * walking its list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/events.h"
#include "firmware/heap.h"
#include "firmware/objects.h"
#include "firmware/test_hooks.h"
#include "tw4800/kernel.h"

using namespace tw4800;
using namespace tw4800::firmware;

namespace {

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::SetClock(kernel::Clock::Virtual);
    OS_InitKern();
    hooks::Reset();
    ASSERT_TRUE(MemInit());
  }
  void TearDown() override {
    // The kernel stops before the heap goes, because receiver tasks work on heap objects.
    kernel::Stop();
    MemRelease();
  }
  // Takes every block the heap has left; returns them for freeing.
  static std::vector<void*> exhaust() {
    std::vector<void*> taken;
    // Sizes fall from large to small so that the big requests take the bulk and the later ones
    // pick up the scraps and the pools. Each size is asked for until it is refused, and the last
    // is the smallest pool block, so afterwards even a small object finds no room.
    for (std::size_t size : {kPoolBlockSize[3] * 4, kPoolBlockSize[3] + 1, kPoolBlockSize[3], kPoolBlockSize[2],
                             kPoolBlockSize[1], kPoolBlockSize[0]})
      for (void* p; (p = MemAlloc(size)) != nullptr;) taken.push_back(p);
    return taken;
  }
};

// An observer that logs its updates and may detach itself or another observer.
struct TestObserver {
  // Has to stay the first member: asObserver passes this struct's address off as an Observer, and
  // the update call goes through the table found there.
  const ObserverTable* vtbl;
  std::vector<std::string>* log;
  std::string name;
  Subject* subject;
  TestObserver* detachOther;
  bool detachSelf;
  bool attachAnother;
  Observer* asObserver() { return reinterpret_cast<Observer*>(this); }
};

// The log line is written before any detaching and holds the name and the code in decimal, so code
// 0xA105 at observer O gives "O:41221". Detaching uses the code being notified, which means it
// alters the very list that is being walked.
void testUpdate(Observer* o, Event* e, Subject*) {
  auto* t = reinterpret_cast<TestObserver*>(o);
  t->log->push_back(t->name + ":" + std::to_string(Event_GetCode(e)));
  if (t->detachSelf) Subject_Detach(t->subject, o, Event_GetCode(e));
  if (t->detachOther) Subject_Detach(t->subject, t->detachOther->asObserver(), Event_GetCode(e));
  if (t->attachAnother) Subject_Attach(t->subject, o, 0x9999);
}
const ObserverTable kTestObserverTable = {"TestObserver", testUpdate};

}  // namespace

TEST_F(ObjectsTest, MessageCarriesItsWordsAndLeavesTheDataBlock) {
  void* block = MemAlloc(30);
  Message* m = nullptr;
  ASSERT_EQ(Message_Create(&m, 0x8201, reinterpret_cast<std::uintptr_t>(block), 12, 34), kOk);
  EXPECT_STREQ(ClassName(m), "Message");
  EXPECT_EQ(m->vtbl->GetCode(m), 0x8201u);
  EXPECT_EQ(m->vtbl->GetData(m), reinterpret_cast<std::uintptr_t>(block));
  EXPECT_EQ(m->vtbl->GetParam1(m), 12u);
  EXPECT_EQ(m->vtbl->GetParam2(m), 34u);
  EXPECT_EQ(Message_Destroy(&m), kOk);
  EXPECT_EQ(m, nullptr);
  // Destroying sets the caller's pointer to null, which makes a second call harmless and tells it
  // apart by its result.
  EXPECT_EQ(Message_Destroy(&m), kNothing);
  EXPECT_EQ(Message_GetCode(nullptr), 0u);
  MemFill(block, 0x5A, 30);  // still ours
  MemFree(block);
}

TEST_F(ObjectsTest, CreatorsReportExhaustion) {
  auto taken = exhaust();
  // The pointers start as 1, not null, so that a null afterwards proves the creator wrote it on
  // failure.
  Message* m = reinterpret_cast<Message*>(1);
  EXPECT_EQ(Message_Create(&m, 1, 0, 0, 0), kNoMemory);
  EXPECT_EQ(m, nullptr);
  PtrList* l = reinterpret_cast<PtrList*>(1);
  EXPECT_EQ(PtrList_Create(&l), kNoMemory);
  EXPECT_EQ(l, nullptr);
  TaskReceiver* r = reinterpret_cast<TaskReceiver*>(1);
  OS_MAILBOX mb;
  EXPECT_EQ(ModeEventReceiver_Create(&r, &mb), kNoMemory);
  EXPECT_EQ(r, nullptr);
  for (void* p : taken) MemFree(p);
}

TEST_F(ObjectsTest, PtrListGrowsByFourAndWalksBothWays) {
  PtrList* l = nullptr;
  ASSERT_EQ(PtrList_Create(&l), kOk);
  int items[10];
  PtrList_ResetFirst(l);
  EXPECT_EQ(PtrList_Next(l), nullptr);
  // Append gets the address of the list pointer and may change it when the list grows, so use l
  // afresh after each call and keep no copy.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PtrList_Append(&l, &items[i]), 1);
  EXPECT_EQ(PtrList_Capacity(l), 4);
  EXPECT_EQ(PtrList_Append(&l, &items[4]), 1);
  EXPECT_EQ(PtrList_Capacity(l), 8);
  EXPECT_EQ(PtrList_Count(l), 5);
  PtrList_ResetFirst(l);
  // Next returns the item under the cursor and then moves on. Five calls yield items 0 to 4 and
  // leave the cursor past the end, where both Next and Current give null.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PtrList_Next(l), &items[i]);
  EXPECT_EQ(PtrList_Next(l), nullptr);
  EXPECT_EQ(PtrList_Current(l), nullptr);
  EXPECT_EQ(PtrList_ReplaceCurrent(l, &items[9]), 0);  // past the end: the last one is replaced
  EXPECT_EQ(PtrList_At(l, 4), &items[9]);
  PtrList_ResetLast(l);
  // Four steps back lead from index 4 to index 0.
  for (int i = 4; i >= 1; --i) PtrList_Prev(l);
  EXPECT_EQ(PtrList_Current(l), &items[0]);
  EXPECT_EQ(PtrList_ReplaceCurrent(l, &items[8]), 1);
  EXPECT_EQ(PtrList_At(l, 0), &items[8]);
  PtrList_ResetLast(l);
  // The walk starts on the last item and still collects all five, so after each take the cursor
  // must rest on a remaining item.
  int taken = 0;
  while (PtrList_TakeCurrent(l) != nullptr) ++taken;
  EXPECT_EQ(taken, 5);
  EXPECT_EQ(PtrList_Count(l), 0);
  EXPECT_EQ(PtrList_Destroy(&l), kOk);
  EXPECT_EQ(PtrList_Destroy(&l), kNothing);
}

// Removing an item before the cursor shifts the list but not the current item: with the cursor on
// item 2, removing item 0 leaves item 2 current, now at index 1. Removing the current item makes
// its successor current, or the new last item if it had none, as when item 3 of 0 to 3 goes and
// item 2 takes over.
TEST_F(ObjectsTest, PtrListRemoveKeepsTheCursorOnTheList) {
  struct {
    int cursor;  // position before the removal
    int remove;  // index removed
    int expectCurrent;  // index into the original items, -1 none
  } cases[] = {{0, 0, 1}, {2, 0, 2}, {1, 3, 1}, {3, 3, 2}, {2, 2, 3}};
  for (const auto& c : cases) {
    PtrList* l = nullptr;
    ASSERT_EQ(PtrList_Create(&l), kOk);
    int items[4];
    for (int& i : items) PtrList_Append(&l, &i);
    PtrList_ResetFirst(l);
    for (int i = 0; i < c.cursor; ++i) PtrList_Next(l);
    EXPECT_EQ(PtrList_Remove(l, &items[c.remove]), 1);
    EXPECT_EQ(PtrList_Count(l), 3);
    EXPECT_EQ(PtrList_Current(l), c.expectCurrent < 0 ? nullptr : &items[c.expectCurrent])
        << c.cursor << "/" << c.remove;
    // The item is no longer listed, so the second removal reports 0.
    EXPECT_EQ(PtrList_Remove(l, &items[c.remove]), 0);
    PtrList_Destroy(&l);
  }
}

TEST_F(ObjectsTest, PtrListKeepsItsItemsWhenGrowingFails) {
  PtrList* l = nullptr;
  ASSERT_EQ(PtrList_Create(&l), kOk);
  int items[5];
  // Four items fill the first capacity, so the fifth append has to grow the list and needs memory.
  for (int i = 0; i < 4; ++i) PtrList_Append(&l, &items[i]);
  auto taken = exhaust();
  EXPECT_EQ(PtrList_Append(&l, &items[4]), 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(PtrList_Count(l), 4);
  EXPECT_EQ(PtrList_At(l, 3), &items[3]);
  for (void* p : taken) MemFree(p);
  EXPECT_EQ(PtrList_Append(&l, &items[4]), 1);
  PtrList_Destroy(&l);
}

// The list grows to 255 items, the most its 8-bit count and capacity can name; appends
// beyond are refused and leave every item where it was.
TEST_F(ObjectsTest, PtrListHoldsAtMost255ItemsAndKeepsThemAll) {
  PtrList* l = nullptr;
  ASSERT_EQ(PtrList_Create(&l), kOk);
  std::vector<int> items(300);
  int appended = 0;
  // Append returns 1 or 0, so the sum counts the accepted items: 255 of 300, with 45 refused.
  for (int& i : items) appended += PtrList_Append(&l, &i);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(appended, 255);
  EXPECT_EQ(PtrList_Count(l), 255);
  // Steps of four reach 252, and the next would be 256, which 8 bits would store as 0. The last
  // step therefore adds only three.
  EXPECT_EQ(PtrList_Capacity(l), 255);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(PtrList_At(l, i), &items[i]) << i;
  EXPECT_EQ(PtrList_At(l, 255), nullptr);
  PtrList_ResetLast(l);
  EXPECT_EQ(PtrList_Current(l), &items[254]);
  // Room made by a removal is used again, within the same block.
  EXPECT_EQ(PtrList_Remove(l, &items[0]), 1);
  EXPECT_EQ(PtrList_Append(&l, &items[255]), 1);
  // Removing item 0 moved the others down one place, so the new item lands at index 254.
  EXPECT_EQ(PtrList_At(l, 254), &items[255]);
  EXPECT_EQ(PtrList_At(l, 0), &items[1]);
  EXPECT_EQ(PtrList_Destroy(&l), kOk);
  // Refusing an item at the limit must not show up as a failed allocation.
  EXPECT_EQ(MemStats().failures, 0);
}

class SubjectTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ASSERT_EQ(Subject_Create(&subject), kOk);
    for (int i = 0; i < 4; ++i) obs[i] = {&kTestObserverTable, &log, std::string(1, char('A' + i)), subject, nullptr,
                                          false, false};
  }
  void TearDown() override {
    // This comes before the base TearDown because the subject lives on the heap released there. A
    // test that has disposed of the subject itself leaves the pointer null.
    Subject_DestroyObject(&subject);
    ObjectsTest::TearDown();
  }
  // The message lives on the stack, which is enough because the observers are called before
  // Subject_Notify returns.
  void notify(std::uint32_t code) {
    Message m;
    Message_Init(&m, code, 0, 0, 0);
    Subject_Notify(subject, code, &m);
  }
  Subject* subject = nullptr;
  TestObserver obs[4];
  std::vector<std::string> log;
};

// B is attached twice for the same code but is called once, and its first attachment fixes its
// place ahead of A. C is attached for another code and stays silent.
TEST_F(SubjectTest, ObserversAreUpdatedOnceInRegistrationOrder) {
  Subject_Attach(subject, obs[1].asObserver(), EvKeyDown);
  Subject_Attach(subject, obs[0].asObserver(), EvKeyDown);
  Subject_Attach(subject, obs[1].asObserver(), EvKeyDown);
  Subject_Attach(subject, obs[2].asObserver(), EvKeyUp);
  notify(EvKeyDown);
  EXPECT_EQ(log, (std::vector<std::string>{"B:33537", "A:33537"}));
  log.clear();
  notify(EvScreenTouch);  // nobody registered
  EXPECT_TRUE(log.empty());
  Subject_Detach(subject, obs[1].asObserver(), EvKeyDown);
  Subject_Detach(subject, obs[0].asObserver(), EvKeyDown);
  notify(EvKeyDown);
  EXPECT_TRUE(log.empty());
  // The subject holds one entry per event code. The one for EvKeyDown vanished with its last
  // observer, which leaves the one for EvKeyUp with C in it.
  EXPECT_EQ(PtrList_Count(subject->entries), 1);  // the empty entry went away
}

// An observer detached before its turn is skipped at once: when A detaches C, the first round
// already logs only A and B. One detached after its turn is missing only from the next round: when
// B detaches A, the rounds log A, B, C and then B, C.
TEST_F(SubjectTest, DetachingDuringANotificationMissesNobody) {
  struct {
    const char* what;
    int actor;         // observer that detaches
    int target;        // -1: itself
    std::vector<std::string> first, second;
  } cases[] = {
      {"first detaches itself", 0, -1, {"A", "B", "C"}, {"B", "C"}},
      {"middle detaches itself", 1, -1, {"A", "B", "C"}, {"A", "C"}},
      {"last detaches itself", 2, -1, {"A", "B", "C"}, {"A", "B"}},
      {"middle detaches an earlier one", 1, 0, {"A", "B", "C"}, {"B", "C"}},
      {"first detaches a later one", 0, 2, {"A", "B"}, {"A", "B"}},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 3; ++i) {
      obs[i].detachSelf = false;
      obs[i].detachOther = nullptr;
      Subject_Attach(subject, obs[i].asObserver(), 0x8A01);
    }
    if (c.target < 0) {
      obs[c.actor].detachSelf = true;
    } else {
      obs[c.actor].detachOther = &obs[c.target];
    }
    for (const auto* round : {&c.first, &c.second}) {
      log.clear();
      notify(0x8A01);
      std::vector<std::string> names;
      for (const auto& l : log) names.push_back(l.substr(0, 1));
      EXPECT_EQ(names, *round) << c.what;
      // The actor detaches in the first round only, so the second shows the plain outcome.
      obs[c.actor].detachSelf = false;
      obs[c.actor].detachOther = nullptr;
    }
    // Some of these are detached already, which must do no harm; the next case needs an empty
    // list.
    for (int i = 0; i < 3; ++i) Subject_Detach(subject, obs[i].asObserver(), 0x8A01);
  }
}

TEST_F(SubjectTest, EveryObserverDetachingItselfLeavesNoEntry) {
  for (int i = 0; i < 3; ++i) {
    obs[i].detachSelf = true;
    Subject_Attach(subject, obs[i].asObserver(), 0x8301);
  }
  notify(0x8301);
  EXPECT_EQ(log.size(), 3u);
  // The entry is dropped although its list ran empty in the middle of the walk.
  EXPECT_EQ(PtrList_Count(subject->entries), 0);
  log.clear();
  notify(0x8301);
  EXPECT_TRUE(log.empty());
}

TEST_F(SubjectTest, AttachingDuringANotificationIsIgnored) {
  // The observer tries to attach itself for 0x9999 while 0x8301 is being notified. The later
  // notification of 0x9999 finding nobody shows that the attempt had no effect.
  obs[0].attachAnother = true;
  Subject_Attach(subject, obs[0].asObserver(), 0x8301);
  notify(0x8301);
  log.clear();
  notify(0x9999);
  EXPECT_TRUE(log.empty());
}

TEST_F(ObjectsTest, ForwarderCopiesIntoTheMailbox) {
  static OS_MAILBOX mb;
  static unsigned char buf[2 * sizeof(Message)];
  Forwarder* f = nullptr;
  ASSERT_EQ(Forwarder_Create(&f), kOk);
  Message* m = nullptr;
  Message_Create(&m, 0xA901, 7, 8, 9);
  // Until a mailbox is set, a post is refused with the same result as a post to a null forwarder.
  EXPECT_EQ(Forwarder_Post(f, m), kNotSetUp);
  EXPECT_EQ(Forwarder_Post(nullptr, m), kNotSetUp);
  OS_CreateMB(&mb, sizeof(Message), 2, buf);
  Forwarder_SetMailbox(f, &mb);
  EXPECT_EQ(Forwarder_Post(f, m), kOk);
  Message_Destroy(&m);  // the caller keeps and destroys its own
  Message copy{};
  ASSERT_EQ(OS_GetMailCond(&mb, &copy), 0);
  EXPECT_EQ(copy.code, 0xA901u);
  EXPECT_EQ(copy.data, 7u);
  EXPECT_EQ(copy.param2, 9u);
  // The table pointer travels with the copied bytes, so the copy is a usable message after the
  // original is destroyed.
  EXPECT_EQ(copy.vtbl, &kMessageTable);
  Forwarder_Destroy(&f);
}

TEST_F(ObjectsTest, ReceiverLoopNotifiesUntilTheStopCode) {
  static OS_MAILBOX mb;
  static unsigned char buf[3 * sizeof(Message)];
  OS_CreateMB(&mb, sizeof(Message), 3, buf);
  TaskReceiver* r = nullptr;
  ASSERT_EQ(IRHandlingEventReceiver_Create(&r, &mb), kOk);
  EXPECT_STREQ(ClassName(r), "IRHandlingEventReceiver");
  std::vector<std::string> log;
  TestObserver o{&kTestObserverTable, &log, "O", AsSubject(r), nullptr, false, false};
  // Attaches through the receiver's own table to check that its Attach entry works on the embedded
  // subject; the next line calls the function directly.
  reinterpret_cast<const TaskReceiverTable*>(r->subject.vtbl)->subject.Attach(AsSubject(r), o.asObserver(), 0xA105);
  // Attached for the stop code on purpose: the log must not grow when the loop is stopped.
  Subject_Attach(AsSubject(r), o.asObserver(), EvReceiverStop);
  static OS_TASK task;
  // Starts at -1 so that the loop's return value of 0 can be recognised.
  int result = -1;
  std::uintptr_t seenParam = 0;
  kernel::CreateTask(&task, "IRHandlingTask", 50, [&] { result = TaskReceiver_Run(r); });
  OS_Start();
  EXPECT_EQ(r->running, 1);
  const auto post = [&](std::uint32_t code, std::uintptr_t p1) {
    Message m;
    Message_Init(&m, code, 0, p1, 0);
    return OS_PutMailCond(&mb, &m);
  };
  post(0xA105, 5);
  post(0xA104, 6);
  kernel::RunUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"O:41221"}));
  (void)seenParam;
  // A stop that finds the mailbox full is not lost: the loop ends after the message it
  // works on, and the queued messages stay for the next loop.
  EXPECT_EQ(post(1, 0), 0);
  EXPECT_EQ(post(1, 0), 0);
  EXPECT_EQ(post(1, 0), 0);
  TaskReceiver_Stop(r);
  kernel::RunUntilIdle();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(r->running, 0);
  EXPECT_EQ(OS_GetMessageCnt(&mb), 2);
  EXPECT_EQ(log.size(), 1u);  // 0x8801 reached no observer
  EXPECT_EQ(TaskReceiver_Destroy(&r), kOk);
}

TEST_F(SubjectTest, DestroyDuringANotificationIsDeferred) {
  struct Destroyer {
    // The table pointer comes first here too, since the struct is cast to Observer.
    const ObserverTable* vtbl;
    Subject** subject;
    int* result;
  };
  static const ObserverTable table = {"Destroyer", [](Observer* o, Event*, Subject*) {
                                        auto* d = reinterpret_cast<Destroyer*>(o);
                                        *d->result = Subject_Destroy(*d->subject);
                                      }};
  int result = -1;
  Destroyer d{&table, &subject, &result};
  // The destroyer is attached first, so the subject's destruction is requested while A is still
  // waiting for its turn.
  Subject_Attach(subject, reinterpret_cast<Observer*>(&d), 0x8105);
  Subject_Attach(subject, obs[0].asObserver(), 0x8105);
  notify(0x8105);
  EXPECT_EQ(result, kNothing);        // refused while notifying ...
  EXPECT_EQ(subject->entries, nullptr);  // ... and done when the notification ended
  EXPECT_EQ(log.size(), 1u);          // the entry's walk still ends
  // The deferred destruction emptied the subject but left its own block, which is given back here.
  // The null pointer keeps TearDown from doing it again.
  MemClearFree(subject, 0, sizeof(Subject));
  subject = nullptr;
}

// The receiver needs heap memory to handle a mail. Without it, the mail must stay in the mailbox
// until a later try succeeds, here within 10 units of virtual time after the blocks come back.
TEST_F(ObjectsTest, ReceiverWaitsForMemoryInsteadOfLosingTheMail) {
  static OS_MAILBOX mb;
  static unsigned char buf[2 * sizeof(Message)];
  OS_CreateMB(&mb, sizeof(Message), 2, buf);
  TaskReceiver* r = nullptr;
  ASSERT_EQ(SCIHandlingEventReceiver_Create(&r, &mb), kOk);
  std::vector<std::string> log;
  TestObserver o{&kTestObserverTable, &log, "O", AsSubject(r), nullptr, false, false};
  Subject_Attach(AsSubject(r), o.asObserver(), 0xB101);
  static OS_TASK task;
  kernel::CreateTask(&task, "SCIHandlingTask", 50, [r] { TaskReceiver_Run(r); });
  // The receiver and its attachment need memory themselves, so they are made before the heap is
  // drained.
  auto taken = exhaust();
  Message m;
  Message_Init(&m, 0xB101, 0, 0, 0);
  OS_PutMailCond(&mb, &m);
  kernel::Advance(100);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(OS_GetMessageCnt(&mb), 1);  // still waiting in the mailbox
  for (void* p : taken) MemFree(p);
  kernel::Advance(10);
  EXPECT_EQ(log, (std::vector<std::string>{"O:45313"}));
  TaskReceiver_Stop(r);
  kernel::RunUntilIdle();
  EXPECT_EQ(TaskReceiver_Destroy(&r), kOk);
}

namespace {

// An observer that, when updated, detaches a chosen set of observers (itself among them or not).
struct ChaosObserver {
  // First member for the same reason as in TestObserver.
  const ObserverTable* vtbl;
  Subject* subject;
  int id;
  std::vector<ChaosObserver*> victims;
  std::vector<int>* calls;
};

// The call is recorded before any victim goes, so an observer that detaches itself still counts as
// called. Several observers may name the same victim, so detaching one that is already gone must
// be harmless.
void chaosUpdate(Observer* o, Event* e, Subject*) {
  auto* c = reinterpret_cast<ChaosObserver*>(o);
  c->calls->push_back(c->id);
  for (ChaosObserver* v : c->victims) Subject_Detach(c->subject, reinterpret_cast<Observer*>(v), Event_GetCode(e));
}
const ObserverTable kChaosTable = {"ChaosObserver", chaosUpdate};

}  // namespace

// Whatever observers detach during a notification, every observer that is still attached when
// its turn comes is called exactly once, in registration order.
TEST_F(SubjectTest, RandomDetachingDuringNotificationsCallsEachAttachedObserverOnce) {
  // A fixed seed makes the rounds the same on every run, so a failing round number can be
  // reproduced.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    // The result comes from bits 16 to 30, as the low bits of such a generator repeat after short
    // periods.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(next() % 9);
    // The full size is set at once because the subject and the victim lists hold the elements'
    // addresses, which growing the vector would invalidate.
    std::vector<ChaosObserver> obsv(static_cast<size_t>(n));
    std::vector<int> calls;
    for (int i = 0; i < n; ++i) obsv[static_cast<size_t>(i)] = {&kChaosTable, subject, i, {}, &calls};
    // Each pair, an observer with itself included, has about one chance in four. This loop must
    // follow the one above, whose assignments empty the victim lists.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (next() % 4 == 0) obsv[static_cast<size_t>(i)].victims.push_back(&obsv[static_cast<size_t>(j)]);
    for (auto& o : obsv) Subject_Attach(subject, reinterpret_cast<Observer*>(&o), 0x8A04);
    // The expected calls: walk the registration order, skipping those detached before their turn.
    std::vector<bool> attached(static_cast<size_t>(n), true);
    // With three observers, where 0 detaches 1 and 2 detaches 0, the expected calls are 0 and 2:
    // observer 1 loses its turn, while 0 has already had its own.
    std::vector<int> expect;
    for (int i = 0; i < n; ++i) {
      if (!attached[static_cast<size_t>(i)]) continue;
      expect.push_back(i);
      for (ChaosObserver* v : obsv[static_cast<size_t>(i)].victims) attached[static_cast<size_t>(v->id)] = false;
    }
    Message m;
    Message_Init(&m, 0x8A04, 0, 0, 0);
    Subject_Notify(subject, 0x8A04, &m);
    ASSERT_EQ(calls, expect) << "round " << round;
    // Everyone must be off the subject before obsv goes out of scope, or the next round would call
    // through dead addresses.
    for (auto& o : obsv) Subject_Detach(subject, reinterpret_cast<Observer*>(&o), 0x8A04);
    ASSERT_EQ(PtrList_Count(subject->entries), 0);
  }
}
