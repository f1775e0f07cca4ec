// The host's notifications reach the node records as the user's edits: each
// edit of a referenced node is marked on its record and survives a reload;
// the engine's table of handlers lives from the first helper of a scene to
// the scene's end, the post-save handler as long as the plug-in.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Interface.h"
#include "Layer.h"
#include "NamedSelSets.h"
#include "NotifyCodes.h"
#include "SceneEvents.h"
#include "SceneFile.h"
#include "core/AnimEnumeration.h"
#include "engine/EngineNotifications.h"
#include "model/RefNode.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

class EngineNotificationsTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = FilePath("master.max");
    Run(L"crate = box name:\"Crate\" pos:[10,0,0]\nlid = box name:\"Lid\" pos:[10,0,10] parent:crate\n"
        L"lamp = box name:\"Lamp\" pos:[0,-40,60]\nsaveMaxFile " + Quoted(master) +
        L"\nresetMaxFile #noPrompt\nref = Vantorel.AddVantorel " + Quoted(master) + L"\n");
  }
  static RefNode* RecordOf(const MCHAR* name) { return GetRefNodeFromAnim(Node(name)); }
};

struct EditCase {
  const char* name;
  const MCHAR* node;
  std::uint32_t override;
  std::function<void(INode*)> edit;
  std::function<bool(INode*)> kept;  // read on the reloaded node
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditReachesRecordTest : public EngineNotificationsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditReachesRecordTest, EditIsMarkedAndSurvivesAReload) {
  const EditCase& c = GetParam();
  ASSERT_NE(RecordOf(c.node), nullptr);
  EXPECT_FALSE(RecordOf(c.node)->IsOverridden(c.override));

  c.edit(Node(c.node));
  host::DeliverPendingNodeEvents();

  EXPECT_TRUE(RecordOf(c.node)->IsOverridden(c.override));
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ASSERT_NE(Node(c.node), nullptr);
  EXPECT_TRUE(c.kept(Node(c.node)));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditReachesRecordTest,
    ::testing::Values(
        EditCase{"Unlinked", L"Lid", REFNODE_OVR_PARENT, [](INode* n) { n->Detach(0, TRUE); },
                 [](INode* n) { return n->GetParentNode()->IsRootNode() != FALSE; }},
        EditCase{"Layer", L"Lamp", REFNODE_OVR_LAYER,
                 [](INode* n) { GetCOREInterface()->GetLayerManager()->CreateLayer(MSTR(L"Mine"))->AddToLayer(n); },
                 [](INode* n) { return n->GetLayer() && WStr(n->GetLayer()->GetName()) == WStr(L"Mine"); }},
        EditCase{"Grouped", L"Lamp", REFNODE_OVR_GROUPING, [](INode* n) { n->SetGroupMember(TRUE); },
                 [](INode* n) { return n->IsGroupMember() != FALSE; }},
        EditCase{"DisplayProperty", L"Lamp", REFNODE_OVR_PROPS_DISPLAY,
                 [](INode* n) { n->SetDisplaySwitch(NODE_DISP_BOX_MODE, TRUE); },
                 [](INode* n) { return n->GetDisplaySwitch(NODE_DISP_BOX_MODE) != FALSE; }},
        EditCase{"RenderProperty", L"Lamp", REFNODE_OVR_PROPS_RENDER,
                 [](INode* n) { n->SetRenderSwitch(NODE_RND_CAST_SHADOWS, FALSE); },
                 [](INode* n) { return n->GetRenderSwitch(NODE_RND_CAST_SHADOWS) == FALSE; }},
        EditCase{"UserProperty", L"Lamp", REFNODE_OVR_PROPS_USER,
                 [](INode* n) { n->SetUserPropBuffer(MSTR(L"note=1")); },
                 [](INode* n) {
                   MSTR buffer;
                   n->GetUserPropBuffer(buffer);
                   return WStr(buffer) == WStr(L"note=1");
                 }},
        EditCase{"BoneProperty", L"Lamp", REFNODE_OVR_PROPS_BONE, [](INode* n) { n->SetBoneNodeOnOff(TRUE, 0); },
                 [](INode* n) { return n->GetBoneNodeOnOff() != FALSE; }},
        EditCase{"Renamed", L"Lamp", REFNODE_OVR_NAME, [](INode* n) { n->SetName(L"Lamp"); },
                 [](INode* n) { return WStr(n->GetName()) == WStr(L"Lamp"); }}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(EngineNotificationsTest, UsersNodeLinkedUnderAReferencedNodeComesBackUnderItAfterAReload) {
  Run(L"mine = box name:\"Mine\"\nmine.parent = $Crate\n");
  RefNode* crate = RecordOf(L"Crate");
  EXPECT_TRUE(crate->IsOverridden(REFNODE_OVR_CHILDREN));
  ASSERT_EQ(crate->GetChildren().Count(), 1);
  EXPECT_EQ(crate->GetChildren()[0], Node(L"Mine"));
  // Linking to the root tells only the node's own record.
  EXPECT_FALSE(RecordOf(L"Lid")->IsOverridden(REFNODE_OVR_PARENT));

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText(), WStr(L"Crate"));
  EXPECT_EQ(Count(L"Crate"), 1);
}

// An undone edit of the user properties is not the user's: the record is
// left as before the edit, and the master's later text shows after reloads.
// An edit made before the undone one stays the user's.
struct UserTextCase {
  const char* what;
  const MCHAR* edits;  // script run before the undo
  bool overridden;     // after the undo
  const MCHAR* shown;  // after the master's change and a reload
};

void PrintTo(const UserTextCase& c, std::ostream* os) { *os << c.what; }

class UndoneUserTextTest : public EngineNotificationsTest, public ::testing::WithParamInterface<UserTextCase> {};

TEST_P(UndoneUserTextTest, UndoLeavesTheRecordAsBeforeTheEdit) {
  const UserTextCase& c = GetParam();
  Run(c.edits);
  Run(L"undo on (setUserPropBuffer $Lamp \"mine=2\")\nactionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(RecordOf(L"Lamp")->IsOverridden(REFNODE_OVR_PROPS_USER) != 0, c.overridden);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(RecordOf(L"Lamp")->IsOverridden(REFNODE_OVR_PROPS_USER) != 0, c.overridden);
  // The master's author gives the lamp a text of its own.
  Run(L"c = box name:\"Crate\" pos:[10,0,0]\nl = box name:\"Lid\" pos:[10,0,10] parent:c\n"
      L"m = box name:\"Lamp\" pos:[0,-40,60]\nsetUserPropBuffer m \"note=master\"\n"
      L"saveNodes #(c, l, m) " + Quoted(FilePath("master.max")) + L"\ndelete #(c, l, m)");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"getUserPropBuffer $Lamp").GetText().ToUTF8(), WStr(c.shown).ToUTF8());
  EXPECT_EQ(Count(L"Lamp"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UndoneUserTextTest,
    ::testing::Values(UserTextCase{"OnlyEdit", L"", false, L"note=master"},
                      UserTextCase{"AfterAnEarlierEdit", L"undo on (setUserPropBuffer $Lamp \"mine=1\")", true,
                                   L"mine=1"}),
    [](const ::testing::TestParamInfo<UserTextCase>& info) { return std::string(info.param.what); });

TEST_F(EngineNotificationsTest, SelectionSetKeepsItsReferencedNodeThroughAReload) {
  INodeTab members;
  members.Append(Node(L"Lamp"));
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  ASSERT_TRUE(sets->AddNewNamedSelSet(members, MSTR(L"Lights")));
  INode* before = Node(L"Lamp");

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);

  ASSERT_EQ(sets->GetNamedSelSetItemCount(0), 1);
  EXPECT_EQ(sets->GetNamedSelSetItem(0, 0), Node(L"Lamp"));
  EXPECT_NE(Node(L"Lamp"), before);
}

// Every bracketed operation notes the sets of the records again; a set is
// noted once however often.
TEST_F(EngineNotificationsTest, SelectionSetMembershipIsNotedOnceAcrossOperations) {
  INodeTab members;
  members.Append(Node(L"Lamp"));
  ASSERT_TRUE(INamedSelectionSetManager::GetInstance()->AddNewNamedSelSet(members, MSTR(L"Lights")));
  RefNode* lamp = RecordOf(L"Lamp");
  for (int i = 0; i < 3; ++i) {
    PreProcess();
    PostProcess();
  }
  EXPECT_EQ(lamp->GetSelectionSets().Count(), 1);
}

struct Registration {
  NOTIFYPROC proc;
  int code;
};

const Registration kTable[] = {
    {&PreSave, NOTIFY_FILE_SAVE_WRITING},
    {&OnScenePreOpenResetNew, NOTIFY_FILE_PRE_OPEN},
    {&OnScenePreOpenResetNew, NOTIFY_SYSTEM_PRE_RESET},
    {&OnScenePreOpenResetNew, NOTIFY_SYSTEM_PRE_NEW},
    {&OnNodeLinked, NOTIFY_NODE_LINKED},
    {&RelayNotify150ToTarget, NOTIFY_NODE_LAYER_CHANGED},
    {&RelayNotify199ToNodes, NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED},
    {&RelayNotify197ToNodes, NOTIFY_NODE_RENDER_PROPERTIES_CHANGED},
    {&RelayNotify132ToNodes, NOTIFY_NODE_USER_PROPERTIES_CHANGED},
    {&RelayNotify130ToNodes, NOTIFY_NODE_BONE_PROPERTIES_CHANGED},
    {&OnNodeUnfreeze, NOTIFY_NODE_UNFREEZE},
    {&OnHelperNodePreDelete, NOTIFY_SCENE_PRE_DELETED_NODE},
    {&OnNodeNameSet, NOTIFY_NODE_NAME_SET},
    {&EnterNestedMerge, NOTIFY_NESTED_MERGE_BEGIN},
    {&LeaveNestedMerge, NOTIFY_NESTED_MERGE_END},
    {&OnModifierChangeBegin, NOTIFY_PRE_MODIFIER_ADDED},
    {&OnModifierChangeBegin, NOTIFY_PRE_MODIFIER_DELETED},
    {&OnModifierChangeEnd, NOTIFY_POST_MODIFIER_ADDED},
    {&OnModifierChangeEnd, NOTIFY_POST_MODIFIER_DELETED},
    {&OnPreRender, NOTIFY_PRE_RENDER},
    {&OnPostRender, NOTIFY_POST_RENDER},
    {&OnNotify267Refresh, NOTIFY_MERGE_DONE},
    {&RelayNotify213ToTarget, NOTIFY_SUBANIM_STRUCTURE_CHANGED},
    {&RelayNotify213ToTarget, NOTIFY_SUBANIM_STRUCTURE_CHANGING},
    {&OnSelectionSetsChanged, NOTIFY_NAMED_SEL_SET_CREATED},
    {&OnSelectionSetsChanged, NOTIFY_NAMED_SEL_SET_DELETED},
    {&OnSelectionSetsChanged, NOTIFY_NAMED_SEL_SET_CHANGED},
    {&OnPostOpenSnapshotSelectionSets, NOTIFY_FILE_POST_OPEN},
};

int RegisteredCount() {
  int n = 0;
  for (const Registration& r : kTable) n += host::IsNotificationRegistered(r.proc, nullptr, r.code) ? 1 : 0;
  return n;
}

TEST_F(EngineNotificationsTest, TableLivesFromTheFirstHelperToTheScenesEnd) {
  EXPECT_EQ(RegisteredCount(), static_cast<int>(std::size(kTable)));
  // A material library opens without replacing the scene.
  int libraryFile = FILE_TYPE_SCENE + 1;
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &libraryFile);
  EXPECT_EQ(RegisteredCount(), static_cast<int>(std::size(kTable)));

  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(RegisteredCount(), 0);
  EXPECT_FALSE(AreEngineNotificationsRegistered());
  // The post-save handler is the plug-in's, not the scene's.
  EXPECT_TRUE(host::IsNotificationRegistered(&PostSave, nullptr, NOTIFY_FILE_POST_SAVE));
  // The first helper of the next scene registers the table again.
  MakeHelper(L"Next");
  EXPECT_EQ(RegisteredCount(), static_cast<int>(std::size(kTable)));
}

TEST_F(EngineNotificationsTest, ReferenceHelperNodeStaysFrozen) {
  INode* node = Node(L"master");
  node->Freeze(TRUE);
  node->Freeze(FALSE);
  EXPECT_TRUE(node->IsFrozen());
  // Other nodes unfreeze as usual.
  Node(L"Lamp")->Freeze(TRUE);
  Node(L"Lamp")->Freeze(FALSE);
  EXPECT_FALSE(Node(L"Lamp")->IsFrozen());
}

bool refreshArmed = false;
void ProbeRefreshArmed(void*, NotifyInfo*) {
  refreshArmed = host::IsNotificationRegistered(&OnPostDeleteRefresh, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);
}

TEST_F(EngineNotificationsTest, DeletingAHelperNodeRefreshesTheManagerOnceAfterTheDeletion) {
  auto refreshes = [] {
    int n = 0;
    for (const auto& record : host::ExecutedScripts())
      n += record.text.str().find(L"RefreshManager") != std::wstring::npos ? 1 : 0;
    return n;
  };
  RegisterNotification(&ProbeRefreshArmed, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  const int before = refreshes();
  GetCOREInterface()->DeleteNode(Node(L"master"));
  EXPECT_TRUE(refreshArmed);
  EXPECT_GE(refreshes(), before + 1);
  EXPECT_FALSE(host::IsNotificationRegistered(&OnPostDeleteRefresh, nullptr, NOTIFY_SCENE_POST_DELETED_NODE));

  // The plug-in's own removal of helpers refreshes the manager itself.
  MakeHelper(L"Second");
  SetRemovingHelpers(TRUE);
  GetCOREInterface()->DeleteNode(Node(L"Second"));
  SetRemovingHelpers(FALSE);
  EXPECT_FALSE(refreshArmed);
  UnRegisterNotification(&ProbeRefreshArmed, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
}

// The deletion of a helper node dismisses its reference and clears the
// undo buffer once the node is out of the scene. An undo the user asks
// for then has nothing to bring back: the helper stays deleted, not alive
// outside the scene where nothing reaches it (its script value could still
// dismiss or reload it), and a reset leaves no helper behind.
TEST_F(EngineNotificationsTest, AnUndoneHelperNodeDeletionLeavesNoHelperAlive) {
  Run(L"h = $master\nundo on (delete $master)\nactionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(Run(L"h as string").GetText().ToUTF8(), "<Deleted scene object>");
  EXPECT_EQ(Run(L"objects.count").i, 0);
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(CollectAnimsByClass(HELPER_CLASS_ID, VANTORELHELPER_CLASS_ID).Count(), 0);
}

bool ignoringDuringEdit = false;
void ProbeIgnoring(void*, NotifyInfo*) { ignoringDuringEdit = IsIgnoringAnimChanges() != FALSE; }

TEST_F(EngineNotificationsTest, HostsOwnStackEditIsNotTakenForTheUsersAnimationEdit) {
  RegisterNotification(&ProbeIgnoring, nullptr, NOTIFY_PRE_MODIFIER_ADDED);
  Run(L"addModifier $Lamp (bend())");
  UnRegisterNotification(&ProbeIgnoring, nullptr, NOTIFY_PRE_MODIFIER_ADDED);
  EXPECT_TRUE(ignoringDuringEdit);
  EXPECT_FALSE(IsIgnoringAnimChanges());
}

}  // namespace
