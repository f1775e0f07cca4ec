// A layer of the scene that, in the master, holds only nodes the user
// deleted from the reference does not become the reference's layer at a
// load: no prefixed copy of it appears, now or when the prefix is switched
// on later, and the scene gives the same layers whether the reload ran
// before or after a save and open (a layer the merge brings for such nodes
// alone is deleted in the same way).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct DeletedNodeLayerCase {
  const char* label;
  const wchar_t* deletion;     // the user's step on the referenced node L
  const wchar_t* beforeLoad;   // prefix switch before the reload
  const wchar_t* afterLoad;    // steps after the reload
  bool prefixedLayerExpected;  // whether a layer "master_Mine" is there
};

void PrintTo(const DeletedNodeLayerCase& c, std::ostream* out) { *out << c.label; }

class DeletedNodeLayerTest : public enginetest::SceneScriptFixture,
                             public ::testing::WithParamInterface<DeletedNodeLayerCase> {
 protected:
  static bool HasLayer(const wchar_t* name) {
    return Run(WStr(L"(LayerManager.getLayerFromName \"") + name + L"\") != undefined").i != 0;
  }
};

TEST_P(DeletedNodeLayerTest, ALayerOnlyForDeletedNodesIsNotTheReferences) {
  const DeletedNodeLayerCase& c = GetParam();
  // The master first has L on layer "0"; its next version puts L on "Mine".
  Run(WStr(L"box name:\"A\" layer:\"Walls\"\nbox name:\"L\"\nsaveMaxFile ") + Quoted(FilePath("master.max")) +
      L"\n$L.layer = \"Mine\"\nsaveMaxFile " + Quoted(FilePath("next.max")) + L"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"scene = ") + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " +
      Quoted(FilePath("master.max")) + L"\nfn L = (local res = undefined; for o in hn.GetNodes() do " +
      L"if o.name == \"L\" or o.name == \"master_L\" do res = o; res)\n" + c.deletion +
      // The user's own node makes layer "Mine" a layer the scene has.
      L"\nbox name:\"U\" layer:\"Mine\"\ndeleteFile " + Quoted(FilePath("master.max")) + L"\nrenameFile " +
      Quoted(FilePath("next.max")) + L" " + Quoted(FilePath("master.max")) + L"\n" + c.beforeLoad +
      L"\nVantorel.ReloadVantorel #(1)\n" + c.afterLoad);
  EXPECT_EQ(HasLayer(L"master_Mine"), c.prefixedLayerExpected);
  EXPECT_EQ(Run(L"$U.layer").GetText(), WStr(L"Mine"));
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\nVantorel.ReloadVantorel #(1)");
  EXPECT_EQ(HasLayer(L"master_Mine"), c.prefixedLayerExpected) << "after the save and open";
}

INSTANTIATE_TEST_SUITE_P(
    Variants, DeletedNodeLayerTest,
    ::testing::Values(
        DeletedNodeLayerCase{"deleted_prefix_on_at_load", L"delete (L())", L"hn.UseNamePrefix = true", L"", false},
        DeletedNodeLayerCase{"deleted_prefix_on_after_load", L"delete (L())", L"", L"hn.UseNamePrefix = true",
                             false},
        // The node kept: the layer serves the reference, its nodes go to
        // the prefixed layer.
        DeletedNodeLayerCase{"kept_prefix_on_at_load", L"", L"hn.UseNamePrefix = true", L"", true}),
    [](const ::testing::TestParamInfo<DeletedNodeLayerCase>& info) { return std::string(info.param.label); });

}  // namespace
