/*
 * Tests host::ResetHostForTest, which returns the host to an empty state between tests: it empties
 * the undo buffer and any open or suspended holds, the listener text, the list of executed scripts
 * and the script globals, and then runs the reset hooks in the order they were added.
 * CountingRecord counts its own deletion, so a test can see that reset freed each record.
 */
#include <vector>

#include "Hold.h"
#include "HostFixture.h"
#include "MaxScript.h"

namespace {

class CountingRecord : public RestoreObj {
 public:
  explicit CountingRecord(int& deleted) : deleted_(deleted) {}
  // Increments a counter owned by the test, so no record needs to outlive the test.
  ~CountingRecord() override { ++deleted_; }
  void Restore(int) override {}
  void Redo() override {}

 private:
  int& deleted_;
};

class HostResetTest : public HostFixture {};

TEST_F(HostResetTest, ResetEmptiesUndoScriptLogAndListener) {
  int deleted = 0;
  theHold.Begin();
  theHold.Put(new CountingRecord(deleted));
  theHold.Accept(L"Edit");
  theHold.Begin();
  theHold.Put(new CountingRecord(deleted));  // a hold left open by a failed test
  theHold.Suspend();
  ListenerPrint(L"left over\n");
  host::ResetHostForTest();
  // Both the accepted record and the one in the open, suspended hold are freed.
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  EXPECT_EQ(theHold.HoldDepth(), 0);
  EXPECT_FALSE(theHold.IsSuspended());
  EXPECT_EQ(host::ListenerText(), L"");
  EXPECT_TRUE(host::ExecutedScripts().empty());
}

TEST_F(HostResetTest, ResetForgetsScriptGlobals) {
  WStr error;
  ASSERT_TRUE(host::RunScriptText(L"vtResetProbe = 5", error)) << error.ToUTF8();
  host::ResetHostForTest();
  // Prints "true" only if the global set before the reset is undefined after it.
  ASSERT_TRUE(host::RunScriptText(L"format \"%\" (vtResetProbe == undefined)", error)) << error.ToUTF8();
  EXPECT_EQ(host::ListenerText(), L"true");
}

TEST_F(HostResetTest, HooksRunInOrderAfterUndoIsClearedAndCanBeRemoved) {
  std::vector<int> order;
  int deleted = 0;
  int first = host::AddResetHook([&] {
    order.push_back(1);
    EXPECT_EQ(deleted, 1);  // undo was cleared before the hooks
  });
  int second = host::AddResetHook([&] { order.push_back(2); });
  theHold.Begin();
  theHold.Put(new CountingRecord(deleted));
  theHold.Accept(L"Edit");
  host::ResetHostForTest();
  host::RemoveResetHook(first);
  host::ResetHostForTest();
  host::RemoveResetHook(second);
  host::ResetHostForTest();
  // Three resets: both hooks, then only the second, then none.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

}  // namespace
