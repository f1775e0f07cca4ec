// The record of a referenced Particle Flow test: the user sends the test's
// particles elsewhere, or nowhere, and each reload wires the test the same
// way.
#include <gtest/gtest.h>

#include "engine/VantorelHelper.h"
#include "tests/refanim_kinds/ParticleFlowScene.h"

namespace {

using pftest::ParticleFlowScene;

class PFTestRecordTest : public ParticleFlowScene {
 protected:
  RefAnimPFTest* Reference() {
    master_ = SaveMaster();
    Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master_) + L"\n");
    return RecordOf<RefAnimPFTest>(L"AgeTest01");
  }
  WStr master_;
};

TEST_F(PFTestRecordTest, StartsWithTheFilesWiringAndNoOverride) {
  RefAnimPFTest* record = Reference();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetKind(), 0x230037);
  EXPECT_EQ(record->GetTestNode(), Node(L"AgeTest01"));
  EXPECT_EQ(record->GetNextEvent(), Node(L"Event02"));
  EXPECT_EQ(record->GetLinkName(), WStr(L"AgeTest01_Link"));
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  // The same event again changes nothing.
  Run(L"pfSetNextEvent $AgeTest01 $Event02");
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
}

TEST_F(PFTestRecordTest, RewiredTestIsWiredTheSameWayAfterEachReload) {
  RefAnimPFTest* record = Reference();
  ASSERT_NE(record, nullptr);
  Run(L"pfSetNextEvent $AgeTest01 $Event01");
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(record->GetNextEvent(), Node(L"Event01"));
  // The master wires the test to another event of its own meanwhile.
  ChangeMaster(master_, L"ev3 = pfEvent name:\"Event03\"\npfSetNextEvent t ev3\n", L", ev3");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Run(L"ref.Reload()").i, 1);
    EXPECT_EQ(NextEvent(L"AgeTest01"), L"Event01") << pass;
  }
  // A record that was wired back to the file's event stays an override.
  Run(L"pfSetNextEvent $AgeTest01 $Event02");
  EXPECT_TRUE(RecordOf<RefAnimPFTest>(L"AgeTest01")->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(NextEvent(L"AgeTest01"), L"Event02");
}

TEST_F(PFTestRecordTest, UnwiredTestStaysUnwiredAndItsLinkNameIsNoLongerDeleted) {
  RefAnimPFTest* record = Reference();
  ASSERT_NE(record, nullptr);
  auto* helper = record->GetHelper();
  ASSERT_NE(helper, nullptr);
  // The link's name stands in the list of deleted nodes (as after the user
  // deleted the link node); unwiring takes it out.
  helper->NodesToDelete().Append(new WStr(L"AgeTest01_Link"));
  Run(L"pfClearNextEvent $AgeTest01");
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(record->GetNextEvent(), nullptr);
  EXPECT_EQ(record->GetLinkName(), WStr());
  for (WStr* name : helper->NodesToDelete()) EXPECT_NE(*name, WStr(L"AgeTest01_Link"));
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(NextEvent(L"AgeTest01"), L"-");
}

TEST_F(PFTestRecordTest, RecordWithoutOverrideFollowsTheMastersWiring) {
  Reference();
  ChangeMaster(master_, L"ev3 = pfEvent name:\"Event03\"\npfSetNextEvent t ev3\n", L", ev3");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(NextEvent(L"AgeTest01"), L"Event03");
  auto* record = RecordOf<RefAnimPFTest>(L"AgeTest01");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetTestNode(), Node(L"AgeTest01"));
}

// A master whose events send to each other (Event02's test back to
// Event01) references and reloads; the user's rewiring of the test into
// that loop comes back with each reload.
TEST_F(PFTestRecordTest, EventsWiredInALoopReferenceAndReloadWithTheirWires) {
  master_ = SaveMaster(
      L"back = pfTest name:\"BackTest01\"\npfAppendAction ev2 back\npfSetNextEvent back ev\n"
      L"backLink = pfLinkNode back\n",
      L", back, backLink");
  EXPECT_EQ(Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master_) + L"\nref != undefined").i, 1);
  EXPECT_EQ(NextEvent(L"BackTest01"), L"Event01");
  RefAnimPFTest* record = RecordOf<RefAnimPFTest>(L"AgeTest01");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetNextEvent(), Node(L"Event02"));
  // The user closes a loop of one: the test sends back to its own event.
  Run(L"pfSetNextEvent $AgeTest01 $Event01");
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Run(L"ref.Reload()").i, 1) << pass;
    EXPECT_EQ(NextEvent(L"AgeTest01"), L"Event01") << pass;
    EXPECT_EQ(NextEvent(L"BackTest01"), L"Event01") << pass;
  }
}

TEST_F(PFTestRecordTest, UndoOfARewiringKeepsTheRecordInStep) {
  RefAnimPFTest* record = Reference();
  ASSERT_NE(record, nullptr);
  Run(L"undo on (pfSetNextEvent $AgeTest01 $Event01)");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(NextEvent(L"AgeTest01"), L"Event02");
  EXPECT_EQ(record->GetNextEvent(), Node(L"Event02"));
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(record->GetNextEvent(), Node(L"Event01"));
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
}

}  // namespace

namespace {

// A test that sends its particles back to the event it is in is an
// ordinary set-up: the user wires the referenced test to its own event,
// the scene saves (the save answers true) and opens again (so does the
// open), and the wire is back, after the open and after a reload. Kept in
// the scene or loaded again from the master, whichever the reference does.
class PFTestOwnEventTest : public pftest::ParticleFlowScene, public ::testing::WithParamInterface<bool> {};

TEST_P(PFTestOwnEventTest, ATestSentToItsOwnEventSavesAndOpens) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\n");
  if (GetParam()) Run(L"ref.PersistRef = true");
  Run(L"pfSetNextEvent $AgeTest01 $Event01");
  ASSERT_EQ(NextEvent(L"AgeTest01"), L"Event01");
  const WStr scene = FilePath("scene.max");
  EXPECT_EQ(Run(L"saveMaxFile " + Quoted(scene)).i, TRUE);
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Run(L"loadMaxFile " + Quoted(scene)).i, TRUE);
  EXPECT_EQ(NextEvent(L"AgeTest01"), L"Event01");
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(NextEvent(L"AgeTest01"), L"Event01");
  EXPECT_EQ(Run(L"saveMaxFile " + Quoted(scene)).i, TRUE);
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Run(L"loadMaxFile " + Quoted(scene)).i, TRUE);
  EXPECT_EQ(NextEvent(L"AgeTest01"), L"Event01");
}

INSTANTIATE_TEST_SUITE_P(Persist, PFTestOwnEventTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "KeptInTheScene" : "LoadedFromTheMaster";
                         });

}  // namespace
