// What the CAT records must withstand: nodes CAT adds are adopted when CAT
// names them and no wait outlives its record; names that would change the
// structure of a walk-cycle preset write no preset; damaged counts in a
// scene file are refused; a copied bone record keeps the user's pose; an
// undone colour mode leaves the rig's mode the user set before.
#include <cstring>
#include <filesystem>

#include "CATAddedNode.h"
#include "CATAnimLayer.h"
#include "CATLayerRoot.h"
#include "CATMotionBranch.h"
#include "CATParentTrans.h"
#include "CATPartControl.h"
#include "ChunkStream.h"
#include "INode.h"
#include "NotifyCodes.h"
#include "RemapDir.h"
#include "model/RefNode.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"
#include "refanim_kinds/RefAnimCAT.h"
#include "refanim_kinds/RefAnimCATCtrl.h"
#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

class CATRigFaultsTest : public cattest::CATRigScene {
 protected:
  static RefAnimCAT* Record() {
    Tab<RefAnimCAT*>& live = GetRefAnimCATList();
    return live.Count() > 0 ? live[0] : nullptr;
  }
  static INode* Node(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }
};

TEST_F(CATRigFaultsTest, NodeCATAddsIsAdoptedUnderTheNameCATGivesIt) {
  SaveMaster();
  Reference();
  Run(L"catAddExtraNode $Bob\n");
  ASSERT_EQ(Record()->NumPendingRenames(), 1);
  Run(L"$CATExtra.name = \"BobPlatform\"\n");
  EXPECT_EQ(Record()->NumPendingRenames(), 0);
  RefNode* adopted = GetRefNodeFromAnim(Node(L"BobPlatform"));
  ASSERT_NE(adopted, nullptr);
  EXPECT_EQ(adopted->GetName(), WStr(L"BobPlatform"));
}

// The record goes before CAT names its node: the wait goes with it, and the
// later rename reaches nothing of the record.
TEST_F(CATRigFaultsTest, NoRenameWaitOutlivesItsRecord) {
  Run(L"catRig name:\"Solo\"\n");
  const int baseline = host::NumNotificationHandlers(NOTIFY_NODE_NAME_SET);
  RefAnim* record = CreateRefAnimOfKind(REFANIM_KIND_CAT);
  ASSERT_NE(record, nullptr);
  record->SetAnim(Node(L"Solo")->GetTMController());
  Run(L"catAddExtraNode $Solo\n");
  ASSERT_EQ(static_cast<RefAnimCAT*>(record)->NumPendingRenames(), 1);
  EXPECT_EQ(host::NumNotificationHandlers(NOTIFY_NODE_NAME_SET), baseline + 1);

  record->MaybeAutoDelete();
  EXPECT_EQ(GetRefAnimCATList().Count(), 0);
  EXPECT_EQ(host::NumNotificationHandlers(NOTIFY_NODE_NAME_SET), baseline);
  Run(L"$CATExtra.name = \"SoloPlatform\"\n");
  EXPECT_EQ(GetRefNodeFromAnim(Node(L"SoloPlatform")), nullptr);
}

TEST_F(CATRigFaultsTest, RenameWaitEndsWhenTheNodeIsDeleted) {
  SaveMaster();
  Reference();
  Run(L"catAddExtraNode $Bob\n");
  ASSERT_EQ(Record()->NumPendingRenames(), 1);
  Run(L"delete $CATExtra\n");
  EXPECT_EQ(Record()->NumPendingRenames(), 0);
}

// The helper names the node it adopts as CAT named it: that rename reaches
// the user's #nodeNameSet handlers, and one that deletes the helper ends the
// adoption there (the helper's memory is gone; run under valgrind to see a
// read of it).
TEST_F(CATRigFaultsTest, AdoptionStopsWhenARenameHandlerDeletesTheHelper) {
  SaveMaster();
  Reference();
  Run(L"catAddExtraNode $Bob\n");
  ASSERT_EQ(Record()->NumPendingRenames(), 1);
  // The rename watch was registered first: the handler's first call is the
  // one inside the adoption.
  Run(L"global renames = 0\n"
      L"fn dropHelper = (renames += 1; if renames == 1 do delete ref)\n"
      L"callbacks.addScript #nodeNameSet dropHelper id:#dropHelper\n"
      L"$CATExtra.name = \"BobPlatform\"\n"
      L"callbacks.removeScripts id:#dropHelper\n");
  EXPECT_EQ(Run(L"renames").i, 2);
  EXPECT_EQ(Run(L"objects.count").i, 0);
}

// The user sets the rig's mode, then sets its colour mode and undoes that:
// the undo takes back the colour mode and the record's mark of the mode it
// compared then, not the user's mode, which a save, an open and a reload
// keep.
TEST_F(CATRigFaultsTest, UndoingAColourModeKeepsTheModeSetBefore) {
  SaveMaster();
  Reference();
  const WStr scene = FilePath("user.max");
  Run(L"undo on (catSetRig $Bob #CATMode 1)\nundo on (catSetRig $Bob #colourMode 2)\n"
      L"actionMan.executeAction 0 \"40015\"\n");
  ASSERT_EQ(Run(L"catGetRig $Bob #CATMode").i, 1);
  Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
  EXPECT_EQ(Run(L"catGetRig $Bob #CATMode").i, 1) << "after the open";
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Run(L"catGetRig $Bob #CATMode").i, 1) << "after the reload";
}

// A walk-cycle level whose name holds a quote or a brace cannot be written
// into the preset as it stands: that layer gets no preset, its other
// settings still come back.
TEST_F(CATRigFaultsTest, NameThatWouldChangeThePresetWritesNoPreset) {
  SaveMaster();
  Reference();
  Run(L"catAddLayer $Bob \"Walk\" #CATMotion\n"
      L"catSetLayer $Bob 1 #walkMode 3\n"
      L"catSetWelded $Bob 1 #(\"Legs\",\"Motion\",\"Lift\") 0\n");
  auto* parent = static_cast<CATParentTrans*>(Node(L"Bob")->GetTMController());
  CATMotionBranch* legs = parent->GetLayerRoot()->GetLayer(0)->GetMotionTree()->FindChild(L"Legs");
  ASSERT_NE(legs, nullptr);
  legs->SetName(L"Legs\" } Branch \"Pelvis\" { Branch \"Motion");
  ChangeMaster();
  const std::filesystem::path temp(Run(L"getDir #temp").GetText().ToUTF8());
  std::filesystem::remove(temp / "Layer01");

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FALSE(std::filesystem::exists(temp / "Layer01"));
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #name").GetText(), WStr(L"Walk"));
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #walkMode").i, 3);
  EXPECT_EQ(Run(L"catGetWelded $Bob 1 #(\"Legs\",\"Motion\",\"Lift\")").i, 1);
  EXPECT_EQ(Run(L"catGetWelded $Bob 1 #(\"Pelvis\",\"Motion\",\"Lift\")").i, 1);
}

// ---- damaged scene files ----

struct CountCase {
  const char* name;
  int layers;
  int branches;
  IOResult expected;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CATRecordCountsTest : public ::testing::TestWithParam<CountCase> {};

std::vector<std::uint8_t> RecordBytes(const CountCase& c) {
  host::ChunkWriter w;
  w.BeginChunk(1);
  w.BeginChunk(CAT_CHUNK_HEADER);
  std::uint8_t header[38] = {};
  std::memcpy(header + 2, &c.layers, 4);
  ULONG n = 0;
  w.Write(header, sizeof header, &n);
  w.EndChunk();
  w.BeginChunk(CAT_CHUNK_LAYER);
  w.BeginChunk(CAT_CHUNK_LAYER_MOTION);
  std::uint8_t motion[13] = {};
  std::memcpy(motion + 9, &c.branches, 4);
  w.Write(motion, sizeof motion, &n);
  w.EndChunk();
  w.EndChunk();
  w.EndChunk();
  return w.Bytes();
}

TEST_P(CATRecordCountsTest, CountsFromTheFileAreChecked) {
  const CountCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = RecordBytes(c);
  RefAnimCAT record;
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(record.Load(&reader), c.expected);
  // A refused record keeps no layer; an accepted one has the one it read.
  EXPECT_EQ(record.GetLayers().size(), c.expected == IO_OK ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, CATRecordCountsTest,
                         ::testing::Values(CountCase{"NegativeLayerCount", -1, 0, IO_ERROR},
                                           CountCase{"HugeLayerCount", 0x7fffffff, 0, IO_OK},
                                           CountCase{"NegativeBranchCount", 1, -1, IO_ERROR},
                                           CountCase{"HugeBranchCount", 1, 0x7fffffff, IO_OK},
                                           CountCase{"Zero", 0, 0, IO_OK}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(CATRecordChunks, TruncatedHeaderIsAnError) {
  host::ChunkWriter w;
  w.BeginChunk(1);
  w.BeginChunk(CAT_CHUNK_HEADER);
  std::uint8_t header[10] = {};
  ULONG n = 0;
  w.Write(header, sizeof header, &n);
  w.EndChunk();
  w.EndChunk();
  const std::vector<std::uint8_t> bytes = w.Bytes();
  RefAnimCAT record;
  host::ChunkReader reader(bytes.data(), 0, bytes.size());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(record.Load(&reader), IO_ERROR);
}

// Two tail bones of the master share one bone object: the post-override
// pass copies it for the second while the object's dependents are moved
// over, and the old object goes once nothing holds it.
TEST_F(CATRigFaultsTest, SharedBoneObjectIsMadeUniqueAfterLoad) {
  Run(L"rig = catRig name:\"Bob\"\n");
  Node(L"BobTail2")->SetObjectRef(Node(L"BobTail1")->GetObjectRef());
  Run(WStr(L"saveMaxFile \"") + master_ + L"\"\nresetMaxFile #noPrompt\n");
  Reference();

  INode* tail2 = Node(L"BobTail2");
  ASSERT_NE(tail2, nullptr);
  Object* obj = tail2->GetObjectRef()->FindBaseObject();
  ASSERT_NE(obj, nullptr);
  // The copy was made for the second tail (its controller, copied with the
  // object's block).
  auto* part = dynamic_cast<CATPartControl*>(obj->GetParamBlock(0)->GetReferenceTarget(0));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetName(), WStr(L"Tail2"));
  EXPECT_EQ(Count(L"BobTail1"), 1);
  EXPECT_EQ(Run(L"catLayerCount $Bob").i, 0);
}

// ---- the bone record's copy ----

TEST_F(CATRigFaultsTest, CopiedBoneRecordKeepsTheUsersPose) {
  SaveMaster();
  Reference();
  Run(L"catPoseBone $BobLLeg1 [4,5,6]\n");
  RefNode* bone = GetRefNodeFromAnim(Node(L"BobLLeg1"));
  ASSERT_NE(bone, nullptr);
  RefAnimCATCtrl* record = nullptr;
  for (RefAnim* r : bone->GetRefAnims())
    if (r && r->GetKind() == REFANIM_KIND_CATCTRL) record = static_cast<RefAnimCATCtrl*>(r);
  ASSERT_NE(record, nullptr);
  record->Collect(nullptr);
  ASSERT_EQ(record->IsTMModified(), 1);

  RemapDir& remap = NewRemapDir();
  auto* copy = static_cast<RefAnimCATCtrl*>(record->Clone(remap));
  remap.DeleteThis();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->IsTMModified(), 1);
  EXPECT_TRUE(copy->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(copy->GetRecordedTM().GetTrans().x, 4.0f);
  EXPECT_EQ(copy->GetRecordedTM().GetTrans().z, 6.0f);
  copy->MaybeAutoDelete();
}

}  // namespace
