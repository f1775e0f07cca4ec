// A user's callback may change the scene while a save's preparation stands
// in it: on a link the preparation makes, or at the start of the write. Its
// change is the user's all the same, whether a link or the host's undo or
// redo: a referenced node of a reference not kept in the file that it puts
// back among the written nodes (a deletion or a link undone, a link below
// a user's node) is not written as a plain node beside the one the
// reference loads, a user's node it links below a node kept out of the
// file stays in the file, and a link it takes away or makes is not undone
// when the save puts the scene back. The scene after the save, a reload,
// the file and the file reloaded all show what the change left.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SceneFile.h"
#include "tests/engine/SceneScriptFixture.h"

namespace callback_step_during_save_preparation {

constexpr const MCHAR* kUndo = L"actionMan.executeAction 0 \"40015\"";
constexpr const MCHAR* kRedo = L"actionMan.executeAction 0 \"40016\"";

struct HistoryStep {
  const char* name;
  // The user's edit (and its undo, for a redo) before the save.
  const MCHAR* edit;
  // What the callback runs during the save.
  const MCHAR* step;
  // The scene as the probe describes it once the step is made.
  const char* expected;
  // sceneState() (with positions) or parents() (links and counts only: a
  // callback's link of a node the preparation moved for the write is made
  // from where the node stands for the write).
  const MCHAR* probe = L"sceneState()";
};

void PrintTo(const HistoryStep& s, std::ostream* os) { *os << s.name; }

const HistoryStep kSteps[] = {
    {"UndoneDeletionOfAReferencedNode", L"undo on (delete $Lid)", kUndo, "1 1 root [0,10,0] root [0,0,20]"},
    {"RedoneDeletionOfAReferencedNode", L"undo on (delete $Lid)\nactionMan.executeAction 0 \"40015\"", kRedo,
     "1 0 - - root [0,0,20]"},
    {"UndoneUnlinkOfAUsersChild", L"mine.parent = $Crate\nundo on (mine.parent = undefined)", kUndo,
     "1 1 root [0,10,0] Crate [0,0,20]"},
    {"UndoneDeletionOfAUsersChildsReferencedParent", L"mine.parent = $Crate\nundo on (delete $Crate)", kUndo,
     "1 1 root [0,10,0] Crate [0,0,20]"},
    {"UndoneLinkOfAUsersChild", L"undo on (mine.parent = $Crate)", kUndo, "1 1 root [0,10,0] root [0,0,20]"},
    {"RedoneLinkOfAUsersChild", L"undo on (mine.parent = $Crate)\nactionMan.executeAction 0 \"40015\"", kRedo,
     "1 1 root [0,10,0] Crate [0,0,20]"},
    {"UndoneLinkOfAReferencedNodeBelowAUsersNode", L"undo on ($Lid.parent = mine)", kUndo,
     "1 1 root [0,10,0] root [0,0,20]"},
    {"RedoneLinkOfAReferencedNodeBelowAUsersNode", L"undo on ($Lid.parent = mine)\nactionMan.executeAction 0 \"40015\"",
     kRedo, "1 1 Mine [0,10,0] root [0,0,20]"},
    // The callback finds the referenced nodes through what it kept: for
    // the write they are out of the scene's name lookups.
    {"LinkOfAUsersChildBelowAnotherReferencedNode", L"mine.parent = $Crate\nkept = #($Crate, $Lid)",
     L"mine.parent = kept[2]", "Crate:1:root Lid:1:root Mine:1:Lid Kid:0:-", L"parents()"},
    {"LinkOfAReferencedNodeBelowAUsersNode", L"mine.parent = $Crate\nkept = #($Crate, $Lid)", L"kept[2].parent = mine",
     "Crate:1:root Lid:1:Mine Mine:1:Crate Kid:0:-", L"parents()"},
    {"LinkOfAReferencedNodeBelowAnother", L"mine.parent = $Crate\nkept = #($Crate, $Lid)", L"kept[1].parent = kept[2]",
     "Crate:1:Lid Lid:1:root Mine:1:Crate Kid:0:-", L"parents()"},
    // The deletion moves the user's child to the scene's root.
    {"DeletionOfAUsersChildsReferencedParent",
     L"mine.parent = $Crate\n(box name:\"Kid\" pos:[0,10,30]).parent = $Lid\nkept = #($Crate, $Lid)", L"delete kept[1]",
     "Crate:0:- Lid:1:root Mine:1:root Kid:1:Lid", L"parents()"},
};

// The holder node's link into the temporary entry comes before the
// preparation plans its moves; the other links after.
enum class Moment { kHolderNodeLink, kPreparationLink, kWriteStart };

struct StepDuringSave {
  HistoryStep step;
  Moment moment;
};

void PrintTo(const StepDuringSave& r, std::ostream* os) {
  static const char* const kMomentNames[] = {"OnTheHolderNodesLink", "OnAPreparationLink", "AtTheWriteStart"};
  *os << r.step.name << kMomentNames[static_cast<int>(r.moment)];
}

class CallbackStepDuringSavePreparationTest : public enginetest::SceneScriptFixture,
                                              public ::testing::WithParamInterface<StepDuringSave> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene("m1.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,10,0]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
        L"\nmine = box name:\"Mine\" pos:[0,0,20]\n"
        L"fn nameOrRoot n = (if n == undefined then \"root\" else n.name)\n"
        L"fn countOf nm = (local k = 0\nfor o in objects do if o.name == nm do k += 1\nk)\n"
        L"fn sceneState = (local lid = $Lid\n((countOf \"Crate\") as string) + \" \" + ((countOf \"Lid\") as string) + "
        L"\" \" + "
        L"(if lid == undefined then \"- -\" else (nameOrRoot lid.parent) + \" \" + (lid.pos as string)) + \" \" + "
        L"(nameOrRoot $Mine.parent) + \" \" + ($Mine.pos as string))\n"
        L"fn parentOf nm = (local p = \"-\"\nfor o in objects do if o.name == nm do p = nameOrRoot o.parent\np)\n"
        L"fn parents = (local text = \"\"\nfor nm in #(\"Crate\", \"Lid\", \"Mine\", \"Kid\") do text += nm + \":\" + "
        L"((countOf nm) as string) + \":\" + (parentOf nm) + (if nm == \"Kid\" then \"\" else \" \")\ntext)");
  }
  static std::string State(const HistoryStep& step) {
    const FPValue value = Run(WStr(step.probe));
    return value.type == TYPE_STRING && value.s ? WStr(value.s).ToUTF8() : std::string("<no text>");
  }
  static void ReloadReference() { Run(L"Vantorel.ReloadVantorel #(1)"); }
  // Runs the step once, from the callback, during the save: on the holder
  // node's link, on the first link the preparation makes after it (the
  // first node it takes out of the file or a user's child it links out of
  // the way), or at the write's start, after the plug-in's own handler.
  static void SaveWithStepFromCallback(const StepDuringSave& r) {
    WStr trigger = L"true";
    if (r.moment == Moment::kHolderNodeLink) trigger = L"(callbacks.notificationParam()).name == \"VTHN\"";
    if (r.moment == Moment::kPreparationLink) trigger = L"(callbacks.notificationParam()).name != \"VTHN\"";
    WStr code;
    code.printf(L"%d", NOTIFY_FILE_SAVE_WRITING);
    Run(L"stepMade = false\nfn stepDuringSave = (if not stepMade and " + trigger + L" do (stepMade = true\n" +
        r.step.step + L"\n))\ncallbacks.addScript " + (r.moment == Moment::kWriteStart ? code : WStr(L"#nodeLinked")) +
        L" stepDuringSave id:#stepDuringSave");
    Run(L"saveMaxFile scene");
    Run(L"callbacks.removeScripts id:#stepDuringSave");
  }
};

TEST_P(CallbackStepDuringSavePreparationTest, SceneFileAndReloadsShowWhatTheStepLeft) {
  const StepDuringSave& r = GetParam();
  Run(WStr(r.step.edit));
  SaveWithStepFromCallback(r);
  ASSERT_TRUE(Run(L"stepMade").i);
  const std::string expected = r.step.expected;
  EXPECT_EQ(State(r.step), expected) << "after the save";
  ReloadReference();
  EXPECT_EQ(State(r.step), expected) << "after a reload";
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(State(r.step), expected) << "in the saved file";
  ReloadReference();
  EXPECT_EQ(State(r.step), expected) << "in the saved file, reloaded";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  ReloadReference();
  EXPECT_EQ(State(r.step), expected) << "after a save, open and reload";
}

std::vector<StepDuringSave> AllRuns() {
  std::vector<StepDuringSave> runs;
  for (const HistoryStep& s : kSteps)
    for (Moment m : {Moment::kHolderNodeLink, Moment::kPreparationLink, Moment::kWriteStart}) runs.push_back({s, m});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Steps, CallbackStepDuringSavePreparationTest, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<StepDuringSave>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

}  // namespace callback_step_during_save_preparation

namespace callback_step_during_save_preparation {

// A referenced parent in the file's hierarchy that a user's callback
// deletes on the preparation's first link after the holder node's, or
// whose deletion it undoes there: the child stands where the deletion or the undo put it after the
// save, as it does in the file and after a reload, not left behind in the
// save's entry or moved back by the restore.
struct ParentStep {
  const char* name;
  const MCHAR* edit;  // before the save
  const MCHAR* step;  // from the callback
  int crates;
  const MCHAR* lid;  // lidState() once the step is made
};

void PrintTo(const ParentStep& p, std::ostream* os) { *os << p.name; }

const ParentStep kParentSteps[] = {
    {"Deletion", L"", L"delete kept", 0, L"root [0,10,0]"},
    {"UndoneDeletion", L"undo on (delete $Crate)", kUndo, 1, L"linked [0,10,0]"},
};

class ReferencedParentStepDuringSavePreparationTest : public enginetest::SceneScriptFixture,
                                                      public ::testing::WithParamInterface<ParentStep> {};

TEST_P(ReferencedParentStepDuringSavePreparationTest, TheChildStandsWhereTheStepPutIt) {
  const ParentStep& p = GetParam();
  const WStr master =
      SaveScene("m1.max", L"c = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,10,0] parent:c");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nkept = $Crate\n" + p.edit + L"\nstepMade = false\n" +
      L"fn stepOnItsLink = (if not stepMade and (callbacks.notificationParam()).name != \"VTHN\" do "
      L"(stepMade = true\n" +
      p.step +
      L"))\ncallbacks.addScript #nodeLinked stepOnItsLink id:#stepOnItsLink\n"
      L"saveMaxFile scene\ncallbacks.removeScripts id:#stepOnItsLink\n"
      L"fn lidState = (if $Lid == undefined then \"none\" else "
      L"(if $Lid.parent == undefined then \"root \" else \"linked \") + ($Lid.pos as string))");
  ASSERT_TRUE(Run(L"stepMade").i);
  auto expect = [&p](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Count(L"Crate"), p.crates);
    EXPECT_EQ(Count(L"Lid"), 1);
    EXPECT_EQ(WStr(Run(L"lidState()").s), WStr(p.lid));
    EXPECT_EQ(Run(L"xrefs.getXRefFileCount()").i, 0);
  };
  expect("after the save");
  Run(L"Vantorel.ReloadVantorel #(1)");
  expect("after a reload");
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene");
  expect("in the saved file");
  Run(L"Vantorel.ReloadVantorel #(1)");
  expect("in the saved file, reloaded");
}

INSTANTIATE_TEST_SUITE_P(Steps, ReferencedParentStepDuringSavePreparationTest, ::testing::ValuesIn(kParentSteps),
                         [](const ::testing::TestParamInfo<ParentStep>& info) { return std::string(info.param.name); });

// In the save-as-merged mode the references' nodes are the file's plain
// content and the helpers leave it: a user's link on a link of that
// preparation leaves the helper out of the file and the reference in the
// scene.
class MergedSaveLinkTest : public enginetest::SceneScriptFixture {};

TEST_F(MergedSaveLinkTest, TheHelperStaysOutOfTheFileAndTheReferenceInTheScene) {
  const WStr master = SaveScene("m1.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,10,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nmine = box name:\"Mine\" pos:[0,0,20]\nkept = $Lid\nstepMade = false\nVantorel.SetSaveRefsAsMerged true\n"
      L"fn linkOnALink = (if not stepMade and (callbacks.notificationParam()).name != \"VTHN\" do "
      L"(stepMade = true\nmine.parent = kept))\ncallbacks.addScript #nodeLinked linkOnALink id:#linkOnALink\n"
      L"saveMaxFile scene\ncallbacks.removeScripts id:#linkOnALink\nVantorel.SetSaveRefsAsMerged false");
  ASSERT_TRUE(Run(L"stepMade").i);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(WStr(Run(L"$Mine.parent.name").s), WStr(L"Lid"));
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(WStr(Run(L"$Mine.parent.name").s), WStr(L"Lid"));
}

}  // namespace callback_step_during_save_preparation

namespace callback_step_during_save_preparation {

// A user's callback at the write's start deletes the parent of a node the
// save had linked off it for the write, in that parent's terms: the
// deletion moves the node as it moves a child, to the deleted node's
// parent where it stands in the scene, and it neither jumps by the
// parent's offset nor stays out of the scene in the save's entry.
struct DeletedParentCase {
  const char* name;
  const MCHAR* edit;     // before the save; kept[1] is the node the callback deletes
  const MCHAR* child;    // the node the save had moved off it
  const char* expected;  // parent and position of child once the save is over
  const char* before;    // its position before the save
};

void PrintTo(const DeletedParentCase& c, std::ostream* os) { *os << c.name; }

const DeletedParentCase kDeletedParentCases[] = {
    // A user's child of a referenced node: the save links it to the scene's
    // root for the write.
    {"UsersChildOfAReferencedNode", L"mine = box name:\"Mine\" pos:[0,0,20]\nmine.parent = $Lid\nkept = #($Lid)",
     L"Mine", "Crate [0,0,20]", "[0,0,20]"},
    // A referenced node the user linked below their node: the save takes it
    // into its entry for the write.
    {"ReferencedNodeBelowAUsersNode",
     L"stand = box name:\"Stand\" pos:[0,0,20]\n$Crate.parent = stand\nkept = #(stand)", L"Crate",
     "root [10,0,0]", "[10,0,0]"},
};

class ParentDeletedAtTheWriteStartTest : public enginetest::SceneScriptFixture,
                                         public ::testing::WithParamInterface<DeletedParentCase> {
 protected:
  // Saves the scene the case's edit makes, with a callback that deletes
  // kept[1] at the write's start (deletion: "delete kept[1]" or the same
  // with undo on).
  void SaveWithDeletionAtTheWrite(const WStr& deletion) {
    const WStr master =
        SaveScene("m1.max", L"c = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,10,0] parent:c");
    WStr code;
    code.printf(L"%d", NOTIFY_FILE_SAVE_WRITING);
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) + L"\n" +
        GetParam().edit + L"\nparentName = kept[1].name\nstepMade = false\n"
        L"fn deleteAtTheWrite = (if not stepMade do (stepMade = true\n" + deletion + L"))\n"
        L"callbacks.addScript " + code +
        L" deleteAtTheWrite id:#deleteAtTheWrite\nsaveMaxFile scene\ncallbacks.removeScripts id:#deleteAtTheWrite\n"
        L"fn childState nm = (local n = undefined\nfor o in objects do if o.name == nm do n = o\n"
        L"if n == undefined then \"none\" else "
        L"(if n.parent == undefined then \"root\" else n.parent.name) + \" \" + (n.pos as string))");
  }
  static std::string ChildState() {
    const FPValue value = Run(L"childState " + Quoted(WStr(GetParam().child)));
    return value.type == TYPE_STRING && value.s ? WStr(value.s).ToUTF8() : std::string("<no text>");
  }
};

TEST_P(ParentDeletedAtTheWriteStartTest, TheChildStandsWhereTheDeletionPutIt) {
  const DeletedParentCase& c = GetParam();
  SaveWithDeletionAtTheWrite(L"delete kept[1]");
  ASSERT_TRUE(Run(L"stepMade").i);
  EXPECT_EQ(ChildState(), c.expected) << "after the save";
  Run(L"Vantorel.ReloadVantorel #(1)");
  EXPECT_EQ(ChildState(), c.expected) << "after a reload";
  Run(L"resetMaxFile #noPrompt\nloadMaxFile scene\nVantorel.ReloadVantorel #(1)");
  EXPECT_EQ(ChildState(), c.expected) << "in the saved file, reloaded";
}

// The same deletion made with undo on: its undo puts the node back below
// the parent where it stood before the save, its redo where the deletion
// put it, and a reload keeps that.
TEST_P(ParentDeletedAtTheWriteStartTest, TheDeletionsUndoAndRedoKeepTheChildInPlace) {
  const DeletedParentCase& c = GetParam();
  SaveWithDeletionAtTheWrite(L"undo on (delete kept[1])");
  ASSERT_TRUE(Run(L"stepMade").i);
  const std::string before = WStr(Run(L"parentName").s).ToUTF8() + " " + c.before;
  Run(kUndo);
  EXPECT_EQ(ChildState(), before) << "after the undo";
  Run(kRedo);
  EXPECT_EQ(ChildState(), c.expected) << "after the redo";
  Run(L"Vantorel.ReloadVantorel #(1)");
  EXPECT_EQ(ChildState(), c.expected) << "after a reload";
}

INSTANTIATE_TEST_SUITE_P(Cases, ParentDeletedAtTheWriteStartTest, ::testing::ValuesIn(kDeletedParentCases),
                         [](const ::testing::TestParamInfo<DeletedParentCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace callback_step_during_save_preparation
