// Dismiss, reset, merge for good, save as, overwrite and duplicate, driven
// from scripts on a referenced master with the user's edits.
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include "Layer.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "UIRecorder.h"
#include "core/EmptyBaseObject.h"
#include "core/ErrorReport.h"
#include "core/RefHolder.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "tests/engine/OperationsTestScene.h"
#include "tests/engine/UserCallback.h"

namespace {

class ReferenceOperationsTest : public opstest::OperationsFixture {
 protected:
  static bool HasLayer(const MCHAR* name) { return GetCOREInterface()->GetLayerManager()->GetLayer(WStr(name)); }
  // The node names of a scene file, as a fresh scene shows them.
  std::vector<std::wstring> NamesIn(const WStr& path) {
    Run(L"resetMaxFile #noPrompt");
    Run(WStr(L"loadMaxFile \"") + path + L"\"");
    std::vector<std::wstring> names;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      names.push_back(node->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ReferenceOperationsTest, DismissDropsContentRecordsAndLayersButKeepsTheHelper) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  EditContent();
  Run(L"delete $Lid");
  ASSERT_EQ(helper->NodesToDelete().Count(), 1);
  ASSERT_TRUE(HasLayer(L"Props"));

  EXPECT_EQ(Run(L"ref.Dismiss()").i, TRUE);
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"MyLamp") + Count(L"Lamp"), 0);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(helper->NumRefNodes(), 0);
  EXPECT_EQ(helper->NumRefMaterials(), 0);
  EXPECT_EQ(helper->RefLayers().Count(), 0);
  EXPECT_EQ(helper->RenamedLayers().Count(), 0);
  EXPECT_EQ(helper->NodesToDelete().Count(), 0);
  EXPECT_FALSE(helper->IsLoaded());
  EXPECT_FALSE(HasLayer(L"Props"));
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_FALSE(IsInOperation());

  // A load starts from a clean reference: the file's own names, the lid back.
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Count(L"MyLamp"), 0);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, FALSE);
}

TEST_F(ReferenceOperationsTest, DismissOfAnUnloadedReferenceDropsItsRecordsAndShells) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  EditContent();
  // A node of the user's instancing the lamp's object keeps a shell of the
  // lamp in the scene through the unload.
  Run(L"twin = instance $MyLamp\ntwin.name = \"Twin\"");
  EXPECT_GT(Run(L"ref.Unload()").i, 0);
  ASSERT_GT(helper->NumRefNodes(), 0);
  const int shells = Count(L"MyLamp");

  EXPECT_EQ(Run(L"ref.Dismiss()").i, TRUE);
  EXPECT_EQ(helper->NumRefNodes(), 0);
  EXPECT_EQ(helper->NumRefMaterials(), 0);
  EXPECT_EQ(Count(L"MyLamp") + Count(L"Lamp"), 0) << shells;
  EXPECT_EQ(Count(L"Twin"), 1);
}

// The host refuses to delete the lamp (a handler of its deletion throws)
// for as long as the guard lives.
class LampKept {
 public:
  LampKept() { RegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE); }
  ~LampKept() { UnRegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE); }
  LampKept(const LampKept&) = delete;
  LampKept& operator=(const LampKept&) = delete;

 private:
  static void Refuse(void*, NotifyInfo* info) {
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (node && WStr(node->GetName()) == WStr(L"Lamp")) throw MAXException(L"cannot delete Lamp", 0);
  }
};

int ReportsOf(const MCHAR* text) {
  int n = 0;
  for (const host::UIEvent& e : host::RecordedUIEvents()) n += e.text.str().find(text) != std::wstring::npos ? 1 : 0;
  return n;
}

// What an unload the host could not finish leaves: the lamp in the scene
// with its record.
struct KeptLamp {
  INode* node = nullptr;
  RefNode* record = nullptr;
  int records = 0;  // the helper's records then
};

class RefusedUnloadTest : public ReferenceOperationsTest {
 protected:
  // Unloads while the lamp is refused (a LampKept guard lives): the unload
  // fails, reported once.
  KeptLamp UnloadKeepingTheLamp(VantorelHelper* helper) {
    EXPECT_EQ(Run(L"ref.Unload()").i, 0);
    EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 1);
    KeptLamp kept;
    kept.node = GetCOREInterface()->GetINodeByName(L"Lamp");
    kept.record = kept.node ? GetRefNodeFromAnim(kept.node) : nullptr;
    kept.records = helper->NumRefNodes();
    return kept;
  }

  // After a second refused unload: reported again, the same lamp with the
  // same record, no record dropped, nothing loaded, no operation open.
  void ExpectTheLampKept(const KeptLamp& kept, VantorelHelper* helper) {
    EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 2);
    EXPECT_EQ(Count(L"Lamp"), 1);
    EXPECT_EQ(Count(L"Crate") + Count(L"Lid"), 0);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"Lamp"), kept.node);
    ASSERT_EQ(GetRefNodeFromAnim(kept.node), kept.record);
    EXPECT_EQ(kept.record->GetOwner(), helper);
    EXPECT_EQ(helper->NumRefNodes(), kept.records);
    EXPECT_FALSE(helper->IsLoaded());
    EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
    EXPECT_FALSE(IsInOperation());
  }
};

// After an unload the host could not finish, the lamp is still in the
// scene with its record. A dismiss whose own unload is refused again fails
// as that unload does, reported once: it drops no record, so the lamp is
// never left in the scene untracked. Once the lamp can go, a dismiss
// finishes the work.
TEST_F(RefusedUnloadTest, DismissKeepsTheRecordsUntilItCanFinish) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  {
    const LampKept refusing;
    const KeptLamp kept = UnloadKeepingTheLamp(helper);
    ASSERT_NE(kept.record, nullptr);

    EXPECT_EQ(Run(L"ref.Dismiss()").i, FALSE);
    EXPECT_EQ(ReportsOf(L"Dismissing"), 0);
    ExpectTheLampKept(kept, helper);
  }

  EXPECT_EQ(Run(L"ref.Dismiss()").i, TRUE);
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"Lamp"), 0);
  EXPECT_EQ(helper->NumRefNodes(), 0);
  EXPECT_EQ(helper->NumRefMaterials(), 0);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"Lamp"), 3);
}

// The operations that load. After an unload the host could not finish, an
// operation whose own unload is refused again stops there (a load without
// an unload of its own, as switching the reference on, first finishes the
// pending one): it reports the unload's failure, answers failure and loads
// nothing over the lamp, which keeps its record, so its name is never in
// the scene twice. Once the lamp can go, the same operation finishes the
// deletion and loads.
struct UnloadingOperation {
  const char* name;
  const MCHAR* script;
  bool answers;  // the script's value is the operation's outcome
};

void PrintTo(const UnloadingOperation& operation, std::ostream* out) { *out << operation.name; }

const UnloadingOperation kUnloadingOperations[] = {
    {"Reload", L"ref.Reload()", true},
    {"Reset", L"ref.Reset()", true},
    {"ResetVantorel", L"Vantorel.ResetVantorel #(1)", false},
    {"SwitchOn", L"ref.Active = true", false},
};

class RefusedUnloadOperationTest : public RefusedUnloadTest,
                                   public ::testing::WithParamInterface<UnloadingOperation> {};

TEST_P(RefusedUnloadOperationTest, StopsWithoutLoadingOverTheNodeTheHostKept) {
  const UnloadingOperation& operation = GetParam();
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  {
    const LampKept refusing;
    const KeptLamp kept = UnloadKeepingTheLamp(helper);
    ASSERT_NE(kept.record, nullptr);

    const FPValue answer = Run(operation.script);
    if (operation.answers) {
      EXPECT_EQ(answer.i, 0);
    }
    ExpectTheLampKept(kept, helper);
  }

  const FPValue answer = Run(operation.script);
  if (operation.answers) {
    EXPECT_EQ(answer.i, 1);
  }
  EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 2);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->NumRefNodes(), 3);
  for (const MCHAR* name : {L"Crate", L"Lid", L"Lamp"}) {
    EXPECT_EQ(Count(name), 1) << WStr(name).ToUTF8();
    INode* node = GetCOREInterface()->GetINodeByName(name);
    RefNode* record = node ? GetRefNodeFromAnim(node) : nullptr;
    ASSERT_NE(record, nullptr) << WStr(name).ToUTF8();
    EXPECT_EQ(record->GetOwner(), helper);
  }
  EXPECT_FALSE(IsInOperation());
}

INSTANTIATE_TEST_SUITE_P(Operations, RefusedUnloadOperationTest, ::testing::ValuesIn(kUnloadingOperations),
                         [](const ::testing::TestParamInfo<UnloadingOperation>& info) { return info.param.name; });

// The ways of removing a reference: deleting its helper node, or the
// removing functions. After an unload the host could not finish, a removal
// whose own unload is refused again stops there: the helper node stays
// with every record (the lamp is never left in the scene as a plain node,
// its overrides forgotten), the unload's failure is reported, and the
// other helpers the same removal lists go. Once the lamp can go, the same
// removal finishes.
struct Removal {
  const char* name;
  const MCHAR* script;
  bool removesOther;  // the removal lists the second reference too
  bool refusable;     // the script fails while the host refuses (a plain delete)
};

void PrintTo(const Removal& removal, std::ostream* out) { *out << removal.name; }

const Removal kRemovals[] = {
    {"DeleteHelperNode", L"delete ref", false, true},
    {"RemoveVantorel", L"Vantorel.RemoveVantorel #(1, 2)", true, false},
    {"RemoveAllVantorel", L"Vantorel.RemoveAllVantorel()", true, false},
};

class RefusedUnloadRemovalTest : public RefusedUnloadTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(RefusedUnloadRemovalTest, KeepsTheHelperAndItsRecordsUntilTheHostLetsTheNodeGo) {
  const Removal& removal = GetParam();
  const WStr otherPath = SaveMaster("other.max");
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  INode* helperNode = GetCOREInterface()->GetINodeByName(L"master");
  ASSERT_NE(helperNode, nullptr);
  // A second reference with nothing the host keeps, listed after the first.
  Run(WStr(L"other = Vantorel.AddVantorel \"") + otherPath +
      L"\" load:false\nother.UseNamePrefix = true\nother.Reload()");
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
  ASSERT_EQ(Count(L"other_Lamp"), 1);
  {
    const LampKept refusing;
    const KeptLamp kept = UnloadKeepingTheLamp(helper);
    ASSERT_NE(kept.record, nullptr);

    const BOOL ran = ExecuteMAXScriptScript(removal.script, MAXScript::ScriptSource::NonEmbedded, TRUE);
    EXPECT_EQ(ran, removal.refusable ? FALSE : TRUE);
    ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, removal.removesOther ? 1 : 2);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"master"), helperNode);
    ASSERT_EQ(GetHelperOfNode(helperNode), helper);
    ExpectTheLampKept(kept, helper);
    EXPECT_EQ(Count(L"other_Lamp"), removal.removesOther ? 0 : 1);
  }

  Run(removal.script);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, removal.removesOther ? 0 : 1);
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"master"), nullptr);
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"Lamp"), 0);
  EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 2);
  EXPECT_FALSE(IsInOperation());
}

// The same removals of a loaded reference, refused by the host at the
// removal's own unload: the lamp keeps its record and the helper stays,
// the failure is reported once; once the lamp can go, the removal
// finishes.
TEST_P(RefusedUnloadRemovalTest, ARemovalRefusedAtItsOwnUnloadKeepsTheHelperAndItsRecords) {
  const Removal& removal = GetParam();
  const WStr otherPath = SaveMaster("other.max");
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  INode* helperNode = GetCOREInterface()->GetINodeByName(L"master");
  ASSERT_NE(helperNode, nullptr);
  Run(WStr(L"other = Vantorel.AddVantorel \"") + otherPath +
      L"\" load:false\nother.UseNamePrefix = true\nother.Reload()");
  ASSERT_EQ(Count(L"other_Lamp"), 1);
  INode* lamp = GetCOREInterface()->GetINodeByName(L"Lamp");
  ASSERT_NE(lamp, nullptr);
  RefNode* record = GetRefNodeFromAnim(lamp);
  ASSERT_NE(record, nullptr);
  const int records = helper->NumRefNodes();
  {
    const LampKept refusing;
    const BOOL ran = ExecuteMAXScriptScript(removal.script, MAXScript::ScriptSource::NonEmbedded, TRUE);
    EXPECT_EQ(ran, removal.refusable ? FALSE : TRUE);
    ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, removal.removesOther ? 1 : 2);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"master"), helperNode);
    ASSERT_EQ(GetHelperOfNode(helperNode), helper);
    EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 1);
    EXPECT_EQ(Count(L"Lamp"), 1);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"Lamp"), lamp);
    EXPECT_EQ(GetRefNodeFromAnim(lamp), record);
    EXPECT_EQ(record->GetOwner(), helper);
    EXPECT_EQ(helper->NumRefNodes(), records);
    EXPECT_FALSE(IsInOperation());
    EXPECT_EQ(Count(L"other_Lamp"), removal.removesOther ? 0 : 1);
  }

  Run(removal.script);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, removal.removesOther ? 0 : 1);
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"master"), nullptr);
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"Lamp"), 0);
  EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 1);
  EXPECT_FALSE(IsInOperation());
}

INSTANTIATE_TEST_SUITE_P(Removals, RefusedUnloadRemovalTest, ::testing::ValuesIn(kRemovals),
                         [](const ::testing::TestParamInfo<Removal>& info) { return info.param.name; });

// The host refuses to delete one node, once another handler of the
// deletions has seen it go: the refusal is registered while the unload
// deletes the crate, after every handler the unload has.
class NodeKeptLate {
 public:
  explicit NodeKeptLate(INode* node) {
    kept = node;
    RegisterNotification(&Arm, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  ~NodeKeptLate() {
    UnRegisterNotification(&Arm, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
    UnRegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  NodeKeptLate(const NodeKeptLate&) = delete;
  NodeKeptLate& operator=(const NodeKeptLate&) = delete;

 private:
  static inline INode* kept = nullptr;
  static void Arm(void*, NotifyInfo* info) {
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (node && WStr(node->GetName()) == WStr(L"Crate"))
      RegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  static void Refuse(void*, NotifyInfo* info) {
    if (info && info->callParam == kept) throw MAXException(L"cannot delete Lamp", 0);
  }
};

// A lamp whose transform controller cannot be swapped (a CAT rig's
// parent) that a constraint of the user's points at: the unload keeps a
// shell of it for the constraint in a new node. While the host refuses to
// delete the old lamp (before or after the unload's own handler has seen
// it go), a reload fails as its unload does, reported once, and leaves no
// shell: the lamp keeps its record and the constraint, and its name is in
// the scene once. Once the lamp can go, the reload loads.
class RefusedRigTest : public RefusedUnloadTest {
 protected:
  // A master whose lamp is a CAT rig's parent, referenced, and a box of
  // the user's constrained to the lamp (constraint c).
  VantorelHelper* ReferenceRig() {
    const WStr path = FilePath("rig.max");
    Run(WStr(L"crate = box name:\"Crate\" pos:[10,0,0]\nlid = box name:\"Lid\" parent:crate\n") +
        L"catRig name:\"Lamp\"\nsaveMaxFile \"" + path + L"\"\nresetMaxFile #noPrompt");
    VantorelHelper* helper = Reference(path);
    Run(L"mine = box name:\"Mine\"\nc = position_constraint()\nmine.controller.position = c\n"
        L"c.appendTarget $Lamp 100");
    return helper;
  }
};

class RefusedSwapTest : public RefusedRigTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RefusedSwapTest, ReloadKeepsTheRecordOfALampWhoseTransformCannotBeSwapped) {
  const bool late = GetParam();
  VantorelHelper* helper = ReferenceRig();
  ASSERT_NE(helper, nullptr);
  INode* lamp = GetCOREInterface()->GetINodeByName(L"Lamp");
  ASSERT_NE(lamp, nullptr);
  RefNode* record = GetRefNodeFromAnim(lamp);
  ASSERT_NE(record, nullptr);
  {
    std::optional<LampKept> refusing;
    std::optional<NodeKeptLate> refusingLate;
    if (late) {
      refusingLate.emplace(lamp);
    } else {
      refusing.emplace();
    }
    EXPECT_EQ(Run(L"ref.Reload()").i, 0);
    EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 1);
    EXPECT_EQ(Count(L"Lamp"), 1);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"Lamp"), lamp);
    EXPECT_EQ(GetRefNodeFromAnim(lamp), record);
    EXPECT_EQ(record->GetOwner(), helper);
    EXPECT_EQ(Run(L"c.getNode 1").n, lamp);
    EXPECT_FALSE(IsInOperation());
  }

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 1);
  EXPECT_EQ(Count(L"Lamp"), 1);
  INode* fresh = GetCOREInterface()->GetINodeByName(L"Lamp");
  ASSERT_NE(fresh, nullptr);
  RefNode* freshRecord = GetRefNodeFromAnim(fresh);
  ASSERT_NE(freshRecord, nullptr);
  EXPECT_EQ(freshRecord->GetOwner(), helper);
  EXPECT_EQ(Run(L"c.getNode 1").n, fresh);
  EXPECT_TRUE(helper->IsLoaded());
}

// The other operations that unload the rig: the unload itself, a dismiss
// and the removals. While the host refuses to delete the lamp whose
// transform cannot be swapped (before or after the unload's own handler
// has seen it go), the lamp keeps its record and the constraint, no shell
// is left for it, and the helper stays with the record.
struct RigUnload {
  const char* name;
  const MCHAR* script;
  bool late;
};

void PrintTo(const RigUnload& unload, std::ostream* out) { *out << unload.name; }

const RigUnload kRigUnloads[] = {
    {"Unload", L"ref.Unload()", false},          {"UnloadLate", L"ref.Unload()", true},
    {"Dismiss", L"ref.Dismiss()", false},        {"DismissLate", L"ref.Dismiss()", true},
    {"DeleteHelperNode", L"delete ref", false},  {"DeleteHelperNodeLate", L"delete ref", true},
    {"RemoveVantorel", L"Vantorel.RemoveVantorel #(1)", false},
    {"RemoveVantorelLate", L"Vantorel.RemoveVantorel #(1)", true},
};

class RefusedSwapUnloadTest : public RefusedRigTest, public ::testing::WithParamInterface<RigUnload> {};

TEST_P(RefusedSwapUnloadTest, TheLampTheHostKeptKeepsItsRecord) {
  const RigUnload& unload = GetParam();
  VantorelHelper* helper = ReferenceRig();
  ASSERT_NE(helper, nullptr);
  INode* helperNode = GetCOREInterface()->GetINodeByName(L"rig");
  INode* lamp = GetCOREInterface()->GetINodeByName(L"Lamp");
  ASSERT_NE(lamp, nullptr);
  RefNode* record = GetRefNodeFromAnim(lamp);
  ASSERT_NE(record, nullptr);
  {
    std::optional<LampKept> refusing;
    std::optional<NodeKeptLate> refusingLate;
    if (unload.late) {
      refusingLate.emplace(lamp);
    } else {
      refusing.emplace();
    }
    ExecuteMAXScriptScript(unload.script, MAXScript::ScriptSource::NonEmbedded, TRUE);
    EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 1);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"rig"), helperNode);
    ASSERT_EQ(GetHelperOfNode(helperNode), helper);
    EXPECT_EQ(Count(L"Lamp"), 1);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"Lamp"), lamp);
    EXPECT_EQ(GetRefNodeFromAnim(lamp), record);
    EXPECT_EQ(record->GetOwner(), helper);
    EXPECT_EQ(Run(L"c.getNode 1").n, lamp);
    EXPECT_FALSE(IsInOperation());
  }

  // Once the lamp can go, a reload brings the rig back under its record.
  if (GetHelperOfNode(GetCOREInterface()->GetINodeByName(L"rig")) != helper) return;
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Lamp"), 1);
  INode* fresh = GetCOREInterface()->GetINodeByName(L"Lamp");
  ASSERT_NE(fresh, nullptr);
  RefNode* freshRecord = GetRefNodeFromAnim(fresh);
  ASSERT_NE(freshRecord, nullptr);
  EXPECT_EQ(freshRecord->GetOwner(), helper);
  EXPECT_EQ(Run(L"c.getNode 1").n, fresh);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedSwapUnloadTest, ::testing::ValuesIn(kRigUnloads),
                         [](const ::testing::TestParamInfo<RigUnload>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedSwapTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AfterTheUnloadsHandler" : "BeforeTheUnloadsHandler");
                         });

// After an unload the host could not finish, the rig's lamp is still in
// the scene with its record. A load without an unload of its own
// (switching the reference on) first finishes the pending deletion: while
// the host still refuses, it stops there, reports the unload's failure and
// loads nothing, and the lamp keeps its record and the constraint. Once
// the lamp can go, the same load brings the reference in.
class RefusedSwapLoadTest : public RefusedRigTest {};

TEST_F(RefusedSwapLoadTest, SwitchingOnFirstFinishesTheUnload) {
  VantorelHelper* helper = ReferenceRig();
  ASSERT_NE(helper, nullptr);
  // Every part of the rig is constrained, so that the unload keeps them
  // all for the user's nodes: only the lamp's own deletion is pending.
  Run(L"for n in catRigNodes $Lamp do (b = box(); p = position_constraint(); "
      L"b.controller.position = p; p.appendTarget n 100)");
  {
    const LampKept refusing;
    const KeptLamp kept = UnloadKeepingTheLamp(helper);
    ASSERT_NE(kept.record, nullptr);

    Run(L"ref.Active = true");
    ExpectTheLampKept(kept, helper);
    EXPECT_EQ(ReportsOf(L"Error Updating RefNode"), 0);
    EXPECT_EQ(Run(L"c.getNode 1").n, kept.node);
  }

  Run(L"ref.Active = true");
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(ReportsOf(L"Error Unloading Reference"), 2);
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"Lamp"), 3);
  INode* fresh = GetCOREInterface()->GetINodeByName(L"Lamp");
  ASSERT_NE(fresh, nullptr);
  RefNode* record = GetRefNodeFromAnim(fresh);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOwner(), helper);
  EXPECT_EQ(Run(L"c.getNode 1").n, fresh);
  EXPECT_FALSE(IsInOperation());
}

// The host refuses to delete one node for as long as the guard lives.
class NodeKept {
 public:
  explicit NodeKept(INode* node) {
    kept = node;
    RegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  ~NodeKept() { UnRegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE); }
  NodeKept(const NodeKept&) = delete;
  NodeKept& operator=(const NodeKept&) = delete;

 private:
  static inline INode* kept = nullptr;
  static void Refuse(void*, NotifyInfo* info) {
    if (info && info->callParam == kept) throw MAXException(L"cannot delete the lamp", 0);
  }
};

// The loads that reach a record whose node the unload kept as a shell.
const UnloadingOperation kShellLoads[] = {
    {"Reload", L"ref.Reload()", true},
    {"SwitchOn", L"ref.Active = true", false},
};

// A lamp the user renamed and a constraint of the user's points at stays
// in the scene as a shell through the unload. A load moves its record onto the fresh lamp and
// deletes the shell: while the host refuses that deletion, the shell keeps
// its record, the fresh lamp goes, the load fails and says so, and the
// name is in the scene once. Once the shell can go, the load brings the
// lamp back with the user's edits.
class RefusedShellUpdateTest : public RefusedUnloadTest,
                               public ::testing::WithParamInterface<UnloadingOperation> {};

TEST_P(RefusedShellUpdateTest, KeepsTheRecordOnTheShellTheHostKept) {
  const UnloadingOperation& operation = GetParam();
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  EditContent();
  Run(L"mine = box name:\"Mine\"\nc = position_constraint()\nmine.controller.position = c\nc.appendTarget $MyLamp 100");
  EXPECT_GT(Run(L"ref.Unload()").i, 0);
  INode* shell = GetCOREInterface()->GetINodeByName(L"MyLamp");
  ASSERT_NE(shell, nullptr);
  RefNode* record = GetRefNodeFromAnim(shell);
  ASSERT_NE(record, nullptr);
  {
    const NodeKept refusing(shell);
    const FPValue answer = Run(operation.script);
    if (operation.answers) {
      EXPECT_EQ(answer.i, 0);
    }
    EXPECT_EQ(ReportsOf(L"Error Updating RefNode"), 1);
    EXPECT_EQ(Count(L"MyLamp"), 1);
    EXPECT_EQ(Count(L"Lamp"), 0);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"MyLamp"), shell);
    EXPECT_EQ(GetRefNodeFromAnim(shell), record);
    EXPECT_EQ(record->GetOwner(), helper);
    EXPECT_EQ(Run(L"c.getNode 1").n, shell);
    EXPECT_EQ(helper->NumRefNodes(), 3);
    EXPECT_FALSE(helper->IsLoaded());
    EXPECT_FALSE(IsInOperation());
  }

  const FPValue answer = Run(operation.script);
  if (operation.answers) {
    EXPECT_EQ(answer.i, 1);
  }
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->NumRefNodes(), 3);
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(Count(L"Lamp"), 0);
  INode* lamp = GetCOREInterface()->GetINodeByName(L"MyLamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(GetRefNodeFromAnim(lamp), record);
  EXPECT_EQ(Run(L"c.getNode 1").n, lamp);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, TRUE);
  EXPECT_EQ(ReportsOf(L"Error Updating RefNode"), 1);
  EXPECT_FALSE(IsInOperation());
}

INSTANTIATE_TEST_SUITE_P(Loads, RefusedShellUpdateTest, ::testing::ValuesIn(kShellLoads),
                         [](const ::testing::TestParamInfo<UnloadingOperation>& info) { return info.param.name; });

// A lamp whose modifier stack the user locked (a cloth settings edit) keeps
// its whole pipeline through an unload. A load moves that pipeline onto
// the fresh lamp's base object and the record onto the fresh lamp, then
// deletes the old one: while the host refuses that deletion (before or
// after the plug-in's own handlers have seen the lamp go), the old lamp
// takes back its pipeline, its record and the constraint aiming at it, the
// fresh lamp goes, the load fails and says so, and the name is in the scene
// once. Once the lamp can go, the load ends with one lamp carrying every
// edit of the user's.
struct LockedLoad {
  const char* name;
  bool unloadFirst;
  const MCHAR* script;
  bool answers;  // the script's value is the operation's outcome
  bool late;     // refused after the handlers (armed by the crate's deletion)
};

void PrintTo(const LockedLoad& load, std::ostream* out) { *out << load.name; }

const LockedLoad kLockedLoads[] = {
    {"Reload", false, L"ref.Reload()", true, false},
    {"ReloadRefusedLate", false, L"ref.Reload()", true, true},
    {"ReloadAfterUnload", true, L"ref.Reload()", true, false},
    {"SwitchOnAfterUnload", true, L"ref.Active = true", false, false},
};

class RefusedLockedUpdateTest : public RefusedUnloadTest, public ::testing::WithParamInterface<LockedLoad> {
 protected:
  // A master whose lamp carries a bend under a cloth, referenced; the user
  // locks the lamp's stack, bends it further, renames and colours it, and
  // constrains a box of their own to it (constraint c).
  VantorelHelper* ReferenceLockedLamp() {
    const WStr path = FilePath("locked.max");
    Run(WStr(L"crate = box name:\"Crate\" pos:[10,0,0]\nlamp = box name:\"Lamp\" pos:[0,-40,60]\n") +
        L"addModifier lamp (bend angle:10)\naddModifier lamp (cloth())\nsaveMaxFile \"" + path +
        L"\"\nresetMaxFile #noPrompt");
    VantorelHelper* helper = Reference(path);
    Run(L"clothEdit $Lamp.modifiers[1]\n$Lamp.modifiers[2].angle = 45\n$Lamp.name = \"MyLamp\"\n"
        L"$MyLamp.wirecolor = color 0 200 0\n"
        L"mine = box name:\"Mine\"\nc = position_constraint()\nmine.controller.position = c\n"
        L"c.appendTarget $MyLamp 100");
    return helper;
  }
  static int RecordsOf(VantorelHelper* helper, INode* node) {
    int n = 0;
    for (RefNode* record : helper->RefNodes()) n += record && record->GetNode() == node ? 1 : 0;
    return n;
  }
  // The lamp with the user's edits, its record locked and alone on it.
  static void ExpectTheEditedLamp(INode* lamp, RefNode* record, VantorelHelper* helper) {
    EXPECT_EQ(GetRefNodeFromAnim(lamp), record);
    EXPECT_EQ(record->GetOwner(), helper);
    EXPECT_TRUE(record->IsModifiersLocked());
    EXPECT_EQ(RecordsOf(helper, lamp), 1);
    EXPECT_EQ(Run(L"$MyLamp.modifiers.count").i, 2);
    EXPECT_EQ(Run(L"$MyLamp.modifiers[1].name").GetText(), WStr(L"Cloth"));
    EXPECT_EQ(Run(L"$MyLamp.modifiers[2].angle == 45").i, TRUE);
    EXPECT_EQ(Run(L"$MyLamp.wirecolor == color 0 200 0").i, TRUE);
    EXPECT_EQ(Run(L"c.getNode 1").n, lamp);
  }
};

TEST_P(RefusedLockedUpdateTest, KeepsThePipelineAndRecordOnTheLampTheHostKept) {
  const LockedLoad& load = GetParam();
  VantorelHelper* helper = ReferenceLockedLamp();
  ASSERT_NE(helper, nullptr);
  if (load.unloadFirst) {
    EXPECT_GT(Run(L"ref.Unload()").i, 0);
  }
  INode* lamp = GetCOREInterface()->GetINodeByName(L"MyLamp");
  ASSERT_NE(lamp, nullptr);
  RefNode* record = GetRefNodeFromAnim(lamp);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->IsModifiersLocked());
  Object* pipeline = lamp->GetObjectRef();
  ASSERT_NE(pipeline, nullptr);
  ASSERT_EQ(pipeline->SuperClassID(), GEN_DERIVOB_CLASS_ID);
  Object* base = lamp->GetObjectRef()->FindBaseObject();
  const int records = helper->NumRefNodes();
  {
    std::optional<NodeKept> refusing;
    std::optional<NodeKeptLate> refusingLate;
    if (load.late) {
      refusingLate.emplace(lamp);
    } else {
      refusing.emplace(lamp);
    }
    const FPValue answer = Run(load.script);
    if (load.answers) {
      EXPECT_EQ(answer.i, 0);
    }
    EXPECT_EQ(ReportsOf(L"Error Updating RefNode"), 1);
    EXPECT_EQ(Count(L"MyLamp"), 1);
    EXPECT_EQ(Count(L"Lamp"), 0);
    ASSERT_EQ(GetCOREInterface()->GetINodeByName(L"MyLamp"), lamp);
    EXPECT_EQ(lamp->GetObjectRef(), pipeline);
    EXPECT_EQ(lamp->GetObjectRef()->FindBaseObject(), base);
    ExpectTheEditedLamp(lamp, record, helper);
    EXPECT_EQ(helper->NumRefNodes(), records);
    EXPECT_EQ(Count(L"Crate"), 0);
    EXPECT_FALSE(helper->IsLoaded());
    EXPECT_FALSE(IsInOperation());
  }

  const FPValue answer = Run(load.script);
  if (load.answers) {
    EXPECT_EQ(answer.i, 1);
  }
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->NumRefNodes(), records);
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(Count(L"Lamp"), 0);
  EXPECT_EQ(Count(L"Crate"), 1);
  INode* fresh = GetCOREInterface()->GetINodeByName(L"MyLamp");
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, lamp);
  ExpectTheEditedLamp(fresh, record, helper);
  EXPECT_EQ(ReportsOf(L"Error Updating RefNode"), 1);
  EXPECT_FALSE(IsInOperation());
}

INSTANTIATE_TEST_SUITE_P(Loads, RefusedLockedUpdateTest, ::testing::ValuesIn(kLockedLoads),
                         [](const ::testing::TestParamInfo<LockedLoad>& info) { return info.param.name; });

// The host refuses to delete the node of a name the opened scene has, from
// the moment the open is done (before the references load on open) for as
// long as the guard lives.
class OpenedNodeKept {
 public:
  explicit OpenedNodeKept(const MCHAR* name) {
    keptName = name;
    kept = nullptr;
    RegisterNotification(&Arm, nullptr, NOTIFY_FILE_POST_OPEN);
  }
  ~OpenedNodeKept() {
    UnRegisterNotification(&Arm, nullptr, NOTIFY_FILE_POST_OPEN);
    UnRegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  OpenedNodeKept(const OpenedNodeKept&) = delete;
  OpenedNodeKept& operator=(const OpenedNodeKept&) = delete;
  static INode* Node() { return kept; }

 private:
  static inline const MCHAR* keptName = nullptr;
  static inline INode* kept = nullptr;
  static void Arm(void*, NotifyInfo*) {
    kept = GetCOREInterface()->GetINodeByName(keptName);
    RegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  static void Refuse(void*, NotifyInfo* info) {
    if (info && kept && info->callParam == kept) throw MAXException(L"cannot delete the lamp", 0);
  }
};

// A scene saved after an unload the host could not finish keeps the rig's
// lamp with its record (as a stand-in: the rig itself comes from the
// master). Opened while the host still refuses the lamp's deletion, the
// reference's load on open must not bring a second lamp in: it fails and
// says so, and the kept lamp keeps its record and the constraint. Once the
// lamp can go, a load brings the reference in.
TEST_F(RefusedRigTest, LoadOnOpenKeepsTheRecordOfTheLampTheHostKept) {
  VantorelHelper* helper = ReferenceRig();
  ASSERT_NE(helper, nullptr);
  Run(L"for n in catRigNodes $Lamp do (b = box(); p = position_constraint(); "
      L"b.controller.position = p; p.appendTarget n 100)");
  const WStr scene = FilePath("scene.max");
  {
    const LampKept refusing;
    ASSERT_NE(UnloadKeepingTheLamp(helper).record, nullptr);
  }
  {
    const NodeKept refusing(GetCOREInterface()->GetINodeByName(L"Lamp"));
    Run(WStr(L"saveMaxFile \"") + scene + L"\"");
  }
  EXPECT_EQ(ReportsOf(L"Error Saving Reference"), 0);
  Run(L"resetMaxFile #noPrompt");
  {
    const OpenedNodeKept refusing(L"Lamp");
    Run(WStr(L"loadMaxFile \"") + scene + L"\"");
    INodeTab helpers = GetAllReferenceHelperNodes();
    ASSERT_EQ(helpers.Count(), 1);
    helper = GetHelperOfNode(helpers[0]);
    ASSERT_NE(helper, nullptr);
    INode* lamp = OpenedNodeKept::Node();
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(Count(L"Lamp"), 1);
    EXPECT_EQ(Count(L"Crate") + Count(L"Lid"), 0);
    EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"Lamp"), lamp);
    RefNode* record = GetRefNodeFromAnim(lamp);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetOwner(), helper);
    EXPECT_FALSE(helper->IsLoaded());
    EXPECT_EQ(Run(L"$Mine.controller.position.getNode 1").n, lamp);
    EXPECT_EQ(ReportsOf(L"Error Loading Reference"), 1);
    EXPECT_EQ(ReportsOf(L"Error Updating RefNode"), 1);
    EXPECT_FALSE(IsInOperation());
  }

  EXPECT_EQ(Run(L"$rig.Reload()").i, 1);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(ReportsOf(L"Error Loading Reference"), 1);
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid") + Count(L"Lamp"), 3);
  INode* fresh = GetCOREInterface()->GetINodeByName(L"Lamp");
  ASSERT_NE(fresh, nullptr);
  RefNode* record = GetRefNodeFromAnim(fresh);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOwner(), helper);
  EXPECT_EQ(Run(L"$Mine.controller.position.getNode 1").n, fresh);
  EXPECT_FALSE(IsInOperation());
}

TEST_F(ReferenceOperationsTest, ResetKeepsTheHelperAndItsSettingsButNoneOfTheOverrides) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  EditContent();
  Run(L"ref.UseNamePrefix = true");
  ASSERT_EQ(Count(L"master_MyLamp"), 1);

  EXPECT_EQ(Run(L"ref.Reset()").i, 1);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->GetParamInt(VH_USE_NAME_PREFIX), TRUE);
  EXPECT_EQ(Count(L"master_Lamp"), 1);
  EXPECT_EQ(Count(L"master_MyLamp"), 0);
  EXPECT_EQ(Run(L"$master_Lid.isHidden").i, FALSE);
  EXPECT_EQ(helper->NumRefNodes(), 3);
  for (int i = 0; i < helper->NumRefNodes(); ++i) EXPECT_FALSE(helper->GetRefNode(i)->HasOverrides()) << i;
  EXPECT_FALSE(IsInOperation());
}

// Inside the global interface's operation the dismiss of a reset opens no
// bracket of its own: one operation serial for the whole call.
TEST_F(ReferenceOperationsTest, ResetFromTheGlobalInterfaceRunsInOneBracket) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  EditContent();
  const int serial = GetOperationSerial();
  Run(L"Vantorel.ResetVantorel #(1)");
  EXPECT_EQ(GetOperationSerial(), serial + 1);
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Count(L"MyLamp"), 0);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_FALSE(IsInOperation());
}

TEST_F(ReferenceOperationsTest, MergeLeavesTheContentUnderItsCurrentNamesAndRemovesTheHelper) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  EditContent();
  Run(L"ref.UseNamePrefix = true");
  INode* lamp = GetCOREInterface()->GetINodeByName(L"master_MyLamp");
  ASSERT_NE(lamp, nullptr);

  EXPECT_EQ(Run(L"ref.Merge()").i, TRUE);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_EQ(Count(L"master"), 0);
  EXPECT_EQ(Count(L"master_MyLamp"), 1);
  EXPECT_EQ(Count(L"master_Crate"), 1);
  EXPECT_EQ(Run(L"$master_Lid.isHidden").i, TRUE);
  EXPECT_EQ(Run(L"$master_Crate.material.name").GetText(), WStr(L"master_Red"));
  EXPECT_EQ(Run(L"$master_Lid.parent.name").GetText(), WStr(L"master_Crate"));
  EXPECT_TRUE(HasLayer(L"master_Props"));
  // Plain scene content now: no record is attached, and renames are the
  // user's own.
  for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
    EXPECT_EQ(GetRefNodeFromAnim(node), nullptr) << WStr(node->GetName()).ToUTF8();
  EXPECT_EQ(GetRefMaterialFromMtl(lamp->GetMtl()), nullptr);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
}

TEST_F(ReferenceOperationsTest, SaveAsWritesTheNodesWithoutThePrefixAndLeavesTheSceneAsItWas) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  EditContent();
  Run(L"ref.UseNamePrefix = true");
  const WStr copy = FilePath("copy.max");

  EXPECT_EQ(Run(WStr(L"ref.SaveAs \"") + copy + L"\"").i, TRUE);
  EXPECT_EQ(helper->GetParamInt(VH_USE_NAME_PREFIX), TRUE);
  EXPECT_EQ(Count(L"master_MyLamp"), 1);
  EXPECT_EQ(Count(L"master_Crate"), 1);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_EQ(NamesIn(copy), (std::vector<std::wstring>{L"Crate", L"Lid", L"MyLamp"}));
}

// A write that fails is a failure: reported, FALSE, and the prefix (with
// every name it gives) is back on.
TEST_F(ReferenceOperationsTest, SaveAsThatCannotWriteReportsFailureAndKeepsThePrefix) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  Run(L"ref.UseNamePrefix = true");
  const WStr unwritable = FilePath("no_such_folder/copy.max");

  EXPECT_EQ(Run(WStr(L"ref.SaveAs \"") + unwritable + L"\"").i, FALSE);
  EXPECT_EQ(helper->GetParamInt(VH_USE_NAME_PREFIX), TRUE);
  EXPECT_EQ(Count(L"master_Crate"), 1);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_NE(GetKeptErrorText().str().find(L"Error Saving Reference"), std::wstring::npos);
  EXPECT_FALSE(std::filesystem::exists(unwritable.ToUTF8()));
}

TEST_F(ReferenceOperationsTest, OverwriteWritesTheUsersEditsIntoTheMaster) {
  const WStr master = SaveMaster();
  VantorelHelper* helper = Reference(master);
  ASSERT_NE(helper, nullptr);
  EditContent();
  EXPECT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  EXPECT_EQ(NamesIn(master), (std::vector<std::wstring>{L"Crate", L"Lid", L"MyLamp"}));
}

TEST_F(ReferenceOperationsTest, OverwriteWithTheViewportProxyOnWritesTheProxy) {
  const WStr master = SaveMaster();
  const WStr proxy = FilePath("proxy.max");
  std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
  VantorelHelper* helper = Reference(master);
  ASSERT_NE(helper, nullptr);
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
  ASSERT_TRUE(helper->IsLoaded());
  const std::string masterBytes = FileBytes(master);
  Run(L"delete $Lid\n$Lamp.name = \"ProxyLamp\"");
  EXPECT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  EXPECT_EQ(FileBytes(master), masterBytes);
  // The proxy stands for the main file: its nodes keep the names the
  // records know them by, the user's name stays the user's override.
  EXPECT_EQ(NamesIn(proxy), (std::vector<std::wstring>{L"Crate", L"Lamp"}));
}

// The user's edits written to the shown proxy: the proxy, loaded again,
// gives every record its node back under the main file's names, so what
// only a record keeps (the user's node parented below a renamed one, the
// renamed material) is put back while the proxy is shown, after a save
// and open, and with the main file shown again.
TEST_F(ReferenceOperationsTest, OverwriteOfTheShownProxyKeepsTheRecordsOnTheirNodes) {
  const WStr master = SaveMaster();
  const WStr proxy = FilePath("proxy.max");
  std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
  VantorelHelper* helper = Reference(master);
  ASSERT_NE(helper, nullptr);
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
  Run(L"$Lamp.name = \"MyLamp\"\n$Crate.material.name = \"Blue\"\n"
      L"mine = box name:\"Mine\"\nmine.parent = $MyLamp");
  const int records = helper->NumRefNodes();
  const int materials = helper->NumRefMaterials();
  ASSERT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  const WStr scene = FilePath("scene.max");
  const WStr steps[] = {
      L"ref.Reload()",
      L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene +
          L"\"\nref = Vantorel.GetVantorel 1\nref.Reload()",
      L"ref.UseProxyInViewport = false\nref.Reload()",
  };
  for (const WStr& step : steps) {
    SCOPED_TRACE(step.ToUTF8());
    ASSERT_EQ(Run(step).i, 1);
    helper = GetHelperOfNode(Run(L"ref").n);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(Run(L"$Mine.parent.name").GetText(), WStr(L"MyLamp"));
    EXPECT_EQ(Run(L"$Crate.material.name").GetText(), WStr(L"Blue"));
    EXPECT_EQ(Count(L"MyLamp"), 1);
    EXPECT_EQ(helper->NumRefNodes(), records);
    EXPECT_EQ(helper->NumRefMaterials(), materials);
  }
}

// A handler of the first node rename throws (a plug-in refusing it after
// the fact) for as long as the guard lives.
class FirstRenameThrows {
 public:
  FirstRenameThrows() { RegisterNotification(&Throw, this, NOTIFY_NODE_NAME_SET); }
  ~FirstRenameThrows() { UnRegisterNotification(&Throw, this, NOTIFY_NODE_NAME_SET); }
  FirstRenameThrows(const FirstRenameThrows&) = delete;
  FirstRenameThrows& operator=(const FirstRenameThrows&) = delete;
  bool Thrown() const { return thrown_; }

 private:
  static void Throw(void* param, NotifyInfo*) {
    auto* self = static_cast<FirstRenameThrows*>(param);
    if (self->thrown_) return;
    self->thrown_ = true;
    throw MAXException(L"cannot rename", 0);
  }
  bool thrown_ = false;
};

// The write of the shown proxy gives the nodes their file names for the
// write; a rename that throws on the way ends the write, and every node
// has the user's name again.
TEST_F(ReferenceOperationsTest, OverwriteOfTheShownProxyEndedByARenameGivesTheNamesBack) {
  const WStr master = SaveMaster();
  const WStr proxy = FilePath("proxy.max");
  std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
  ASSERT_NE(Reference(master), nullptr);
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
  Run(L"$Lamp.name = \"MyLamp\"\n$Crate.name = \"MyCrate\"");
  {
    const FirstRenameThrows refusal;
    EXPECT_EQ(Run(L"ref.Overwrite()").i, FALSE);
    ASSERT_TRUE(refusal.Thrown());
  }
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(Count(L"MyCrate"), 1);
  EXPECT_EQ(Count(L"Lamp"), 0);
  EXPECT_EQ(Count(L"Crate"), 0);
}

// A pre-save callback renames a node while the shown proxy is written
// (the node then has its file name): the rename is the user's latest, the
// node keeps it after the write and after a reload.
TEST_F(ReferenceOperationsTest, OverwriteOfTheShownProxyKeepsACallbacksRename) {
  const WStr master = SaveMaster();
  const WStr proxy = FilePath("proxy.max");
  std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
  ASSERT_NE(Reference(master), nullptr);
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
  Run(L"$Lamp.name = \"MyLamp\"\n"
      L"callbacks.addScript #filePreSave \"if $Lamp != undefined do $Lamp.name = \\\"Z\\\"\" id:#renaming");
  EXPECT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  Run(L"callbacks.removeScripts id:#renaming");
  EXPECT_EQ(Count(L"Z"), 1) << "after the write";
  EXPECT_EQ(Count(L"MyLamp"), 0) << "after the write";
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Z"), 1) << "after a reload";
  EXPECT_EQ(Count(L"MyLamp"), 0) << "after a reload";
}

// A rename callback saves the scene while the shown proxy's nodes take
// their file names for the write: that save is the user's, refused while
// the reference's write runs, and is not taken for the write itself.
TEST_F(ReferenceOperationsTest, SceneSaveFromAProxyRenameIsRefusedAndTheProxyWritten) {
  const WStr master = SaveMaster();
  const WStr proxy = FilePath("proxy.max");
  const WStr scene = FilePath("scene.max");
  std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
  ASSERT_NE(Reference(master), nullptr);
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
  Run(L"$Lamp.name = \"MyLamp\"");
  {
    const enginetest::UserCallback callback(NOTIFY_NODE_NAME_SET, L"saveMaxFile \"" + scene + L"\"");
    EXPECT_EQ(Run(L"ref.Overwrite()").i, TRUE);
    ASSERT_TRUE(callback.Ran());
  }
  EXPECT_FALSE(std::filesystem::exists(scene.ToUTF8()));
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(NamesIn(proxy), (std::vector<std::wstring>{L"Crate", L"Lamp", L"Lid"}));
}

enum class WriteKind { Overwrite, SaveAsOwnFile, SaveAsCopy, OverwriteShownProxy };
constexpr const char* kWriteKindNames[] = {"Overwrite", "SaveAsOwnFile", "SaveAsCopy", "OverwriteShownProxy"};

// The reference's nodes written by each way a user writes them, the main
// file loaded again afterwards (for the proxy case: the file the records
// were made from, which still holds the master's content).
class WriteKindTest : public ReferenceOperationsTest, public ::testing::WithParamInterface<WriteKind> {
 protected:
  // The master referenced, with a proxy copy of it shown when the case asks.
  VantorelHelper* ReferenceForTheWrite(const WStr& master) {
    const WStr proxy = FilePath("proxy.max");
    std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
    VantorelHelper* helper = Reference(master);
    if (helper && GetParam() == WriteKind::OverwriteShownProxy)
      Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
    return helper;
  }
  // Answers the write's answer.
  int Write(const WStr& master) {
    int written = FALSE;
    switch (GetParam()) {
      case WriteKind::Overwrite:
      case WriteKind::OverwriteShownProxy:
        written = Run(L"ref.Overwrite()").i;
        break;
      case WriteKind::SaveAsOwnFile:
        written = Run(WStr(L"ref.SaveAs \"") + master + L"\"").i;
        break;
      case WriteKind::SaveAsCopy:
        written = Run(WStr(L"ref.SaveAs \"") + FilePath("copy.max") + L"\"").i;
        break;
    }
    if (GetParam() == WriteKind::OverwriteShownProxy) Run(L"ref.UseProxyInViewport = false");
    return written;
  }
  // The scene saved, opened again and its reference reloaded; answers the
  // reload's answer.
  int SaveOpenAndReload() {
    const WStr scene = FilePath("scene.max");
    Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"");
    return Run(L"ref = Vantorel.GetVantorel 1\nref.Reload()").i;
  }
};

std::string WriteKindName(const ::testing::TestParamInfo<WriteKind>& info) {
  return kWriteKindNames[static_cast<int>(info.param)];
}

// Writing the reference's nodes to its main file puts the user's names in
// that file: the records must be found under those names afterwards, or
// what only they keep (here the user's own node parented below a renamed
// one) is lost at the next reload. A copy elsewhere, or the shown proxy
// while the main file keeps the old names, changes nothing the records are
// found by.
using WrittenNamesTest = WriteKindTest;

TEST_P(WrittenNamesTest, TheUsersLinksSurviveTheNextReloadAndReopen) {
  const WStr master = SaveMaster();
  VantorelHelper* helper = ReferenceForTheWrite(master);
  ASSERT_NE(helper, nullptr);
  Run(L"$Lamp.name = \"MyLamp\"\n$Crate.material.name = \"Blue\"\n"
      L"mine = box name:\"Mine\"\nmine.parent = $MyLamp");
  const int records = helper->NumRefNodes();
  const int materials = helper->NumRefMaterials();
  ASSERT_EQ(Write(master), TRUE);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText(), WStr(L"MyLamp"));
  EXPECT_EQ(Run(L"$Crate.material.name").GetText(), WStr(L"Blue"));
  EXPECT_EQ(helper->NumRefNodes(), records);
  EXPECT_EQ(helper->NumRefMaterials(), materials);

  ASSERT_EQ(SaveOpenAndReload(), 1);
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText(), WStr(L"MyLamp"));
  EXPECT_EQ(Count(L"MyLamp"), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WrittenNamesTest,
                         ::testing::Values(WriteKind::Overwrite, WriteKind::SaveAsOwnFile, WriteKind::SaveAsCopy,
                                           WriteKind::OverwriteShownProxy),
                         WriteKindName);

// Writing the reference's nodes to its main file puts the modifier the user
// added in that file: a reload must bind it as the file's, not add the
// user's once more on top of it. A copy elsewhere, or the shown proxy while
// the main file lacks the modifier, leaves it the user's addition.
using WrittenModifiersTest = WriteKindTest;

TEST_P(WrittenModifiersTest, TheUsersAddedModifierIsThereOnceAfterTheNextReloadAndReopen) {
  const WStr master = SaveMaster();
  ASSERT_NE(ReferenceForTheWrite(master), nullptr);
  Run(L"undo \"add\" on (addModifier $Crate (bend angle:30 name:\"MyBend\"))");
  ASSERT_EQ(Write(master), TRUE);
  const WStr stack = L"(for m in $Crate.modifiers collect m.name) as string";
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(stack).GetText().ToUTF8(), "#(\"MyBend\")");

  ASSERT_EQ(SaveOpenAndReload(), 1);
  EXPECT_EQ(Run(stack).GetText().ToUTF8(), "#(\"MyBend\")");
}

INSTANTIATE_TEST_SUITE_P(Kinds, WrittenModifiersTest,
                         ::testing::Values(WriteKind::Overwrite, WriteKind::SaveAsOwnFile, WriteKind::SaveAsCopy,
                                           WriteKind::OverwriteShownProxy),
                         WriteKindName);

// What the user added below a referenced node or material (an item
// inserted in a list controller, a custom attribute), written to the main
// file, is the file's: a reload must bind it, not add the user's once more
// on top of it. Written to a copy elsewhere, it stays the user's addition,
// re-added to the main file that lacks it.
struct WrittenEditCase {
  const char* name;
  const wchar_t* master;  // builds the master's scene
  const wchar_t* edit;    // the user's edit
  const wchar_t* read;    // what shows it (printed as a string)
  const char* expected;   // that, with the edit made once
  bool toCopy;            // written to a copy instead of the main file
  const wchar_t* afterWrite = nullptr;  // the user's edit after the write, if any
};
void PrintTo(const WrittenEditCase& c, std::ostream* os) { *os << c.name; }

const wchar_t kListMaster[] =
    L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()\nl = float_list()\n"
    L"b.controller.rotation.x_rotation = l\nl.setName 1 \"A\"";
const wchar_t kListEdit[] =
    L"l = $Box01.controller.rotation.x_rotation\nl.available = bezier_float()\nl.setName (l.getCount()) \"X\"";
const wchar_t kListRead[] =
    L"l = $Box01.controller.rotation.x_rotation\ns = \"\"\ni = 1\n"
    L"while i <= l.getCount() do (s += (l.getName i) + \" \"; i += 1)\ns";
const wchar_t kAddRig[] = L"custAttributes.add $Crate (attributes \"Rig\" #(#amount, #float, 1.5))";

const WrittenEditCase kWrittenEditCases[] = {
    {"ListControllerItem", kListMaster, kListEdit, kListRead, "A X ", false},
    {"ListControllerItemToCopy", kListMaster, kListEdit, kListRead, "A X ", true},
    {"NodeAttribute", L"box name:\"Crate\"", kAddRig, L"custAttributes.count $Crate", "1", false},
    {"NodeAttributeToCopy", L"box name:\"Crate\"", kAddRig, L"custAttributes.count $Crate", "1", true},
    {"NodeAttributeNextToTheFiles",
     L"b = box name:\"Crate\"\ncustAttributes.add b (attributes \"Rig\" #(#amount, #float, 1.5))",
     L"custAttributes.add $Crate (attributes \"Mine\" #(#mine, #float, 2.5))", L"custAttributes.count $Crate", "2",
     false},
    {"MaterialAttribute", L"box name:\"Crate\" material:(standardMaterial name:\"Red\")",
     L"custAttributes.add $Crate.material (attributes \"Rig\" #(#amount, #float, 1.5))",
     L"custAttributes.count $Crate.material", "1", false},
};

class WrittenAdditionsTest : public ReferenceOperationsTest,
                             public ::testing::WithParamInterface<WrittenEditCase> {
 protected:
  // The case's master referenced, edited, written, reloaded, then the
  // scene saved, opened and reloaded: the case's reading after each.
  void EditWriteAndReload() {
    const WrittenEditCase& c = GetParam();
    const WStr master = FilePath("master.max");
    Run(WStr(c.master) + L"\nsaveMaxFile \"" + master + L"\"\nresetMaxFile #noPrompt");
    ASSERT_NE(Reference(master), nullptr);
    Run(WStr(L"undo \"edit\" on (\n") + c.edit + L"\n)");
    const WStr read = WStr(L"(") + c.read + L") as string";
    if (!c.afterWrite) {
      ASSERT_EQ(Run(read).GetText().ToUTF8(), c.expected) << "the edit shows";
    }
    if (c.toCopy)
      ASSERT_EQ(Run(WStr(L"ref.SaveAs \"") + FilePath("copy.max") + L"\"").i, TRUE);
    else
      ASSERT_EQ(Run(L"ref.Overwrite()").i, TRUE);
    if (c.afterWrite) {
      Run(WStr(L"undo \"edit\" on (\n") + c.afterWrite + L"\n)");
      ASSERT_EQ(Run(read).GetText().ToUTF8(), c.expected) << "the edit shows";
    }
    ASSERT_EQ(Run(L"ref.Reload()").i, 1);
    EXPECT_EQ(Run(read).GetText().ToUTF8(), c.expected);

    const WStr scene = FilePath("scene.max");
    Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"");
    ASSERT_EQ(Run(L"ref = Vantorel.GetVantorel 1\nref.Reload()").i, 1);
    EXPECT_EQ(Run(read).GetText().ToUTF8(), c.expected);
  }
};

TEST_P(WrittenAdditionsTest, TheUsersAdditionIsThereOnceAfterTheNextReloadAndReopen) { EditWriteAndReload(); }

INSTANTIATE_TEST_SUITE_P(Kinds, WrittenAdditionsTest, ::testing::ValuesIn(kWrittenEditCases),
                         [](const ::testing::TestParamInfo<WrittenEditCase>& info) {
                           return std::string(info.param.name);
                         });


// What the user deleted (a node whose name the user gave another, items of
// a list controller whose items share one name, a modifier of a stack that
// has another of its name, a custom attribute the user replaced by one of
// its name), written to the main file, is gone from it: a reload must not
// delete again what the file holds in its place. Written to a copy
// elsewhere, the deletion stays the user's and is made again on the main
// file that still has the item.
using WrittenDeletionsTest = WrittenAdditionsTest;

TEST_P(WrittenDeletionsTest, NothingMoreIsDeletedAfterTheNextReloadAndReopen) { EditWriteAndReload(); }

const wchar_t kSameNamesListMaster[] =
    L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()\nl = float_list()\n"
    L"b.controller.rotation.x_rotation = l\nl.available = bezier_float()\nl.available = bezier_float()";
const wchar_t kTwoBendsMaster[] = L"b = box name:\"Crate\"\naddModifier b (bend angle:10)\naddModifier b (bend angle:20)";
const wchar_t kStackRead[] = L"for m in $Crate.modifiers collect m.name";
const wchar_t kRigMaster[] =
    L"b = box name:\"Crate\"\ncustAttributes.add b (attributes \"Rig\" #(#amount, #float, 1.5))";
const wchar_t kReplaceRig[] =
    L"custAttributes.delete $Crate 1\ncustAttributes.add $Crate (attributes \"Rig\" #(#mine, #float, 7.5))";
const wchar_t kTwoNodesMaster[] = L"box name:\"Crate\"\nbox name:\"Lamp\"";
const wchar_t kLampReplaced[] = L"delete $Lamp\n$Crate.name = \"Lamp\"";
const wchar_t kMineRead[] = L"#(custAttributes.count $Crate, (custAttributes.get $Crate 1).mine)";
const wchar_t kDeleteSecondItem[] = L"$Box01.controller.rotation.x_rotation.deleteItem 2";

const WrittenEditCase kWrittenDeletionCases[] = {
    {"ListItemOfSameNames", kSameNamesListMaster, kDeleteSecondItem, kListRead, "Float Float ", false},
    {"ListItemOfSameNamesToCopy", kSameNamesListMaster, kDeleteSecondItem, kListRead, "Float Float ", true},
    // The rename names the file's second item, the first of the kept ones.
    {"ListItemRenamedAfterADeletion", kSameNamesListMaster,
     L"l = $Box01.controller.rotation.x_rotation\nl.deleteItem 1\nl.setName 1 \"X\"", kListRead, "X Float ", false},
    {"NodeWhoseNameTheUserGaveAnother", kTwoNodesMaster, kLampReplaced, L"objects.count", "2", false},
    {"NodeWhoseNameTheUserGaveAnotherToCopy", kTwoNodesMaster, kLampReplaced, L"objects.count", "2", true},
    {"AttributeReplacedByOneOfItsName", kRigMaster, kReplaceRig, kMineRead, "#(1, 7.5)", false},
    {"AttributeReplacedByOneOfItsNameToCopy", kRigMaster, kReplaceRig, kMineRead, "#(1, 7.5)", true},
    {"ModifierOfSameName", kTwoBendsMaster, L"deleteModifier $Crate 1", kStackRead, "#(\"Bend\")", false},
    {"ModifierOfSameNameToCopy", kTwoBendsMaster, L"deleteModifier $Crate 1", kStackRead, "#(\"Bend\")", true},
    {"ModifierRenamedAboveOneOfItsName", kTwoBendsMaster, L"$Crate.modifiers[1].name = \"X\"", kStackRead,
     "#(\"X\", \"Bend\")", false},
    // The deletion names the modifier as the written file does.
    {"ModifierRenamedThenDeletedAfterTheWrite", kTwoBendsMaster, L"$Crate.modifiers[1].name = \"X\"", kStackRead,
     "#(\"Bend\")", false, L"deleteModifier $Crate 1"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, WrittenDeletionsTest, ::testing::ValuesIn(kWrittenDeletionCases),
                         [](const ::testing::TestParamInfo<WrittenEditCase>& info) {
                           return std::string(info.param.name);
                         });

// What the user added (a modifier, a custom attribute), with the proxy
// shown when Overwrite writes it, is still the user's addition: the
// records describe the main file, which lacks it, and add it there. The
// proxy, a light copy of the main file, must then hold it no more than the
// main file does, or it is there twice while the proxy is shown.
struct ProxyAdditionCase {
  const char* name;
  const wchar_t* master;  // builds the master's scene
  const wchar_t* edit;    // the user's addition
  const wchar_t* read;    // what shows it (printed as a string)
  const char* expected;   // that, with the addition made once
};
void PrintTo(const ProxyAdditionCase& c, std::ostream* os) { *os << c.name; }

const ProxyAdditionCase kProxyAdditionCases[] = {
    {"Modifier", L"box name:\"Crate\"", L"addModifier $Crate (bend angle:30 name:\"MyBend\")",
     L"for m in $Crate.modifiers collect #(m.name, m.angle)", "#(#(\"MyBend\", 30.0))"},
    {"ModifierAboveTheFiles", L"b = box name:\"Crate\"\naddModifier b (bend angle:10)",
     L"addModifier $Crate (bend angle:30 name:\"MyBend\")", L"for m in $Crate.modifiers collect m.name",
     "#(\"MyBend\", \"Bend\")"},
    {"NodeAttribute", L"box name:\"Crate\"", kAddRig, L"custAttributes.count $Crate", "1"},
    {"NodeAttributeNextToTheFiles", kRigMaster,
     L"custAttributes.add $Crate (attributes \"Mine\" #(#mine, #float, 2.5))",
     L"custAttributes.count $Crate", "2"},
    {"MaterialAttribute", L"box name:\"Crate\" material:(standardMaterial name:\"Red\")",
     L"custAttributes.add $Crate.material (attributes \"Rig\" #(#amount, #float, 1.5))",
     L"custAttributes.count $Crate.material", "1"},
};

class ProxyAdditionsTest : public ReferenceOperationsTest, public ::testing::WithParamInterface<ProxyAdditionCase> {};

TEST_P(ProxyAdditionsTest, TheUsersAdditionIsThereOnceWhicheverFileIsShown) {
  const ProxyAdditionCase& c = GetParam();
  const WStr master = FilePath("master.max");
  const WStr proxy = FilePath("proxy.max");
  Run(WStr(c.master) + L"\nsaveMaxFile \"" + master + L"\"\nresetMaxFile #noPrompt");
  std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
  ASSERT_NE(Reference(master), nullptr);
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
  Run(WStr(L"undo \"edit\" on (\n") + c.edit + L"\n)");
  const WStr read = WStr(L"(") + c.read + L") as string";
  ASSERT_EQ(Run(read).GetText().ToUTF8(), c.expected) << "the edit shows";
  ASSERT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  EXPECT_EQ(Run(read).GetText().ToUTF8(), c.expected) << "after the write";

  const WStr scene = FilePath("scene.max");
  const WStr steps[] = {
      L"ref.Reload()",
      L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene +
          L"\"\nref = Vantorel.GetVantorel 1\nref.Reload()",
      L"ref.UseProxyInViewport = false\nref.Reload()",
      L"ref.UseProxyInViewport = true\nref.Reload()",
  };
  for (const WStr& step : steps) {
    SCOPED_TRACE(step.ToUTF8());
    ASSERT_EQ(Run(step).i, 1);
    EXPECT_EQ(Run(read).GetText().ToUTF8(), c.expected);
  }
}

// The modifier taken off its stack for the write of the shown proxy and
// put back is tracked as before: the user's later deletion of it holds at
// the next reload of either file.
TEST_F(ReferenceOperationsTest, ModifierPutBackAfterTheProxyWriteIsTrackedAsBefore) {
  const WStr master = SaveMaster();
  const WStr proxy = FilePath("proxy.max");
  std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
  ASSERT_NE(Reference(master), nullptr);
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
  Run(L"undo \"add\" on (addModifier $Crate (bend angle:30 name:\"MyBend\"))");
  ASSERT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  Run(L"undo \"delete\" on (deleteModifier $Crate 1)");
  const WStr count = L"$Crate.modifiers.count";
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(count).i, 0) << "the proxy shown";
  ASSERT_EQ(Run(L"ref.UseProxyInViewport = false\nref.Reload()").i, 1);
  EXPECT_EQ(Run(count).i, 0) << "the main file shown";
}

// The user's addition, taken off for the write of the shown proxy, goes
// back as an item its undo entry does not name: the write is a point no
// undo goes back past, as a reload is, and an undo or redo after it leaves
// the addition there once.
TEST_P(ProxyAdditionsTest, NoUndoGoesBackPastTheWrite) {
  const ProxyAdditionCase& c = GetParam();
  const WStr master = FilePath("master.max");
  const WStr proxy = FilePath("proxy.max");
  Run(WStr(c.master) + L"\nsaveMaxFile \"" + master + L"\"\nresetMaxFile #noPrompt");
  std::filesystem::copy_file(master.ToUTF8(), proxy.ToUTF8());
  ASSERT_NE(Reference(master), nullptr);
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"\nref.UseProxyInViewport = true");
  const WStr read = WStr(L"(") + c.read + L") as string";
  Run(WStr(L"undo \"edit\" on (\n") + c.edit + L"\n)");
  ASSERT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  Run(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(Run(read).GetText().ToUTF8(), c.expected) << "after an undo";
  Run(L"actionMan.executeAction 0 \"40016\"");
  EXPECT_EQ(Run(read).GetText().ToUTF8(), c.expected) << "after a redo";
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(read).GetText().ToUTF8(), c.expected) << "after a reload";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProxyAdditionsTest, ::testing::ValuesIn(kProxyAdditionCases),
                         [](const ::testing::TestParamInfo<ProxyAdditionCase>& info) {
                           return std::string(info.param.name);
                         });

// An edit the user made before writing the reference's nodes to its main
// file is in that file, and the records follow it there: an undo going
// back past the write would put back records of the file as it was (a
// modifier the file now holds the user's addition again, a deletion of a
// node the file no longer has undone in the scene alone), and the next
// reload would show something else than the scene did. The write is a
// point no undo goes back past, as a reload is; written to a copy
// elsewhere, the records describe the main file still, and the undo takes
// the edit back.
struct UndoAfterWriteCase {
  const char* name;
  const wchar_t* master;   // builds the master's scene
  const wchar_t* earlier;  // an edit of its own undo entry before the one undone, if any
  const wchar_t* edit;     // the edit the undo after the write is asked to take back
  const wchar_t* read;     // what shows them (printed as a string)
  const char* expected;    // that, after the write and the undo
  bool toCopy;             // written to a copy instead of the main file
};
void PrintTo(const UndoAfterWriteCase& c, std::ostream* os) { *os << c.name; }

const wchar_t kOneBendMaster[] = L"box name:\"Crate\"";
const wchar_t kAddMyBend[] = L"addModifier $Crate (bend angle:30 name:\"MyBend\")";
const wchar_t kAddMyTwist[] = L"addModifier $Crate (bend angle:10 name:\"MyTwist\")";
const wchar_t kNodeCounts[] =
    L"for n in #(\"Crate\", \"Lamp\", \"MyLamp\") collect (k = 0; for o in objects do (if o.name == n do k += 1); k)";

const UndoAfterWriteCase kUndoAfterWriteCases[] = {
    {"ModifierAdded", kOneBendMaster, kAddMyBend, kAddMyTwist, kStackRead, "#(\"MyTwist\", \"MyBend\")", false},
    {"ModifierAddedToCopy", kOneBendMaster, kAddMyBend, kAddMyTwist, kStackRead, "#(\"MyBend\")", true},
    {"ModifierRenamed", kTwoBendsMaster, nullptr, L"$Crate.modifiers[2].name = \"X\"", kStackRead,
     "#(\"Bend\", \"X\")", false},
    {"NodeRenamed", kTwoNodesMaster, nullptr, L"$Lamp.name = \"MyLamp\"", kNodeCounts, "#(1, 0, 1)", false},
    {"NodeDeleted", kTwoNodesMaster, nullptr, L"delete $Lamp", kNodeCounts, "#(1, 0, 0)", false},
    {"NodeDeletedToCopy", kTwoNodesMaster, nullptr, L"delete $Lamp", kNodeCounts, "#(1, 1, 0)", true},
};

class UndoAfterWriteTest : public ReferenceOperationsTest, public ::testing::WithParamInterface<UndoAfterWriteCase> {};

TEST_P(UndoAfterWriteTest, TheNextReloadShowsWhatTheSceneShowedAfterTheUndo) {
  const UndoAfterWriteCase& c = GetParam();
  const WStr master = FilePath("master.max");
  Run(WStr(c.master) + L"\nsaveMaxFile \"" + master + L"\"\nresetMaxFile #noPrompt");
  ASSERT_NE(Reference(master), nullptr);
  if (c.earlier) Run(WStr(L"undo \"earlier\" on (\n") + c.earlier + L"\n)");
  Run(WStr(L"undo \"edit\" on (\n") + c.edit + L"\n)");
  if (c.toCopy)
    ASSERT_EQ(Run(WStr(L"ref.SaveAs \"") + FilePath("copy.max") + L"\"").i, TRUE);
  else
    ASSERT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  Run(L"actionMan.executeAction 0 \"40015\"");
  const WStr read = WStr(L"(") + c.read + L") as string";
  const std::string shown = Run(read).GetText().ToUTF8();
  EXPECT_EQ(shown, c.expected) << "after the undo";

  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(read).GetText().ToUTF8(), shown) << "after the reload";

  const WStr scene = FilePath("scene.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"");
  ASSERT_EQ(Run(L"ref = Vantorel.GetVantorel 1\nref.Reload()").i, 1);
  EXPECT_EQ(Run(read).GetText().ToUTF8(), shown) << "after the save, open and reload";
}

INSTANTIATE_TEST_SUITE_P(Kinds, UndoAfterWriteTest, ::testing::ValuesIn(kUndoAfterWriteCases),
                         [](const ::testing::TestParamInfo<UndoAfterWriteCase>& info) {
                           return std::string(info.param.name);
                         });

// A callback of the write renames the node: before the write (the file
// then holds the callback's name) or after it (the file holds the user's
// earlier one). Either way the record is found by the name the file holds,
// and the callback's rename is the user's latest: the node keeps it.
class WrittenNamesCallbackTest : public ReferenceOperationsTest, public ::testing::WithParamInterface<const MCHAR*> {};

TEST_P(WrittenNamesCallbackTest, TheRecordFollowsTheNameInTheFile) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  Run(L"$Lamp.name = \"MyLamp\"\nmine = box name:\"Mine\"\nmine.parent = $MyLamp\n"
      L"fn renameLamp = ($MyLamp.name = \"Z\")");
  const int records = helper->NumRefNodes();
  Run(WStr(L"callbacks.addScript #") + GetParam() + L" \"renameLamp()\" id:#renaming");
  ASSERT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  Run(L"callbacks.removeScripts id:#renaming");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText(), WStr(L"Z"));
  EXPECT_EQ(helper->NumRefNodes(), records);
}

// A callback of the write deletes the renamed node: before the write (the
// file then lacks it) or after it (the file holds it under the user's
// name). Either way the deletion is the user's latest: no reload, and no
// save and open of the scene, brings the node back under either name.
TEST_P(WrittenNamesCallbackTest, ADeletionOfTheRenamedNodeStaysDeleted) {
  ASSERT_NE(Reference(SaveMaster()), nullptr);
  Run(L"$Lamp.name = \"MyLamp\"\nfn dropLamp = (if $MyLamp != undefined do delete $MyLamp)");
  Run(WStr(L"callbacks.addScript #") + GetParam() + L" \"dropLamp()\" id:#dropping");
  ASSERT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  Run(L"callbacks.removeScripts id:#dropping");
  ASSERT_EQ(Count(L"MyLamp"), 0);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"MyLamp") + Count(L"Lamp"), 0) << "after a reload";
  EXPECT_EQ(Count(L"Crate"), 1) << "after a reload";
  const WStr scene = FilePath("scene.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"");
  ASSERT_EQ(Run(L"ref = Vantorel.GetVantorel 1\nref.Reload()").i, 1);
  EXPECT_EQ(Count(L"MyLamp") + Count(L"Lamp"), 0) << "after the save, open and reload";
  EXPECT_EQ(Count(L"Crate"), 1) << "after the save, open and reload";
}

INSTANTIATE_TEST_SUITE_P(Callbacks, WrittenNamesCallbackTest, ::testing::Values(L"filePreSave", L"filePostSave"),
                         [](const ::testing::TestParamInfo<const MCHAR*>& info) {
                           return WStr(info.param).ToUTF8();
                         });

// A post-save callback deletes the reference while its nodes are written
// with the name prefix switched off: the file stands, and nothing of the
// deleted helper is touched to switch the prefix back.
TEST_F(ReferenceOperationsTest, OverwriteWhoseCallbackDeletesTheReferenceWritesTheFile) {
  const WStr master = SaveMaster();
  ASSERT_NE(Reference(master), nullptr);
  Run(L"ref.UseNamePrefix = true\n$master_Lamp.name = \"MyLamp\"\n"
      L"fn dropReference = (delete $master)\n"
      L"callbacks.addScript #filePostSave \"dropReference()\" id:#dropping");
  EXPECT_EQ(Run(L"ref.Overwrite()").i, TRUE);
  Run(L"callbacks.removeScripts id:#dropping");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_EQ(NamesIn(master), (std::vector<std::wstring>{L"Crate", L"Lid", L"MyLamp"}));
}

// A rename callback deletes the reference while the name prefix is
// switched off for a SaveAs: nothing of the deleted helper is read to tell
// which file is written, and the copy is not written.
TEST_F(ReferenceOperationsTest, SaveAsWhosePrefixRenameDeletesTheReferenceWritesNothing) {
  const WStr master = SaveMaster();
  ASSERT_NE(Reference(master), nullptr);
  const WStr copy = FilePath("copy.max");
  Run(L"ref.UseNamePrefix = true\n"
      L"fn dropReference = (if $master != undefined do delete $master)\n"
      L"callbacks.addScript #nodeNameSet \"dropReference()\" id:#dropping");
  EXPECT_EQ(Run(WStr(L"ref.SaveAs \"") + copy + L"\"").i, FALSE);
  Run(L"callbacks.removeScripts id:#dropping");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_FALSE(std::filesystem::exists(copy.ToUTF8()));
  EXPECT_NE(GetKeptErrorText().str().find(L"reference was deleted"), std::wstring::npos);
}

// An unloaded reference has nothing real to write: its master file must
// not be replaced by shells or by an empty scene, and no copy is written.
struct UnloadedCase {
  const char* name;
  const MCHAR* dependent;  // what of the user's needs a referenced node
  int shells;              // referenced nodes left in the scene as shells
};

void PrintTo(const UnloadedCase& c, std::ostream* os) { *os << c.name; }

class UnloadedReferenceTest : public ReferenceOperationsTest, public ::testing::WithParamInterface<UnloadedCase> {};

TEST_P(UnloadedReferenceTest, OverwriteAndSaveAsAreRefused) {
  const UnloadedCase& c = GetParam();
  const WStr master = SaveMaster();
  VantorelHelper* helper = Reference(master);
  ASSERT_NE(helper, nullptr);
  Run(c.dependent);
  Run(L"ref.Unload()");
  ASSERT_FALSE(helper->IsLoaded());
  ASSERT_EQ(Count(L"Lamp"), c.shells);
  const std::string before = FileBytes(master);
  const WStr copy = FilePath("copy.max");
  EXPECT_EQ(Run(L"ref.Overwrite()").i, FALSE);
  EXPECT_EQ(Run(WStr(L"ref.SaveAs \"") + copy + L"\"").i, FALSE);
  EXPECT_EQ(FileBytes(master), before);
  EXPECT_FALSE(std::filesystem::exists(copy.ToUTF8()));
  EXPECT_NE(GetKeptErrorText().str().find(L"not loaded"), std::wstring::npos);
  // The reference loads its untouched master again.
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnloadedReferenceTest,
    ::testing::Values(UnloadedCase{"NothingLeft", L"box name:\"Mine\"", 0},
                      UnloadedCase{"ConstraintLeavesAShell",
                                   L"mine = box name:\"Mine\"\nc = position_constraint()\n"
                                   L"mine.controller.position = c\nc.appendTarget $Lamp 100",
                                   1}),
    [](const ::testing::TestParamInfo<UnloadedCase>& info) { return std::string(info.param.name); });

// A reference without content in the scene (its master missing as the
// scene opened, unloaded by the user, switched off) has nothing to keep for
// good: merging it would only drop the helper with every override. The
// merge is refused and reported; once the content can come back, the
// user's edits come back with it.
enum class NoContent { MasterMissingAtOpen, Unloaded, Inactive };
constexpr const char* kNoContentNames[] = {"MasterMissingAtOpen", "Unloaded", "Inactive"};

class MergeWithoutContentTest : public ReferenceOperationsTest,
                                public ::testing::WithParamInterface<std::tuple<NoContent, bool>> {};

TEST_P(MergeWithoutContentTest, IsRefusedAndKeepsTheReferenceWithTheUsersEdits) {
  const auto [kind, global] = GetParam();
  const WStr master = SaveMaster();
  VantorelHelper* helper = Reference(master);
  ASSERT_NE(helper, nullptr);
  EditContent();
  const std::filesystem::path masterPath(master.ToUTF8());
  const std::filesystem::path away(FilePath("away.max").ToUTF8());
  switch (kind) {
    case NoContent::MasterMissingAtOpen: {
      const WStr scene = FilePath("scene.max");
      Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt");
      std::filesystem::rename(masterPath, away);
      Run(WStr(L"loadMaxFile \"") + scene + L"\"\nref = Vantorel.GetVantorel 1");
      break;
    }
    case NoContent::Unloaded:
      Run(L"ref.Unload()");
      break;
    case NoContent::Inactive:
      Run(L"ref.Active = false");
      break;
  }
  helper = GetHelperOfNode(GetCOREInterface()->GetINodeByName(L"master"));
  ASSERT_NE(helper, nullptr);
  ASSERT_FALSE(helper->IsLoaded());
  const int records = helper->NumRefNodes();
  ASSERT_GT(records, 0);

  if (global) {
    Run(L"Vantorel.MergeVantorel #(1)");
  } else {
    EXPECT_EQ(Run(L"ref.Merge()").i, FALSE);
  }
  EXPECT_NE(GetKeptErrorText().str().find(L"Error Merging Reference"), std::wstring::npos);
  EXPECT_NE(GetKeptErrorText().str().find(L"not loaded"), std::wstring::npos);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  ASSERT_EQ(GetHelperOfNode(GetCOREInterface()->GetINodeByName(L"master")), helper);
  EXPECT_EQ(helper->NumRefNodes(), records);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);

  if (kind == NoContent::MasterMissingAtOpen) std::filesystem::rename(away, masterPath);
  if (kind == NoContent::Inactive) Run(L"ref.Active = true");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"MyLamp"), 1);
  EXPECT_EQ(Count(L"Lamp"), 0);
  ASSERT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, TRUE);
  // A loaded reference merges as before.
  EXPECT_EQ(Run(L"ref.Merge()").i, TRUE);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_EQ(Count(L"MyLamp"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeWithoutContentTest,
                         ::testing::Combine(::testing::Values(NoContent::MasterMissingAtOpen, NoContent::Unloaded,
                                                              NoContent::Inactive),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(kNoContentNames[static_cast<int>(std::get<0>(info.param))]) +
                                  (std::get<1>(info.param) ? "Global" : "Helper");
                         });

// A kept reference (PersistRef) that a scene opened without reloading holds
// the content the scene file brought, though the helper has not loaded it
// itself: its master gone (the content stays as saved), unchanged, or
// reloaded by hand only. That content is what merging keeps for good and
// what SaveAs writes, as for a reference loaded in this session.
enum class KeptContent { MasterMissing, MasterUnchanged, ReloadManually };
constexpr const char* kKeptContentNames[] = {"MasterMissing", "MasterUnchanged", "ReloadManually"};

class KeptContentAfterOpenTest : public ReferenceOperationsTest,
                                 public ::testing::WithParamInterface<std::tuple<KeptContent, bool>> {};

TEST_P(KeptContentAfterOpenTest, IsMergedForGoodOrSavedAs) {
  const auto [kind, merge] = GetParam();
  const WStr master = SaveMaster();
  ASSERT_NE(Reference(master), nullptr);
  EditContent();
  const int reloadType = kind == KeptContent::ReloadManually ? 2 : kind == KeptContent::MasterUnchanged ? 1 : 0;
  const WStr scene = FilePath("scene.max");
  Run(WStr(L"ref.PersistRef = true\nref.PersistReloadType = ") + WStr(std::to_wstring(reloadType)) +
      L"\nsaveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt");
  if (kind == KeptContent::MasterMissing)
    std::filesystem::rename(std::filesystem::path(master.ToUTF8()), std::filesystem::path(FilePath("away.max").ToUTF8()));
  Run(WStr(L"loadMaxFile \"") + scene + L"\"\nref = Vantorel.GetVantorel 1");
  ASSERT_EQ(Count(L"MyLamp"), 1);
  ASSERT_EQ(Count(L"Lid"), 1);

  if (merge) {
    EXPECT_EQ(Run(L"ref.Merge()").i, TRUE) << GetKeptErrorText().ToUTF8();
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
    EXPECT_EQ(Count(L"MyLamp"), 1);
    EXPECT_EQ(Count(L"Crate"), 1);
    ASSERT_EQ(Count(L"Lid"), 1);
    EXPECT_EQ(Run(L"$Lid.isHidden").i, TRUE);
  } else {
    const WStr copy = FilePath("copy.max");
    EXPECT_EQ(Run(WStr(L"ref.SaveAs \"") + copy + L"\"").i, TRUE) << GetKeptErrorText().ToUTF8();
    EXPECT_EQ(Count(L"MyLamp"), 1);
    EXPECT_EQ(NamesIn(copy), (std::vector<std::wstring>{L"Crate", L"Lid", L"MyLamp"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptContentAfterOpenTest,
                         ::testing::Combine(::testing::Values(KeptContent::MasterMissing, KeptContent::MasterUnchanged,
                                                              KeptContent::ReloadManually),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(kKeptContentNames[static_cast<int>(std::get<0>(info.param))]) +
                                  (std::get<1>(info.param) ? "Merge" : "SaveAs");
                         });

TEST_F(ReferenceOperationsTest, DuplicateCopiesAReferenceWithItsOverrides) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  EditContent();
  // A repeated index copies once.
  Run(L"Vantorel.DuplicateVantorel #(1, 1)");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
  EXPECT_EQ(Count(L"MyLamp"), 2);
  EXPECT_EQ(Count(L"Lamp"), 0);
  EXPECT_EQ(Count(L"Crate"), 2);
  EXPECT_EQ(Count(L"Lid"), 2);
  INodeTab helpers = GetAllReferenceHelperNodes();
  ASSERT_EQ(helpers.Count(), 2);
  VantorelHelper* copy = GetHelperOfNode(helpers[0]) == helper ? GetHelperOfNode(helpers[1])
                                                                 : GetHelperOfNode(helpers[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsLoaded());
  EXPECT_EQ(copy->NumRefNodes(), 3);
  for (int i = 0; i < copy->NumRefNodes(); ++i) {
    RefNode* record = copy->GetRefNode(i);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->GetNode(), nullptr);
    if (record->GetName() == WStr(L"Lid")) {
      EXPECT_TRUE(record->GetNode()->IsHidden());
    }
  }
  // The original is as it was.
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->NumRefNodes(), 3);
  for (int i = 0; i < helper->NumRefNodes(); ++i) EXPECT_NE(helper->GetRefNode(i)->GetNode(), nullptr);
  EXPECT_EQ(GetPostDuplicateList().Count(), 0);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
}

TEST_F(ReferenceOperationsTest, DuplicateWithNoValidIndexCopiesNothing) {
  Reference(SaveMaster());
  for (const MCHAR* call : {L"Vantorel.DuplicateVantorel #()", L"Vantorel.DuplicateVantorel #(2, 7)"}) {
    Run(call);
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1) << WStr(call).ToUTF8();
    EXPECT_EQ(Count(L"Lamp"), 1);
  }
}

// An object whose copy fails, so that the host's clone throws.
class UncopyableObject : public EmptyBaseObject {
 public:
  RefTargetHandle Clone(RemapDir&) override { throw MAXException(L"cannot copy", 0); }
};

TEST_F(ReferenceOperationsTest, DuplicateWhoseCloneFailsLeavesTheOriginalWhole) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  Interface* ip = GetCOREInterface();
  // Something of the user's depends on the lamp (the record carries the
  // lamp along into the copy), and the lamp's object cannot be copied.
  INode* lamp = ip->GetINodeByName(L"Lamp");
  ASSERT_NE(lamp, nullptr);
  auto* keeper = new RefHolder(1);
  ip->CreateObjectNode(keeper, L"Keeper");
  keeper->ReplaceReference(0, lamp);
  auto* object = new UncopyableObject();
  lamp->SetObjectRef(object);

  Run(L"Vantorel.DuplicateVantorel #(1)");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(ip->GetINodeByName(L"Lamp"), lamp);
  EXPECT_EQ(lamp->GetObjectRef(), object);
  EXPECT_EQ(keeper->GetReference(0), lamp);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_EQ(GetPostDuplicateList().Count(), 0);
  EXPECT_NE(GetKeptErrorText().str().find(L"Error Duplicating Reference"), std::wstring::npos);
  // The records behave as before: a user's edit is an override again.
  Run(L"$Lamp.name = \"MyLamp\"");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"MyLamp"), 1);
}

}  // namespace
