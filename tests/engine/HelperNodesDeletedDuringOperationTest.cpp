// A user's script callback on a host notification that an operation sends
// deletes the reference helper nodes (or referenced nodes) while the
// operation runs. The host deletes them at once; the operation finds what
// it works on again after each call out, stops where its ground is gone,
// closes its bracket, and nothing reads what the deletion freed.
#include <gtest/gtest.h>

#include <string>

#include "core/OperationState.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// What the user's callback runs: the helper nodes are found as a user finds
// them, through the global interface, and deleted with the host's delete.
constexpr const MCHAR* kDeleteHelperNodes = L"if Vantorel.NumVantorel() > 0 do delete (Vantorel.GetAllVantorel())";

struct DeletionCase {
  const char* name;
  // The notification's name for callbacks.addScript.
  const MCHAR* notification;
  // Run before the callback is registered, on a scene that holds the
  // reference "ref" to masterFile; sceneFile is a path to save to.
  const MCHAR* setup;
  const MCHAR* operation;
  // What the callback runs each time the notification is sent (not while
  // it runs already: its own deletions send notifications too).
  const MCHAR* body;
  // Whether a reference is left once the operation ended.
  bool referenceStays;
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

class HelperNodesDeletedDuringOperationTest : public enginetest::SceneScriptFixture,
                                              public ::testing::WithParamInterface<DeletionCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = FilePath("master.max");
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile " + Quoted(master) +
        L"\nresetMaxFile #noPrompt\nmasterFile = " + Quoted(master) + L"\nsceneFile = " +
        Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel masterFile\n");
  }
};

TEST_P(HelperNodesDeletedDuringOperationTest, OperationEndsWithoutReadingWhatWasDeleted) {
  const DeletionCase& c = GetParam();
  if (c.setup) Run(WStr(c.setup));
  Run(L"userBusy = false\ncallbacks.addScript #" + WStr(c.notification) +
      L" \"if not userBusy do (userBusy = true; " + WStr(c.body) + L"; userBusy = false)\" id:#userDeletes");

  Run(WStr(c.operation));

  Run(L"callbacks.removeScripts id:#userDeletes");
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  if (c.referenceStays) {
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
    EXPECT_EQ(Count(L"MyCrate"), 1);
    EXPECT_EQ(Count(L"Lid"), 0);
  } else {
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
    // Nothing of the reference stays behind as plain nodes.
    EXPECT_EQ(Count(L"Crate") + Count(L"MyCrate"), 0);
    EXPECT_EQ(Count(L"Lid"), 0);
  }
  // The scene saves and opens again.
  Run(L"saveMaxFile sceneFile\nresetMaxFile #noPrompt\nloadMaxFile sceneFile");
  EXPECT_FALSE(IsInOperation());
}

const DeletionCase kDeletionCases[] = {
    {"AddSetsUpTheHelperNode", L"nodeDisplayPropertiesChanged", nullptr, L"Vantorel.AddVantorel masterFile",
     kDeleteHelperNodes, false},
    {"ReloadPutsTheNameBack", L"nodeNameSet", L"$Crate.name = \"MyCrate\"", L"ref.Reload()", kDeleteHelperNodes,
     false},
    {"ReloadVantorelPutsTheNameBack", L"nodeNameSet", L"$Crate.name = \"MyCrate\"",
     L"Vantorel.ReloadVantorel #(1)", kDeleteHelperNodes, false},
    {"DuplicatePutsTheNameBack", L"nodeNameSet", L"$Crate.name = \"MyCrate\"", L"Vantorel.DuplicateVantorel #(1)",
     kDeleteHelperNodes, false},
    {"OpenReloadsAndPutsTheNameBack", L"nodeNameSet",
     L"$Crate.name = \"MyCrate\"\nsaveMaxFile sceneFile\nresetMaxFile #noPrompt", L"loadMaxFile sceneFile",
     kDeleteHelperNodes, false},
    {"MergeSceneReloadsAndPutsTheNameBack", L"nodeNameSet",
     L"$Crate.name = \"MyCrate\"\nsaveMaxFile sceneFile\nresetMaxFile #noPrompt", L"mergeMaxFile sceneFile",
     kDeleteHelperNodes, false},
    // The referenced node whose record is being walked goes, the reference
    // stays.
    {"ReloadPutsTheNameBackDeletingAReferencedNode", L"nodeNameSet", L"$Crate.name = \"MyCrate\"", L"ref.Reload()",
     L"if $Lid != undefined do delete $Lid", true},
    {"SaveMakesItsTemporaryNode", L"sceneNodeAdded", nullptr, L"saveMaxFile sceneFile", kDeleteHelperNodes, false},
    {"OpenLinksAKeptReferencesNodes", L"nodeLinked",
     L"$Lid.parent = $Crate\nref.PersistRef = true\nref.ReloadIfChanged = false\nsaveMaxFile sceneFile\n"
     L"resetMaxFile #noPrompt",
     L"loadMaxFile sceneFile", kDeleteHelperNodes, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, HelperNodesDeletedDuringOperationTest, ::testing::ValuesIn(kDeletionCases),
                         [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

}  // namespace
