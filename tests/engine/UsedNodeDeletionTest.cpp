// Deleting a referenced node that another referenced node's object or
// controller uses (a Morpher target, a Skin bone, a Linked XForm's control
// node, a Forest area, a RailClone rail, a constraint or look-at target, a
// light's excluded node) deletes that node alone: the node that used it stays
// in the reference, follows the master through a reload and through a save
// and open, and leaves with the reference on an unload; in a duplicate the
// copy's user keeps the copy's node; undo of the deletion brings the deleted
// node back beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MaxScript.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// One way for the node "Face" to use another referenced node.
struct UseCase {
  const char* name;
  const wchar_t* master;  // builds the master: "Face" uses the node `used`
  const wchar_t* used;    // the node the user deletes
};
void PrintTo(const UseCase& c, std::ostream* os) { *os << c.name; }

const UseCase kUseCases[] = {
    {"Morpher", L"t = box name:\"Target1\"\nf = box name:\"Face\"\nm = morpher()\naddModifier f m\nmorpherSetTarget m 1 t",
     L"Target1"},
    {"Skin", L"b = dummy name:\"Bone1\"\nf = box name:\"Face\"\nm = skin()\naddModifier f m\nskinAddBone m b", L"Bone1"},
    {"LinkedXForm", L"h = dummy name:\"Handle\"\nf = box name:\"Face\"\nm = linkedXform()\naddModifier f m\nm.control = h",
     L"Handle"},
    {"Forest", L"a = box name:\"Area\"\nforest name:\"Face\" style:\"Pines\" area:a", L"Area"},
    {"RailClone", L"p = splineShape name:\"Path\"\nrailClone name:\"Face\" style:\"Wood\" rail:p", L"Path"},
    {"PositionConstraint",
     L"t = box name:\"Target1\" pos:[40,0,0]\nf = box name:\"Face\"\nf.controller.position = position_constraint()\n"
     L"f.controller.position.appendTarget t 50",
     L"Target1"},
    {"LookAt", L"t = box name:\"Target1\" pos:[40,0,0]\nf = box name:\"Face\"\nf.controller = lookat()\nf.controller.target = t",
     L"Target1"},
    {"ExclusionList", L"t = box name:\"Target1\"\nf = freeSpot name:\"Face\"\nf.excludeList = #(t)", L"Target1"},
};

// What is checked after the deletion.
enum class Step { Deleted, Reload, Unload, SaveAndOpen, Undo, Duplicate };
const char* StepName(Step s) {
  switch (s) {
    case Step::Deleted: return "Deleted";
    case Step::Reload: return "Reload";
    case Step::Unload: return "Unload";
    case Step::SaveAndOpen: return "SaveAndOpen";
    case Step::Undo: return "Undo";
    case Step::Duplicate: return "Duplicate";
  }
  return "?";
}
void PrintTo(Step s, std::ostream* os) { *os << StepName(s); }

// The master's Face before and after the master's change the user's scene
// is to follow.
const wchar_t kFirstColour[] = L"color 10 20 30";
const wchar_t kSecondColour[] = L"color 200 10 10";

class UsedNodeDeletionTest : public enginetest::SceneScriptFixture,
                             public ::testing::WithParamInterface<std::tuple<UseCase, Step>> {
 protected:
  static const UseCase& Case() { return std::get<0>(GetParam()); }

  // `r` bound to the reference whose helper node is named helperName (the
  // first one when empty), `nodeIn r name` finding one of its nodes.
  static WStr Bind(const WStr& helperName = WStr()) {
    return WStr(L"fn nodeIn h nm = (local found = undefined; for x in h.GetNodes() do if x.name == nm do found = x; "
                L"found)\n"
                L"r = (Vantorel.GetAllVantorel())[1]\n"
                L"for h in Vantorel.GetAllVantorel() do if h.name == \"") +
           helperName + L"\" do r = h\n";
  }
  // The names of the reference's nodes, in its order.
  static std::string Nodes(const WStr& helperName = WStr()) {
    return Run(Bind(helperName) + L"s = \"\"\nfor x in r.GetNodes() do s += x.name + \" \"\ns").GetText().ToUTF8();
  }
  static std::string Both() { return (WStr(Case().used) + L" Face ").ToUTF8(); }
  // How many of the scene's nodes named Face show the master's changed
  // colour (a Face the reference let go of keeps the old one).
  static int FacesFollowing() {
    return Run(WStr(L"n = 0\nfor o in objects do if o.name == \"Face\" and o.wirecolor == (") + kSecondColour +
               L") do n += 1\nn")
        .i;
  }

  // Writes the master and its changed version; the user's scene references
  // the master.
  void ReferenceMaster() {
    master_ = FilePath("master.max");
    changed_ = FilePath("changed.max");
    for (const auto& [path, colour] : {std::pair{changed_, kSecondColour}, std::pair{master_, kFirstColour}})
      Run(WStr(Case().master) + L"\n$Face.wirecolor = " + colour + L"\nsaveMaxFile " + Quoted(path) +
          L"\nresetMaxFile #noPrompt\n");
    Run(L"Vantorel.AddVantorel " + Quoted(master_));
    ASSERT_EQ(Nodes(), Both());
  }
  // The master changes on disk.
  void ChangeMaster() const {
    std::filesystem::copy_file(changed_.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  }
  // The user deletes the used node of the reference named helperName.
  static void DeleteUsed(const WStr& helperName = WStr()) {
    Run(Bind(helperName) + L"undo on (delete (nodeIn r \"" + Case().used + L"\"))");
  }

  WStr master_;
  WStr changed_;
};

TEST_P(UsedNodeDeletionTest, OnlyTheDeletedNodeLeaves) {
  const WStr used = Case().used;
  ReferenceMaster();
  if (std::get<1>(GetParam()) == Step::Duplicate) {
    Run(L"Vantorel.DuplicateVantorel #(1)");
    ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
    const WStr original = Run(L"(Vantorel.GetAllVantorel())[1].name").GetText();
    const WStr copy = Run(L"(Vantorel.GetAllVantorel())[2].name").GetText();
    DeleteUsed(copy);
    EXPECT_EQ(Nodes(copy), "Face ");
    EXPECT_EQ(Nodes(original), Both());
    ChangeMaster();
    Run(L"Vantorel.ReloadVantorel #(1, 2)");
    EXPECT_EQ(Nodes(copy), "Face ");
    EXPECT_EQ(Nodes(original), Both());
    EXPECT_EQ(FacesFollowing(), 2);
    EXPECT_EQ(Count(L"Face"), 2);
    EXPECT_EQ(Count(used.data()), 1);
    return;
  }

  DeleteUsed();
  EXPECT_EQ(Nodes(), "Face ");
  EXPECT_EQ(Count(used.data()), 0);
  switch (std::get<1>(GetParam())) {
    case Step::Deleted:
    case Step::Duplicate:
      break;
    case Step::Reload:
      ChangeMaster();
      Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
      EXPECT_EQ(Nodes(), "Face ");
      EXPECT_EQ(FacesFollowing(), 1);
      EXPECT_EQ(Count(L"Face"), 1);
      EXPECT_EQ(Count(used.data()), 0);
      break;
    case Step::Unload:
      Run(L"(Vantorel.GetAllVantorel())[1].Unload()");
      EXPECT_EQ(Count(L"Face"), 0);
      EXPECT_EQ(Count(used.data()), 0);
      break;
    case Step::SaveAndOpen: {
      const WStr scene = FilePath("scene.max");
      Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt");
      ChangeMaster();
      Run(L"loadMaxFile " + Quoted(scene) + L"\n(Vantorel.GetAllVantorel())[1].Reload()");
      EXPECT_EQ(Nodes(), "Face ");
      EXPECT_EQ(FacesFollowing(), 1);
      EXPECT_EQ(Count(L"Face"), 1);
      EXPECT_EQ(Count(used.data()), 0);
      break;
    }
    case Step::Undo:
      Run(L"actionMan.executeAction 0 \"40015\"");
      EXPECT_EQ(Nodes(), Both());
      EXPECT_EQ(Count(used.data()), 1);
      ChangeMaster();
      Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
      EXPECT_EQ(Nodes(), Both());
      EXPECT_EQ(FacesFollowing(), 1);
      EXPECT_EQ(Count(L"Face"), 1);
      EXPECT_EQ(Count(used.data()), 1);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    UsesAndSteps, UsedNodeDeletionTest,
    ::testing::Combine(::testing::ValuesIn(kUseCases), ::testing::Values(Step::Deleted, Step::Reload, Step::Unload,
                                                                          Step::SaveAndOpen, Step::Undo,
                                                                          Step::Duplicate)),
    [](const ::testing::TestParamInfo<std::tuple<UseCase, Step>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + StepName(std::get<1>(info.param));
    });

// A user's callback on the announcement of one deletion deletes another
// referenced node: that deletion begins and ends inside the first, and both
// are the user's, while the node using the first stays. Also when the
// callback deletes that other node again from its own announcement: the
// host skips the announced deletion of a node that is gone.
struct NestedCase {
  const char* name;
  int deletions;  // how many announcements in a row the callback deletes Other from
};
void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }

class NestedDeletionTest : public enginetest::SceneScriptFixture,
                           public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedDeletionTest, ADeletionInsideAnotherOnesAnnouncementKeepsBoth) {
  const WStr master = FilePath("master.max");
  Run(WStr(kUseCases[0].master) + L"\nbox name:\"Other\"\nsaveMaxFile " + Quoted(master) +
      L"\nresetMaxFile #noPrompt\nr = Vantorel.AddVantorel " + Quoted(master));
  WStr callback;
  callback.printf(L"nestedSeen = 0\nfn nestedDelete = (nestedSeen += 1\n"
                  L"if nestedSeen <= %d and $Other != undefined do delete $Other)\n"
                  L"callbacks.addScript #nodePreDelete nestedDelete id:#nestedDelete",
                  GetParam().deletions);
  Run(callback);
  Run(L"undo on (delete $Target1)\ncallbacks.removeScripts id:#nestedDelete");
  ASSERT_EQ(Count(L"Other"), 0);
  const WStr nodes = L"s = \"\"\nfor x in r.GetNodes() do s += x.name + \" \"\ns";
  EXPECT_EQ(Run(nodes).GetText().ToUTF8(), "Face ");
  Run(L"r.Reload()");
  EXPECT_EQ(Run(nodes).GetText().ToUTF8(), "Face ");
  EXPECT_EQ(Count(L"Target1"), 0);
  EXPECT_EQ(Count(L"Other"), 0);
  EXPECT_EQ(Count(L"Face"), 1);
}

const NestedCase kNestedCases[] = {{"AnotherNode", 1}, {"AnotherNodeTwice", 2}};
INSTANTIATE_TEST_SUITE_P(Callbacks, NestedDeletionTest, ::testing::ValuesIn(kNestedCases),
                         [](const ::testing::TestParamInfo<NestedCase>& info) { return info.param.name; });

}  // namespace
