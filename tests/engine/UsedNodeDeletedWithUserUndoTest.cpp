// A referenced node whose modifier uses another referenced node (a Morpher's
// target, a Linked XForm's control node) is deleted together with the node it
// uses, with undo on, and the deletions are undone. Whichever deletion the
// undo takes back first, the modifier ends as the file had it and the user
// never touched it: after the used node is moved (its change reaches the
// modifier), a reload keeps the file's modifier, and when the master's
// author changes the modifier, a save, reopen and reload show the change.
// A record that took the used node's return for the user's edit would keep
// the old modifier over the master's.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct UseKind {
  const char* label;
  const MCHAR* used;       // the node the modifier uses
  const MCHAR* master[2];  // the master as first written and as changed
  const MCHAR* read;       // what the modifier shows of the change
  const char* shown[2];    // read's answer for each master
};

const UseKind kMorpher{
    "Morpher",
    L"Target1",
    {L"t = box name:\"Target1\" pos:[50,0,0]\nf = box name:\"Face\"\nm = morpher()\naddModifier f m\n"
     L"morpherSetTarget m 1 t\nmorpherSetName m 1 \"Smile\"",
     L"t = box name:\"Target1\" pos:[50,0,0]\nf = box name:\"Face\"\nm = morpher()\naddModifier f m\n"
     L"morpherSetTarget m 1 t\nmorpherSetName m 1 \"Frown\""},
    L"(morpherGetName $Face.modifiers[1] 1) + \" \" + ((morpherHasTarget $Face.modifiers[1] 1) as string)",
    {"Smile true", "Frown true"}};

const UseKind kLinkedXForm{
    "LinkedXForm",
    L"Handle",
    {L"h = dummy name:\"Handle\"\nh2 = dummy name:\"Handle2\" pos:[30,0,0]\nf = box name:\"Face\"\n"
     L"m = linkedXform()\naddModifier f m\nm.control = h",
     L"h = dummy name:\"Handle\"\nh2 = dummy name:\"Handle2\" pos:[30,0,0]\nf = box name:\"Face\"\n"
     L"m = linkedXform()\naddModifier f m\nm.control = h2"},
    L"$Face.modifiers[1].control.name",
    {"Handle", "Handle2"}};

// The user's deletions and undos; `U` stands for the used node's name.
struct DeletionCase {
  const char* label;
  const MCHAR* steps;
};

const MCHAR* const kUndo = L"actionMan.executeAction 0 \"40015\"\n";
const MCHAR* const kRedo = L"actionMan.executeAction 0 \"40016\"\n";

const DeletionCase kDeletions[] = {
    {"BothAtOnce", L"undo on (delete #($U, $Face))\nUNDO"},
    {"UsedThenUser", L"undo on (delete $U)\nundo on (delete $Face)\nUNDO UNDO"},
    {"BothAtOnceUndoRedoUndo", L"undo on (delete #($U, $Face))\nUNDO REDO UNDO"},
    // The used node stays: the modifier alone goes and comes back.
    {"UserAlone", L"undo on (delete $Face)\nUNDO"},
};

struct Case {
  const UseKind* kind;
  const DeletionCase* deletion;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.kind->label << "_" << c.deletion->label; }

// The deletion's steps for the kind's used node.
WStr Steps(const Case& c) {
  std::wstring text = c.deletion->steps;
  auto replace = [&text](const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replace(L"$U", std::wstring(L"$") + c.kind->used);
  replace(L"UNDO ", kUndo);
  replace(L"UNDO", kUndo);
  replace(L"REDO ", kRedo);
  return WStr(text.c_str());
}

class UsedNodeDeletedWithUserUndoTest : public enginetest::SceneScriptFixture,
                                        public ::testing::WithParamInterface<Case> {
 protected:
  static std::string Shown(const UseKind& kind) {
    return Run(WStr(L"(") + kind.read + L") as string").GetText().ToUTF8();
  }
};

TEST_P(UsedNodeDeletedWithUserUndoTest, UndoneDeletionsLeaveTheFilesModifier) {
  const Case& c = GetParam();
  const UseKind& kind = *c.kind;
  const WStr master = SaveScene("master.max", kind.master[0]);
  const WStr scene = FilePath("scene.max");
  Run(L"Vantorel.AddVantorel " + Quoted(master));
  Run(Steps(c));
  ASSERT_EQ(Count(L"Face"), 1);
  ASSERT_EQ(Count(kind.used), 1);
  ASSERT_EQ(Shown(kind), kind.shown[0]);

  // The user moves the used node, then reloads the same file.
  Run(WStr(L"$") + kind.used + L".pos = [5,5,5]");
  Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Shown(kind), kind.shown[0]);
  Run(L"saveMaxFile " + Quoted(scene));

  // The master's author changes the modifier.
  SaveScene("master.max", kind.master[1]);
  Run(L"loadMaxFile " + Quoted(scene) + L"\n(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Shown(kind), kind.shown[1]);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const UseKind* kind : {&kMorpher, &kLinkedXForm})
    for (const DeletionCase& deletion : kDeletions) cases.push_back({kind, &deletion});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, UsedNodeDeletedWithUserUndoTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.kind->label) + "_" + info.param.deletion->label;
                         });

}  // namespace
