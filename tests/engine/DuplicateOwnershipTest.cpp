// A duplicated reference owns its own copies of every node the original
// owns: particle systems (source, events, operators) and the helper nodes a
// rig's limbs made, as boxes and bones already are; nothing of the copy
// stays in the scene without a helper, through reloads of either.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PFInterfaces.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "tests/engine/HeldNodes.h"
#include "tests/engine/OperationsTestScene.h"

namespace {

struct OwnershipCase {
  const char* name;
  const wchar_t* master;  // builds the master's content
  const wchar_t* edit;    // the user's edits on the referenced content before the copy
  int ownedNodes;         // nodes each reference owns
};
void PrintTo(const OwnershipCase& c, std::ostream* os) { *os << c.name; }

class DuplicateOwnershipTest : public opstest::OperationsFixture, public ::testing::WithParamInterface<OwnershipCase> {
 protected:
  using NodeSet = heldnodes::NodeSet;
  static NodeSet Owned(VantorelHelper* helper) { return heldnodes::Owned(helper); }
  static NodeSet Held(VantorelHelper* helper) { return heldnodes::Held(helper); }
  static std::vector<VantorelHelper*> Helpers() {
    std::vector<VantorelHelper*> helpers;
    for (INode* node : GetAllReferenceHelperNodes()) helpers.push_back(GetHelperOfNode(node));
    return helpers;
  }
  // Every scene node that neither is a helper's node nor is held by one.
  static std::vector<std::wstring> Strays() {
    NodeSet held;
    for (VantorelHelper* helper : Helpers()) {
      NodeSet nodes = Held(helper);
      held.insert(nodes.begin(), nodes.end());
    }
    std::vector<std::wstring> strays;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      if (!GetHelperOfNode(node) && !held.count(node)) strays.push_back(node->GetName());
    std::sort(strays.begin(), strays.end());
    return strays;
  }
  // The particle lists a reference holds: each list by its record's name,
  // then its actions (the record's name, or "user" for the user's own
  // node) with their on/off states.
  static std::wstring Particles(VantorelHelper* helper) {
    std::vector<std::wstring> lists;
    for (INode* node : Owned(helper)) {
      Object* object = node->GetObjectRef();
      auto* list = object ? dynamic_cast<IPFActionList*>(object->GetInterface(PFACTIONLIST_INTERFACE)) : nullptr;
      if (!list) continue;
      std::wstring text = std::wstring(GetRefNodeFromAnim(node)->GetName().data()) + L":";
      for (int i = 0; i < list->NumActions(); ++i) {
        RefNode* record = GetRefNodeFromAnim(list->GetAction(i));
        text += L" " + std::wstring(record ? record->GetName().data() : L"user") +
                (list->IsActionActive(i) ? L"" : L"(off)");
      }
      lists.push_back(text);
    }
    std::sort(lists.begin(), lists.end());
    std::wstring all;
    for (const std::wstring& text : lists) all += text + L"\n";
    return all;
  }
  void ExpectEachOwnsItsOwn(const std::wstring& particles, const char* when) {
    SCOPED_TRACE(when);
    const std::vector<VantorelHelper*> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 2u);
    EXPECT_EQ(static_cast<int>(Owned(helpers[0]).size()), GetParam().ownedNodes);
    EXPECT_EQ(static_cast<int>(Owned(helpers[1]).size()), GetParam().ownedNodes);
    const NodeSet first = Held(helpers[0]);
    for (INode* node : Held(helpers[1])) EXPECT_EQ(first.count(node), 0u) << WStr(node->GetName()).ToUTF8();
    EXPECT_EQ(Strays(), std::vector<std::wstring>());
    EXPECT_EQ(Particles(helpers[0]), particles);
    EXPECT_EQ(Particles(helpers[1]), particles);
  }
};

TEST_P(DuplicateOwnershipTest, EachReferenceOwnsItsOwnCopies) {
  const WStr master = FilePath("owned.max");
  Run(WStr(GetParam().master) + L"saveMaxFile \"" + master + L"\"\nresetMaxFile #noPrompt\n");
  VantorelHelper* original = Reference(master);
  ASSERT_NE(original, nullptr);
  Run(GetParam().edit);
  const std::wstring particles = Particles(original);
  Run(L"Vantorel.DuplicateVantorel #(1)");
  ExpectEachOwnsItsOwn(particles, "after the copy");
  for (const MCHAR* reload : {L"(Vantorel.GetVantorel 2).Reload()", L"(Vantorel.GetVantorel 1).Reload()",
                              L"Vantorel.ReloadVantorel #(1, 2)"}) {
    Run(reload);
    ExpectEachOwnsItsOwn(particles, WStr(reload).ToUTF8().c_str());
  }
  const WStr scene = FilePath("scene.max");
  Run(WStr(L"saveMaxFile \"") + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"");
  ExpectEachOwnsItsOwn(particles, "after save and open");
  Run(L"Vantorel.ReloadVantorel #(1, 2)");
  ExpectEachOwnsItsOwn(particles, "after a reload of the opened scene");
}

const wchar_t kParticles[] =
    L"src = pfSource name:\"Src\"\nev = pfEvent name:\"Ev\"\npfAppendAction ev (pfOperator name:\"Birth\")\n"
    L"pfWireEvent src ev\nbox name:\"Box\"\n";
const wchar_t kMoreParticles[] =
    L"src = pfSource name:\"Src\"\npfAppendAction src (pfOperator name:\"Render\")\n"
    L"ev = pfEvent name:\"Ev\"\npfAppendAction ev (pfOperator name:\"Birth\")\n"
    L"pfAppendAction ev (pfOperator name:\"Speed\")\nev2 = pfEvent name:\"Ev2\"\n"
    L"t = pfTest name:\"Age\"\npfAppendAction ev t\npfSetNextEvent t ev2\n"
    L"pfWireEvent src ev\npfWireEvent src ev2\nbox name:\"Box\"\n";

// A third event wired to the source, which no test sends to in the file.
const std::wstring kThirdEventScript =
    std::wstring(kMoreParticles) + L"ev3 = pfEvent name:\"Ev3\"\npfWireEvent src ev3\n";
const wchar_t* const kThirdEvent = kThirdEventScript.c_str();

INSTANTIATE_TEST_SUITE_P(
    Content, DuplicateOwnershipTest,
    ::testing::Values(
        OwnershipCase{"particles", kParticles, L"", 4},
        OwnershipCase{"particles_edited", kParticles,
                      L"pfSetActionActive $Ev 1 false\npfAppendAction $Ev (pfOperator name:\"Mine\")\n", 4},
        OwnershipCase{
            "particles_wired", kParticles,
            L"e = pfEvent name:\"MyEvent\"\npfAppendAction e (pfOperator name:\"MyOp\")\npfWireEvent $Src e\n", 4},
        OwnershipCase{"particles_next_event", kThirdEvent, L"pfSetNextEvent $Age $Ev3\n", 10},
        OwnershipCase{"more_particles", kMoreParticles, L"", 9},
        OwnershipCase{"rig_ik_target", L"catRig name:\"Bob\"\n", L"catCreateIKTarget $Bob \"LLeg\"\n", 14}),
    [](const ::testing::TestParamInfo<OwnershipCase>& info) { return std::string(info.param.name); });

}  // namespace
