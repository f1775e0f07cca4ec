// Controller settings a user edits by script on referenced content: the
// Euler rotation's axis order, a node's transform inheritance and a
// reactor's reaction value. Scripts
// reference a master, make the edit, reload; the master's author changes
// the master; reload; save, open and reload. The edit is back each time,
// while a value the user left alone follows the master, and nothing is
// doubled.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CaseNames.h"
#include "MaxScript.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// One edit. The scripts run with `r` bound to the reference's helper node
// and `n` to the referenced node named by `node`.
struct EditCase {
  const char* name;
  const wchar_t* master;   // builds the master as first referenced
  const wchar_t* changed;  // builds it as its author changes it later
  const wchar_t* node;     // the node the scripts start from
  const wchar_t* edit;     // the user's edit
  const wchar_t* read;     // what shows the edit (printed as a string)
  const wchar_t* other;    // a value the user leaves alone
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class ControllerScriptEditsTest : public enginetest::SceneScriptFixture,
                                  public ::testing::WithParamInterface<EditCase> {
 protected:
  static WStr Bind() {
    return WStr(L"r = (Vantorel.GetAllVantorel())[1]\nn = undefined\nfor x in r.GetNodes() do if x.name == \"") +
           GetParam().node + L"\" do n = x\n";
  }
  static std::string Read(const wchar_t* what) {
    return Run(Bind() + L"(" + what + L") as string").GetText().ToUTF8();
  }
  static int SceneCount() { return Run(L"objects.count").i; }
};

TEST_P(ControllerScriptEditsTest, EditSurvivesReloadsAndSavesWhileTheRestFollowsTheMaster) {
  const EditCase& c = GetParam();
  const WStr master = FilePath("master.max");
  const WStr changed = FilePath("changed.max");
  Run(WStr(c.master) + L"\nsaveMaxFile " + Quoted(master) + L"\nresetMaxFile #noPrompt\n");
  Run(WStr(c.changed) + L"\nsaveMaxFile " + Quoted(changed) + L"\nresetMaxFile #noPrompt\n");
  Run(WStr(L"Vantorel.AddVantorel ") + Quoted(master));
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  const std::string untouched = Read(c.read);
  const std::string first = Read(c.other);
  Run(Bind() + c.edit);
  const std::string mine = Read(c.read);
  ASSERT_NE(mine, untouched) << "the edit shows";
  const int sceneNodes = SceneCount();

  Run(Bind() + L"r.Reload()");
  EXPECT_EQ(Read(c.read), mine) << "after a reload";
  EXPECT_EQ(Read(c.other), first) << "after a reload";
  EXPECT_EQ(SceneCount(), sceneNodes);

  std::filesystem::copy_file(changed.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  Run(Bind() + L"r.Reload()");
  const std::string theirs = Read(c.other);
  EXPECT_NE(theirs, first) << "the master's change shows";
  EXPECT_EQ(Read(c.read), mine) << "after the master changed";
  EXPECT_EQ(SceneCount(), sceneNodes);

  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Read(c.read), mine) << "after an open";
  EXPECT_EQ(Read(c.other), theirs) << "after an open";
  Run(Bind() + L"r.Reload()");
  EXPECT_EQ(Read(c.read), mine) << "after an open and a reload";
  EXPECT_EQ(Read(c.other), theirs) << "after an open and a reload";
  EXPECT_EQ(SceneCount(), sceneNodes);
}

const EditCase kCases[] = {
    {"EulerAxisOrder",
     L"b = box name:\"Box01\" length:25\nb.controller.rotation = euler_xyz()\n"
     L"b.controller.rotation.x_rotation.value = 0.5",
     L"b = box name:\"Box01\" length:60\nb.controller.rotation = euler_xyz()\n"
     L"b.controller.rotation.x_rotation.value = 0.5",
     L"Box01", L"n.controller.rotation.axisOrder = 4", L"n.controller.rotation.axisOrder",
     L"n.length"},
    {"Inheritance", L"b = box name:\"Box01\" pos:[1,2,3]", L"b = box name:\"Box01\" pos:[7,8,9]", L"Box01",
     L"setInheritanceFlags n #(2, 3, 4, 5, 6, 7, 8)", L"getInheritanceFlags n", L"n.pos"},
    {"ReactionValue",
     L"b = box name:\"Box01\" length:25\nb.controller.rotation = euler_xyz()\nr = float_reaction()\n"
     L"b.controller.rotation.x_rotation = r\nreactTo r b.controller.rotation.y_rotation\ncreateReaction r\n"
     L"setReactionValue r 1 0.25",
     L"b = box name:\"Box01\" length:60\nb.controller.rotation = euler_xyz()\nr = float_reaction()\n"
     L"b.controller.rotation.x_rotation = r\nreactTo r b.controller.rotation.y_rotation\ncreateReaction r\n"
     L"setReactionValue r 1 0.25",
     L"Box01", L"setReactionValue n.controller.rotation.x_rotation 1 0.75",
     L"getReactionValue n.controller.rotation.x_rotation 1", L"n.length"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ControllerScriptEditsTest, ::testing::ValuesIn(kCases), testsupport::CaseNames());

}  // namespace
