/*
 * Tests the undo system reached through theHold: records put between Begin and Accept become one
 * named undo entry, undo restores them newest first, and redo replays them in the order they were
 * put. TestRecord writes each call it gets into a log owned by the fixture, together with whether
 * the Restoring or Redoing flag was set at that moment, so each test compares the log with the
 * exact sequence it expects. The tests cover nesting, suspension, cancel, the entry limit, clears
 * during holds and during undo, throwing records and the notifications sent after undo and redo.
 * TearDown resets the hold so that records left by a failed test are deleted while the log they
 * write into still exists.
 */
#include <functional>
#include <string>
#include <vector>

#include "Hold.h"
#include "HostFixture.h"
#include "MAXException.h"
#include "Notify.h"

namespace {

using Log = std::vector<std::string>;

// Writes what the undo system does with it into a log, including whether
// the host's state flags were set while it ran.
class TestRecord : public RestoreObj {
 public:
  // onRestore and onEnd let a test act from inside Restore or EndHold, for example putting a
  // record or clearing the buffer while the undo system is mid-operation; an empty function does
  // nothing.
  TestRecord(std::string name, Log& log, std::function<void()> onRestore = {}, std::function<void()> onEnd = {})
      : name_(std::move(name)), log_(log), onRestore_(std::move(onRestore)), onEnd_(std::move(onEnd)) {}
  // The destructor logs "delete", so a test can see when the undo system frees a record that Put
  // took over as a raw pointer.
  ~TestRecord() override { log_.push_back("delete " + name_); }
  void Restore(int isUndo) override {
    // A nonzero isUndo means undo and zero means cancel; the NOT-RESTORING suffix makes a missing
    // Restoring flag show up as a log mismatch.
    log_.push_back("restore " + name_ + (isUndo ? " undo" : " cancel") + (theHold.Restoring() ? "" : " NOT-RESTORING"));
    if (onRestore_) onRestore_();
  }
  // Same check for the Redoing flag during redo.
  void Redo() override { log_.push_back("redo " + name_ + (theHold.Redoing() ? "" : " NOT-REDOING")); }
  void EndHold() override {
    // Logged when the hold that owns the record ends; the first test shows it happening at Accept,
    // once per record, in the order they were put.
    log_.push_back("end " + name_);
    if (onEnd_) onEnd_();
  }

 private:
  std::string name_;
  // A reference into the fixture's log, so no record may outlive the fixture; this is why TearDown
  // resets the hold.
  Log& log_;
  std::function<void()> onRestore_;
  std::function<void()> onEnd_;
};

class HoldTest : public HostFixture {
 protected:
  void TearDown() override { theHold.Reset(); }  // records log into log, which dies with the test

  // The order of the names is the order redo replays them and the reverse of the order undo
  // restores them.
  void Edit(const MCHAR* entry, std::initializer_list<std::string> records) {
    theHold.Begin();
    for (const auto& r : records) theHold.Put(new TestRecord(r, log));
    theHold.Accept(entry);
  }

  Log log;
};

TEST_F(HoldTest, UndoRestoresInReverseOrderAndRedoReplaysInOrder) {
  Edit(L"Move", {"a", "b", "c"});
  // Accept alone ends each record, in the order they were put, and restores nothing.
  EXPECT_EQ(log, (Log{"end a", "end b", "end c"}));
  ASSERT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_EQ(theHold.UndoEntryName(0), L"Move");

  log.clear();
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(log, (Log{"restore c undo", "restore b undo", "restore a undo"}));
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  EXPECT_EQ(theHold.NumRedoEntries(), 1);
  EXPECT_FALSE(theHold.Restoring());

  log.clear();
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(log, (Log{"redo a", "redo b", "redo c"}));
  EXPECT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_FALSE(theHold.Redoing());
  // The first Undo succeeds and the second finds nothing, so the conjunction is false.
  EXPECT_FALSE(theHold.Undo() && theHold.Undo());  // only one entry to undo
}

TEST_F(HoldTest, RecordPutWhereNoUndoCanReachItIsDeletedAtOnce) {
  struct Case {
    const char* what;
    std::function<void(Log&)> put;
  };
  // Each case puts "x" where no undo can reach it: with no hold open, while the hold is suspended,
  // and from inside a record's Restore during undo, when Holding() is false.
  const Case cases[] = {
      {"no hold open", [](Log& l) { theHold.Put(new TestRecord("x", l)); }},
      {"suspended",
       [](Log& l) {
         theHold.Begin();
         theHold.Suspend();
         EXPECT_FALSE(theHold.Holding());
         theHold.Put(new TestRecord("x", l));
         theHold.Resume();
         theHold.Accept(L"Suspended");
       }},
      {"during undo",
       [](Log& l) {
         theHold.Begin();
         theHold.Put(new TestRecord("outer", l, [&l] {
           EXPECT_FALSE(theHold.Holding());
           theHold.Put(new TestRecord("x", l));
         }));
         theHold.Accept(L"Edit");
         theHold.Undo();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    theHold.Reset();
    log.clear();
    c.put(log);
    // In each case x is deleted at once and is never told that a hold ended.
    EXPECT_NE(std::find(log.begin(), log.end(), "delete x"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "end x"), log.end());
  }
  // The last case left its only entry on the redo stack, so nothing remains to undo.
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

TEST_F(HoldTest, CancelRestoresWithoutUndoFlagInReverseOrderThenDeletes) {
  theHold.Begin();
  theHold.Put(new TestRecord("a", log));
  theHold.Put(new TestRecord("b", log));
  theHold.Cancel();
  // Cancel restores with isUndo zero, newest first, and then deletes the records in that same
  // order.
  EXPECT_EQ(log, (Log{"restore b cancel", "restore a cancel", "delete b", "delete a"}));
  EXPECT_FALSE(theHold.Holding());
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

TEST_F(HoldTest, AcceptWithoutRecordsMakesNoEntryAndKeepsRedo) {
  Edit(L"First", {"a"});
  theHold.Undo();
  theHold.Begin();
  theHold.Accept(L"Nothing");
  // An empty Accept creates no entry, and because nothing was recorded the redo entry from "First"
  // stays available.
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  EXPECT_EQ(theHold.NumRedoEntries(), 1);
}

TEST_F(HoldTest, NestedHoldsFoldIntoTheOuterEntry) {
  theHold.Begin();
  theHold.Put(new TestRecord("a", log));
  theHold.Begin();
  theHold.Put(new TestRecord("b", log));
  theHold.Accept(L"Inner");
  EXPECT_TRUE(theHold.Holding());
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  theHold.Begin();
  theHold.Put(new TestRecord("c", log));
  theHold.Cancel();  // takes back only what the inner hold put
  theHold.Accept(L"Outer");

  ASSERT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_EQ(theHold.UndoEntryName(0), L"Outer");
  // c is restored and deleted as soon as its inner hold is cancelled; a and b are ended only when
  // the outermost hold accepts, and the entry takes the outer hold's name, not "Inner".
  EXPECT_EQ(log, (Log{"restore c cancel", "delete c", "end a", "end b"}));
  log.clear();
  theHold.Undo();
  EXPECT_EQ(log, (Log{"restore b undo", "restore a undo"}));
}

TEST_F(HoldTest, SuspendIsCounted) {
  theHold.Begin();
  theHold.Suspend();
  theHold.Suspend();
  theHold.Resume();
  EXPECT_FALSE(theHold.Holding());
  EXPECT_TRUE(theHold.IsSuspended());
  theHold.Resume();
  EXPECT_TRUE(theHold.Holding());
  theHold.Resume();  // one too many does not count ahead
  // Because the extra Resume did not count ahead, this single Suspend stops holding again.
  theHold.Suspend();
  EXPECT_FALSE(theHold.Holding());
  theHold.Resume();
  theHold.Accept(L"x");
}

TEST_F(HoldTest, NewEditEndsTheRedoHistoryAndFreesItsRecords) {
  Edit(L"First", {"a"});
  theHold.Undo();
  log.clear();
  Edit(L"Second", {"b"});
  // Accepting a new entry after an undo frees the redo history first, so "delete a" comes before
  // "end b".
  EXPECT_EQ(log, (Log{"delete a", "end b"}));
  EXPECT_EQ(theHold.NumRedoEntries(), 0);
  EXPECT_FALSE(theHold.Redo());
}

TEST_F(HoldTest, RecordsLiveUntilTheirEntryIsDropped) {
  // With room for two entries, the third Accept drops the oldest entry and deletes its records.
  theHold.SetMaxEntries(2);
  Edit(L"One", {"1"});
  Edit(L"Two", {"2"});
  EXPECT_EQ(std::count(log.begin(), log.end(), "delete 1"), 0);
  Edit(L"Three", {"3"});  // pushes "One" off the end
  EXPECT_EQ(std::count(log.begin(), log.end(), "delete 1"), 1);
  EXPECT_EQ(theHold.NumUndoEntries(), 2);
  EXPECT_EQ(theHold.UndoEntryName(0), L"Three");
  EXPECT_EQ(theHold.UndoEntryName(1), L"Two");
  // An index past the last entry reads as an empty name.
  EXPECT_EQ(theHold.UndoEntryName(2), L"");

  theHold.Undo();  // "Three" waits on the redo stack, still alive
  EXPECT_EQ(std::count(log.begin(), log.end(), "delete 3"), 0);
  log.clear();
  theHold.ClearBuffer();
  // This test does not fix the order in which the undo and redo stacks are freed, so the log is
  // sorted before it is compared.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Log{"delete 2", "delete 3"}));
  EXPECT_EQ(theHold.NumUndoEntries() + theHold.NumRedoEntries(), 0);
}

TEST_F(HoldTest, UndoAndRedoAreRefusedWhileAHoldIsOpen) {
  Edit(L"Done", {"a"});
  // Even an empty open hold blocks Undo; its Accept adds no entry, so the next Undo still undoes
  // "Done".
  theHold.Begin();
  EXPECT_FALSE(theHold.Undo());
  theHold.Accept(L"Empty");
  EXPECT_TRUE(theHold.Undo());
  theHold.Begin();
  EXPECT_FALSE(theHold.Redo());
  theHold.Cancel();
  // Cancelling the empty hold leaves the redo entry made by the previous Undo.
  EXPECT_TRUE(theHold.Redo());
}

// A clear while holds are open: what they held so far goes with the buffer
// (nothing from before the clear can come back), each record told first
// that its hold has ended (what it changes then belongs before the clear:
// a record it puts is dropped); the holds stay open and make their entry of
// what comes after, and a cancel takes back only that.
TEST_F(HoldTest, ClearWhileHoldingEndsAndDropsWhatTheOpenHoldsHeld) {
  Edit(L"Before", {"x"});
  log.clear();
  theHold.Begin();
  theHold.Put(new TestRecord("a", log));
  theHold.Begin();
  theHold.Put(new TestRecord("b", log, {}, [this] {
    EXPECT_FALSE(theHold.Holding());
    theHold.Put(new TestRecord("put by b", log));
  }));
  theHold.ClearBuffer();
  // a and b are ended in the order they were put; the record b puts while not holding is deleted
  // at once; then the open holds' records are deleted newest first, and last the earlier entry x.
  EXPECT_EQ(log, (Log{"end a", "end b", "delete put by b", "delete b", "delete a", "delete x"}));
  // Both holds are still open after the clear, at depth two.
  EXPECT_EQ(theHold.HoldDepth(), 2);
  EXPECT_TRUE(theHold.Holding());
  theHold.Put(new TestRecord("c", log));
  theHold.Accept(L"Inner");
  theHold.Begin();
  theHold.Put(new TestRecord("d", log));
  log.clear();
  theHold.Cancel();
  EXPECT_EQ(log, (Log{"restore d cancel", "delete d"}));
  theHold.Accept(L"Outer");

  ASSERT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_EQ(theHold.UndoEntryName(0), L"Outer");
  log.clear();
  ASSERT_TRUE(theHold.Undo());
  // Only c, put after the clear, is in "Outer"; a and b went with the buffer and d was cancelled.
  EXPECT_EQ(log, (Log{"restore c undo"}));
}

TEST_F(HoldTest, BufferClearedByARecordDuringUndoDropsThatEntryToo) {
  theHold.Begin();
  theHold.Put(new TestRecord("a", log));
  theHold.Put(new TestRecord("clears", log, [] { theHold.ClearBuffer(); }));
  theHold.Accept(L"Edit");
  log.clear();
  theHold.Undo();
  // The undo still restores every record of the entry, but because the buffer was cleared
  // meanwhile, the entry is freed instead of going to the redo stack.
  EXPECT_EQ(log, (Log{"restore clears undo", "restore a undo", "delete clears", "delete a"}));
  EXPECT_EQ(theHold.NumRedoEntries(), 0);
}

TEST_F(HoldTest, ThrowingRecordLeavesFlagsClearAndEntryRedoable) {
  theHold.Begin();
  theHold.Put(new TestRecord("a", log));
  theHold.Put(new TestRecord("throws", log, [] { throw MAXException(L"broken", 0); }));
  theHold.Accept(L"Edit");
  // The exception leaves Undo; afterwards the Restoring flag is clear and the entry sits on the
  // redo stack.
  EXPECT_THROW(theHold.Undo(), MAXException);
  EXPECT_FALSE(theHold.Restoring());
  EXPECT_EQ(theHold.NumRedoEntries(), 1);
}

// The end of an undo or redo is announced once it is over: the flags are
// clear and the entry is filed when handlers run, the entry's name is the
// parameter. A throwing record's undo announces nothing.
struct UndoAnnouncements {
  // Handler shared by both codes: param is the UndoAnnouncements object, callParam is the entry
  // name, and the line records whether a flag was still set and how many entries each stack held
  // when the handler ran.
  static void Note(void* param, NotifyInfo* info) {
    auto* self = static_cast<UndoAnnouncements*>(param);
    const bool undo = info->intcode == NOTIFY_SCENE_UNDO;
    self->seen.push_back(std::string(undo ? "undo " : "redo ") +
                         WStr(static_cast<const MCHAR*>(info->callParam)).ToUTF8() +
                         (theHold.Restoring() || theHold.Redoing() ? " RUNNING" : "") + " undo:" +
                         std::to_string(theHold.NumUndoEntries()) + " redo:" + std::to_string(theHold.NumRedoEntries()));
  }
  UndoAnnouncements() {
    RegisterNotification(&Note, this, NOTIFY_SCENE_UNDO);
    RegisterNotification(&Note, this, NOTIFY_SCENE_REDO);
  }
  // Leaving out the code removes the registrations for both codes.
  ~UndoAnnouncements() { UnRegisterNotification(&Note, this); }
  std::vector<std::string> seen;
};

TEST_F(HoldTest, UndoAndRedoAnnounceTheirEndWithTheEntrysName) {
  UndoAnnouncements heard;
  Edit(L"Move", {"a"});
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Redo());
  // "undo:0 redo:1" shows that the entry had already moved to the redo stack when the undo was
  // announced.
  EXPECT_EQ(heard.seen, (std::vector<std::string>{"undo Move undo:0 redo:1", "redo Move undo:1 redo:0"}));

  heard.seen.clear();
  EXPECT_FALSE(theHold.Redo());  // nothing to redo: nothing to announce
  theHold.Begin();
  theHold.Put(new TestRecord("throws", log, [] { throw MAXException(L"broken", 0); }));
  theHold.Accept(L"Edit");
  EXPECT_THROW(theHold.Undo(), MAXException);
  // The throwing undo announces nothing.
  EXPECT_TRUE(heard.seen.empty());
}

}  // namespace
