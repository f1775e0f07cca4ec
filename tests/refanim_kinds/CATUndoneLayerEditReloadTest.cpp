// An undone edit of a referenced CAT rig's layer leaves the reference
// loadable: the reload that follows the undo rebuilds the rig's records and
// brings back the master's layer setting, whether the node the edit chose
// came from the master or is the user's own.
#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

struct UndonePathNodeCase {
  const char* name;
  const wchar_t* make;      // what the user makes before the edit
  const wchar_t* pathNode;  // the node the edit chooses
};
void PrintTo(const UndonePathNodeCase& c, std::ostream* os) { *os << c.name; }

class CATUndoneLayerEditReloadTest : public cattest::CATRigScene,
                                     public ::testing::WithParamInterface<UndonePathNodeCase> {};

TEST_P(CATUndoneLayerEditReloadTest, ReloadAfterUndonePathNodeChoiceKeepsTheMastersLayer) {
  Run(WStr(L"r = catRig name:\"Bob\"\ncatAddLayer r \"Walk\" #CATMotion\ndummy name:\"PathD\"\nsaveMaxFile \"") +
      master_ + L"\"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"h = (Vantorel.AddVantorel \"") + master_ + L"\").VantorelHelper\n");
  Run(GetParam().make);
  Run(WStr(L"undo on (catSetLayer $Bob 1 #pathNode $") + GetParam().pathNode + L")\n");
  ASSERT_EQ(Run(L"(catGetLayer $Bob 1 #pathNode).name").GetText(), WStr(GetParam().pathNode));
  Run(L"actionMan.executeAction 0 \"40015\"\n");
  ASSERT_EQ(Run(L"catGetLayer $Bob 1 #pathNode == undefined").i, TRUE);

  EXPECT_EQ(Run(L"h.Reload()").i, 1);
  EXPECT_EQ(Run(L"catLayerCount $Bob").i, 1);
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #name").GetText(), WStr(L"Walk"));
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #pathNode == undefined").i, TRUE);
  EXPECT_EQ(Count(L"PathD"), 1);
  EXPECT_EQ(Count(GetParam().pathNode), 1);
  // Once more: the reload left records a second one can walk.
  EXPECT_EQ(Run(L"h.Reload()").i, 1);
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #pathNode == undefined").i, TRUE);
}

INSTANTIATE_TEST_SUITE_P(
    PathNodes, CATUndoneLayerEditReloadTest,
    ::testing::Values(UndonePathNodeCase{"referenced", L"", L"PathD"},
                      UndonePathNodeCase{"users_own", L"dummy name:\"MyPath\"", L"MyPath"}),
    [](const ::testing::TestParamInfo<UndonePathNodeCase>& info) { return std::string(info.param.name); });

}  // namespace
