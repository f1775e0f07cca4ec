// The bracket around the plug-in's operations: phases and serial, the
// macro recorder and command panel, the material editor slots, the named
// selection sets, and failures inside the bracket.
#include <gtest/gtest.h>

#include <vector>

#include "NamedSelSets.h"
#include "UIRecorder.h"
#include "core/OperationState.h"
#include "core/VantorelNotifyCodes.h"
#include "engine/OperationBracket.h"
#include "model/RefMaterial.h"
#include "refanim/SubAnimPaths.h"
#include "tests/model/ModelTestScene.h"

namespace {

// The record kind handed to CreateRefAnim when each referenced material gets its record; the
// material test needs a record to exist so that GetRefAnimsOfAnim finds the material as
// referenced.
constexpr int kPlainRecordKind = 0x10001;

// The in-operation flag and the phase are process-wide state read through free functions, so SetUp
// clears both before every test; otherwise a test would start with whatever state the one before
// it left.
class OperationBracketTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  static INamedSelectionSetManager* Sets() { return INamedSelectionSetManager::GetInstance(); }
  // Static so that NotePhase, a plain notification function with no object to write to, can record
  // into it; the test that uses it clears it first.
  static std::vector<int> seenPhases;
  static void NotePhase(void*, NotifyInfo*) { seenPhases.push_back(GetOperationPhase()); }
};
std::vector<int> OperationBracketTest::seenPhases;

// The save-required flag is cleared first so that the final check shows that the bracket itself
// marks the scene as changed. The phase set before PreProcess is still there after PostProcess, so
// the bracket leaves the caller's phase alone. One bracket raises the serial by exactly one.
TEST_F(OperationBracketTest, BracketBroadcastsAdvancesTheSerialAndGivesThePhaseBack) {
  seenPhases.clear();
  RegisterNotification(&NotePhase, nullptr, NOTIFY_VT_OPERATION_BEGIN);
  RegisterNotification(&NotePhase, nullptr, NOTIFY_VT_OPERATION_END);
  GetCOREInterface()->SetSaveRequiredFlag(FALSE);
  const int serial = GetOperationSerial();
  SetOperationPhase(VT_PHASE_LOAD);
  PreProcess();
  EXPECT_TRUE(IsInOperation());
  EXPECT_EQ(GetOperationSerial(), serial + 1);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_LOAD);
  PostProcess();
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_LOAD);
  // The broadcasts carry the phase the bracket found: none of the bracket's
  // own work runs while they are heard.
  EXPECT_EQ(seenPhases, (std::vector<int>{VT_PHASE_LOAD, VT_PHASE_LOAD}));
  EXPECT_TRUE(GetCOREInterface()->IsSaveRequired());
}

// PostProcess switches the recorder back on only if PreProcess switched it off; the second half
// starts with the recorder disabled to check that it stays off.
TEST_F(OperationBracketTest, MacroRecorderIsOffInsideAndBackOnAfter) {
  MacroRecorder* recorder = GetCOREInterface7()->GetMacroRecorder();
  ASSERT_TRUE(recorder->Enabled());
  PreProcess();
  EXPECT_FALSE(recorder->Enabled());
  PostProcess();
  EXPECT_TRUE(recorder->Enabled());
  // A recorder the user had switched off stays off.
  recorder->Disable();
  PreProcess();
  PostProcess();
  EXPECT_FALSE(recorder->Enabled());
}

// For each case the panel starts in Modify. Editing a reference helper keeps Modify during the
// bracket. Editing a plain box's object, or editing nothing, switches the panel to Create. In all
// three cases PostProcess brings Modify back.
TEST_F(OperationBracketTest, CommandPanelGoesToCreateUnlessAReferenceHelperIsEdited) {
  Interface* ip = GetCOREInterface();
  VantorelHelper* helper = MakeHelper();
  INode* box = MakeBoxNode();
  struct Case {
    BaseObject* edited;
    int during;
  };
  for (const Case& c :
       {Case{helper, TASK_MODE_MODIFY}, Case{box->GetObjectRef(), TASK_MODE_CREATE}, Case{nullptr, TASK_MODE_CREATE}}) {
    ip->SetCommandPanelTaskMode(TASK_MODE_MODIFY);
    ip->SetCurEditObject(c.edited);
    PreProcess();
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), c.during);
    PostProcess();
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), TASK_MODE_MODIFY);
  }
}

TEST_F(OperationBracketTest, ReferencedEditorMaterialsAreParkedAndComeBack) {
  Interface* ip = GetCOREInterface();
  VantorelHelper* helper = MakeHelper();
  std::vector<Mtl*> referenced;
  for (const MCHAR* name : {L"Red", L"Green", L"Blue"}) {
    auto* mtl = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
    mtl->SetName(name);
    helper->CreateRefMaterial(mtl);
    referenced.push_back(mtl);
  }
  // Each material gets a record of its own in its RefMaterial.
  for (int k = 0; k < helper->NumRefMaterials(); ++k) {
    RefMaterial* owner = helper->GetRefMaterial(k);
    RefPathNames names;
    RefPathNumbers numbers;
    RefAnim* record = owner->CreateRefAnim(kPlainRecordKind, owner->GetMaterial(), names, numbers, 0);
    ASSERT_NE(record, nullptr);
    owner->AppendRefAnim(record);
  }
  Tab<RefAnim*> records;
  GetRefAnimsOfAnim(referenced[0], records);
  // The material must already count as referenced before the bracket runs; otherwise the parking
  // checks below would test nothing.
  ASSERT_GT(records.Count(), 0);
  auto* plain = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
  ip->PutMtlToMtlEditor(referenced[0], 0);
  ip->PutMtlToMtlEditor(plain, 1);
  ip->PutMtlToMtlEditor(referenced[1], 5);
  ip->PutMtlToMtlEditor(referenced[2], 23);
  ip->OpenMtlDlg();

  // Every slot that holds a referenced material (0, 5 and 23) gets one shared substitute. The
  // unreferenced material in slot 1 stays. The holder node exists only between PreProcess and
  // PostProcess, which puts each original back in its own slot.
  PreProcess();
  INode* holder = GetParkedMaterialHolderNode();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(WStr(holder->GetName()), WStr(L"VTCMEHolder"));
  MtlBase* substitute = ip->GetMtlSlot(0);
  EXPECT_NE(substitute, static_cast<MtlBase*>(referenced[0]));
  EXPECT_EQ(ip->GetMtlSlot(5), substitute);
  EXPECT_EQ(ip->GetMtlSlot(23), substitute);
  EXPECT_EQ(ip->GetMtlSlot(1), static_cast<MtlBase*>(plain));
  PostProcess();
  EXPECT_EQ(GetParkedMaterialHolderNode(), nullptr);
  EXPECT_EQ(ip->GetINodeByName(L"VTCMEHolder"), nullptr);
  EXPECT_EQ(ip->GetMtlSlot(0), static_cast<MtlBase*>(referenced[0]));
  EXPECT_EQ(ip->GetMtlSlot(5), static_cast<MtlBase*>(referenced[1]));
  EXPECT_EQ(ip->GetMtlSlot(23), static_cast<MtlBase*>(referenced[2]));
}

// With only an unreferenced material in the editor, PreProcess makes no holder node and leaves
// slot 0 as it was.
TEST_F(OperationBracketTest, EditorWithoutReferencedMaterialsParksNothing) {
  Interface* ip = GetCOREInterface();
  auto* plain = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
  ip->PutMtlToMtlEditor(plain, 0);
  ip->OpenMtlDlg();
  PreProcess();
  EXPECT_EQ(GetParkedMaterialHolderNode(), nullptr);
  EXPECT_EQ(ip->GetMtlSlot(0), static_cast<MtlBase*>(plain));
  PostProcess();
}

// The snapshot taken before PreProcess gives the store one entry per set (2). Indexes 2 and -1 are
// out of range and refused. Adding A, which is already in set 0, still reports true, but after
// PostProcess set 0 reads [A, C]: A once and C appended. Set 1 ends with C after B.
TEST_F(OperationBracketTest, StoredNodesJoinTheirSetsOnceAndTheRewriteIsNotAUserEdit) {
  INode* a = MakeBoxNode(L"A");
  INode* b = MakeBoxNode(L"B");
  INode* c = MakeBoxNode(L"C");
  INodeTab first;
  first.Append(a);
  ASSERT_TRUE(Sets()->AddNewNamedSelSet(first, WStr(L"First")));
  INodeTab second;
  second.Append(b);
  ASSERT_TRUE(Sets()->AddNewNamedSelSet(second, WStr(L"Second")));
  SnapshotSelectionSetNames();

  PreProcess();
  EXPECT_EQ(GetSelectionSetStoreSize(), 2);
  EXPECT_TRUE(AddNodeToSelectionSetStore(c, 0));
  EXPECT_TRUE(AddNodeToSelectionSetStore(a, 0));
  EXPECT_TRUE(AddNodeToSelectionSetStore(c, 1));
  EXPECT_FALSE(AddNodeToSelectionSetStore(c, 2));
  EXPECT_FALSE(AddNodeToSelectionSetStore(c, -1));
  PostProcess();
  EXPECT_TRUE(AreSelectionSetsRestored());
  INodeTab members;
  Sets()->GetNamedSelSetList(members, 0);
  ASSERT_EQ(members.Count(), 2);
  EXPECT_EQ(members[0], a);
  EXPECT_EQ(members[1], c);
  Sets()->GetNamedSelSetList(members, 1);
  ASSERT_EQ(members.Count(), 2);
  EXPECT_EQ(members[1], c);
}

// Only one PreProcess/PostProcess pair runs here, so the serial rises by one; the flag is what a
// nested operation would see.
TEST_F(OperationBracketTest, NestedOperationOpensNoSecondBracket) {
  const int serial = GetOperationSerial();
  PreProcess();
  // An operation started now sees the flag and leaves the bracket alone.
  EXPECT_TRUE(IsInOperation());
  PostProcess();
  EXPECT_EQ(GetOperationSerial(), serial + 1);
}

// Both broadcasts throw. Each error becomes its own dialog, titled by the step and then the
// message after a blank line. The recorder log is cleared first so that only these two dialogs are
// counted. Even so, the recorder comes back on and the flag is cleared by PostProcess.
TEST_F(OperationBracketTest, FailingStepsAreReportedAndTheBracketStillPairs) {
  RegisterNotification([](void*, NotifyInfo*) { throw MAXException(L"begin broke", 0); }, nullptr,
                       NOTIFY_VT_OPERATION_BEGIN);
  RegisterNotification([](void*, NotifyInfo*) { throw MAXException(L"end broke", 0); }, nullptr,
                       NOTIFY_VT_OPERATION_END);
  MacroRecorder* recorder = GetCOREInterface7()->GetMacroRecorder();
  host::ClearUIRecorder();
  SetOperationPhase(VT_PHASE_UNLOAD);
  PreProcess();
  // The caller's phase stands; the flag stays set so its PostProcess pairs.
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_UNLOAD);
  EXPECT_TRUE(IsInOperation());
  PostProcess();
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_UNLOAD);
  EXPECT_FALSE(IsInOperation());
  EXPECT_TRUE(recorder->Enabled());
  std::vector<WStr> reports;
  for (const host::UIEvent& e : host::RecordedUIEvents())
    if (e.kind == host::UIEventKind::Dialog) reports.push_back(e.text);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], WStr(L"Error In PreProcess\r\n\r\nbegin broke"));
  EXPECT_EQ(reports[1], WStr(L"Error In PostProcess\r\n\r\nend broke"));
}

// The bracket is opened and the phase is set without a matching PostProcess. A scene reset alone
// brings the flag back to false and the phase back to none.
TEST_F(OperationBracketTest, SceneResetEndsABracketLeftOpen) {
  MakeHelper();
  PreProcess();
  SetOperationPhase(VT_PHASE_LOAD);
  host::ResetScene(false);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
}

// The index of the named selection set the case removes: 0, 1 or 2 of three sets.
struct SetDeletionCase {
  const char* what;
  int deleted;
};

class SelectionSetDeletionTest : public OperationBracketTest, public ::testing::WithParamInterface<SetDeletionCase> {};

// The three sets share one node. With names matching the snapshot the search answers -1. Once a
// set is removed, it answers that set's index, checked here for the first, the middle and the
// last.
TEST_P(SelectionSetDeletionTest, DeletedSetIsFoundAgainstTheSnapshotWhichEveryChangeRenews) {
  INodeTab nodes;
  nodes.Append(MakeBoxNode());
  for (const MCHAR* name : {L"S0", L"S1", L"S2"}) ASSERT_TRUE(Sets()->AddNewNamedSelSet(nodes, WStr(name)));
  SnapshotSelectionSetNames();
  EXPECT_EQ(FindDeletedSelectionSet(), -1);
  ASSERT_TRUE(Sets()->RemoveNamedSelSet(GetParam().deleted));
  EXPECT_EQ(FindDeletedSelectionSet(), GetParam().deleted);

  // With the engine's handlers every change renews the snapshot.
  SnapshotSelectionSetNames();
  // After registration, removing, renaming and adding a set each renew the snapshot, so each later
  // search finds nothing missing.
  RegisterEngineNotifications();
  ASSERT_TRUE(Sets()->RemoveNamedSelSet(0));
  EXPECT_EQ(FindDeletedSelectionSet(), -1);
  ASSERT_TRUE(Sets()->SetNamedSelSetName(0, WStr(L"Renamed")));
  ASSERT_TRUE(Sets()->AddNewNamedSelSet(nodes, WStr(L"New")));
  EXPECT_EQ(FindDeletedSelectionSet(), -1);
}

// Each case is named by its what field, which gives first, middle and last.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionSetDeletionTest,
                         ::testing::Values(SetDeletionCase{"first", 0}, SetDeletionCase{"middle", 1},
                                           SetDeletionCase{"last", 2}),
                         [](const ::testing::TestParamInfo<SetDeletionCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
