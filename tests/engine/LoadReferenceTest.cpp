// Loading and unloading a reference through the host as a user does it:
// a master file referenced from a script, its content, the user's edits,
// reloads, failures and undo.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "FileTimes.h"
#include "Hold.h"
#include "MaxScript.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "UIRecorder.h"
#include "core/EmptyController.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "core/VantorelNotifyCodes.h"
#include "engine/LoadReference.h"
#include "engine/OperationBracket.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelInterface.h"
#include "model/RefMaterial.h"
#include "tests/model/ModelTestScene.h"

namespace {

// Fixture for the reference tests: every test starts outside any operation, builds a master file
// with SaveMaster, adds it through the script interface and checks the scene by node names and
// recorded dialogs. Notifications a test registers for land in the shared broadcasts list.
class LoadReferenceTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    // The operation flag and phase are set to a known start here, so the later IsInOperation and
    // GetOperationPhase checks show that a load or a failed load put them back.
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  // The master: Box01 (material "Wood", layer Walls) with child Box02, and
  // Lamp on layer "0"; extra names add plain boxes. Saved, scene emptied.
  WStr SaveMaster(std::initializer_list<const MCHAR*> extra = {}, const char* name = "master.max") {
    // Forwards to the vector overload, so parameterised cases that hold their extra names in a
    // vector can share the same code.
    return SaveMaster(std::vector<const MCHAR*>(extra), name);
  }
  WStr SaveMaster(const std::vector<const MCHAR*>& extra, const char* name = "master.max") {
    Interface* ip = GetCOREInterface();
    INode* box1 = MakeBoxNode(L"Box01");
    INode* box2 = MakeBoxNode(L"Box02");
    // Box02 hangs below Box01 in the saved master, so the reference brings a parent link along
    // with its nodes.
    box1->AttachChild(box2);
    // Only Box01 goes on the new layer, which is why a loaded reference lists exactly one layer.
    ip->GetLayerManager()->CreateLayer(WStr(L"Walls"))->AddToLayer(box1);
    ip->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), L"Lamp");
    // Extra names may repeat names already made: {L"Lamp"} leaves two Lamps in the master, and the
    // duplicated-name tests rely on that.
    for (const MCHAR* n : extra) MakeBoxNode(n);
    WStr path = FilePath(name);
    host::SaveScene(path);
    // The scene is emptied after the save, so every node a test later finds under these names came
    // in through the reference.
    host::ResetScene(false);
    UnregisterEngineNotifications();
    return path;
  }
  // Wraps the path in double quotes to make a MAXScript string literal; quotes inside the path are
  // not escaped.
  static WStr Quoted(const WStr& path) { return WStr(L"\"") + path + L"\""; }
  static std::vector<WStr> SceneNames() {
    std::vector<WStr> names;
    // Walks every descendant of the root, so linked children such as Box02 are listed too;
    // duplicates stay in the list.
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      names.push_back(WStr(node->GetName()));
    return names;
  }
  // Counts exact, case-sensitive matches; a name that is absent gives 0.
  static int Count(const std::vector<WStr>& names, const MCHAR* name) {
    int n = 0;
    for (const WStr& s : names) n += s == WStr(name) ? 1 : 0;
    return n;
  }
  // Scans the recorded events from newest to oldest, so the dialog it returns is the last one with
  // this id; null when none was shown.
  static const host::UIEvent* LastDialog(int id) {
    const auto& events = host::RecordedUIEvents();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == host::UIEventKind::Dialog && it->id == id) return &*it;
    return nullptr;
  }
  VantorelHelper* AddReference(const WStr& path) {
    FPValue node = Run(WStr(L"Vantorel.AddVantorel ") + Quoted(path));
    // When the script does not return a node, the failed expectation is reported and null is
    // returned, which each caller stops on with ASSERT_NE.
    EXPECT_EQ(node.type, TYPE_INODE);
    return node.type == TYPE_INODE ? GetHelperOfNode(node.n) : nullptr;
  }
  // Static because NoteBroadcast is registered as a plain function pointer with a null parameter
  // and has nowhere else to keep what it sees.
  static std::vector<int> broadcasts;
  // Appends the notification code, so tests can compare both which broadcasts came and in what
  // order.
  static void NoteBroadcast(void*, NotifyInfo* info) { broadcasts.push_back(info->intcode); }
};
std::vector<int> LoadReferenceTest::broadcasts;

TEST_F(LoadReferenceTest, AddingAReferenceBringsItsNodesMaterialsAndLayers) {
  WStr path = SaveMaster();
  broadcasts.clear();
  // Only the begin and end codes are registered, so the list must hold exactly that pair for a
  // single load.
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_LOAD_BEGIN);
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_LOAD_END);
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->IsLoaded());
  std::vector<WStr> names = SceneNames();
  EXPECT_EQ(Count(names, L"Box01"), 1);
  EXPECT_EQ(Count(names, L"Box02"), 1);
  EXPECT_EQ(Count(names, L"Lamp"), 1);
  EXPECT_EQ(helper->NumRefNodes(), 3);
  // Two materials and not one, although the master shows a single material name.
  EXPECT_EQ(helper->NumRefMaterials(), 2);  // each box has its own "Wood"
  ASSERT_EQ(helper->RefLayers().Count(), 1);
  EXPECT_EQ(helper->RefLayers()[0]->name, WStr(L"Walls"));
  EXPECT_GE(GetCOREInterface()->GetSceneMtls()->FindMtlByName(WStr(L"Wood")), 0);
  std::uint64_t fileTime = 0;
  // The helper must hold the file's own last write time as read from disk; the inactive and proxy
  // cases show 0 when the file was never read.
  ASSERT_TRUE(GetFileLastWriteTime(path.data(), fileTime));
  EXPECT_EQ(helper->GetFileTime(), fileTime);
  EXPECT_EQ(GetCOREInterface()->GetPromptText(), WStr(L"Reference Loaded"));
  EXPECT_EQ(broadcasts, (std::vector<int>{NOTIFY_VT_LOAD_BEGIN, NOTIFY_VT_LOAD_END}));
  // The load leaves the operation flag and phase as SetUp put them.
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  // Undo does not reach into the load.
  EXPECT_FALSE(theHold.Undo());
  EXPECT_EQ(Count(SceneNames(), L"Box01"), 1);
  // A second load of a loaded reference does nothing.
  broadcasts.clear();
  EXPECT_EQ(LoadReference(helper), 0);
  EXPECT_TRUE(broadcasts.empty());
}

TEST_F(LoadReferenceTest, InactiveHelperBroadcastsAndLoadsNothing) {
  WStr path = SaveMaster();
  broadcasts.clear();
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_LOAD_BEGIN);
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_LOAD_END);
  // The reference is added with active:false.
  FPValue node = Run(WStr(L"Vantorel.AddVantorel ") + Quoted(path) + L" active:false");
  // Begin and end are still broadcast as a pair even though nothing is merged.
  EXPECT_EQ(broadcasts, (std::vector<int>{NOTIFY_VT_LOAD_BEGIN, NOTIFY_VT_LOAD_END}));
  EXPECT_FALSE(GetHelperOfNode(node.n)->IsLoaded());
  EXPECT_EQ(Count(SceneNames(), L"Box01"), 0);
}

TEST_F(LoadReferenceTest, EmptyProxyPathMergesNothingAndLeavesTheHelperUnloaded) {
  WStr path = SaveMaster();
  FPValue node = Run(WStr(L"Vantorel.AddVantorel ") + Quoted(path) + L" proxyViewport:true");
  VantorelHelper* helper = GetHelperOfNode(node.n);
  EXPECT_FALSE(helper->IsLoaded());
  // A file time of zero shows the master was never read for this helper.
  EXPECT_EQ(helper->GetFileTime(), 0u);
  EXPECT_EQ(Count(SceneNames(), L"Box01"), 0);
}

TEST_F(LoadReferenceTest, UnloadTakesTheContentOutAndALoadBringsItBackWithoutDuplicates) {
  WStr path = SaveMaster();
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  broadcasts.clear();
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_UNLOAD_BEGIN);
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_UNLOAD_END);
  // The unload returns 3 here, one for each node the master brought in.
  EXPECT_EQ(UnloadReference(helper), 3);
  EXPECT_FALSE(helper->IsLoaded());
  EXPECT_EQ(broadcasts, (std::vector<int>{NOTIFY_VT_UNLOAD_BEGIN, NOTIFY_VT_UNLOAD_END}));
  EXPECT_EQ(Count(SceneNames(), L"Box01"), 0);
  // Nothing waits for deletion, because the user deleted no referenced node.
  EXPECT_EQ(helper->NodesToDelete().Count(), 0);

  // This load returns 1, where the load of an already loaded reference in the first test returns
  // 0.
  EXPECT_EQ(LoadReference(helper), 1);
  std::vector<WStr> names = SceneNames();
  EXPECT_EQ(Count(names, L"Box01"), 1);
  EXPECT_EQ(Count(names, L"Lamp"), 1);
  int records = 0;
  // The record list can hold null entries, so only non-null records are counted; three means the
  // load reused the records instead of adding a second set.
  for (RefNode* record : helper->RefNodes()) records += record ? 1 : 0;
  EXPECT_EQ(records, 3);
}

TEST_F(LoadReferenceTest, NodeTheUserDeletedStaysDeletedAfterAReload) {
  WStr path = SaveMaster();
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  Run(L"delete $Lamp");
  // The user's delete is noted on the helper, and the reload below deletes Lamp again after the
  // merge.
  ASSERT_EQ(helper->NodesToDelete().Count(), 1);
  Run(L"Vantorel.ReloadVantorel #(1)");
  EXPECT_TRUE(helper->IsLoaded());
  std::vector<WStr> names = SceneNames();
  EXPECT_EQ(Count(names, L"Lamp"), 0);
  EXPECT_EQ(Count(names, L"Box01"), 1);
  EXPECT_EQ(Count(names, L"Box02"), 1);
}

TEST_F(LoadReferenceTest, DuplicatedNamesInTheFileAreWarnedAboutUnlessQuiet) {
  // The extra name gives the master two Lamps.
  WStr path = SaveMaster({L"Lamp"});
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  // First load: fresh records for both Lamps, nothing to pair yet.
  UnloadReference(helper);
  host::ClearUIRecorder();
  LoadReference(helper);
  EXPECT_EQ(Count(SceneNames(), L"Lamp"), 2);
  // Dialog 131 is the duplicated-names warning; its text lists each duplicated name followed by
  // CRLF.
  const host::UIEvent* dialog = LastDialog(131);
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->text.str().find(L"Lamp\r\n"), std::wstring::npos);

  UnloadReference(helper);
  // In quiet mode the same load shows no warning.
  GetCOREInterface()->SetQuietMode(TRUE);
  host::ClearUIRecorder();
  LoadReference(helper);
  EXPECT_EQ(LastDialog(131), nullptr);
}

// Whether a load warns of duplicated names follows the names the merge
// brings, whether the records met come new, from the last load or with
// the user's edits, and however many nodes share the name.
struct DuplicatedNamesCase {
  const char* name;
  std::vector<const MCHAR*> extra;  // boxes besides Box01, Box02 and Lamp
  // Selects the path the test takes: only the adding load, a reload, an unload followed by a load,
  // or a reload after the user moved the first Lamp.
  enum { kFirstLoad, kReload, kUnloadThenLoad, kReloadEdited } how;
  // Whether dialog 131 is expected after that last load.
  bool warned;
};

void PrintTo(const DuplicatedNamesCase& c, std::ostream* os) { *os << c.name; }

class DuplicatedNamesLoadTest : public LoadReferenceTest,
                                public ::testing::WithParamInterface<DuplicatedNamesCase> {};

TEST_P(DuplicatedNamesLoadTest, WarningFollowsTheMergedNames) {
  const DuplicatedNamesCase& c = GetParam();
  WStr path = SaveMaster(c.extra);
  // For a first load the recorder is cleared before the reference is added; every other path
  // clears it after the add, so only the dialog of the later load is counted.
  if (c.how == DuplicatedNamesCase::kFirstLoad) host::ClearUIRecorder();
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  switch (c.how) {
    case DuplicatedNamesCase::kFirstLoad:
      break;
    case DuplicatedNamesCase::kReload:
      host::ClearUIRecorder();
      ASSERT_EQ(helper->Reload(), 1);
      break;
    case DuplicatedNamesCase::kUnloadThenLoad:
      UnloadReference(helper);
      host::ClearUIRecorder();
      LoadReference(helper);
      break;
    case DuplicatedNamesCase::kReloadEdited:
      // The user's edit keeps the first Lamp's record through the reload.
      Run(L"$Lamp.pos = [5,0,0]");
      host::ClearUIRecorder();
      ASSERT_EQ(helper->Reload(), 1);
      break;
  }
  EXPECT_EQ(LastDialog(131) != nullptr, c.warned);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicatedNamesLoadTest,
    ::testing::Values(
        DuplicatedNamesCase{"UniqueFirstLoad", {L"Shelf"}, DuplicatedNamesCase::kFirstLoad, false},
        DuplicatedNamesCase{"UniqueReload", {L"Shelf"}, DuplicatedNamesCase::kReload, false},
        DuplicatedNamesCase{"UniqueReloadEdited", {L"Shelf"}, DuplicatedNamesCase::kReloadEdited, false},
        DuplicatedNamesCase{"TwiceFirstLoad", {L"Lamp"}, DuplicatedNamesCase::kFirstLoad, true},
        DuplicatedNamesCase{"TwiceReload", {L"Lamp"}, DuplicatedNamesCase::kReload, true},
        DuplicatedNamesCase{"TwiceUnloadThenLoad", {L"Lamp"}, DuplicatedNamesCase::kUnloadThenLoad, true},
        DuplicatedNamesCase{"TwiceReloadEdited", {L"Lamp"}, DuplicatedNamesCase::kReloadEdited, true},
        DuplicatedNamesCase{"ThriceReload", {L"Lamp", L"Lamp"}, DuplicatedNamesCase::kReload, true},
        DuplicatedNamesCase{"OtherNameTwiceReload", {L"Shelf", L"Shelf"}, DuplicatedNamesCase::kReload, true}),
    [](const ::testing::TestParamInfo<DuplicatedNamesCase>& info) { return std::string(info.param.name); });

struct BadFileCase {
  const char* what;
  const char* content;  // null: no file at all
};

class LoadBadFileTest : public LoadReferenceTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(LoadBadFileTest, FileThatCannotBeMergedIsReportedAndTheSceneStaysAsItWas) {
  WStr path = FilePath("bad.max");
  // The missing case writes no file at all; the corrupt case writes the content byte for byte.
  if (GetParam().content) {
    std::ofstream out(path.ToUTF8(), std::ios::binary);
    out << GetParam().content;
  }
  INode* own = MakeBoxNode(L"Own");
  const std::vector<WStr> before = SceneNames();
  host::ClearUIRecorder();
  broadcasts.clear();
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_LOAD_BEGIN);
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_LOAD_END);
  // The suspension state before the add, so the test can check that the failed load restores it.
  const int suspendedBefore = theHold.IsSuspended();
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  EXPECT_FALSE(helper->IsLoaded());
  std::vector<WStr> after = SceneNames();
  // The helper's own node takes the file's base name and is the only new node allowed; it is
  // removed before the names are compared with the scene from before.
  after.erase(std::remove(after.begin(), after.end(), WStr(L"bad")), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(own->GetName(), WStr(L"Own"));
  const host::UIEvent* report = LastDialog(132);
  ASSERT_NE(report, nullptr);
  const std::wstring text = report->text.str();
  // rfind with position 0 returns 0 only when the text starts with this heading, so this is a
  // starts-with check.
  EXPECT_EQ(text.rfind(L"Error Loading Reference\r\nMerged Nodes: 0\r\nName: bad\r\n", 0), 0u) << report->text.ToUTF8();
  EXPECT_NE(text.find(L"LastOperation: Cleaned"), std::wstring::npos);
  // The merge failure is reported as a second section that names its own last step.
  EXPECT_NE(text.find(L"Error Merging File\r\nLastOperation: Scene Mtls"), std::wstring::npos);
  // Even a load that fails sends the begin and end pair.
  EXPECT_EQ(broadcasts, (std::vector<int>{NOTIFY_VT_LOAD_BEGIN, NOTIFY_VT_LOAD_END}));
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(theHold.IsSuspended(), suspendedBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadBadFileTest,
                         ::testing::Values(BadFileCase{"missing", nullptr},
                                           BadFileCase{"corrupt", "VTRSCENE\x01garbage"}),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(LoadReferenceTest, ReferenceToTheOpenSceneIsCircularAndMergesNothing) {
  WStr path = SaveMaster();
  // The master is opened as the current scene and then referenced from within itself.
  ASSERT_TRUE(GetCOREInterface()->LoadFromFile(path.data()));
  const std::vector<WStr> before = SceneNames();
  host::ClearUIRecorder();
  VantorelHelper* helper = AddReference(path);
  EXPECT_FALSE(helper->IsLoaded());
  std::vector<WStr> after = SceneNames();
  // Only the helper's node is added; nothing from the file is merged.
  EXPECT_EQ(after.size(), before.size() + 1);
  ASSERT_FALSE(host::RecordedUIEvents().empty());
  // The first recorded UI event is the error, so no merge ran before it.
  EXPECT_EQ(host::RecordedUIEvents()[0].title, WStr(L"Error"));
}

// A failure after the merge: the merged nodes go again, the report names
// the step, the helper is unloaded and the undo suspension is as before.
TEST_F(LoadReferenceTest, FailureAfterTheMergeDeletesWhatCameInAndReportsTheStep) {
  WStr path = SaveMaster();
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  Run(L"delete $Lamp");
  // The Lamp deletion is noted before the unload, so the next load must delete Lamp again after
  // its merge.
  UnloadReference(helper);
  // The lambda has no captures so that it can convert to a notification function pointer; a static
  // counter lets only the first Lamp deletion throw.
  static int throws = 0;
  throws = 1;
  RegisterNotification(
      [](void*, NotifyInfo* info) {
        auto* node = static_cast<INode*>(info->callParam);
        if (throws > 0 && node && WStr(node->GetName()) == WStr(L"Lamp")) {
          --throws;
          throw MAXException(L"cannot delete Lamp", 0);
        }
      },
      nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  broadcasts.clear();
  // Only the end code is registered here, so the list shows that the end is broadcast even after
  // the failure.
  RegisterNotification(&NoteBroadcast, nullptr, NOTIFY_VT_LOAD_END);
  host::ClearUIRecorder();
  // The caller had the undo system suspended; so it is after the failure.
  theHold.Suspend();
  // The failed load returns 0, the same as a load that does nothing.
  EXPECT_EQ(LoadReference(helper), 0);
  EXPECT_TRUE(theHold.IsSuspended());
  theHold.Resume();
  EXPECT_FALSE(helper->IsLoaded());
  EXPECT_FALSE(IsInOperation());
  std::vector<WStr> names = SceneNames();
  EXPECT_EQ(Count(names, L"Box01"), 0);
  EXPECT_EQ(Count(names, L"Box02"), 0);
  EXPECT_EQ(Count(names, L"Lamp"), 0);
  const host::UIEvent* report = LastDialog(132);
  ASSERT_NE(report, nullptr);
  EXPECT_NE(report->text.str().find(L"Merged Nodes: 2"), std::wstring::npos) << report->text.ToUTF8();
  // The report names the last step reached, then a blank line, then the exception's message.
  EXPECT_NE(report->text.str().find(L"LastOperation: Materials Added To Scene\r\n\r\ncannot delete Lamp"),
            std::wstring::npos)
      << report->text.ToUTF8();
  EXPECT_EQ(broadcasts, (std::vector<int>{NOTIFY_VT_LOAD_END}));
}

// A reload that fails inside the user's undo hold: its clean-up (the merged
// nodes deleted again) is not left in the user's entry, so an undo cannot
// bring back merged nodes that no record holds.
TEST_F(LoadReferenceTest, FailedReloadInsideAnUndoHoldLeavesNothingToUndo) {
  VantorelHelper* helper = AddReference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  Run(L"delete $Lamp");
  static int throws = 0;
  throws = 1;
  RegisterNotification(
      [](void*, NotifyInfo* info) {
        auto* node = static_cast<INode*>(info->callParam);
        if (throws > 0 && node && WStr(node->GetName()) == WStr(L"Lamp")) {
          --throws;
          throw MAXException(L"cannot delete Lamp", 0);
        }
      },
      nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  // The reload runs inside an undo hold, and the clean-up after its failure must not be recorded
  // there.
  Run(L"undo on (Vantorel.ReloadVantorel #(1))");
  ASSERT_FALSE(helper->IsLoaded());
  const std::vector<WStr> after = SceneNames();
  EXPECT_EQ(Count(after, L"Box01") + Count(after, L"Box02") + Count(after, L"Lamp"), 0);
  // No undo entry is left, so the undo action below must not change the scene.
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  // Runs the undo action; the scene names must stay exactly as they were after the failure.
  Run(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(SceneNames(), after);
  EXPECT_FALSE(helper->IsLoaded());
}

// A referenced node something outside the reference depends on stays as
// a shell through a failed load: the report's unload makes it a shell
// again, and the clean-up leaves it.
TEST_F(LoadReferenceTest, SharedNodeStaysAsAShellThroughAFailedLoad) {
  WStr path = SaveMaster();
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  Run(L"delete $Lamp");
  // An attribute on the transform controller of a node of the user's
  // refers to Box02: the node is used outside the reference.
  INode* user = MakeBoxNode(L"UserBox");
  CustAttrib* link = MakeAttribute();
  link->ReplaceReference(0, GetCOREInterface()->GetINodeByName(L"Box02"));
  user->GetTMController()->AllocCustAttribContainer();
  user->GetTMController()->GetCustAttribContainer()->AppendCustAttrib(link);
  // The unload cannot remove Box02 while the user's attribute refers to it, so Box02 stays in the
  // scene with an empty transform controller.
  UnloadReference(helper);
  INode* shell = GetCOREInterface()->GetINodeByName(L"Box02");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->GetTMController()->ClassID(), EMPTY_CONTROLLER_CLASS_ID);

  static int throws = 0;
  throws = 1;
  RegisterNotification(
      [](void*, NotifyInfo* info) {
        auto* node = static_cast<INode*>(info->callParam);
        if (throws > 0 && node && WStr(node->GetName()) == WStr(L"Lamp")) {
          --throws;
          throw MAXException(L"cannot delete Lamp", 0);
        }
      },
      nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  // The load fails in the same way as in the tests above, through the throwing Lamp deletion.
  EXPECT_EQ(LoadReference(helper), 0);
  RefNode* kept = nullptr;
  // The record is found by name because the load may change which node the record holds.
  for (RefNode* record : helper->RefNodes())
    if (record && record->GetName() == WStr(L"Box02")) kept = record;
  ASSERT_NE(kept, nullptr);
  INode* node = kept->GetNode();
  ASSERT_NE(node, nullptr);
  // The node the record holds is still in the scene and is still a shell, while the rest of the
  // merge is gone.
  EXPECT_TRUE(CollectDescendantNodes(GetCOREInterface()->GetRootNode()).Contains(node));
  EXPECT_EQ(node->GetTMController()->ClassID(), EMPTY_CONTROLLER_CLASS_ID);
  EXPECT_EQ(Count(SceneNames(), L"Box01"), 0);
}

TEST_F(LoadReferenceTest, ReferencedNodeTheUserLinkedAChildToLetsTheChildStay) {
  WStr path = SaveMaster();
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  INode* box = GetCOREInterface()->GetINodeByName(L"Box01");
  INode* own = MakeBoxNode(L"Own");
  // A node of the user's becomes a child of a referenced node before the unload.
  box->AttachChild(own);
  UnloadReference(helper);
  // The unload removes Box01 but keeps its child from outside the reference.
  EXPECT_EQ(Count(SceneNames(), L"Own"), 1);
  EXPECT_EQ(Count(SceneNames(), L"Box01"), 0);
}

TEST_F(LoadReferenceTest, MaterialWhoseNameTheSceneHasGetsTheNextFreeName) {
  WStr path = SaveMaster();
  auto* mtl = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
  mtl->SetName(L"Wood");
  // The scene already uses a material called Wood before the reference is added.
  MakeBoxNode(L"Scene")->SetMtl(mtl);
  GetCOREInterface()->GetSceneMtls()->Add(mtl);
  VantorelHelper* helper = AddReference(path);
  ASSERT_NE(helper, nullptr);
  INode* box = nullptr;
  for (RefNode* record : helper->RefNodes())
    if (record && record->GetName() == WStr(L"Box01")) box = record->GetNode();
  ASSERT_NE(box, nullptr);
  // The merged material takes the next free name, Wood001, instead of renaming the scene's own
  // material.
  EXPECT_EQ(box->GetMtl()->GetName(), WStr(L"Wood001"));
  // Both materials are in the scene material list, the merged one and the user's.
  EXPECT_GE(GetCOREInterface()->GetSceneMtls()->FindMtl(box->GetMtl()), 0);
  EXPECT_GE(GetCOREInterface()->GetSceneMtls()->FindMtl(mtl), 0);
}

// The master's two boxes each have a material named "Wood": at each load
// each material pairs with its own record, never both with the first, so
// the user's rename stays on the material the user renamed.
class SameNamedMaterialsTest : public LoadReferenceTest, public ::testing::WithParamInterface<const MCHAR*> {};

TEST_P(SameNamedMaterialsTest, EachKeepsItsOwnRecordAndTheUsersNameThroughReloads) {
  const WStr renamed(GetParam());
  // The box whose material keeps the name it was loaded with.
  const WStr other(renamed == WStr(L"Box01") ? L"Box02" : L"Box01");
  VantorelHelper* helper = AddReference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(helper->NumRefMaterials(), 2);
  const auto materialOf = [](const WStr& node) { return GetCOREInterface()->GetINodeByName(node)->GetMtl(); };
  // The two records are taken before any reload, so each reload below can be checked against the
  // same objects.
  RefMaterial* renamedRecord = GetRefMaterialFromMtl(materialOf(renamed));
  RefMaterial* otherRecord = GetRefMaterialFromMtl(materialOf(other));
  ASSERT_NE(renamedRecord, nullptr);
  ASSERT_NE(otherRecord, nullptr);
  ASSERT_NE(renamedRecord, otherRecord);
  // The unrenamed material's name is captured now; it must come back unchanged after every reload.
  const std::string otherName = WStr(materialOf(other)->GetName()).ToUTF8();
  Run(WStr(L"$") + renamed + L".material.name = \"MyWood\"");

  // Two reloads, because a pairing that goes wrong only from the second load on would pass after
  // one.
  for (int reload = 1; reload <= 2; ++reload) {
    Run(L"Vantorel.ReloadVantorel #(1)");
    ASSERT_TRUE(helper->IsLoaded()) << "reload " << reload;
    EXPECT_EQ(helper->NumRefMaterials(), 2) << "reload " << reload;
    EXPECT_EQ(GetRefMaterialFromMtl(materialOf(renamed)), renamedRecord) << "reload " << reload;
    EXPECT_EQ(GetRefMaterialFromMtl(materialOf(other)), otherRecord) << "reload " << reload;
    EXPECT_EQ(renamedRecord->GetMaterial(), materialOf(renamed)) << "reload " << reload;
    EXPECT_EQ(otherRecord->GetMaterial(), materialOf(other)) << "reload " << reload;
    EXPECT_EQ(WStr(materialOf(renamed)->GetName()).ToUTF8(), "MyWood") << "reload " << reload;
    EXPECT_EQ(WStr(materialOf(other)->GetName()).ToUTF8(), otherName) << "reload " << reload;
  }

  // Saved and opened again, the reference loads with the same pairing.
  const WStr scene = FilePath("scene.max");
  // A full round trip through saving and reopening: the helper loads again from a fresh scene, so
  // the pairing must come from what the saved scene holds.
  Run(WStr(L"saveMaxFile ") + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  ASSERT_NE(GetCOREInterface()->GetINodeByName(renamed), nullptr);
  EXPECT_EQ(WStr(materialOf(renamed)->GetName()).ToUTF8(), "MyWood");
  EXPECT_EQ(WStr(materialOf(other)->GetName()).ToUTF8(), otherName);
  // After reopening, the two materials still belong to two different records.
  EXPECT_NE(GetRefMaterialFromMtl(materialOf(renamed)), GetRefMaterialFromMtl(materialOf(other)));
}

// Each case renames one box's material, and the test name is that box's name.
INSTANTIATE_TEST_SUITE_P(RenamedOne, SameNamedMaterialsTest, ::testing::Values(L"Box01", L"Box02"),
                         [](const ::testing::TestParamInfo<const MCHAR*>& info) { return WStr(info.param).ToUTF8(); });

}  // namespace
