// The settings of a referenced rig's animation layers over a reload, one
// setting at a time. A change of any one setting makes the rig's layers
// the user's: they come back as the user left them, even when the master
// added a layer meanwhile. A setting the master changed is taken when the
// user left the layers alone.
#include <filesystem>

#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

struct LayerSettingCase {
  const char* name;
  const wchar_t* userEdit;    // run on the referenced rig $Bob
  const wchar_t* masterEdit;  // run on the master's rig `rig` (its path dummy is `masterPath`)
  const wchar_t* reading;     // the setting, read from $Bob after the reload
  const wchar_t* userValue;
  const wchar_t* masterValue;
  int userLayers;  // the layers the user's rig has
};
void PrintTo(const LayerSettingCase& c, std::ostream* os) { *os << c.name; }

class CATLayerSettingsReloadTest : public cattest::CATRigScene,
                                   public ::testing::WithParamInterface<LayerSettingCase> {
 protected:
  // The master as its author keeps it: a rig with an absolute layer and a
  // walk cycle, a dummy the walk may follow, and `edit` run before saving.
  void WriteMaster(const char* file, const WStr& edit) {
    Run(WStr(L"rig = catRig name:\"Bob\"\nmasterPath = dummy name:\"MasterPath\"\n"
             L"catAddLayer rig \"Base\" #Absolute\ncatAddLayer rig \"Walk\" #CATMotion\n"
             L"catSetLayer rig 1 #colour [0.25,0.25,0.25]\n") +
        edit + L"\nsaveMaxFile \"" + FilePath(file) + L"\"\nresetMaxFile #noPrompt\n");
  }
  // Another session saved a new version of the referenced master.
  void ReplaceMaster(const char* file) {
    std::filesystem::copy_file(FilePath(file).ToUTF8(), master_.ToUTF8(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  bool ReadsAs(const wchar_t* value) {
    return Run(WStr(L"(") + GetParam().reading + L") == " + value).i != 0;
  }
  WStr Shown() { return WStr(L"print (") + GetParam().reading + L")\n"; }
};

// The author moves the right arm and adds a layer in the new version.
constexpr const wchar_t* kArmMovedLayerAdded =
    L"catPoseBone (catFindPart rig \"RArm1\") [-30,0,5]\ncatAddLayer rig \"More\" #Absolute";

TEST_P(CATLayerSettingsReloadTest, UsersChangeOfTheSettingComesBack) {
  WriteMaster("v1.max", L"");
  WriteMaster("v2.max", kArmMovedLayerAdded);
  ReplaceMaster("v1.max");
  Reference();
  Run(GetParam().userEdit);
  ReplaceMaster("v2.max");

  for (int reload = 0; reload < 2; ++reload) {
    SCOPED_TRACE(reload);
    ASSERT_EQ(Run(L"ref.Reload()").i, 1);
    Run(Shown());
    EXPECT_TRUE(ReadsAs(GetParam().userValue)) << host::ListenerText().ToUTF8();
    // The layers are the user's; what the user left alone follows the master.
    EXPECT_EQ(Run(L"catLayerCount $Bob").i, GetParam().userLayers);
    EXPECT_EQ(Run(L"catGetLayer $Bob 2 #type").GetText(), WStr(L"CATMotion"));
    EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobRArm1).x").f, -30.0f);
    EXPECT_EQ(Count(L"Bob"), 1);
  }
}

TEST_P(CATLayerSettingsReloadTest, MastersChangeIsTakenWhereTheUserLeftTheLayers) {
  WriteMaster("v1.max", L"");
  WriteMaster("v2.max", GetParam().masterEdit);
  ReplaceMaster("v1.max");
  Reference();
  // A change of the rig that is not one of its layers.
  Run(L"catSetRig $Bob #CATUnits 2.5\n");
  ReplaceMaster("v2.max");

  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  Run(Shown());
  EXPECT_TRUE(ReadsAs(GetParam().masterValue)) << host::ListenerText().ToUTF8();
  EXPECT_FLOAT_EQ(Run(L"catGetRig $Bob #CATUnits").f, 2.5f);
  EXPECT_EQ(Count(L"Bob"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CATLayerSettingsReloadTest,
    ::testing::Values(
        LayerSettingCase{"LayerIndexA", L"catSetRig $Bob #layerIndexA 1", L"catSetRig rig #layerIndexA 2",
                         L"catGetRig $Bob #layerIndexA", L"1", L"2", 2},
        LayerSettingCase{"LayerIndexB", L"catSetRig $Bob #layerIndexB 1", L"catSetRig rig #layerIndexB 2",
                         L"catGetRig $Bob #layerIndexB", L"1", L"2", 2},
        LayerSettingCase{"LayerCount", L"catAddLayer $Bob \"Extra\" #Absolute", L"catAddLayer rig \"More\" #Absolute",
                         L"catGetLayer $Bob 3 #name", L"\"Extra\"", L"\"More\"", 3},
        LayerSettingCase{"Enabled", L"catSetLayer $Bob 1 #enabled false", L"catSetLayer rig 1 #enabled false",
                         L"catGetLayer $Bob 1 #enabled", L"false", L"false", 2},
        LayerSettingCase{"ColourRed", L"catSetLayer $Bob 1 #colour [0.5,0.25,0.25]",
                         L"catSetLayer rig 1 #colour [0.75,0.25,0.25]", L"(catGetLayer $Bob 1 #colour).r", L"0.5",
                         L"0.75", 2},
        LayerSettingCase{"ColourGreen", L"catSetLayer $Bob 1 #colour [0.25,0.5,0.25]",
                         L"catSetLayer rig 1 #colour [0.25,0.75,0.25]", L"(catGetLayer $Bob 1 #colour).g", L"0.5",
                         L"0.75", 2},
        LayerSettingCase{"ColourBlue", L"catSetLayer $Bob 1 #colour [0.25,0.25,0.5]",
                         L"catSetLayer rig 1 #colour [0.25,0.25,0.75]", L"(catGetLayer $Bob 1 #colour).b", L"0.5",
                         L"0.75", 2},
        LayerSettingCase{"Name", L"catSetLayer $Bob 1 #name \"Mine\"", L"catSetLayer rig 1 #name \"Theirs\"",
                         L"catGetLayer $Bob 1 #name", L"\"Mine\"", L"\"Theirs\"", 2},
        LayerSettingCase{"RemoveDisp", L"catSetLayer $Bob 1 #removeDisp true", L"catSetLayer rig 1 #removeDisp true",
                         L"catGetLayer $Bob 1 #removeDisp", L"true", L"true", 2},
        LayerSettingCase{"TransformNodeOn", L"catSetLayer $Bob 1 #transformNodeOn true",
                         L"catSetLayer rig 1 #transformNodeOn true", L"catGetLayer $Bob 1 #transformNodeOn", L"true",
                         L"true", 2},
        LayerSettingCase{"SubLayers", L"catAddSubLayer $Bob 2", L"catAddSubLayer rig 2\ncatAddSubLayer rig 2",
                         L"catGetLayer $Bob 2 #subLayers", L"2", L"3", 2},
        LayerSettingCase{"WalkMode", L"catSetLayer $Bob 2 #walkMode 2", L"catSetLayer rig 2 #walkMode 3",
                         L"catGetLayer $Bob 2 #walkMode", L"2", L"3", 2},
        LayerSettingCase{"PathNode", L"userPath = dummy name:\"UserPath\"\ncatSetLayer $Bob 2 #pathNode userPath",
                         L"catSetLayer rig 2 #pathNode masterPath", L"(catGetLayer $Bob 2 #pathNode).name",
                         L"\"UserPath\"", L"\"MasterPath\"", 2},
        LayerSettingCase{"UnweldedLeaf", L"catSetWelded $Bob 2 #(\"Legs\",\"Motion\",\"Lift\") 0",
                         L"catSetWelded rig 2 #(\"Pelvis\",\"Motion\",\"Lift\") 0",
                         L"(catGetWelded $Bob 2 #(\"Legs\",\"Motion\",\"Lift\")) * 10 + "
                         L"(catGetWelded $Bob 2 #(\"Pelvis\",\"Motion\",\"Lift\"))",
                         L"1", L"10", 2},
        LayerSettingCase{"StepMasks", L"catSetLayer $Bob 2 #stepMasks true", L"catSetLayer rig 2 #stepMasks true",
                         L"catGetLayer $Bob 2 #stepMasks", L"true", L"true", 2}),
    [](const ::testing::TestParamInfo<LayerSettingCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class CATNoLayersReloadTest : public cattest::CATRigScene {};

// A rig without layers, on both sides, has unchanged layers: the user's
// other change of the rig comes back, and the master's first layer with it.
TEST_F(CATNoLayersReloadTest, MastersFirstLayerIsTakenBesideTheUsersRigChange) {
  SaveMaster();
  Reference();
  Run(L"catSetRig $Bob #CATUnits 2.5\n");
  Run(WStr(L"r2 = catRig name:\"Bob\"\ncatAddLayer r2 \"First\" #RelativeLocal\nsaveNodes (catRigNodes r2) \"") + master_ +
      L"\"\ndelete (catRigNodes r2)\n");

  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(L"catLayerCount $Bob").i, 1);
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #name").GetText(), WStr(L"First"));
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #type").GetText(), WStr(L"Relative Local"));
  EXPECT_FLOAT_EQ(Run(L"catGetRig $Bob #CATUnits").f, 2.5f);
}

}  // namespace
