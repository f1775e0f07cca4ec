// The weight of a referenced rig's layer beside another change of the
// rig's layers: the weight is the layer block's own setting, the added
// layer makes the layers the user's, and the reload re-creates the layers.
// Both edits come back, whichever the rig's records were made in.
#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

struct WeightCase {
  const char* name;
  const wchar_t* between;  // run between the weight and the added layer
};
void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class CATLayerWeightReloadTest : public cattest::CATRigScene, public ::testing::WithParamInterface<WeightCase> {
 protected:
  void ExpectBoth() {
    EXPECT_EQ(Run(L"catLayerCount $Bob").i, 2);
    EXPECT_EQ(Run(L"catGetLayer $Bob 2 #name").GetText(), WStr(L"Mine"));
    EXPECT_FLOAT_EQ(Run(L"catGetLayer $Bob 1 #weight").f, 0.5f);
  }
};

TEST_P(CATLayerWeightReloadTest, WeightAndAddedLayerBothComeBack) {
  Run(WStr(L"rig = catRig name:\"Bob\"\ncatAddLayer rig \"Base\" #Absolute\nsaveMaxFile \"") + master_ +
      L"\"\nresetMaxFile #noPrompt\n");
  Reference();
  Run(L"catSetLayer $Bob 1 #weight 0.5\n");
  Run(GetParam().between);
  Run(L"catAddLayer $Bob \"Mine\" #Absolute\n");

  for (const MCHAR* step : {L"ref.Reload()", L"ref.Reload()", L"ref.Unload()\nref.Reload()"}) {
    SCOPED_TRACE(WStr(step).ToUTF8());
    Run(step);
    ExpectBoth();
  }
  const WStr scene = FilePath("scene.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
  ExpectBoth();
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  ExpectBoth();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CATLayerWeightReloadTest,
    ::testing::Values(WeightCase{"SameSession", L""},
                      // The reload keeps the weight's record and makes the
                      // rig's record anew after it.
                      WeightCase{"ReloadBetween", L"ref.Reload()"},
                      WeightCase{"UnloadBetween", L"ref.Unload()\nref.Reload()"}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.name); });

}  // namespace
