// A node the user put on a layer stays there whatever happens to the
// reference's own layers at a load: the name prefix switched on, the helper
// renamed, a referenced layer renamed, the scene saved and opened. The nodes
// that still follow the file's layer go with it to its new name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct LayerOverrideCase {
  const char* label;
  const wchar_t* edits;      // the user's steps after referencing the master
  const wchar_t* moved;      // the node the user put on a layer
  const wchar_t* userLayer;  // where the user put it
  const wchar_t* follower;   // its neighbour on the file's layer
  const wchar_t* fileLayer;  // the layer the neighbour ends on
};

void PrintTo(const LayerOverrideCase& c, std::ostream* out) { *out << c.label; }

class LayerOverrideReloadTest : public enginetest::SceneScriptFixture,
                                public ::testing::WithParamInterface<LayerOverrideCase> {
 protected:
  static std::string LayerOf(const wchar_t* node) { return Run(WStr(L"$") + node + L".layer").GetText().ToUTF8(); }
};

TEST_P(LayerOverrideReloadTest, TheUsersLayerSurvivesTheRenameOfTheReferencesLayers) {
  const LayerOverrideCase& c = GetParam();
  // The master: A and C on Walls, B on Roof; its helper node is "master".
  Run(WStr(L"box name:\"A\" layer:\"Walls\"\nbox name:\"C\" layer:\"Walls\"\nbox name:\"B\" layer:\"Roof\"\n") +
      L"saveMaxFile " + Quoted(FilePath("master.max")) + L"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"scene = ") + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " +
      Quoted(FilePath("master.max")) + L"\nh = hn.baseObject.VantorelHelper\n");
  Run(c.edits);
  for (int reload = 0; reload < 2; ++reload) {
    EXPECT_EQ(LayerOf(c.moved), WStr(c.userLayer).ToUTF8()) << c.label << " reload " << reload;
    EXPECT_EQ(LayerOf(c.follower), WStr(c.fileLayer).ToUTF8()) << c.label << " reload " << reload;
    Run(L"Vantorel.ReloadVantorel #(1)");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, LayerOverrideReloadTest,
    ::testing::Values(
        LayerOverrideCase{"prefix_on_then_reload", L"hn.UseNamePrefix = true\n$master_A.layer = \"Mine\"\nh.Reload()",
                          L"master_A", L"Mine", L"master_C", L"master_Walls"},
        LayerOverrideCase{"moved_to_another_referenced_layer",
                          L"hn.UseNamePrefix = true\n$master_A.layer = \"master_Roof\"\nh.Reload()", L"master_A",
                          L"master_Roof", L"master_C", L"master_Walls"},
        LayerOverrideCase{"prefix_on_after_the_move", L"$A.layer = \"Roof\"\nhn.UseNamePrefix = true\nh.Reload()",
                          L"master_A", L"master_Roof", L"master_C", L"master_Walls"},
        LayerOverrideCase{
            "referenced_layer_renamed_prefix_off",
            L"$A.layer = \"Mine\"\n(LayerManager.getLayerFromName \"Walls\").name = \"Facade\"\nh.Reload()", L"A",
            L"Mine", L"C", L"Facade"},
        LayerOverrideCase{"helper_node_renamed",
                          L"hn.UseNamePrefix = true\n$master_A.layer = \"Mine\"\nhn.name = \"house\"\nh.Reload()",
                          L"house_A", L"Mine", L"house_C", L"house_Walls"},
        // A layer of the user's with the file layer's name: the merge puts
        // the file's nodes on it, and only the node that follows the file's
        // layer goes on to the prefixed one.
        LayerOverrideCase{"users_layer_of_the_files_name",
                          L"hn.UseNamePrefix = true\nbox name:\"U\" layer:\"Walls\"\n$master_A.layer = \"Walls\"\n"
                          L"h.Reload()",
                          L"master_A", L"Walls", L"master_C", L"master_Walls"},
        LayerOverrideCase{"saved_and_opened",
                          L"hn.UseNamePrefix = true\n$master_A.layer = \"Mine\"\nsaveMaxFile scene\n"
                          L"resetMaxFile #noPrompt\nloadMaxFile scene",
                          L"master_A", L"Mine", L"master_C", L"master_Walls"}),
    [](const ::testing::TestParamInfo<LayerOverrideCase>& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// The user's layer deleted while the reference is unloaded: the load finds
// the node a layer of that name the user made since, or brings the
// recorded layer back; either way the node ends on a scene layer of the
// name the user gave, and stays there through a save, an open and a
// second reload.
struct DeletedLayerCase {
  const char* label;
  const wchar_t* afterDelete;  // the user's steps between the delete and the load
  bool newLayerTakesThePlace;  // the node ends on the layer the user made anew
};

void PrintTo(const DeletedLayerCase& c, std::ostream* out) { *out << c.label; }

class DeletedUserLayerReloadTest : public enginetest::SceneScriptFixture,
                                   public ::testing::WithParamInterface<DeletedLayerCase> {};

TEST_P(DeletedUserLayerReloadTest, TheNodeEndsOnALayerOfTheRecordedName) {
  const DeletedLayerCase& c = GetParam();
  Run(WStr(L"box name:\"A\" layer:\"Walls\"\nsaveMaxFile ") + Quoted(FilePath("master.max")) +
      L"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"scene = ") + Quoted(FilePath("scene.max")) + L"\nhn = Vantorel.AddVantorel " +
      Quoted(FilePath("master.max")) + L"\nh = hn.baseObject.VantorelHelper\n$A.layer = \"Mine\"\n");
  ILayer* recorded = Node(L"A")->GetLayer();
  ASSERT_GT(Run(L"h.Unload()").i, 0);
  ASSERT_EQ(Count(L"A"), 0);
  EXPECT_EQ(Run(L"LayerManager.deleteLayerByName \"Mine\"").i, TRUE);
  Run(c.afterDelete);
  ILayer* fresh = GetCOREInterface()->GetLayerManager()->GetLayer(WStr(L"Mine"));
  EXPECT_EQ(fresh != nullptr, c.newLayerTakesThePlace);

  Run(L"h.Reload()");
  ASSERT_EQ(Count(L"A"), 1);
  ILayer* now = Node(L"A")->GetLayer();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(WStr(now->GetName()), WStr(L"Mine"));
  EXPECT_EQ(now, c.newLayerTakesThePlace ? fresh : recorded);
  EXPECT_EQ(GetCOREInterface()->GetLayerManager()->GetLayer(WStr(L"Mine")), now);  // in the scene

  // The record follows the layer the node is on now: deleting the old one
  // is no longer possible behind its back, and the edit survives.
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\nVantorel.ReloadVantorel #(1)");
  EXPECT_EQ(Run(L"$A.layer").GetText().ToUTF8(), "Mine");
  EXPECT_EQ(Run(L"(LayerManager.getLayerFromName \"Mine\") != undefined").i, TRUE);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, DeletedUserLayerReloadTest,
    ::testing::Values(DeletedLayerCase{"layer_brought_back", L"", false},
                      DeletedLayerCase{"new_layer_of_that_name", L"box name:\"U\" layer:\"Mine\"", true}),
    [](const ::testing::TestParamInfo<DeletedLayerCase>& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// A layer of the user's that holds only a node of one reference, which is
// unloaded, while another reference whose file has a layer of that name
// loads: the merge files the other reference's nodes on the user's layer.
// Its name prefix switched on gives those nodes a prefixed layer, but the
// user's layer keeps its name: the unloaded reference's node comes back
// on it, and stays there through reloads, a save and an open.
class UsersLayerOfAnotherReferenceTest : public enginetest::SceneScriptFixture {};

TEST_F(UsersLayerOfAnotherReferenceTest, ThePrefixOfTheOtherReferenceLeavesTheUsersLayerItsName) {
  Run(WStr(L"box name:\"Crate\" layer:\"Shared\"\nsaveMaxFile ") + Quoted(FilePath("crates.max")) +
      L"\nresetMaxFile #noPrompt\nbox name:\"Post\"\nsaveMaxFile " + Quoted(FilePath("posts.max")) +
      L"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"scene = ") + Quoted(FilePath("scene.max")) + L"\nposts = Vantorel.AddVantorel " +
      Quoted(FilePath("posts.max")) + L"\n$Post.layer = \"Shared\"\nposts.Active = false\n" +
      L"crates = Vantorel.AddVantorel " + Quoted(FilePath("crates.max")) +
      L"\ncrates.UseNamePrefix = true\nposts.Active = true\n");
  const auto expectLayers = [](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(Count(L"Post"), 1);
    ASSERT_EQ(Count(L"crates_Crate"), 1);
    EXPECT_EQ(Run(L"$Post.layer").GetText().ToUTF8(), "Shared");
    EXPECT_EQ(Run(L"$crates_Crate.layer").GetText().ToUTF8(), "crates_Shared");
  };
  expectLayers("loaded again");
  Run(L"Vantorel.ReloadVantorel #(1, 2)");
  expectLayers("reloaded");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\nVantorel.ReloadVantorel #(1, 2)");
  expectLayers("opened and reloaded");
}

}  // namespace
