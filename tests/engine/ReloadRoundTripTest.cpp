// The whole round trip from a script, as a user makes it: reference a
// master file, edit the referenced content, let the master change, reload.
#include <gtest/gtest.h>

#include "MaxScript.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "tests/model/ModelTestScene.h"

namespace {

class ReloadRoundTripTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  static int Count(const MCHAR* name) {
    int n = 0;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      n += WStr(node->GetName()) == WStr(name) ? 1 : 0;
    return n;
  }
};

TEST_F(ReloadRoundTripTest, UsersEditsComeBackWithTheMastersChanges) {
  const WStr master = FilePath("master.max");
  Run(WStr(L"master = \"") + master + L"\"\n" +
      L"red = standardMaterial name:\"Red\"\n"
      L"crate = box name:\"Crate\" pos:[10,0,0] material:red height:10\n"
      L"lid = box name:\"Lid\" pos:[10,0,10] parent:crate height:2\n"
      L"lamp = box name:\"Lamp\" pos:[0,-40,60]\n"
      L"saveMaxFile master\n"
      L"resetMaxFile #noPrompt\n");
  // The reference, and the user's edits of its content.
  Run(WStr(L"ref = Vantorel.AddVantorel \"") + master + L"\"\n" +
      L"$Crate.name = \"MyCrate\"\n"
      L"$Lid.isHidden = true\n"
      L"$Lamp.material = standardMaterial name:\"Blue\"\n");
  ASSERT_EQ(Count(L"MyCrate"), 1);
  // The master's author makes a new version: the crate is taller, a shelf
  // is added.
  Run(WStr(L"crate2 = box name:\"Crate\" pos:[10,0,0] material:(standardMaterial name:\"Red\") height:30\n") +
      L"lid2 = box name:\"Lid\" pos:[10,0,10] parent:crate2 height:2\n"
      L"lamp2 = box name:\"Lamp\" pos:[0,-40,60]\n"
      L"shelf = box name:\"Shelf\" pos:[-20,0,0]\n"
      L"saveNodes #(crate2, lid2, lamp2, shelf) master\n"
      L"delete #(crate2, lid2, lamp2, shelf)\n");

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  // The user's edits are back.
  EXPECT_EQ(Count(L"MyCrate"), 1);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Run(L"$Lid.isHidden").i, TRUE);
  EXPECT_EQ(Run(L"$Lamp.material.name").GetText(), WStr(L"Blue"));
  // The master's changes show, nothing twice.
  EXPECT_FLOAT_EQ(Run(L"$MyCrate.height").f, 30.0f);
  EXPECT_EQ(Count(L"Shelf"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Run(L"$Lid.parent.name").GetText(), WStr(L"MyCrate"));
  EXPECT_EQ(Run(L"ref.NumRefNodes()").i, 4);
  EXPECT_FALSE(IsInOperation());
}

TEST_F(ReloadRoundTripTest, NamePrefixShowsOnReferencedNamesAndTheUsersRenames) {
  const WStr master = FilePath("master.max");
  Run(WStr(L"a = box name:\"Crate\"\nb = box name:\"Shelf\"\nsaveMaxFile \"") + master +
      L"\"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"ref = Vantorel.AddVantorel \"") + master + L"\"\n");
  ASSERT_EQ(Count(L"Crate"), 1);
  Run(L"$Shelf.name = \"MyShelf\"");
  Run(L"ref.UseNamePrefix = true");
  // Referenced names carry the helper's name, the user's rename too; a
  // reload keeps both.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Count(L"master_Crate"), 1) << pass;
    EXPECT_EQ(Count(L"master_MyShelf"), 1) << pass;
    EXPECT_EQ(Count(L"Crate") + Count(L"MyShelf"), 0) << pass;
    if (pass == 0) {
      EXPECT_EQ(Run(L"ref.Reload()").i, 1);
    }
  }
  Run(L"ref.UseNamePrefix = false");
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"MyShelf"), 1);
}

// Inside an operation a rename is the plug-in's own: the record keeps no
// override, and a reload brings the file's name.
TEST_F(ReloadRoundTripTest, RenameDuringAnOperationIsNotTheUsers) {
  const WStr master = FilePath("master.max");
  Run(WStr(L"a = box name:\"Crate\"\nsaveMaxFile \"") + master + L"\"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"ref = Vantorel.AddVantorel \"") + master + L"\"\n");
  {
    OperationPhaseScope phase(VT_PHASE_LOAD);
    Run(L"$Crate.name = \"Other\"");
  }
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Other"), 0);
}

}  // namespace
