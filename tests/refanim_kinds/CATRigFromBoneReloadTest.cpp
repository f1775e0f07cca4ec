// A referenced rig's bone records find their rig's record by the name of
// the bone's CAT parent node. The user's own rig may carry the same name as
// the referenced one (a name prefix keeps the two apart in the scene), and
// the master may rename its CAT parent: either way a reload leaves every
// rig its own layers and settings and the bone its edit. A rig's CAT
// parent comes before its bones in a merge, so it always meets its record
// (or gets a new one) before the bones' records are re-applied.
#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

class CATRigFromBoneReloadTest : public cattest::CATRigScene {};

struct OwnRigCase {
  const char* name;
  const wchar_t* referencedRigWork;  // the user's work on the referenced rig
  int referencedLayers;
};
void PrintTo(const OwnRigCase& c, std::ostream* os) { *os << c.name; }

class CATBoneUnderOwnRigTest : public cattest::CATRigScene, public ::testing::WithParamInterface<OwnRigCase> {};

// A bone of the referenced rig linked below the user's own rig "Bob": its
// CAT parent is then the user's rig, which has no record of the reference.
TEST_P(CATBoneUnderOwnRigTest, EachRigKeepsItsOwnWork) {
  SaveMaster();
  Reference();
  Run(L"ref.UseNamePrefix = true\nmine = catRig name:\"Bob\"\n");
  ASSERT_EQ(Count(L"rig_Bob"), 1);
  ASSERT_EQ(Count(L"Bob"), 1);
  Run(GetParam().referencedRigWork);
  Run(L"$rig_BobLLeg1.parent = $BobPelvis\ncatPoseBone $rig_BobLLeg1 [7,1,-12]\n");
  const float referencedUnits = Run(L"catGetRig $rig_Bob #CATUnits").f;
  ChangeMaster();

  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(Run(L"(catBonePos $rig_BobLLeg1).x").f, 7.0f);
  EXPECT_EQ(Run(L"$rig_BobLLeg1.parent.name").GetText(), WStr(L"BobPelvis"));
  EXPECT_EQ(Run(L"catLayerCount $Bob").i, 0);
  EXPECT_EQ(Run(L"catLayerCount $rig_Bob").i, GetParam().referencedLayers);
  EXPECT_EQ(Run(L"catGetRig $rig_Bob #colourMode").i, 2);

  // The user's work on the own rig stays the own rig's.
  Run(L"catAddLayer $Bob \"Mine\" #Absolute\ncatSetRig $Bob #CATUnits 3.0\n");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"catLayerCount $Bob").i, 1);
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #name").GetText(), WStr(L"Mine"));
  EXPECT_FLOAT_EQ(Run(L"catGetRig $Bob #CATUnits").f, 3.0f);
  EXPECT_EQ(Run(L"catLayerCount $rig_Bob").i, GetParam().referencedLayers);
  EXPECT_FLOAT_EQ(Run(L"catGetRig $rig_Bob #CATUnits").f, referencedUnits);
  EXPECT_FLOAT_EQ(Run(L"(catBonePos $rig_BobLLeg1).x").f, 7.0f);
  for (const MCHAR* name : {L"Bob", L"rig_Bob", L"BobLLeg1", L"rig_BobLLeg1"}) EXPECT_EQ(Count(name), 1) << name;
}

INSTANTIATE_TEST_SUITE_P(
    ReferencedRig, CATBoneUnderOwnRigTest,
    ::testing::Values(OwnRigCase{"LeftAlone", L"", 0},
                      OwnRigCase{"WithALayer", L"catAddLayer $rig_Bob \"Ref\" #Absolute\n", 1}),
    [](const ::testing::TestParamInfo<OwnRigCase>& info) { return std::string(info.param.name); });

// The master renames its CAT parent: the renamed node is new to the
// reference and comes before its bones, so it has its own record when the
// bones' records are re-applied. The bone keeps its edit; the rig's layer
// stays with the record of the old name and comes back with that name.
TEST_F(CATRigFromBoneReloadTest, MasterRenamesTheCATParent) {
  SaveMaster();
  Reference();
  Run(L"catAddLayer $Bob \"Base\" #Absolute\ncatPoseBone $BobLLeg1 [7,1,-12]\n");
  auto saveRig = [&](const MCHAR* parentName) {
    Run(WStr(L"r2 = catRig name:\"Bob\"\nr2.name = \"") + parentName + L"\"\nsaveNodes (catRigNodes r2) \"" +
        master_ + L"\"\ndelete (catRigNodes r2)\n");
  };

  saveRig(L"Rob");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Rob"), 1);
  EXPECT_EQ(Count(L"Bob"), 0);
  EXPECT_EQ(Count(L"BobLLeg1"), 1);
  EXPECT_EQ(Run(L"$BobPelvis.parent.name").GetText(), WStr(L"Rob"));
  EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobLLeg1).x").f, 7.0f);
  EXPECT_EQ(Run(L"catLayerCount $Rob").i, 0);

  saveRig(L"Bob");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Rob"), 0);
  EXPECT_EQ(Count(L"Bob"), 1);
  EXPECT_EQ(Count(L"BobLLeg1"), 1);
  EXPECT_EQ(Run(L"catLayerCount $Bob").i, 1);
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #name").GetText(), WStr(L"Base"));
  EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobLLeg1).x").f, 7.0f);
}

// The master renames its CAT parent while the user's own rig carries the
// old name: the record kept under that name waits for the master's rig and
// never takes the user's rig for it, though a referenced bone hangs below.
TEST_F(CATRigFromBoneReloadTest, RecordOfARenamedRigLeavesTheUsersRigOfThatName) {
  SaveMaster();
  Reference();
  Run(L"catAddLayer $Bob \"Base\" #Absolute\nref.UseNamePrefix = true\n"
      L"mine = catRig name:\"Bob\"\ncatAddLayer mine \"Mine\" #RelativeWorld\n"
      L"$rig_BobLLeg1.parent = $BobPelvis\ncatPoseBone $rig_BobLLeg1 [7,1,-12]\n");
  Run(WStr(L"r2 = catRig name:\"Bob\"\nr2.name = \"Rob\"\nsaveNodes (catRigNodes r2) \"") + master_ +
      L"\"\ndelete (catRigNodes r2)\n");

  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"catLayerCount $Bob").i, 1);
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #name").GetText(), WStr(L"Mine"));
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #type").GetText(), WStr(L"Relative World"));
  EXPECT_EQ(Run(L"catLayerCount $rig_Rob").i, 0);
  EXPECT_FLOAT_EQ(Run(L"(catBonePos $rig_BobLLeg1).x").f, 7.0f);
  EXPECT_EQ(Run(L"$rig_BobLLeg1.parent.name").GetText(), WStr(L"BobPelvis"));
  for (const MCHAR* name : {L"Bob", L"rig_Rob", L"BobLLeg1", L"rig_BobLLeg1"}) EXPECT_EQ(Count(name), 1) << name;
}

}  // namespace
