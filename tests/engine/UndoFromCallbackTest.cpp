// An undo that a user's callback starts (a callback that runs the undo
// action) is the host's undo all the same: its restores put back what its
// entry holds, and the records take none of them as the user's edits. A
// node the undo puts back to the master's state follows a new master on
// the next reload, as after an undo the user runs directly.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/SceneScriptFixture.h"

namespace undo_from_callback_test {

constexpr const MCHAR* kUndo = L"actionMan.executeAction 0 \"40015\"";

// Kid starts below Crate: its undone link puts it back below a parent of
// the file's, not the scene's root.
constexpr const MCHAR* kMaster =
    L"box name:\"Tgt\" pos:[0,50,0]\nc = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Base\" pos:[0,0,-5]\n"
    L"box name:\"Kid\" pos:[20,0,0] parent:c";
// The new master: Tgt and Kid changed in every way the cases undo.
constexpr const MCHAR* kNewMaster =
    L"c = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Tgt\" pos:[7,7,7] height:40 parent:c\n"
    L"b = box name:\"Base\" pos:[0,0,-5]\nbox name:\"Kid\" pos:[20,0,0] parent:b";

struct UndoneEdit {
  const char* name;
  const MCHAR* edit;   // the user's edit, undone from the callback
  const MCHAR* probe;  // what shows it
  const char* fresh;   // the probe's answer with the new master
};

void PrintTo(const UndoneEdit& e, std::ostream* os) { *os << e.name; }

const UndoneEdit kUndoneEdits[] = {
    {"Parameter", L"$Tgt.height = 33", L"$Tgt.height as string", "40.0"},
    {"Transform", L"$Tgt.pos = [1,2,3]", L"$Tgt.pos as string", "[7,7,7]"},
    {"Link", L"$Tgt.parent = $Base", L"(if $Tgt.parent == undefined then \"root\" else $Tgt.parent.name)", "Crate"},
    // The undo links Kid back below its file's parent: the record, which
    // keeps no parent of the file's, takes no link of the user's from it.
    {"LinkBelowTheFilesParent", L"$Kid.parent = $Tgt", L"$Kid.parent.name", "Base"},
};

enum class Starter { kUser, kCallback };

struct UndoFromCallbackRun {
  UndoneEdit edit;
  Starter starter;
};

void PrintTo(const UndoFromCallbackRun& r, std::ostream* os) {
  *os << r.edit.name << (r.starter == Starter::kUser ? "UndoneByTheUser" : "UndoneByACallback");
}

class UndoFromCallbackTest : public enginetest::SceneScriptFixture,
                             public ::testing::WithParamInterface<UndoFromCallbackRun> {};

TEST_P(UndoFromCallbackTest, TheUndoneEditFollowsTheMaster) {
  const UndoFromCallbackRun& r = GetParam();
  const WStr master = SaveScene("master.max", kMaster);
  Run(L"Vantorel.AddVantorel " + Quoted(master) + L"\nundo on (" + r.edit.edit + L")");
  if (r.starter == Starter::kUser) {
    Run(kUndo);
  } else {
    // The callback runs the undo from an edit made with undo off.
    Run(WStr(L"done = false\ncallbacks.addScript #nodeUserPropertiesChanged "
             L"\"if not done do (done = true; actionMan.executeAction 0 \\\"40015\\\")\" id:#undoer\n"
             L"setUserPropBuffer $Base \"x=1\"\ncallbacks.removeScripts id:#undoer"));
    ASSERT_EQ(Run(L"done as string").GetText().ToUTF8(), "true");
  }
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt");
  SaveScene("master.max", kNewMaster);
  Run(L"loadMaxFile " + Quoted(scene));
  EXPECT_EQ(Run(r.edit.probe).GetText().ToUTF8(), r.edit.fresh) << "after the open";
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  ASSERT_EQ(Count(L"Tgt"), 1);
  EXPECT_EQ(Run(r.edit.probe).GetText().ToUTF8(), r.edit.fresh) << "after the reload";
}

std::vector<UndoFromCallbackRun> AllRuns() {
  std::vector<UndoFromCallbackRun> runs;
  for (const UndoneEdit& e : kUndoneEdits)
    for (Starter starter : {Starter::kUser, Starter::kCallback}) runs.push_back({e, starter});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoFromCallbackTest, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<UndoFromCallbackRun>& info) {
                           std::ostringstream os;
                           PrintTo(info.param, &os);
                           return os.str();
                         });

}  // namespace undo_from_callback_test
