// The reference helper object: its registrations, computed reference
// slots, parameter alignment, real-dependency answer, cloning and the
// bookkeeping the records call on it.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "FunctionPublishing.h"
#include "Hold.h"
#include "Layer.h"
#include "MaxScript.h"
#include "NotifyCodes.h"
#include "RemapDir.h"
#include "SceneFile.h"
#include "core/InterfaceDescriptors.h"
#include "core/OperationState.h"
#include "model/RefMaterial.h"
#include "tests/model/ModelTestScene.h"

namespace {

// Fixture for the helper object itself, built on the model test scene.
class VantorelHelperTest : public modeltest::SceneFixture {
 protected:
  // Materials are created by name because material records match on names; the same-name case
  // below depends on it.
  static Mtl* MakeMaterial(const MCHAR* name) {
    auto* mtl = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
    mtl->SetName(name);
    return mtl;
  }
  // A helper with one RefNode per box name; the first box's rotation
  // record carries an override.
  VantorelHelper* MakeLoadedHelper(std::initializer_list<const MCHAR*> boxes) {
    VantorelHelper* helper = MakeHelper();
    for (const MCHAR* name : boxes) helper->CreateRefNode(MakeBoxNode(name));
    // Flags the entry RecordAt finds at {3, 2} on the first record as modified, so record 0 has
    // overrides and every later record has none.
    RecordAt(helper->GetRefNode(0), {3, 2})->SetFlags(REFANIM_MODIFIED);
    return helper;
  }
};

TEST_F(VantorelHelperTest, FirstHelperRegistersTheNotificationTableOnce) {
  // With engineFileHandling_ set, creating a helper registers the shared engine notifications, and
  // the handler counts below show it happens once.
  engineFileHandling_ = true;
  int before = host::NumNotificationHandlers(NOTIFY_FILE_SAVE_WRITING);
  VantorelHelper* first = MakeHelper(L"RefA");
  EXPECT_TRUE(AreEngineNotificationsRegistered());
  // The first helper adds one NOTIFY_FILE_SAVE_WRITING handler and the second adds none, yet each
  // helper registers its own layer pre-delete handler with itself as the parameter.
  EXPECT_EQ(host::NumNotificationHandlers(NOTIFY_FILE_SAVE_WRITING), before + 1);
  VantorelHelper* second = MakeHelper(L"RefB");
  EXPECT_EQ(host::NumNotificationHandlers(NOTIFY_FILE_SAVE_WRITING), before + 1);
  for (VantorelHelper* h : {first, second})
    EXPECT_TRUE(host::IsNotificationRegistered(&OnHelperLayerDeleted, h, NOTIFY_LAYER_PRE_DELETE));
  EXPECT_EQ(GetAllHelpers().Count(), 2);

  // A new-scene notification drops the shared registration, so the next helper created (RefC)
  // registers it again.
  BroadcastNotification(NOTIFY_SYSTEM_PRE_NEW);
  EXPECT_FALSE(AreEngineNotificationsRegistered());
  EXPECT_EQ(host::NumNotificationHandlers(NOTIFY_FILE_SAVE_WRITING), before);
  MakeHelper(L"RefC");
  EXPECT_EQ(host::NumNotificationHandlers(NOTIFY_FILE_SAVE_WRITING), before + 1);
}

TEST_F(VantorelHelperTest, LoaderBuiltHelpersWaitUntilTheyAreDecidedOrGone) {
  // Helpers built with TRUE get no parameter block yet; they go on the pending list, and a single
  // post-open handler is registered for the whole list.
  auto* first = new VantorelHelper(TRUE);
  auto* second = new VantorelHelper(TRUE);
  EXPECT_EQ(first->GetPBlock(), nullptr);
  ASSERT_EQ(GetPendingHelpers().Count(), 2);
  EXPECT_TRUE(host::IsNotificationRegistered(&OnPostOpenReload, nullptr, NOTIFY_FILE_POST_OPEN));

  // A helper destroyed while it waits leaves the list; the last one takes
  // the registration with it.
  first->DeleteMe();
  ASSERT_EQ(GetPendingHelpers().Count(), 1);
  EXPECT_EQ(GetPendingHelpers()[0], second);
  second->DeleteMe();
  EXPECT_EQ(GetPendingHelpers().Count(), 0);
  EXPECT_FALSE(host::IsNotificationRegistered(&OnPostOpenReload, nullptr, NOTIFY_FILE_POST_OPEN));
  EXPECT_EQ(GetAllHelpers().Count(), 0);

  auto* third = new VantorelHelper(TRUE);
  // The post-open broadcast empties the pending list and removes its own registration.
  BroadcastNotification(NOTIFY_FILE_POST_OPEN);
  EXPECT_EQ(GetPendingHelpers().Count(), 0);
  EXPECT_FALSE(host::IsNotificationRegistered(&OnPostOpenReload, nullptr, NOTIFY_FILE_POST_OPEN));
  third->DeleteMe();
}

TEST_F(VantorelHelperTest, SlotsFollowTheTablesWhenARecordIsAppended) {
  VantorelHelper* helper = MakeHelper();
  helper->CreateRefMaterial(MakeMaterial(L"M1"));
  helper->CreateRefMaterial(MakeMaterial(L"M2"));
  ILayer* layer = GetCOREInterface()->GetLayerManager()->CreateLayer(WStr(L"Props"));
  auto* refLayer = new RefLayer;
  refLayer->name = L"Props";
  helper->RefLayers().Append(refLayer);
  // Slot 4 is the layer record's slot here: slots 0 and 1 come first, then the node records, then
  // the material records, then the layer records.
  helper->ReplaceReference(4, layer);
  ASSERT_EQ(helper->NumRefs(), 5);
  RefMaterial* m1 = helper->GetRefMaterial(0);
  RefMaterial* m2 = helper->GetRefMaterial(1);
  EXPECT_EQ(helper->GetReference(2), m1);
  EXPECT_EQ(helper->GetReference(3), m2);
  EXPECT_EQ(helper->GetReference(4), layer);

  // Appending a node record shifts every later slot up by one: materials move from slots 2 and 3
  // to 3 and 4, and the layer moves from slot 4 to 5.
  RefNode* record = helper->CreateRefNode(MakeBoxNode());
  ASSERT_EQ(helper->NumRefs(), 6);
  EXPECT_EQ(helper->GetReference(2), record);
  EXPECT_EQ(helper->GetReference(3), m1);
  EXPECT_EQ(helper->GetReference(4), m2);
  EXPECT_EQ(helper->GetReference(5), layer);
  // Slots outside 0 to NumRefs()-1, including -1, answer null.
  EXPECT_EQ(helper->GetReference(6), nullptr);
  EXPECT_EQ(helper->GetReference(-1), nullptr);
  EXPECT_EQ(m1->GetOwner(), helper);
  EXPECT_EQ(m1->GetName(), WStr(L"M1"));
  EXPECT_EQ(GetRefMaterialFromMtl(m1->GetMaterial()), m1);
}

TEST_F(VantorelHelperTest, ReplacingARecordEntryMovesTheOwner) {
  VantorelHelper* helper = MakeHelper();
  RefNode* old = helper->CreateRefNode(MakeBoxNode());
  auto* other = new RefNode(FALSE);
  // HoldInScene keeps each record alive after the helper lets go of it, so the owner changes can
  // be checked; the release calls at the end undo this.
  other->HoldInScene();  // survives losing the helper's reference
  old->HoldInScene();
  // Slot 2 is the first node record's slot; replacing it clears the old record's owner and makes
  // the helper the new record's owner.
  helper->ReplaceReference(2, other);
  EXPECT_EQ(old->GetOwner(), nullptr);
  EXPECT_EQ(other->GetOwner(), helper);
  EXPECT_EQ(helper->GetRefNode(0), other);
  helper->DeleteReference(2);
  other->ReleaseFromScene();
  other->MaybeAutoDelete();
  old->ReleaseFromScene();
  old->MaybeAutoDelete();
}

struct ReloadTypeCase {
  int reloadIfChanged;
  int reloadType;
  int expected;
};

class ReloadTypeAlignmentTest : public VantorelHelperTest, public ::testing::WithParamInterface<ReloadTypeCase> {};

TEST_P(ReloadTypeAlignmentTest, AttachedBlockFollowsReloadIfChanged) {
  VantorelHelper* helper = MakeHelper();
  IParamBlock2* block = helper->GetPBlock();
  // The values as a scene file may hold them, set without the accessor
  // that keeps them in step.
  helper->SetAccessorEnabled(FALSE);
  block->SetValue(VH_RELOAD_IF_CHANGED, 0, GetParam().reloadIfChanged);
  block->SetValue(VH_PERSIST_RELOAD_TYPE, 0, GetParam().reloadType);
  helper->SetAccessorEnabled(TRUE);
  // Attaching the block aligns the reload type: IfChanged 1 with type 0 becomes 1, IfChanged 0
  // with type 1 becomes 0, and type 2 stays 2 either way.
  helper->SetReference(0, block);
  EXPECT_EQ(block->GetInt(VH_PERSIST_RELOAD_TYPE, 0), GetParam().expected);
  EXPECT_TRUE(helper->IsAccessorEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReloadTypeAlignmentTest,
                         ::testing::Values(ReloadTypeCase{1, 0, 1}, ReloadTypeCase{0, 1, 0}, ReloadTypeCase{0, 2, 2},
                                           ReloadTypeCase{1, 2, 2}, ReloadTypeCase{1, 1, 1}, ReloadTypeCase{0, 0, 0}),
                         testsupport::CaseNamesBy([](const ReloadTypeCase& c) {
                           return testsupport::CaseName("IfChanged", c.reloadIfChanged, "Type", c.reloadType);
                         }));

TEST_F(VantorelHelperTest, NewHelperStartsWithItsDefaultsAndReloadAlways) {
  VantorelHelper* helper = MakeHelper();
  ASSERT_NE(helper->GetPBlock(), nullptr);
  EXPECT_EQ(helper->GetParamInt(VH_ACTIVE), 1);
  EXPECT_EQ(helper->GetParamInt(VH_SELECTED_IN_MANAGER), 1);
  EXPECT_EQ(helper->GetParamInt(VH_PERSIST_REF), 0);
  EXPECT_EQ(helper->GetParamInt(VH_PERSIST_RELOAD_TYPE), VH_RELOAD_TYPE_ALWAYS);
  EXPECT_EQ(helper->GetParamBlockByID(0), helper->GetPBlock());
  EXPECT_EQ(helper->GetParamBlockByID(1), nullptr);
  EXPECT_EQ(helper->SubAnim(5), helper->GetPBlock());
  EXPECT_EQ(helper->SubAnimName(0), WStr(L"pblock"));
  WStr nodeName;
  helper->InitNodeName(nodeName);
  EXPECT_EQ(nodeName, WStr(L"VantorelHelper"));
}

struct HelperDependencyCase {
  const char* what;
  int phase;
  bool persist;
  enum Target { RecordWithOverrides, RecordWithout, Block, Layer } target;
  BOOL expected;
};

class HelperDependencyTest : public VantorelHelperTest, public ::testing::WithParamInterface<HelperDependencyCase> {};

TEST_P(HelperDependencyTest, OnlyRecordsWithOverridesStayWhileContentIsLeftOut) {
  const HelperDependencyCase& c = GetParam();
  VantorelHelper* helper = MakeLoadedHelper({L"Box01", L"Box02"});
  // PersistRef is set before the phase scope opens, and the phase is held only while
  // IsRealDependency runs.
  helper->GetPBlock()->SetValue(VH_PERSIST_REF, 0, c.persist ? 1 : 0);
  ReferenceTarget* target = nullptr;
  switch (c.target) {
    case HelperDependencyCase::RecordWithOverrides: target = helper->GetRefNode(0); break;
    case HelperDependencyCase::RecordWithout: target = helper->GetRefNode(1); break;
    case HelperDependencyCase::Block: target = helper->GetPBlock(); break;
    case HelperDependencyCase::Layer: target = GetCOREInterface()->GetLayerManager()->GetLayer(0); break;
  }
  OperationPhaseScope phase(c.phase);
  EXPECT_EQ(helper->IsRealDependency(target), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelperDependencyTest,
    ::testing::Values(
        HelperDependencyCase{"idle_plain", VT_PHASE_NONE, false, HelperDependencyCase::RecordWithout, TRUE},
        HelperDependencyCase{"unload_plain", VT_PHASE_UNLOAD, false, HelperDependencyCase::RecordWithout, FALSE},
        HelperDependencyCase{"presave_plain", VT_PHASE_PRESAVE, false, HelperDependencyCase::RecordWithout, FALSE},
        HelperDependencyCase{"saving_plain", VT_PHASE_SAVING, false, HelperDependencyCase::RecordWithout, FALSE},
        HelperDependencyCase{"duplicate_plain", VT_PHASE_DUPLICATE, false, HelperDependencyCase::RecordWithout, FALSE},
        HelperDependencyCase{"saving_overrides", VT_PHASE_SAVING, false, HelperDependencyCase::RecordWithOverrides,
                             TRUE},
        HelperDependencyCase{"saving_block", VT_PHASE_SAVING, false, HelperDependencyCase::Block, TRUE},
        HelperDependencyCase{"saving_layer", VT_PHASE_SAVING, false, HelperDependencyCase::Layer, TRUE},
        HelperDependencyCase{"saving_persisted", VT_PHASE_SAVING, true, HelperDependencyCase::RecordWithout, TRUE},
        HelperDependencyCase{"load_plain", VT_PHASE_LOAD, false, HelperDependencyCase::RecordWithout, TRUE}),
    [](const ::testing::TestParamInfo<HelperDependencyCase>& info) { return std::string(info.param.what); });

// A material record without overrides is held for real in a save while a
// record of the same file name keeps the user's (the next load tells them
// apart by that name), or while the reference is kept.
TEST_F(VantorelHelperTest, AMaterialRecordIsHeldInASaveByASameNamedOneWithOverridesOrAKeptReference) {
  struct MaterialCase {
    const char* what;
    bool persist;
    bool renameSibling;
    BOOL expected;
  };
  const MaterialCase cases[] = {{"plain", false, false, FALSE},
                                {"same_named_overridden", false, true, TRUE},
                                {"kept_reference", true, false, TRUE}};
  for (const MaterialCase& c : cases) {
    SCOPED_TRACE(c.what);
    VantorelHelper* helper = MakeHelper();
    // Both materials start as Shared; renaming the first one's material to Mine gives its record
    // overrides, while the second record stays plain and is the one asked about.
    Mtl* sibling = MakeMaterial(L"Shared");
    helper->CreateRefMaterial(sibling);
    helper->CreateRefMaterial(MakeMaterial(L"Shared"));
    ASSERT_EQ(helper->NumRefMaterials(), 2);
    if (c.renameSibling) sibling->SetName(L"Mine");
    ASSERT_EQ(helper->GetRefMaterial(0)->HasOverrides(), c.renameSibling ? TRUE : FALSE);
    ASSERT_FALSE(helper->GetRefMaterial(1)->HasOverrides());
    helper->GetPBlock()->SetValue(VH_PERSIST_REF, 0, c.persist ? 1 : 0);
    OperationPhaseScope saving(VT_PHASE_SAVING);
    EXPECT_EQ(helper->IsRealDependency(helper->GetRefMaterial(1)), c.expected);
  }
}

// A save reads PersistRef once; a set while the save runs (a script's
// callback may set it: the value stays) is what the rest of the save sees.
TEST_F(VantorelHelperTest, PersistRefSetWhileASaveRunsIsWhatTheRestOfTheSaveSees) {
  VantorelHelper* helper = MakeLoadedHelper({L"Box01"});
  // StartPersistRefReads begins a save's reading of PersistRef; inside it the first read gives
  // false, and a set made later in the save is what the next read returns.
  VantorelHelper::StartPersistRefReads();
  OperationPhaseScope phase(VT_PHASE_SAVING);
  ASSERT_FALSE(helper->IsPersistRef());
  helper->GetPBlock()->SetValue(VH_PERSIST_REF, 0, 1);
  EXPECT_TRUE(helper->IsPersistRef());
}

TEST_F(VantorelHelperTest, CloneOutsideADuplicateCopiesOnlyTheBlock) {
  VantorelHelper* helper = MakeLoadedHelper({L"Box01"});
  helper->GetPBlock()->SetValue(VH_FILE_NAME, 0, L"C:/scenes/a.max");
  RemapDir remap;
  // Outside a duplicate, the clone gets its own block with the copied file name but no node
  // records, and the original keeps its manager selection.
  auto* clone = static_cast<VantorelHelper*>(remap.CloneRef(helper));
  remap.Backpatch();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone->GetPBlock(), helper->GetPBlock());
  EXPECT_EQ(clone->GetParamString(VH_FILE_NAME), WStr(L"C:/scenes/a.max"));
  EXPECT_EQ(clone->NumRefNodes(), 0);
  EXPECT_EQ(helper->GetParamInt(VH_SELECTED_IN_MANAGER), 1);
  clone->DeleteMe();
}

TEST_F(VantorelHelperTest, CloneInADuplicateCarriesTheRecordsWithOverrides) {
  VantorelHelper* helper = MakeLoadedHelper({L"Box01", L"Box02"});
  helper->CreateRefMaterial(MakeMaterial(L"Plain"));
  helper->NodesToDelete().Append(new WStr(L"Gone"));
  VantorelHelper* clone = nullptr;
  {
    // Inside a duplicate, the clone keeps the record table's length. The record with overrides is
    // copied and owned by the clone, the plain node record and the plain material leave null
    // entries, NodesToDelete is copied, and the manager selection moves to the clone.
    OperationPhaseScope duplicate(VT_PHASE_DUPLICATE);
    RemapDir remap;
    clone = static_cast<VantorelHelper*>(remap.CloneRef(helper));
    remap.Backpatch();
  }
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->NumRefNodes(), 2);
  ASSERT_NE(clone->GetRefNode(0), nullptr);
  EXPECT_NE(clone->GetRefNode(0), helper->GetRefNode(0));
  EXPECT_EQ(clone->GetRefNode(0)->GetOwner(), clone);
  EXPECT_EQ(clone->GetRefNode(1), nullptr);
  ASSERT_EQ(clone->NumRefMaterials(), 1);
  EXPECT_EQ(clone->GetRefMaterial(0), nullptr);
  ASSERT_EQ(clone->NodesToDelete().Count(), 1);
  EXPECT_EQ(*clone->NodesToDelete()[0], WStr(L"Gone"));
  EXPECT_EQ(helper->GetParamInt(VH_SELECTED_IN_MANAGER), 0);
  EXPECT_EQ(clone->GetParamInt(VH_SELECTED_IN_MANAGER), 1);
  clone->DeleteMe();
}

TEST_F(VantorelHelperTest, DeletingAReferencedNodeRemembersItsNameUndoably) {
  VantorelHelper* helper = MakeLoadedHelper({L"Box01"});
  INode* box = GetCOREInterface()->GetINodeByName(L"Box01");
  // Deleting the node inside a hold records its name in NodesToDelete and empties its entry; undo
  // and redo move both back and forth.
  theHold.Begin();
  GetCOREInterface()->DeleteNode(box);
  theHold.Accept(L"Delete");
  ASSERT_EQ(helper->NodesToDelete().Count(), 1);
  EXPECT_EQ(*helper->NodesToDelete()[0], WStr(L"Box01"));
  EXPECT_EQ(helper->NumRefNodes(), 1);
  EXPECT_EQ(helper->GetRefNode(0), nullptr);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(helper->NodesToDelete().Count(), 0);
  EXPECT_NE(helper->GetRefNode(0), nullptr);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(helper->NodesToDelete().Count(), 1);

  theHold.Begin();
  // ForgetDeletedNode is also held, so undoing it puts the name back.
  helper->ForgetDeletedNode(L"Box01");
  theHold.Accept(L"Forget");
  EXPECT_EQ(helper->NodesToDelete().Count(), 0);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(helper->NodesToDelete().Count(), 1);
}

TEST_F(VantorelHelperTest, RememberingARecordOfAnotherHelperChangesNothing) {
  VantorelHelper* helper = MakeLoadedHelper({L"Box01"});
  auto* stranger = new RefNode(FALSE);
  // A record this helper does not own is ignored: no name is remembered and its own entry stays.
  helper->RememberDeletedNode(stranger);
  EXPECT_EQ(helper->NodesToDelete().Count(), 0);
  EXPECT_NE(helper->GetRefNode(0), nullptr);
  stranger->DeleteMe();
}

TEST_F(VantorelHelperTest, AdoptedNodeTakesTheNewNameWithThePrefix) {
  VantorelHelper* helper = MakeHelper(L"Ref");
  helper->GetPBlock()->SetValue(VH_USE_NAME_PREFIX, 0, 1);
  helper->NodesToDelete().Append(new WStr(L"Target01"));
  helper->NodesToDelete().Append(new WStr(L"Other"));
  INode* node = MakeBoxNode(L"Box01.Target");
  WStr newName(L"Target01");
  // With the prefix on, the node is renamed to helper name + "_" + new name (Ref_Target01). The
  // record keeps the bare name with no name override, and the matching NodesToDelete entry is
  // dropped while Other stays.
  RefNode* record = helper->AddNodeAsRefNode(node, &newName);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(WStr(node->GetName()), WStr(L"Ref_Target01"));
  EXPECT_EQ(record->GetName(), WStr(L"Target01"));
  EXPECT_FALSE(record->IsOverridden(REFNODE_OVR_NAME));
  ASSERT_EQ(helper->NodesToDelete().Count(), 1);
  EXPECT_EQ(*helper->NodesToDelete()[0], WStr(L"Other"));
  // Adding the same node again returns null and creates no second record.
  EXPECT_EQ(helper->AddNodeAsRefNode(node, nullptr), nullptr);
  EXPECT_EQ(helper->NumRefNodes(), 1);
}

TEST_F(VantorelHelperTest, NamePrefixIsTheHelperNodesNameWhenSwitchedOn) {
  VantorelHelper* helper = MakeHelper(L"Ref");
  // The prefix is null while the switch is off; once on, it is the helper node's name, and records
  // read the same prefix.
  EXPECT_TRUE(helper->GetNamePrefix().isNull());
  helper->GetPBlock()->SetValue(VH_USE_NAME_PREFIX, 0, 1);
  EXPECT_EQ(helper->GetNamePrefix(), WStr(L"Ref"));
  RefNode* record = helper->CreateRefNode(MakeBoxNode());
  EXPECT_EQ(record->GetNamePrefix(), WStr(L"Ref"));
}

TEST_F(VantorelHelperTest, HelperIsOutsideTheMainSceneWithoutANodeOrDuringAMerge) {
  auto* loose = new VantorelHelper(FALSE);
  // A helper with no node is outside the main scene and has no scene root.
  EXPECT_TRUE(loose->IsHelperOutsideMainScene());
  EXPECT_EQ(loose->GetHelperSceneRoot(), nullptr);
  VantorelHelper* placed = MakeHelper();
  EXPECT_FALSE(placed->IsHelperOutsideMainScene());
  EXPECT_EQ(placed->GetHelperSceneRoot(), GetCOREInterface()->GetRootNode());
  RefNode* record = placed->CreateRefNode(MakeBoxNode());
  EXPECT_FALSE(record->IsOwnerNested());
  // A non-empty loading stack counts as a merge: the placed helper reports itself outside the main
  // scene and its records report a nested owner until the stack is cleared.
  GetLoadingStack().Append(new WStr(L"C:/scenes/outer.max"));
  EXPECT_TRUE(placed->IsHelperOutsideMainScene());
  EXPECT_TRUE(record->IsOwnerNested());
  ClearLoadingStack();
  loose->DeleteMe();
}

TEST_F(VantorelHelperTest, FilePathFollowsTheViewportProxySwitch) {
  VantorelHelper* helper = MakeHelper();
  helper->GetPBlock()->SetValue(VH_FILE_NAME, 0, L"C:/scenes/main.max");
  helper->GetPBlock()->SetValue(VH_PROXY_FILE_NAME, 0, L"C:/scenes/proxy.max");
  EXPECT_EQ(helper->GetHelperFilePath(), WStr(L"C:/scenes/main.max"));
  // GetHelperFilePath returns the proxy name only while the viewport switch is on, otherwise the
  // main file name.
  helper->GetPBlock()->SetValue(VH_USE_PROXY_IN_VIEWPORT, 0, 1);
  EXPECT_EQ(helper->GetHelperFilePath(), WStr(L"C:/scenes/proxy.max"));
}

TEST_F(VantorelHelperTest, QueuedRecordsWaitForThePostOverridePass) {
  VantorelHelper* helper = MakeLoadedHelper({L"Box01"});
  RefAnim* record = RecordAt(helper->GetRefNode(0), {3, 1});
  // The queue keeps duplicates, so queuing one record twice makes a count of 2; the collect
  // generation starts at 0 and rises by one per advance.
  helper->AddRefAnim(record);
  helper->AddRefAnim(record);
  EXPECT_EQ(helper->GetRefAnimQueue().Count(), 2);
  EXPECT_EQ(helper->GetCollectGeneration(), 0);
  helper->AdvanceCollectGeneration();
  EXPECT_EQ(helper->GetCollectGeneration(), 1);
}

TEST_F(VantorelHelperTest, PublishedTablesAnswerNullOutsideTheirRange) {
  VantorelHelper* helper = MakeLoadedHelper({L"Box01"});
  auto* fpi = static_cast<FPInterface*>(helper->GetInterface(VANTORELHELPER_INTERFACE_ID));
  ASSERT_NE(fpi, nullptr);
  FPValue count;
  ASSERT_EQ(fpi->Invoke(VantorelHelperFn::NumRefNodes, count), FPS_OK);
  EXPECT_EQ(count.i, 1);
  struct {
    FunctionID fid;
    int index;
    ReferenceTarget* expected;
  } cases[] = {{VantorelHelperFn::GetRefNode, 0, helper->GetRefNode(0)},
               {VantorelHelperFn::GetRefNode, 1, nullptr},
               {VantorelHelperFn::GetRefNode, -1, nullptr},
               {VantorelHelperFn::GetRefMaterial, 0, nullptr}};
  for (auto& c : cases) {
    // At this level the index is 0-based (index 0 is the first record), and indices outside the
    // table still return FPS_OK with a null result.
    FPParams params(1, TYPE_INDEX, c.index);
    FPValue result;
    ASSERT_EQ(fpi->Invoke(c.fid, result, &params), FPS_OK);
    EXPECT_EQ(result.r, c.expected) << c.index;
  }
  FPValue ignored;
  EXPECT_EQ(fpi->Invoke(99, ignored), FPS_NO_SUCH_FUNCTION);
}

TEST_F(VantorelHelperTest, UsersParameterChangeAsksTheManagerToRefreshButThePluginsOwnDoesNot) {
  VantorelHelper* helper = MakeHelper();
  // Counts the executed scripts that mention RefreshManager, to see whether a parameter change
  // asked the manager to refresh.
  auto refreshes = [] {
    int n = 0;
    for (const auto& record : host::ExecutedScripts())
      if (record.text.str().find(L"RefreshManager") != std::wstring::npos) ++n;
    return n;
  };
  int before = refreshes();
  helper->GetPBlock()->SetValue(VH_OVERLAY, 0, 1);
  EXPECT_EQ(refreshes(), before + 1);
  // SetParamIntQuietly changes the value without running a refresh script.
  helper->SetParamIntQuietly(VH_OVERLAY, 0);
  EXPECT_EQ(refreshes(), before + 1);
  EXPECT_EQ(helper->GetParamInt(VH_OVERLAY), 0);
}

// A record slot offered something that is not a record keeps its record:
// the helper's record table and a record's entry table alike.
TEST_F(VantorelHelperTest, RecordSlotsKeepTheirRecordWhenOfferedAnotherKind) {
  VantorelHelper* helper = MakeHelper();
  INode* box = MakeBoxNode(L"Box01");
  helper->CreateRefNode(box);
  RefNode* record = helper->GetRefNode(0);
  ASSERT_NE(record, nullptr);
  const int recordSlot = helper->FindRef(record);
  ASSERT_GE(recordSlot, 0);
  // The record's slot refuses a node, and slot 0 refuses one too: each returns REF_FAIL and keeps
  // the record, its owner and the block in place.
  EXPECT_EQ(helper->ReplaceReference(recordSlot, box), REF_FAIL);
  EXPECT_EQ(helper->GetRefNode(0), record);
  EXPECT_EQ(record->GetOwner(), helper);
  EXPECT_EQ(helper->ReplaceReference(0, box), REF_FAIL);
  EXPECT_NE(helper->GetPBlock(), nullptr);

  ASSERT_GT(record->NumRefAnims(), 0);
  int entrySlot = -1;
  // Finds the first filled entry slot of the record, starting from slot 1, so the same refusal can
  // be checked on a record's own entry table.
  for (int i = 1; i < record->NumRefs() && entrySlot < 0; ++i)
    if (record->GetReference(i)) entrySlot = i;
  ASSERT_GE(entrySlot, 1);
  ReferenceTarget* entry = record->GetReference(entrySlot);
  EXPECT_EQ(record->ReplaceReference(entrySlot, box), REF_FAIL);
  EXPECT_EQ(record->GetReference(entrySlot), entry);
  EXPECT_EQ(static_cast<RefAnim*>(entry)->GetOwner(), record);
}

}  // namespace
