// A user's stack edit on one of two referenced nodes that instance one
// object, when the master is replaced by one whose shared object carries a
// modifier of its own and where the first node may have another name. The
// renamed node gets a new record, made before the other node's record puts
// the user's edit back on the stack both share: every reload, a save and an
// open keep the edit on both nodes, on one stack.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct NewMasterCase {
  const char* name;
  const wchar_t* edit;                   // the user's edit of one node's stack
  const wchar_t* firstNode;              // the first node's name in the new master
  std::vector<const wchar_t*> expected;  // the stack after the reload, top first
};
void PrintTo(const NewMasterCase& c, std::ostream* os) { *os << c.name; }

class InstancedModifierNewMasterReloadTest : public enginetest::SceneScriptFixture,
                                             public ::testing::WithParamInterface<NewMasterCase> {
 protected:
  static void ExpectBothShowTheEditOnOneStack(const char* when) {
    const NewMasterCase& c = GetParam();
    ASSERT_EQ(Count(c.firstNode), 1) << when;
    ASSERT_EQ(Count(L"C"), 1) << when;
    std::vector<WStr> expected;
    for (const wchar_t* name : c.expected) expected.push_back(WStr(name));
    EXPECT_EQ(StackModifierNames(c.firstNode), expected) << when;
    EXPECT_EQ(StackModifierNames(L"C"), expected) << when;
    EXPECT_EQ(Node(c.firstNode)->GetObjectRef(), Node(L"C")->GetObjectRef()) << when;
  }
};

TEST_P(InstancedModifierNewMasterReloadTest, BothInstancesKeepTheEditThroughReloadsSaveAndOpen) {
  const NewMasterCase& c = GetParam();
  const WStr next = SaveScene("next.max", WStr(L"b = box name:\"") + c.firstNode +
                                              L"\"\naddModifier b (bend name:\"Filed\")\n"
                                              L"addModifier b (bend name:\"Its\")\ni = instance b\ni.name = \"C\"");
  const WStr master = SaveScene("master.max",
                                L"b = box name:\"A\"\naddModifier b (bend name:\"Filed\")\n"
                                L"i = instance b\ni.name = \"C\"");
  Run(L"h = (Vantorel.AddVantorel " + Quoted(master) + L").baseObject.VantorelHelper");
  Run(WStr(L"undo \"e\" on (") + c.edit + L")");
  Run(L"deleteFile " + Quoted(master) + L"\nrenameFile " + Quoted(next) + L" " + Quoted(master));
  for (const char* when : {"first reload", "second reload"}) {
    EXPECT_EQ(Run(L"h.Reload()").i, 1) << when;
    ExpectBothShowTheEditOnOneStack(when);
  }
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  ExpectBothShowTheEditOnOneStack("reopened");
  EXPECT_EQ(Run(L"(Vantorel.GetAllVantorel())[1].Reload()").i, 1);
  ExpectBothShowTheEditOnOneStack("reloaded after the open");
}

constexpr const wchar_t* kAddOnA = L"addModifier $A (bend name:\"Mine\" angle:30)";
constexpr const wchar_t* kAddOnC = L"addModifier $C (bend name:\"Mine\" angle:30)";
constexpr const wchar_t* kDeleteOnC = L"deleteModifier $C 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, InstancedModifierNewMasterReloadTest,
    ::testing::Values(NewMasterCase{"AddedOnRenamedNode", kAddOnA, L"A2", {L"Mine", L"Its", L"Filed"}},
                      NewMasterCase{"AddedOnInstanceOfRenamedNode", kAddOnC, L"A2", {L"Mine", L"Its", L"Filed"}},
                      NewMasterCase{"AddedOnNodeKeepingItsName", kAddOnA, L"A", {L"Mine", L"Its", L"Filed"}},
                      NewMasterCase{"FileModifierDeletedOnInstance", kDeleteOnC, L"A2", {L"Its"}}),
    [](const ::testing::TestParamInfo<NewMasterCase>& info) { return std::string(info.param.name); });

}  // namespace
