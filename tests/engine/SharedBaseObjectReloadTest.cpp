// A referenced node and a node outside its reference share one base object.
// When the object is the file's (the user instanced the referenced box),
// the outside node follows the file: a change of the master reaches it.
// When the object is the user's own (the user gave it to the referenced
// node), it is no file's to follow: a reload or a reopen must leave the
// user's node its object and values.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/SceneScriptFixture.h"

namespace {

class SharedBaseObjectReloadTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    master_ = SaveScene("master.max", L"box name:\"Crate\" height:25");
    taller_ = SaveScene("taller.max", L"box name:\"Crate\" height:40");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master_));
  }
  static float HeightOf(const MCHAR* name) { return Run(WStr(L"$") + name + L".height").f; }
  WStr master_;
  WStr taller_;
};

TEST_F(SharedBaseObjectReloadTest, TheUsersOwnObjectStaysTheUsers) {
  Run(L"mine = box name:\"Mine\" pos:[-30,0,0] height:55\nreplaceInstances $Crate.baseObject mine.baseObject");
  ASSERT_FLOAT_EQ(HeightOf(L"Crate"), 55.0f);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 55.0f);
  Run(L"$Mine.height = 60\nsaveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 60.0f);
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 60.0f);
}

// The referenced node itself took the user's object: its record keeps the
// replacement, so every later reload (and one after saving and opening
// the scene) gives the node the user's object again, still shared with the
// user's node, while the user's node keeps it and its values.
TEST_F(SharedBaseObjectReloadTest, TheReferencedNodeKeepsTheObjectTheUserGaveIt) {
  Run(L"mine = box name:\"Mine\" pos:[-30,0,0] height:55\nundo on (replaceInstances $Crate.baseObject mine.baseObject)");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 55.0f);
  Run(L"$Mine.height = 60");
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 60.0f);  // still one object
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 60.0f);
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 60.0f);
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 60.0f);
  Run(L"$Mine.height = 65");
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 65.0f);
}

// Undone, the swap leaves nothing behind: the reload gives the node the
// file's object (and a change of the master reaches it), the user's node
// keeps its own.
TEST_F(SharedBaseObjectReloadTest, AnUndoneSwapLeavesTheNodeToTheFile) {
  Run(L"mine = box name:\"Mine\" pos:[-30,0,0] height:55\nundo on (replaceInstances $Crate.baseObject mine.baseObject)");
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_FLOAT_EQ(HeightOf(L"Crate"), 25.0f);
  std::filesystem::copy_file(taller_.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 40.0f);
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 55.0f);
}

// An object of another reference given to the node is kept the same way.
TEST_F(SharedBaseObjectReloadTest, TheNodeKeepsAnotherReferencesObject) {
  // The other master is made in an empty scene; the reference is added again.
  Run(L"resetMaxFile #noPrompt");
  const WStr other = SaveScene("other.max", L"box name:\"Other\" pos:[40,0,0] height:70");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\nVantorel.AddVantorel " + Quoted(other) +
      L"\nreplaceInstances $Crate.baseObject $Other.baseObject");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 70.0f);
  EXPECT_FLOAT_EQ(HeightOf(L"Other"), 70.0f);
}

// The other master was saved from a scene that held the first reference
// (and an edit of its node): its file brings that reference's content in
// as its own, a second node of the same name. The first reference's node
// keeps the other's object through a reload of either and a reopen.
TEST_F(SharedBaseObjectReloadTest, TheNodeKeepsTheObjectOfAMasterThatHeldItsReference) {
  Run(L"$Crate.height = 33\nbox name:\"Other\" pos:[40,0,0] height:70");
  const WStr other = SaveScene("holder.max", L"");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\nholder = Vantorel.AddVantorel " + Quoted(other) +
      L"\nundo on (replaceInstances (ref.GetNodes())[1].baseObject $Other.baseObject)");
  const WStr mine = L"(ref.GetNodes())[1].height";
  const WStr nested = L"(holder.GetNodes())[2].height";
  ASSERT_EQ(Run(L"(holder.GetNodes())[2].name").GetText(), WStr(L"Crate"));
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(Run(mine).f, 70.0f);
  ASSERT_EQ(Run(L"holder.Reload()").i, 1);
  EXPECT_FLOAT_EQ(Run(mine).f, 70.0f);
  EXPECT_FLOAT_EQ(Run(nested).f, 33.0f);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\nref = Vantorel.GetVantorel 1\n"
      L"holder = Vantorel.GetVantorel 2\nref.Reload()\nholder.Reload()\n$Other.height = 80");
  EXPECT_FLOAT_EQ(Run(mine).f, 80.0f);
  EXPECT_FLOAT_EQ(Run(nested).f, 33.0f);
}

// The same below the file's modifier: the node stands on the object
// through its stack, and keeps both.
TEST_F(SharedBaseObjectReloadTest, ANodeWithAStackKeepsTheObjectBelowIt) {
  Run(L"resetMaxFile #noPrompt");
  const WStr bent = SaveScene("bent.max", L"b = box name:\"Bent\" height:25\naddModifier b (bend angle:10)");
  Run(L"bent = Vantorel.AddVantorel " + Quoted(bent) +
      L"\nmine = box name:\"Mine\" pos:[-30,0,0] height:55\nreplaceInstances $Bent.baseObject mine.baseObject");
  ASSERT_EQ(Run(L"bent.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Bent"), 55.0f);
  EXPECT_EQ(Run(L"$Bent.modifiers.count").i, 1);
}

// Within one reference: a node given another node's object keeps it, and
// the two go on sharing it, and the master's later change of it, after a
// reload.
TEST_F(SharedBaseObjectReloadTest, ANodeGivenAnotherReferencedNodesObjectKeepsSharingIt) {
  Run(L"resetMaxFile #noPrompt");
  const WStr pair = SaveScene("pair.max", L"box name:\"Tall\" height:25\nbox name:\"Flat\" pos:[40,0,0] height:7");
  const WStr taller = SaveScene("pair40.max", L"box name:\"Tall\" height:40\nbox name:\"Flat\" pos:[40,0,0] height:7");
  Run(L"pair = Vantorel.AddVantorel " + Quoted(pair) + L"\nreplaceInstances $Flat.baseObject $Tall.baseObject");
  ASSERT_EQ(Run(L"pair.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Flat"), 25.0f);
  std::filesystem::copy_file(taller.ToUTF8(), pair.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Run(L"pair.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Tall"), 40.0f);
  EXPECT_FLOAT_EQ(HeightOf(L"Flat"), 40.0f);
  Run(L"$Tall.height = 30");
  EXPECT_FLOAT_EQ(HeightOf(L"Flat"), 30.0f);
}

// Two nodes of the file are instances (one stack, a modifier over a box),
// and the user gave one of them the user's own object below the stack: the
// other shares it through the stack. A master that renames the other node
// brings it a new record, which first sees the user's object in the stack.
// The object is the user's still (the first node's record puts it back
// into the stack at each reload), not the file's to be handed on to the
// user's node: through saves, a reopen and reloads the user's node keeps
// it, with its values, shared with both referenced nodes.
TEST_F(SharedBaseObjectReloadTest, TheUsersObjectInAStackTheFileSharesStaysTheUsers) {
  Run(L"resetMaxFile #noPrompt");
  const WStr pair = L"a = box name:\"A\" height:25\naddModifier a (bend angle:10)\nc = instance a\nc.pos = [40,0,0]\n";
  const WStr stack = SaveScene("stack.max", pair + L"c.name = \"C\"");
  const WStr renamed = SaveScene("stack2.max", pair + L"c.name = \"C2\"");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(stack) +
      L"\nref.PersistRef = true\nmine = box name:\"Mine\" pos:[-30,0,0] height:55\n"
      L"undo on (replaceInstances $A.baseObject mine.baseObject)");
  std::filesystem::copy_file(renamed.ToUTF8(), stack.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  const WStr shared = L"if $A.baseObject == $Mine.baseObject and $C2.baseObject == $Mine.baseObject then 1 else 0";
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ASSERT_EQ(Run(shared).i, 1);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ASSERT_EQ(Run(shared).i, 1);
  // The open reloads the kept reference (it reloads always).
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Run(shared).i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 55.0f);
  ASSERT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Run(shared).i, 1);
  Run(L"$Mine.height = 60");
  EXPECT_FLOAT_EQ(HeightOf(L"A"), 60.0f);
  EXPECT_FLOAT_EQ(HeightOf(L"C2"), 60.0f);
}

TEST_F(SharedBaseObjectReloadTest, AnInstanceOfTheFilesObjectFollowsTheFile) {
  Run(L"mine = instance $Crate\nmine.name = \"Mine\"");
  std::filesystem::copy_file(taller_.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(HeightOf(L"Mine"), 40.0f);
  EXPECT_FLOAT_EQ(HeightOf(L"Crate"), 40.0f);
}

}  // namespace
