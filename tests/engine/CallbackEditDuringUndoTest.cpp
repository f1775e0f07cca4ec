// A user's callback that runs while the host undoes or redoes an edit and
// changes a referenced node: the change is the user's, as the same change
// made outside the undo is. The host's undo puts back only what its entry
// holds; the records take the callback's change as they take the user's
// changes with undo off, so it stays through a save, an open and a reload.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

constexpr const MCHAR* kUndo = L"actionMan.executeAction 0 \"40015\"";
constexpr const MCHAR* kRedo = L"actionMan.executeAction 0 \"40016\"";

// The master: Tgt is the node the callbacks change, with a modifier of the
// master's own; Base carries the edit the host undoes and redoes.
constexpr const MCHAR* kMaster =
    L"t = box name:\"Tgt\" pos:[0,50,0] height:10\naddModifier t (bend())\n"
    L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Base\" pos:[0,0,-5]";

struct CallbackEditCase {
  const char* name;
  const MCHAR* edit;    // the callback's change of Tgt
  const MCHAR* probe;   // what shows the change
  const char* changed;  // the probe's answer once changed
};

const CallbackEditCase kEdits[] = {
    {"Transform", L"$Tgt.pos = [3,4,5]", L"$Tgt.pos as string", "[3,4,5]"},
    {"Material", L"$Tgt.material = standardMaterial name:\\\"Cb\\\"",
     L"(if $Tgt.material == undefined then \"none\" else $Tgt.material.name)", "Cb"},
    {"ModifierAdded", L"addModifier $Tgt (polySelect())", L"$Tgt.modifiers.count as string", "2"},
    {"ModifierDeleted", L"deleteModifier $Tgt 1", L"$Tgt.modifiers.count as string", "0"},
    {"Hidden", L"$Tgt.isHidden = true", L"$Tgt.isHidden as string", "true"},
    {"WireColour", L"$Tgt.wirecolor = color 1 2 3", L"$Tgt.wirecolor as string", "(color 1 2 3)"},
    {"FirstLink", L"$Tgt.parent = $Crate",
     L"(if $Tgt.parent == undefined then \"root\" else $Tgt.parent.name)", "Crate"},
    {"Parameter", L"$Tgt.height = 33", L"$Tgt.height as string", "33.0"},
};

enum class Replay { kUndo, kRedo };

struct CallbackEditRun {
  CallbackEditCase edit;
  Replay replay;
};

void PrintTo(const CallbackEditRun& r, std::ostream* os) {
  *os << r.edit.name << (r.replay == Replay::kUndo ? "DuringUndo" : "DuringRedo");
}

class CallbackEditDuringUndoTest : public enginetest::SceneScriptFixture,
                                   public ::testing::WithParamInterface<CallbackEditRun> {
 protected:
  // The callback makes its change once, from the undo's or redo's own
  // announcement of Base's user properties.
  static void AddCallback(const MCHAR* edit) {
    Run(WStr(L"changed = false\ncallbacks.addScript #nodeUserPropertiesChanged \"if not changed do (changed = true; ") +
        edit + L")\" id:#userEdit");
  }
  void ExpectKeptThroughSaveOpenAndReload(const MCHAR* probe, const std::string& shown) {
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    ASSERT_EQ(Count(L"Tgt"), 1);
    EXPECT_EQ(Run(probe).GetText().ToUTF8(), shown) << "after the open";
    Run(L"(Vantorel.GetVantorel 1).Reload()");
    ASSERT_EQ(Count(L"Tgt"), 1);
    EXPECT_EQ(Run(probe).GetText().ToUTF8(), shown) << "after the reload";
  }
};

TEST_P(CallbackEditDuringUndoTest, TheChangeIsTheUsers) {
  const CallbackEditRun& r = GetParam();
  const WStr master = SaveScene("master.max", kMaster);
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) +
      L"\nundo on (setUserPropBuffer $Base \"x=1\")");
  ASSERT_NE(Run(r.edit.probe).GetText().ToUTF8(), r.edit.changed);
  if (r.replay == Replay::kRedo) Run(kUndo);
  AddCallback(r.edit.edit);
  Run(r.replay == Replay::kUndo ? kUndo : kRedo);
  Run(L"callbacks.removeScripts id:#userEdit");
  ASSERT_EQ(Run(r.edit.probe).GetText().ToUTF8(), r.edit.changed);
  ExpectKeptThroughSaveOpenAndReload(r.edit.probe, r.edit.changed);
}

std::vector<CallbackEditRun> AllRuns() {
  std::vector<CallbackEditRun> runs;
  for (const CallbackEditCase& c : kEdits)
    for (Replay replay : {Replay::kUndo, Replay::kRedo}) runs.push_back({c, replay});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Edits, CallbackEditDuringUndoTest, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<CallbackEditRun>& info) {
                           return std::string(info.param.edit.name) +
                                  (info.param.replay == Replay::kUndo ? "DuringUndo" : "DuringRedo");
                         });

}  // namespace
