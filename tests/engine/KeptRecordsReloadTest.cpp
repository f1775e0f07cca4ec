// The records of referenced nodes the user never edited, through the
// engine's reload: a reload hands them on to the reloaded nodes instead of
// making them again, and what it leaves is what a first load of the same
// file makes (entries, their paths and kinds, the recorded tree), for every
// controller kind, whether the master stayed the same or changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "Hold.h"
#include "Notify.h"
#include "INodeTab.h"
#include "Interface.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "core/DependencySearch.h"
#include "core/OperationState.h"
#include "engine/VantorelHelper.h"
#include "engine/VantorelInterface.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimEuler.h"
#include "refanim_kinds/RefAnimPblock2.h"
#include "refanim_kinds/RefAnimWithRefs.h"
#include "tests/refanim/ControllerKindCases.h"
#include "tests/refanim_kinds/KindsTestScene.h"

namespace {

using controllercases::BoxParams;
using controllercases::ControllerCase;
using namespace testsupport;

// The host's notification that node references are to be dropped.
constexpr int kNotifyDropNodeReferences = 0x49;

// The animatables below anim, anim included.
void GatherAnims(Animatable* anim, std::unordered_set<Animatable*>& seen) {
  if (!anim || !seen.insert(anim).second) return;
  for (int i = 0; i < anim->NumSubs(); ++i) GatherAnims(anim->SubAnim(i), seen);
  if (auto* maker = dynamic_cast<ReferenceMaker*>(anim))
    for (int i = 0; i < maker->NumRefs(); ++i) GatherAnims(maker->GetReference(i), seen);
}

std::wstring ClassText(Animatable* anim) {
  if (!anim) return L"-";
  const Class_ID id = anim->ClassID();
  return std::to_wstring(anim->SuperClassID()) + L":" + std::to_wstring(id.PartA()) + L":" +
         std::to_wstring(id.PartB());
}

// Every animatable of the picture is one of the live node's.
std::wstring TreeText(RefSubAnim* node, const std::unordered_set<Animatable*>& live) {
  if (!node) return L"0";
  std::wstring text = live.count(node->Anim) ? ClassText(node->Anim) : L"STALE";
  text += L"(";
  for (WStr* name : node->Names) text += std::wstring(name ? name->data() : L"") + L",";
  for (RefSubAnim* child : node->Children) text += TreeText(child, live) + L" ";
  return text + L")";
}

// What a user, a saved file or a later reload can see of the helper's node
// records, in table order.
std::wstring RecordsText(VantorelHelper* helper) {
  std::wstring text;
  for (RefNode* record : helper->RefNodes()) {
    if (!record) {
      text += L"null\n";
      continue;
    }
    std::unordered_set<Animatable*> live;
    GatherAnims(record->GetNode(), live);
    text += std::wstring(record->GetName().data()) + L" flags " + std::to_wstring(record->GetOverriddenFlags()) +
            L"\n";
    for (RefAnim* entry : record->GetRefAnims()) {
      if (!entry) {
        text += L"  empty\n";
        continue;
      }
      text += L"  " + ClassText(entry) + L" flags " + std::to_wstring(entry->GetFlags()) + L" replace " +
              std::to_wstring(entry->GetReplaceAlways()) + L" anim " +
              (entry->GetAnim() && !live.count(entry->GetAnim()) ? L"STALE" : ClassText(entry->GetAnim())) +
              L" path";
      for (int n : entry->GetPathByNumber()) text += L" " + std::to_wstring(n);
      for (WStr* name : entry->GetPath()) text += L" " + std::wstring(name ? name->data() : L"");
      text += L"\n";
    }
    text += L"  tree " + TreeText(record->GetRecordedTree(), live) + L"\n";
  }
  return text;
}

// What can tell two entries apart besides their path: kind, flags, the
// fields a reload resets, every reference and the state each kind reads
// from its animatable.
std::wstring EntryState(RefAnim* entry) {
  std::wstring text = ClassText(entry) + L" kind " + std::to_wstring(entry->GetKind()) + L" flags " +
                      std::to_wstring(entry->GetFlags()) + L" replace " + std::to_wstring(entry->GetReplaceAlways()) +
                      L" op " + std::to_wstring(entry->GetLastOperation()) + L" stamp " +
                      std::to_wstring(entry->GetOperationStamp()) + L" refs";
  for (int i = 0; i < entry->NumRefs(); ++i)
    text += L" " + std::to_wstring(reinterpret_cast<std::uintptr_t>(entry->GetReference(i)));
  if (auto* euler = dynamic_cast<RefAnimEuler*>(entry)) text += L" order " + std::to_wstring(euler->GetRecordedOrder());
  if (auto* watching = dynamic_cast<RefAnimWithRefs*>(entry))
    text += L" watched " + std::to_wstring(watching->GetNumWatched()) + L" tracking " +
            std::to_wstring(watching->IsTrackingEnabled());
  if (auto* block = dynamic_cast<RefAnimPblock2*>(entry)) {
    text += L" params " + std::to_wstring(block->GetParams().size()) + L" tabs " +
            std::to_wstring(block->GetTabParams().size()) + L" resize " +
            std::to_wstring(block->GetTabResizeOverride()) + L" hold " + std::to_wstring(block->GetHoldOverride()) +
            L" owners " + std::to_wstring(block->GetWatchOwnerRefs()) + L" sizes";
    for (int size : block->GetTabSizes()) text += L" " + std::to_wstring(size);
    for (int k = 0; k < static_cast<int>(block->GetTabSizes().size()); ++k)
      if (const std::vector<ReferenceTarget*>* snapshot = block->GetRefSnapshot(k))
        for (ReferenceTarget* target : *snapshot)
          text += L" " + std::to_wstring(reinterpret_cast<std::uintptr_t>(target));
  }
  return text;
}

// What a user, a script or a saved file sees of a node record itself,
// beside its entries.
std::wstring RecordStateText(RefNode* record) {
  std::wstring text = std::wstring(record->GetName().data()) + L" shown " +
                      (record->GetNode() ? std::wstring(record->GetNode()->GetName()) : L"-") + L" override name " +
                      record->GetOverrideNodeName().data() + L" flags " +
                      std::to_wstring(record->GetOverriddenFlags()) + L" loaded " +
                      std::to_wstring(record->IsLoaded()) + L" copy " + std::to_wstring(record->GetLoadedCopy());
  ILayer* layer = record->GetRecordedLayer();
  text += L" layer " + (layer ? std::wstring(layer->GetName().data()) : std::wstring(L"-"));
  Mtl* material = record->GetRecordedMaterial();
  text += L" material " + (material ? std::wstring(material->GetName().data()) : std::wstring(L"-"));
  text += L" parent " + std::to_wstring(record->GetParent() != nullptr) + L" children " +
          std::to_wstring(record->GetChildren().Count()) + L" group " + std::to_wstring(record->GetGroupFlags()) +
          L" wire " + std::to_wstring(record->GetRecordedWireColor()) + L" display " +
          std::to_wstring(record->GetDisplayFlags()) + L" render " + std::to_wstring(record->GetRenderFlags()) +
          L" user " + record->GetUserPropBuffer().data() + L" locks " + std::to_wstring(record->GetTMLocks()) +
          L" kind " + std::to_wstring(record->GetNodeKind()) + L" mods " +
          std::to_wstring(record->GetWSRefMods().Count()) + L"/" + std::to_wstring(record->GetOSRefMods().Count()) +
          L"/" + std::to_wstring(record->GetWSModCount()) + L"/" + std::to_wstring(record->GetOSModCount()) +
          L" edits " + std::to_wstring(record->GetDeletedMods().Count()) + L"/" +
          std::to_wstring(record->GetRenamedMods().Count()) + L"/" + std::to_wstring(record->GetToggledMods().Count()) +
          L" lights " + std::to_wstring(record->GetExclLights().Count()) + L"/" +
          std::to_wstring(record->GetExclListMiscObjects().Count()) + L" sets " +
          std::to_wstring(record->GetSelectionSets().Count()) + L" busy " + std::to_wstring(record->IsBusy()) +
          L" armed " + std::to_wstring(record->IsOperationEndArmed()) + L" pending " +
          std::to_wstring(record->IsRecollectPending()) + L" refs " + std::to_wstring(record->NumRefs()) + L"\n";
  return text;
}

class KeptRecordsReloadTest : public kindstest::KindsScene, public ::testing::WithParamInterface<ControllerCase> {
 protected:
  void SetUp() override {
    KindsScene::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  // The master as referenced first and as its author changes it later
  // (another length, a node added).
  void WriteMasters() {
    master_ = FilePath("master.max");
    changed_ = FilePath("changed.max");
    for (bool changed : {false, true}) {
      INode* node = MakeItem({}, L"Item");
      BoxParams(node)->SetValue(box_length, 0, changed ? 60.0f : 25.0f);
      GetParam().install(node);
      MakeBoxNode(L"Plain");
      if (changed) MakeBoxNode(L"Added");
      host::SaveScene(changed ? changed_ : master_);
      host::ResetScene(false);
    }
    UnregisterEngineNotifications();
  }
  VantorelHelper* Reference(const WStr& file) {
    INode* node = AddVantorel(file, WStr(), TRUE, TRUE, FALSE, FALSE);
    return node ? GetHelperOfNode(node) : nullptr;
  }
  // The records a first load of file makes, in a scene of their own.
  std::wstring FirstLoadRecords(const WStr& file) {
    host::ResetScene(false);
    VantorelHelper* helper = Reference(file);
    EXPECT_NE(helper, nullptr);
    return helper ? RecordsText(helper) : std::wstring();
  }

  // A master of two nodes: "Bare", a box without modifiers carrying the
  // case's controller, and "Bent", a box with a modifier.
  WStr WriteBareMaster() {
    const WStr path = FilePath("bare.max");
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    GetParam().install(GetCOREInterface()->CreateObjectNode(box, L"Bare"));
    MakeBoxNode(L"Bent");
    host::SaveScene(path);
    host::ResetScene(false);
    UnregisterEngineNotifications();
    return path;
  }
  static std::wstring StatesText(VantorelHelper* helper) {
    std::wstring text;
    for (RefNode* record : helper->RefNodes()) text += record ? RecordStateText(record) : L"null\n";
    return text;
  }

  WStr master_;
  WStr changed_;
};

// The record of an unedited node without modifiers is itself the reloaded
// node's record: it is what a first load makes (its entries and its own
// state alike), in the same table place, and it still lets go of its node
// when the scene goes. A node with modifiers gets a new record as before.
TEST_P(KeptRecordsReloadTest, AReloadRenewsTheRecordOfANodeWithoutModifiersAsAFirstLoadMakesIt) {
  const WStr master = WriteBareMaster();
  VantorelHelper* first = Reference(master);
  ASSERT_NE(first, nullptr);
  const std::wstring firstRecords = RecordsText(first);
  const std::wstring firstStates = StatesText(first);
  host::ResetScene(false);

  VantorelHelper* helper = Reference(master);
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(helper->RefNodes().Count(), 2);
  RefNode* bare = GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Bare"));
  RefNode* bent = GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Bent"));
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(bent, nullptr);
  const AnimHandle bentHandle = Animatable::GetHandleByAnim(bent);
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(helper->Reload(), 1) << pass;
    EXPECT_EQ(RecordsText(helper), firstRecords) << pass;
    EXPECT_EQ(StatesText(helper), firstStates) << pass;
    EXPECT_EQ(GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Bare")), bare) << pass;
    RefNode* bentNow = GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Bent"));
    EXPECT_NE(bentNow, nullptr);
    EXPECT_EQ(Animatable::GetAnimByHandle(bentHandle), nullptr) << pass;
  }
  // The host's request to drop node references reaches the renewed record.
  BroadcastNotification(kNotifyDropNodeReferences, nullptr);
  EXPECT_EQ(bare->GetTarget(), nullptr);
}

TEST_P(KeptRecordsReloadTest, AReloadLeavesTheRecordsAFirstLoadMakesAndKeepsTheirEntries) {
  WriteMasters();
  VantorelHelper* helper = Reference(master_);
  ASSERT_NE(helper, nullptr);
  const std::wstring first = RecordsText(helper);
  ASSERT_EQ(helper->RefNodes().Count(), 2);
  std::vector<RefAnim*> before;
  for (RefNode* record : helper->RefNodes())
    for (RefAnim* entry : record->GetRefAnims()) before.push_back(entry);

  ASSERT_EQ(helper->Reload(), 1);
  EXPECT_EQ(RecordsText(helper), first);
  // The entries of a plain kind are handed on, not made again.
  std::unordered_set<RefAnim*> kept(before.begin(), before.end());
  int handedOn = 0;
  for (RefNode* record : helper->RefNodes())
    for (RefAnim* entry : record->GetRefAnims()) handedOn += entry && kept.count(entry) ? 1 : 0;
  EXPECT_GT(handedOn, 0);

  // The master changes: what the reload leaves is what a first load of the
  // changed file makes.
  std::filesystem::copy_file(changed_.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(helper->Reload(), 1);
  ASSERT_EQ(helper->Reload(), 1);
  const std::wstring reloaded = RecordsText(helper);
  EXPECT_EQ(reloaded, FirstLoadRecords(changed_));
}

// Entries of other kinds than the plain one are kept too, pointed at the
// reloaded node's animatables, each in the state a new entry of its kind
// made there would have.
TEST_P(KeptRecordsReloadTest, EntriesOfOtherKindsKeptByAReloadAreWhatNewEntriesWouldBe) {
  WriteMasters();
  VantorelHelper* helper = Reference(master_);
  ASSERT_NE(helper, nullptr);
  std::unordered_set<RefAnim*> before;
  for (RefNode* record : helper->RefNodes())
    for (RefAnim* entry : record->GetRefAnims()) before.insert(entry);
  ASSERT_EQ(helper->Reload(), 1);
  int keptOfOtherKinds = 0;
  for (RefNode* record : helper->RefNodes()) {
    for (RefAnim* entry : record->GetRefAnims()) {
      if (!entry) continue;
      if (before.count(entry) && typeid(*entry) != typeid(RefAnim)) ++keptOfOtherKinds;
      RefAnim* fresh = record->RecreateRefAnim(entry);
      ASSERT_NE(fresh, nullptr);
      EXPECT_EQ(EntryState(entry), EntryState(fresh));
      fresh->MaybeAutoDelete();
    }
  }
  // The box's parameter block and the transform controller at least.
  EXPECT_GE(keptOfOtherKinds, 2);
}

// An edit made after a reload reaches the entries handed on: it is
// recorded and comes back with the next reloads and over a save and open,
// the controller's and a parameter's alike.
TEST_P(KeptRecordsReloadTest, AnEditAfterTheReloadIsRecordedByTheHandedOnEntriesAndSurvives) {
  const ControllerCase& c = GetParam();
  WriteMasters();
  VantorelHelper* helper = Reference(master_);
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(helper->Reload(), 1);
  Interface* ip = GetCOREInterface();
  INode* target =
      ip->CreateObjectNode(static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)), L"Target01");
  theHold.Begin();
  c.edit(c.find(ip->GetINodeByName(L"Item")), target);
  BoxParams(ip->GetINodeByName(L"Plain"))->SetValue(box_length, 0, 77.0f);
  theHold.Accept(L"Edit");
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(helper->Reload(), 1) << pass;
    INode* item = ip->GetINodeByName(L"Item");
    INode* plain = ip->GetINodeByName(L"Plain");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(c.edited(c.find(item))) << pass;
    EXPECT_FLOAT_EQ(BoxParams(plain)->GetFloat(box_length, 0), 77.0f) << pass;
  }
  // The edits stay over a save and an open, and a reload after it.
  INode* helperNode = FindDependentNode(helper);
  ASSERT_NE(helperNode, nullptr);
  const WStr helperName(helperNode->GetName());
  const WStr saved = FilePath("edited.max");
  host::SaveScene(saved);
  host::OpenScene(saved);
  helper = GetHelperOfNode(ip->GetINodeByName(helperName));
  ASSERT_NE(helper, nullptr);
  if (!helper->IsLoaded()) {
    ASSERT_EQ(helper->Reload(), 1);
  }
  ASSERT_EQ(helper->Reload(), 1);
  INode* item = ip->GetINodeByName(L"Item");
  INode* plain = ip->GetINodeByName(L"Plain");
  ASSERT_NE(item, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(c.edited(c.find(item)));
  EXPECT_FLOAT_EQ(BoxParams(plain)->GetFloat(box_length, 0), 77.0f);
}

// A node whose position the user moved keeps an entry of its transform
// controller without an override that still watches the moved controller
// (the user's entry keeps that one alive). Each reload leaves the
// transform's entry where a new entry goes, after the entries kept for
// their overrides, in the state a new entry would have: watching the
// reloaded node's controllers, the user's position controller among them.
TEST_P(KeptRecordsReloadTest, TheTransformEntryOfAMovedNodeFollowsTheKeptEntriesAsANewOne) {
  WriteMasters();
  VantorelHelper* helper = Reference(master_);
  ASSERT_NE(helper, nullptr);
  Interface* ip = GetCOREInterface();
  Point3 moved(5.0f, 6.0f, 7.0f);
  theHold.Begin();
  Control* userPosition = ip->GetINodeByName(L"Plain")->GetTMController()->GetPositionController();
  userPosition->SetValue(0, &moved);
  theHold.Accept(L"Move");
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(helper->Reload(), 1) << pass;
    INode* plain = ip->GetINodeByName(L"Plain");
    ASSERT_NE(plain, nullptr);
    RefNode* record = GetRefNodeFromAnim(plain);
    ASSERT_NE(record, nullptr);
    Control* tm = plain->GetTMController();
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->GetPositionController(), userPosition) << pass;
    int tmAt = -1;
    int positionAt = -1;
    const Tab<RefAnim*>& entries = record->GetRefAnims();
    for (int i = 0; i < entries.Count(); ++i) {
      if (!entries[i]) continue;
      if (entries[i]->GetAnim() == tm) tmAt = i;
      if (entries[i]->GetAnim() == userPosition) positionAt = i;
    }
    ASSERT_GE(tmAt, 0) << pass;
    ASSERT_GE(positionAt, 0) << pass;
    EXPECT_NE(entries[positionAt]->GetFlags() & REFANIM_OVERRIDE_FLAGS, 0) << pass;
    EXPECT_EQ(entries[tmAt]->GetFlags(), 0) << pass;
    EXPECT_GT(tmAt, positionAt) << pass;
    for (RefAnim* entry : entries) {
      if (!entry || entry->GetFlags() != 0) continue;
      RefAnim* fresh = record->RecreateRefAnim(entry);
      ASSERT_NE(fresh, nullptr);
      EXPECT_EQ(EntryState(entry), EntryState(fresh)) << pass;
      fresh->MaybeAutoDelete();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeptRecordsReloadTest, ::testing::ValuesIn(controllercases::kCases),
                         [](const ::testing::TestParamInfo<ControllerCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
