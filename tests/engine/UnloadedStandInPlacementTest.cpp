// Referenced nodes that something outside the reference depends on stay in
// the scene as stand-ins while the reference is unloaded, at the place the
// nodes had. A stand-in below another one (both kept) stands where its node
// stood, not shifted by its parent's offset, so the user's nodes that follow
// it (constrained to it) do not move while the reference is out.
#include <gtest/gtest.h>

#include "tests/engine/SceneScriptFixture.h"

namespace {

class UnloadedStandInPlacementTest : public enginetest::SceneScriptFixture {};

TEST_F(UnloadedStandInPlacementTest, StandInsAndTheirFollowersStayWhereTheyWere) {
  const WStr master =
      SaveScene("master.max", L"box name:\"Lid\" pos:[0,10,0] parent:(box name:\"Crate\" pos:[10,0,0])");
  // Each user's node follows one of the two referenced nodes.
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nfor f in #(#(\"OnLid\", $Lid), #(\"OnCrate\", $Crate)) do (\n"
      L"  b = box name:f[1]\n  c = position_constraint()\n  b.controller.position = c\n  c.appendTarget f[2] 100)");
  ASSERT_EQ(Placement(L"OnLid"), "root [0,10,0]");
  ASSERT_EQ(Placement(L"OnCrate"), "root [10,0,0]");
  Run(L"ref.Unload()");
  EXPECT_EQ(Placement(L"Crate"), "root [10,0,0]");
  EXPECT_EQ(Placement(L"Lid"), "Crate [0,10,0]");
  EXPECT_EQ(Placement(L"OnLid"), "root [0,10,0]");
  EXPECT_EQ(Placement(L"OnCrate"), "root [10,0,0]");
  Run(L"ref.Reload()");
  EXPECT_EQ(Placement(L"Lid"), "Crate [0,10,0]");
  EXPECT_EQ(Placement(L"OnLid"), "root [0,10,0]");
}

// The stand-in below comes first in the reference's records, and its
// parent's own parent (nothing depends on it) is deleted, which moves that
// parent before its stand-in puts it back: the stand-in below still stands
// where its node stood.
TEST_F(UnloadedStandInPlacementTest, StandInBelowOneWhoseParentIsDeleted) {
  const WStr master = SaveScene("master.max", L"box name:\"Knob\" pos:[3,3,3]\n"
                                              L"box name:\"Lid\" pos:[0,10,0] parent:(box name:\"Crate\" pos:[10,0,0])");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) +
      L"\n$Knob.parent = $Lid\nfor f in #(#(\"OnKnob\", $Knob), #(\"OnLid\", $Lid)) do (\n"
      L"  b = box name:f[1]\n  c = position_constraint()\n  b.controller.position = c\n  c.appendTarget f[2] 100)");
  ASSERT_EQ(Placement(L"OnKnob"), "root [3,3,3]");
  Run(L"ref.Unload()");
  EXPECT_EQ(Placement(L"Lid"), "root [0,10,0]");
  EXPECT_EQ(Placement(L"Knob"), "Lid [3,3,3]");
  EXPECT_EQ(Placement(L"OnKnob"), "root [3,3,3]");
  EXPECT_EQ(Placement(L"OnLid"), "root [0,10,0]");
}

}  // namespace
