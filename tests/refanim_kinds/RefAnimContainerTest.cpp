// Container records: the recorded container is unloaded with the
// reference, and after a reload the container that ends up in the scene
// (the merged one, or the user's when the user changed it) is loaded again.
#include <gtest/gtest.h>

#include <algorithm>

#include "KindsTestScene.h"
#include "refanim_kinds/RefAnimContainer.h"
#include "tests/refanim/RefAnimTestSupport.h"

namespace {

using kindstest::KindsScene;
using refanimtest::RecordingMaker;

class RefAnimContainerTest : public KindsScene {
 protected:
  // A referenced container node, its file saved first, and its record.
  RefAnim* ReferenceContainer(INode*& node, WStr& path) {
    // The container's file is saved before the reference is made, and the returned path is the one
    // the later Reload calls read back.
    node = MakeContainerNode();
    path = SaveItem(node, "container.max");
    RefNode* owner = Reference(node);
    owner_ = owner;
    RefAnim* record = RecordOf(owner, node->GetObjectRef());
    // A null record is left for the caller's ASSERT_NE to report; the class check runs only when
    // there is a record to check.
    if (record) {
      EXPECT_EQ(record->ClassID(), REFANIM_CONTAINER_CLASS_ID);
    }
    return record;
  }
  // Only REFMSG_CHANGE entries are counted, so any other message the listener hears does not
  // change the result.
  static int Changes(const RecordingMaker& listener) {
    return static_cast<int>(std::count_if(listener.heard.begin(), listener.heard.end(),
                                          [](const auto& h) { return h.first == REFMSG_CHANGE; }));
  }

  // Set only by ReferenceContainer and null until then, so each test that uses it calls
  // ReferenceContainer first.
  RefNode* owner_ = nullptr;
};

struct CollectCase {
  const char* what;
  int phase;
  bool unloaded;
};

class ContainerCollectTest : public RefAnimContainerTest, public ::testing::WithParamInterface<CollectCase> {};

TEST_P(ContainerCollectTest, CollectUnloadsTheContainerOnlyWhenTheReferenceIsUnloaded) {
  INode* node = nullptr;
  WStr path;
  RefAnim* record = ReferenceContainer(node, path);
  ASSERT_NE(record, nullptr);
  {
    // The phase holds only for this Collect call; the scope closes before the checks run.
    OperationPhaseScope phase(GetParam().phase);
    owner_->Collect();
  }
  // Only the unload phase unloads the container; no operation, pre-save, duplicate and load each
  // leave it loaded. The `!= FALSE` turns the BOOL into a bool for the comparison.
  EXPECT_EQ(ContainerOf(node->GetObjectRef())->IsUnloaded() != FALSE, GetParam().unloaded);
  // Collecting never marks the record in any of these phases, because unloading here is the
  // plug-in's own step.
  EXPECT_EQ(record->GetFlags() & REFANIM_MODIFIED, 0);
}

// Each instance is named by its case's `what` field, for example
// ContainerCollectTest.Phases/Unload.
INSTANTIATE_TEST_SUITE_P(
    Phases, ContainerCollectTest,
    ::testing::Values(CollectCase{"Unload", VT_PHASE_UNLOAD, true}, CollectCase{"NoOperation", VT_PHASE_NONE, false},
                      CollectCase{"Save", VT_PHASE_PRESAVE, false}, CollectCase{"Duplicate", VT_PHASE_DUPLICATE, false},
                      CollectCase{"Load", VT_PHASE_LOAD, false}),
    [](const ::testing::TestParamInfo<CollectCase>& info) { return std::string(info.param.what); });

TEST_F(RefAnimContainerTest, UnloadAndReloadLeaveTheMergedContainerLoadedAndRecorded) {
  INode* node = nullptr;
  WStr path;
  RefAnim* record = ReferenceContainer(node, path);
  ASSERT_NE(record, nullptr);
  {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    owner_->Collect();
  }
  ASSERT_TRUE(ContainerOf(node->GetObjectRef())->IsUnloaded());
  // The reload deletes the old node.
  Object* oldContainer = node->GetObjectRef();

  INode* fresh = Reload(owner_, path);
  ASSERT_NE(fresh, nullptr);

  Object* fileContainer = fresh->GetObjectRef();
  EXPECT_NE(fileContainer, oldContainer);
  EXPECT_FALSE(ContainerOf(fileContainer)->IsUnloaded());
  // The lookup uses the file's container, because after the reload the record is bound to that
  // container.
  RefAnim* now = RecordOf(owner_, fileContainer);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(Numbers(now), (std::vector<int>{4}));
  EXPECT_EQ(now->GetFlags() & REFANIM_MODIFIED, 0);
}

TEST_F(RefAnimContainerTest, OverrideUnloadsTheMergedContainerThenLoadsTheOneItRecords) {
  // The container is unloaded while the file is written, so the merged copy arrives unloaded; it
  // is loaded again before the reference is made.
  INode* node = MakeContainerNode();
  ContainerOf(node->GetObjectRef())->UnloadContainer();
  WStr path = SaveItem(node, "container.max");
  ContainerOf(node->GetObjectRef())->LoadContainer();
  RefNode* owner = Reference(node);
  RefAnim* record = RecordOf(owner, node->GetObjectRef());
  ASSERT_NE(record, nullptr);
  INodeTab merged;
  host::MergeScene(path, host::MergeOptions(), &merged);
  ASSERT_EQ(merged.Count(), 1);
  Object* fileContainer = merged[0]->GetObjectRef();
  ASSERT_TRUE(ContainerOf(fileContainer)->IsUnloaded());
  RecordingMaker listener;
  // Holding the merged container in slot 0 lets the listener hear the messages that container
  // sends during the override.
  listener.ReplaceReference(0, fileContainer);

  {
    OperationPhaseScope load(VT_PHASE_LOAD);
    record->Override(merged[0]);
  }

  EXPECT_EQ(record->GetAnim(), fileContainer);
  EXPECT_FALSE(ContainerOf(fileContainer)->IsUnloaded());
  // The override loads the container and sends exactly one change message.
  EXPECT_EQ(Changes(listener), 1);
  EXPECT_EQ(Numbers(record), (std::vector<int>{4}));
  // The listener lets go of the container before it leaves scope.
  listener.DeleteAllRefsFromMe();
}

TEST_F(RefAnimContainerTest, UsersChangedContainerComesBackLoadedInPlaceOfTheMergedOne) {
  INode* node = nullptr;
  WStr path;
  RefAnim* record = ReferenceContainer(node, path);
  ASSERT_NE(record, nullptr);
  Object* mine = node->GetObjectRef();
  // Changes during an operation are the plug-in's own.
  {
    // Both steps happen inside an operation, so the record's flags stay 0.
    OperationPhaseScope load(VT_PHASE_LOAD);
    ContainerOf(mine)->UnloadContainer();
    ContainerOf(mine)->LoadContainer();
  }
  EXPECT_EQ(record->GetFlags(), 0);
  // The same unload outside any operation is the user's change and marks the record.
  ContainerOf(mine)->UnloadContainer();
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  {
    OperationPhaseScope unload(VT_PHASE_UNLOAD);
    owner_->Collect();
  }

  INode* fresh = Reload(owner_, path);
  ASSERT_NE(fresh, nullptr);

  // After the reload, the user's changed container is in the scene instead of the file's, and it
  // is loaded again even though the user left it unloaded.
  EXPECT_EQ(fresh->GetObjectRef(), mine);
  EXPECT_FALSE(ContainerOf(mine)->IsUnloaded());
  EXPECT_EQ(record->GetAnim(), mine);
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
}

TEST_F(RefAnimContainerTest, ChangeOfAnotherSenderDoesNotMark) {
  INode* node = nullptr;
  WStr path;
  RefAnim* record = ReferenceContainer(node, path);
  ASSERT_NE(record, nullptr);
  PartID part = PART_ALL;
  // A change from the node, and a structure message from the container, both leave the flags at 0.
  // Only a REFMSG_CHANGE sent by the container object itself marks the record.
  record->NotifyRefChanged(FOREVER, node, part, REFMSG_CHANGE, TRUE);
  record->NotifyRefChanged(FOREVER, node->GetObjectRef(), part, REFMSG_SUBANIM_STRUCTURE_CHANGED, TRUE);
  EXPECT_EQ(record->GetFlags(), 0);
  record->NotifyRefChanged(FOREVER, node->GetObjectRef(), part, REFMSG_CHANGE, TRUE);
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
}

}  // namespace
