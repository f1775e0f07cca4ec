// A reference kept in the scene file holds a node that a light leaves out.
// The file then renames the node, and the scene is opened again (the kept
// reference reloads on open). Whether the old node stays, as a stand-in for
// what still lists it, depends on whose light lists it: a light of the same
// file is the reference's own and goes with it, so the old node must not
// outlive the reload; the user's own light, a light of another reference
// the user changed, or the user's change of the file's light is outside
// what the file has, and keeps it.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct ListingLight {
  const char* name;
  const MCHAR* master;   // the referenced file's content
  const MCHAR* renamed;  // the same file after it renamed the node
  const MCHAR* edit;     // the user's edit in the scene before the save
  int oldNodesAfter;     // nodes "Crate" in the scene after the reopen
  const char* listed;    // the light's list after the reopen
};

void PrintTo(const ListingLight& c, std::ostream* os) { *os << c.name; }

const MCHAR* const kFileLightOverCrate =
    L"c = box name:\"Crate\"\n(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #(c)";
const MCHAR* const kFileLightOverCrate2 =
    L"c = box name:\"Crate2\"\n(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #(c)";
// The file's light leaves out a second node, which the file keeps.
const MCHAR* const kFileLightOverCrateAndLid =
    L"c = box name:\"Crate\"\nd = box name:\"Lid\" pos:[0,30,0]\n"
    L"(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #(c, d)";
const MCHAR* const kFileLightOverCrate2AndLid =
    L"c = box name:\"Crate2\"\nd = box name:\"Lid\" pos:[0,30,0]\n"
    L"(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #(c, d)";
const MCHAR* const kFileLightOverLid =
    L"box name:\"Crate\"\nd = box name:\"Lid\" pos:[0,30,0]\n(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #(d)";
const MCHAR* const kFileLightOverLidRenamed =
    L"box name:\"Crate2\"\nd = box name:\"Lid\" pos:[0,30,0]\n(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = "
    L"#(d)";

const ListingLight kListingLights[] = {
    {"LightOfTheSameFile", kFileLightOverCrate, kFileLightOverCrate2, L"", 0, "#($Crate2)"},
    {"LightOfTheSameFileOverTwoNodes", kFileLightOverCrateAndLid, kFileLightOverCrate2AndLid, L"", 0,
     "#($Crate2, $Lid)"},
    {"UsersOwnLight", L"box name:\"Crate\"", L"box name:\"Crate2\"",
     L"(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #($Crate)", 1, "#($Crate)"},
    {"LightOfAnotherReference", L"box name:\"Crate\"", L"box name:\"Crate2\"",
     L"(Vantorel.AddVantorel lights).PersistRef = true\n$Lamp.excludeList = #($Crate)", 1, "#($Crate)"},
    {"UsersEditOfTheFilesLight", kFileLightOverLid, kFileLightOverLidRenamed, L"$Lamp.excludeList = #($Lid, $Crate)", 1,
     "#($Lid, $Crate)"},
};

class KeptReferenceExcludedNodeTest : public enginetest::SceneScriptFixture,
                                      public ::testing::WithParamInterface<ListingLight> {};

TEST_P(KeptReferenceExcludedNodeTest, TheOldNodeStaysOnlyForALightOutsideTheReference) {
  const ListingLight& c = GetParam();
  const WStr lights = SaveScene("lights.max", L"omniLight name:\"Lamp\" pos:[0,0,50]");
  const WStr master = SaveScene("master.max", c.master);
  Run(L"lights = " + Quoted(lights) + L"\nscene = " + Quoted(FilePath("scene.max")) + L"\n(Vantorel.AddVantorel " +
      Quoted(master) + L").PersistRef = true\n" + c.edit + L"\nsaveMaxFile scene\nresetMaxFile #noPrompt");
  SaveScene("master.max", c.renamed);

  Run(L"loadMaxFile scene");
  EXPECT_EQ(Count(L"Crate2"), 1);
  EXPECT_EQ(Count(L"Crate"), c.oldNodesAfter);
  // The file's list names the node of the new name; the user's list keeps
  // the old node.
  EXPECT_EQ(Run(L"$Lamp.excludeList as string").GetText().ToUTF8(), c.listed);

  // Another reload and another round trip through the file change nothing.
  Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(Count(L"Crate"), c.oldNodesAfter);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Count(L"Crate2"), 1);
  EXPECT_EQ(Count(L"Crate"), c.oldNodesAfter);
}

INSTANTIATE_TEST_SUITE_P(WhoseLight, KeptReferenceExcludedNodeTest, ::testing::ValuesIn(kListingLights),
                         [](const ::testing::TestParamInfo<ListingLight>& info) {
                           return std::string(info.param.name);
                         });

// Without the reference kept in the scene the same holds for a reload
// after the file changed: the file's light leaves out two nodes, and the
// node's old node must not stay because the record of the other node
// notes the light too. The file renames the second node: the records
// note the light in their order, so only the second one finds the first's
// note.
class FilesLightReloadTest : public enginetest::SceneScriptFixture {};

TEST_F(FilesLightReloadTest, AReloadKeepsNoOldNodeForTheFilesOwnLight) {
  const WStr master = SaveScene("master.max", kFileLightOverCrateAndLid);
  const WStr renamed = SaveScene("renamed.max",
                                 L"c = box name:\"Crate\"\nd = box name:\"Lid2\" pos:[0,30,0]\n"
                                 L"(omniLight name:\"Lamp\" pos:[0,0,50]).excludeList = #(c, d)");
  Run(L"Vantorel.AddVantorel " + Quoted(master));
  Run(L"deleteFile " + Quoted(master) + L"\nrenameFile " + Quoted(renamed) + L" " + Quoted(master));
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Count(L"Lid"), 0);
  EXPECT_EQ(Count(L"Lid2"), 1);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Run(L"$Lamp.excludeList as string").GetText().ToUTF8(), "#($Crate, $Lid2)");
}

}  // namespace
