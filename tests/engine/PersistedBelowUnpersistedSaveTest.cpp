// A node of a persisted reference that the user linked below a node of a
// reference that is not persisted, with the reference's own nodes and one
// of the user's below it: the save writes them all, an open shows the
// links the user made, and so does a reload.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

class PersistedBelowUnpersistedSaveTest : public enginetest::SceneScriptFixture {
 protected:
  static std::string Links() {
    return Run(L"fn P o = (if o == undefined then \"gone\" else if o.parent == undefined then \"-\" else o.parent.name)\n"
               L"(P $Mine) + \" \" + (P (N \"Kept\" \"Top\")) + \" \" + (P (N \"Kept\" \"Lamp\"))")
        .GetText()
        .ToUTF8();
  }
};

TEST_F(PersistedBelowUnpersistedSaveTest, UsersNodeBelowThePersistedNodesSurvivesAnOpen) {
  const WStr kept = SaveScene("kept.max", L"box name:\"Top\"\nomniLight name:\"Lamp\" pos:[0,0,50]");
  const WStr left = SaveScene("left.max", L"box name:\"Post\" pos:[40,0,0]");
  const WStr scene = FilePath("scene.max");
  Run(L"fn N hn nm = (local res = undefined; for h in Vantorel.GetAllVantorel() do if h.name == hn do "
      L"for o in h.GetNodes() do if o.name == nm do res = o; res)\n"
      L"a = Vantorel.AddVantorel " + Quoted(kept) + L"\na.name = \"Kept\"\na.PersistRef = true\n"
      L"b = Vantorel.AddVantorel " + Quoted(left) + L"\nb.name = \"Left\"\n"
      L"box name:\"Mine\" pos:[5,5,5] parent:(N \"Kept\" \"Top\")\n"
      L"(N \"Kept\" \"Lamp\").parent = (N \"Left\" \"Post\")\n(N \"Kept\" \"Top\").parent = (N \"Kept\" \"Lamp\")");
  ASSERT_EQ(Links(), "Top Lamp Post");
  Run(L"saveMaxFile " + Quoted(scene));
  EXPECT_EQ(Links(), "Top Lamp Post") << "after the save";
  Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  EXPECT_EQ(Links(), "Top Lamp Post") << "after an open";
  Run(L"for h in Vantorel.GetAllVantorel() do h.Reload()");
  EXPECT_EQ(Links(), "Top Lamp Post") << "after a reload";
}

}  // namespace
