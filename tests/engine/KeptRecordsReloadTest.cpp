// The records of referenced nodes the user never edited, through the
// engine's reload: a reload hands them on to the reloaded nodes instead of
// making them again, and what it leaves is what a first load of the same
// file makes (entries, their paths and kinds, the recorded tree), for every
// controller kind, whether the master stayed the same or changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Hold.h"
#include "INodeTab.h"
#include "Interface.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "core/OperationState.h"
#include "engine/VantorelInterface.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "tests/refanim/ControllerKindCases.h"
#include "tests/refanim_kinds/KindsTestScene.h"

namespace {

using controllercases::BoxParams;
using controllercases::ControllerCase;
using namespace testsupport;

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

  WStr master_;
  WStr changed_;
};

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

// An edit made after a reload reaches the entries handed on: it is
// recorded and comes back with the next reloads, the controller's and a
// parameter's alike.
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
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeptRecordsReloadTest, ::testing::ValuesIn(controllercases::kCases),
                         [](const ::testing::TestParamInfo<ControllerCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
