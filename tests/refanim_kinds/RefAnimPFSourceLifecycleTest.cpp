// A Particle Flow record around the plug-in's operations: saves, the
// duplicate placeholders, clones, the record's end, its description, and
// the particle system's nodes as the engine treats them.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <string>

#include "Hold.h"
#include "NotifyCodes.h"
#include "PFEvent.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "SceneFile.h"
#include "WindowRegistry.h"
#include "core/EmptyBaseObject.h"
#include "core/RefHolder.h"
#include "engine/UnloadReference.h"
#include "tests/refanim_kinds/ParticleFlowScene.h"

namespace {

using pftest::ParticleFlowScene;

constexpr int kNotifyPostNodesCloned = 135;

class PFSourceLifecycleTest : public ParticleFlowScene {
 protected:
  RefAnimPFSource* ReferenceWithAddedAction() {
    const WStr master = SaveMaster();
    Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) +
        L"\npfInsertAction $Event01 (pfOperator name:\"Mine\") 2\n");
    return RecordOf<RefAnimPFSource>(L"Event01");
  }
  static PFEventObject* EventObject(const MCHAR* name) {
    return dynamic_cast<PFEventObject*>(Node(name)->GetObjectRef());
  }
};

TEST_F(PFSourceLifecycleTest, ThePostSaveRefreshDrawsTheListOnceAfterTheSave) {
  RefAnimPFSource* record = ReferenceWithAddedAction();
  ASSERT_NE(record, nullptr);
  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record->Collect(Node(L"Event01"));
  }
  // Armed already, the save's own pre-save arms it again: still one
  // drawing. Every later save collects and so draws the list once more.
  const int before = EventObject(L"Event01")->RedrawCount();
  Run(WStr(L"saveMaxFile ") + Quoted(FilePath("a.max")));
  EXPECT_EQ(EventObject(L"Event01")->RedrawCount(), before + 1);
  Run(WStr(L"saveMaxFile ") + Quoted(FilePath("b.max")));
  EXPECT_EQ(EventObject(L"Event01")->RedrawCount(), before + 2);
}

TEST_F(PFSourceLifecycleTest, DuplicatePlaceholdersAreGivenBackAndTheCloneRestoresItsActions) {
  RefAnimPFSource* record = ReferenceWithAddedAction();
  ASSERT_NE(record, nullptr);
  INode* event = Node(L"Event01");
  Object* eventObject = event->GetObjectRef();
  Object* birth = Node(L"Birth01")->GetObjectRef();
  GetPostDuplicateList().ZeroCount();
  {
    OperationPhaseScope duplicate(VT_PHASE_DUPLICATE);
    record->Collect(event);
  }
  EXPECT_EQ(event->GetObjectRef()->ClassID(), EMPTY_BASE_OBJECT_CLASS_ID);
  EXPECT_EQ(Node(L"Birth01")->GetObjectRef()->ClassID(), REFHOLDER_CLASS_ID);
  ASSERT_EQ(GetPostDuplicateList().Count(), 1);
  EXPECT_TRUE(record->IsRealDependency(eventObject));
  // A clone made now gives the action objects back once nodes are cloned.
  RemapDir& remap = NewRemapDir();
  auto* copy = static_cast<RefAnimPFSource*>(remap.CloneRef(record));
  remap.DeleteThis();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Tables().added.size(), 1u);
  EXPECT_EQ(copy->GetReference(2), record->GetReference(2));
  record->ReleaseTempState();
  GetPostDuplicateList().ZeroCount();
  EXPECT_EQ(event->GetObjectRef(), eventObject);
  EXPECT_EQ(Node(L"Birth01")->GetObjectRef(), birth);
  EXPECT_FALSE(record->IsRealDependency(eventObject));
  copy->MaybeAutoDelete();
}

// The host announces cloned nodes: a clone of the record made while the
// duplicate holds the placeholders gives the action objects back as soon as
// the nodes are cloned, before the duplicate ends.
TEST_F(PFSourceLifecycleTest, CloningNodesGivesTheActionObjectsBackToTheClone) {
  RefAnimPFSource* record = ReferenceWithAddedAction();
  ASSERT_NE(record, nullptr);
  INode* event = Node(L"Event01");
  Object* birth = Node(L"Birth01")->GetObjectRef();
  GetPostDuplicateList().ZeroCount();
  {
    OperationPhaseScope duplicate(VT_PHASE_DUPLICATE);
    record->Collect(event);
  }
  ASSERT_EQ(Node(L"Birth01")->GetObjectRef()->ClassID(), REFHOLDER_CLASS_ID);
  RemapDir& remap = NewRemapDir();
  auto* copy = static_cast<RefAnimPFSource*>(remap.CloneRef(record));
  remap.DeleteThis();
  ASSERT_NE(copy, nullptr);
  Run(L"plain = box name:\"Plain\"\n");
  INodeTab nodes;
  nodes.Append(Node(L"Plain"));
  Point3 offset(10, 0, 0);
  ASSERT_TRUE(GetCOREInterface()->CloneNodes(nodes, offset));
  EXPECT_EQ(Node(L"Birth01")->GetObjectRef(), birth);
  record->ReleaseTempState();
  GetPostDuplicateList().ZeroCount();
  EXPECT_EQ(Node(L"Birth01")->GetObjectRef(), birth);
  copy->MaybeAutoDelete();
}

// A record that ends while notifications still name it is never called
// again (checked under the sanitizers).
TEST_F(PFSourceLifecycleTest, AnEndedRecordHearsNoMoreNotifications) {
  RefAnimPFSource* record = ReferenceWithAddedAction();
  ASSERT_NE(record, nullptr);
  {
    OperationPhaseScope duplicate(VT_PHASE_DUPLICATE);
    record->Collect(Node(L"Event01"));
  }
  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record->Collect(Node(L"Event01"));
  }
  GetPostDuplicateList().ZeroCount();
  RemapDir& remap = NewRemapDir();
  auto* copy = static_cast<RefAnimPFSource*>(remap.CloneRef(record));
  remap.DeleteThis();
  copy->MaybeAutoDelete();
  Run(L"resetMaxFile #noPrompt\n");
  theHold.ClearBuffer();
  INode* other = GetCOREInterface()->CreateObjectNode(new PFEventObject, L"Other");
  for (int code : {NOTIFY_SCENE_PRE_DELETED_NODE, kNotifyPostNodesCloned, NOTIFY_FILE_POST_SAVE, NOTIFY_FILE_POST_OPEN,
                   NOTIFY_MERGE_DONE})
    BroadcastNotification(code, other);
  SUCCEED();
}

TEST_F(PFSourceLifecycleTest, DescriptionNamesOnlyActionsStillInTheListAndPrintsWholeAddresses) {
  RefAnimPFSource* record = ReferenceWithAddedAction();
  ASSERT_NE(record, nullptr);
  // Behind the record's back (messages off), the action at position 2 is
  // swapped for another and then deleted.
  DisableRefMsgs();
  Run(L"gone = pfGetAction $Event01 3\npfRemoveAction $Event01 3\npfInsertAction $Event01 (pfOperator name:\"Swap\") "
      L"3\n");
  EnableRefMsgs();
  Run(L"delete gone\n");
  host::ClearListener();
  record->PrintData();
  const std::wstring text = host::ListenerText().data();
  const size_t monitored = text.find(L"Monitored Actions: ");
  ASSERT_NE(monitored, std::wstring::npos);
  const std::wstring line = text.substr(monitored, text.find(L'\n', monitored) - monitored);
  EXPECT_NE(line.find(L"Birth01(1)"), std::wstring::npos) << line;
  EXPECT_NE(line.find(L"No Action Ref(1)"), std::wstring::npos) << line;
  EXPECT_EQ(line.find(L"Swap"), std::wstring::npos) << line;
  // The added node's address in full.
  const auto address = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(record->GetReference(2)));
  EXPECT_NE(text.find(L"(" + std::to_wstring(address) + L")"), std::wstring::npos) << text;
}

TEST_F(PFSourceLifecycleTest, ParticleSystemNodesStayWholeWhenLightened) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\nb = box name:\"Crate\"\n");
  EXPECT_FALSE(CanLightenNode(Node(L"Source01")));
  EXPECT_FALSE(CanLightenNode(Node(L"Event01")));
  EXPECT_FALSE(CanLightenNode(Node(L"Birth01")));
  EXPECT_FALSE(CanLightenNode(Node(L"AgeTest01")));
  EXPECT_TRUE(CanLightenNode(Node(L"Crate")));
}

TEST_F(PFSourceLifecycleTest, AReloadClosesParticleView) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\nopenParticleView()\nopenParticleView()\n");
  ASSERT_NE(FindWindow(nullptr, L"Particle View"), nullptr);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(FindWindow(nullptr, L"Particle View"), nullptr);
}

}  // namespace
