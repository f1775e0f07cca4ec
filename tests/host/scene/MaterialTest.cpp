// Materials, the scene material library and the compact material editor.
#include "DependentIterator.h"
#include "Hold.h"
#include "MtlLib.h"
#include "MultiMtl.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

using Materials = HostFixture;

TEST_F(Materials, StandardMaterialKeepsItsValuesInAParameterBlock) {
  // The material is made through the class descriptor found by FindClass, not through
  // NewDefaultStdMat.
  auto* m = static_cast<StdMat*>(static_cast<ReferenceTarget*>(
      host::FindClass(MATERIAL_CLASS_ID, STDMAT_CLASS_ID)->desc->Create(FALSE)));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->SuperClassID(), MATERIAL_CLASS_ID);
  IParamBlock2* pb = m->GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  // The parameter block is both sub-anim 0 and reference 0 of the material.
  EXPECT_EQ(m->SubAnim(0), pb);
  EXPECT_EQ(m->GetReference(0), pb);
  MsgRecorder dep(m);
  m->SetDiffuse(Color{1, 0, 0}, 0);
  EXPECT_FLOAT_EQ(m->GetDiffuse().r, 1.0f);
  // SetDiffuse writes into the block, so the same red is read back through std_mat_diffuse. The
  // first message dependents get is REFMSG_CHANGE.
  EXPECT_FLOAT_EQ(pb->GetColor(std_mat_diffuse).r, 1.0f);
  ASSERT_FALSE(dep.messages.empty());
  EXPECT_EQ(dep.messages[0].first, REFMSG_CHANGE);
  auto* map = new BitmapTex();
  m->SetSubTexmap(0, map);
  EXPECT_EQ(m->GetSubTexmap(0), map);
  m->DeleteMe();
}

TEST_F(Materials, RenameTellsDependentsAndIsUndoable) {
  Mtl* m = NewDefaultStdMat(L"Brick");
  INode* node = MakeNode(L"Wall");
  node->SetMtl(m);
  MsgRecorder dep(m);
  theHold.Begin();
  m->SetName(L"Stone");
  theHold.Accept(L"Rename");
  // Exactly one message is sent for the rename, and its kind is REFMSG_NODE_NAMECHANGE.
  ASSERT_EQ(dep.messages.size(), 1u);
  EXPECT_EQ(dep.messages[0].first, REFMSG_NODE_NAMECHANGE);
  theHold.Undo();
  // Undo brings back the old name.
  EXPECT_EQ(m->GetName(), L"Brick");
}

TEST_F(Materials, LibraryEditsAreAnnouncedInPlaceWritesAreNot) {
  Interface* ip = GetCOREInterface();
  MtlBaseLib* lib = ip->GetSceneMtls();
  Mtl* a = NewDefaultStdMat(L"A");
  Mtl* b = NewDefaultStdMat(L"B");
  MsgRecorder dep(lib);

  EXPECT_EQ(lib->Add(a), 0);
  EXPECT_EQ(lib->Add(a), 0);  // once
  EXPECT_EQ(lib->Add(b), 1);
  // Only the two Adds that changed the table were announced. The repeated Add answered index 0 and
  // sent nothing.
  EXPECT_EQ(dep.messages.size(), 2u);
  EXPECT_EQ(dep.messages[0].first, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  EXPECT_EQ(lib->FindMtlByName(L"B"), 1);

  dep.messages.clear();
  Mtl* c = NewDefaultStdMat(L"C");
  INode* user = MakeNode(L"User");
  user->SetMtl(c);
  (*lib)[1] = c;  // in place: no message, the reference follows
  EXPECT_TRUE(dep.messages.empty());
  // The entry and reference 1 both give c after the write.
  EXPECT_EQ(static_cast<MtlBase*>((*lib)[1]), c);
  EXPECT_EQ(lib->GetReference(1), c);
  // The library holds two entries, so index 2 is past the end and throws.
  EXPECT_THROW((*lib)[2], MAXException);
}

TEST_F(Materials, EmptyingTheLibraryDropsWhatOnlyItHeld) {
  MtlBaseLib* lib = GetCOREInterface()->GetSceneMtls();
  Mtl* used = NewDefaultStdMat(L"Used");
  Mtl* unused = NewDefaultStdMat(L"Unused");
  MakeNode(L"N")->SetMtl(used);
  lib->Add(used);
  lib->Add(unused);
  AnimHandle usedHandle = used->GetHandle();
  AnimHandle unusedHandle = unused->GetHandle();

  lib->SetCount(0);

  EXPECT_EQ(lib->Count(), 0);
  // `used` is still held by the node, so its handle still leads to it. `unused` was held only by
  // the library, so its handle leads to nothing.
  EXPECT_EQ(Animatable::GetAnimByHandle(usedHandle), used);
  EXPECT_EQ(Animatable::GetAnimByHandle(unusedHandle), nullptr);
}

TEST_F(Materials, MultiMaterialSlotsAreBlockEntriesAndSubAnims) {
  auto* multi = new MultiMtl();
  MsgRecorder dep(multi, true);
  multi->SetNumSubMtls(2);
  Mtl* red = NewDefaultStdMat(L"Red");
  multi->SetSubMtl(1, red);
  // Sub-materials are not references of the multi-material itself. Its only reference is parameter
  // block 0, while red still shows as sub-anim 1.
  EXPECT_EQ(multi->NumRefs(), 1);
  EXPECT_EQ(multi->GetReference(0), multi->GetParamBlock(0));
  EXPECT_EQ(multi->SubAnim(1), red);
  // Slot 1 is named with the one-based number 2.
  EXPECT_EQ(multi->GetSubMtlSlotName(1), L"Material #2");
  AnimHandle redHandle = red->GetHandle();
  dep.messages.clear();
  // Shrinking to one slot drops slot 1. Red is gone afterwards, and a structure change is among
  // the messages.
  multi->SetNumSubMtls(1);
  EXPECT_EQ(Animatable::GetAnimByHandle(redHandle), nullptr);
  bool structure = false;
  for (const auto& m : dep.messages) structure = structure || m.first == REFMSG_SUBANIM_STRUCTURE_CHANGED;
  EXPECT_TRUE(structure);
}

// A record of an undo entry that sets a multi-material's count when undone,
// as a user's callback that the undo runs does.
class CountDuringUndo : public RestoreObj {
 public:
  // Restore sets the count to 6 and Redo does nothing. Size reports the size of this record.
  explicit CountDuringUndo(MultiMtl* multi) : multi_(multi) {}
  void Restore(int) override { multi_->SetNumSubMtls(6); }
  void Redo() override {}
  int Size() override { return static_cast<int>(sizeof(CountDuringUndo)); }

 private:
  MultiMtl* multi_;
};

// The count is 4 when the hold begins. The undo runs Restore, which raises the count to 6 while
// the undo is in progress.
TEST_F(Materials, MultiMaterialCountSetDuringAnUndoSizesEveryTable) {
  auto* multi = new MultiMtl();
  multi->SetNumSubMtls(4);
  theHold.Begin();
  theHold.Put(new CountDuringUndo(multi));
  theHold.Accept(L"Count");
  ASSERT_TRUE(theHold.Undo());
  IParamBlock2* pb = multi->GetParamBlock(0);
  // Each of the four tables of the block is sized 6, not just one of them.
  for (short id : {multi_mtls, multi_ons, multi_names, multi_ids}) EXPECT_EQ(pb->Count(id), 6) << id;
  multi->SetSlotName(5, L"Last");
  EXPECT_EQ(multi->GetSlotName(5), L"Last");
  // The new last slot, index 5, takes a name and has ID 5.
  EXPECT_EQ(multi->GetSlotID(5), 5);
}

TEST_F(Materials, EditorSlotsHoldTheirMaterials) {
  Interface* ip = GetCOREInterface();
  // The editor's slot 0 starts empty.
  EXPECT_EQ(ip->GetMtlSlot(0), nullptr);
  Mtl* m = NewDefaultStdMat(L"Shown");
  ip->PutMtlToMtlEditor(m, 23);
  EXPECT_EQ(ip->GetMtlSlot(23), m);
  ip->PutMtlToMtlEditor(m, 24);  // outside: nothing
  EXPECT_EQ(ip->GetMtlSlot(24), nullptr);
  AnimHandle h = m->GetHandle();
  // Putting nullptr into slot 23 releases the material. Nothing else held it, so its handle no
  // longer leads to it.
  ip->PutMtlToMtlEditor(nullptr, 23);
  EXPECT_EQ(Animatable::GetAnimByHandle(h), nullptr);
}

}  // namespace
