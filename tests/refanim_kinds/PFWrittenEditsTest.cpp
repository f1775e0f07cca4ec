// The user's edits of a referenced particle system written back to the
// reference's main file (Overwrite): what the user added there (an action
// inserted in an event, an event wired to the source) is the file's from
// then on, and what the user unwired is gone from the file. A reload must
// bind what the file holds, not add the user's once more on top of it nor
// unwire what the file now holds in the unwired one's place. Written to a
// copy elsewhere, the edits stay the user's and are made again on the main
// file, which still lacks them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "PFInterfaces.h"
#include "ParticleFlow.h"
#include "core/NodeCollections.h"
#include "tests/refanim_kinds/ParticleFlowScene.h"

namespace {

struct WrittenPFCase {
  const char* label;
  const wchar_t* extra;  // more of the master's system
  const wchar_t* more;   // the names of extra's nodes for the master's array
  const wchar_t* edit;   // the user's edit
  bool events;           // the source's events show the edit, else Event01's actions
  const wchar_t* expected;
  bool toCopy;         // written to a copy instead of the main file
  const wchar_t* own;  // the node the user made, or null
};

void PrintTo(const WrittenPFCase& c, std::ostream* out) { *out << c.label; }

class PFWrittenEditsTest : public pftest::ParticleFlowScene, public ::testing::WithParamInterface<WrittenPFCase> {
 protected:
  static std::wstring Shown(bool events) {
    std::wstring text;
    for (const std::wstring& name : events ? Events(L"Source01") : Actions(L"Event01")) text += name + L" ";
    return text;
  }
  // Each node the list shows is a node of the scene (in its hierarchy); of
  // the node the user made, only one is there: none stands beside the
  // list's in no list.
  static void ExpectListedNodesInScene(bool events, const wchar_t* own) {
    INode* owner = Node(events ? L"Source01" : L"Event01");
    ASSERT_NE(owner, nullptr);
    Object* pf = GetPFObject(owner->GetObjectRef()->FindBaseObject());
    ASSERT_NE(pf, nullptr);
    std::vector<INode*> listed;
    if (events) {
      auto* set = dynamic_cast<IPFActionListSet*>(pf->GetInterface(PFACTIONLISTSET_INTERFACE));
      ASSERT_NE(set, nullptr);
      for (int k = 0; k < set->NumActionLists(); ++k) listed.push_back(set->GetActionList(k));
    } else {
      auto* list = dynamic_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE));
      ASSERT_NE(list, nullptr);
      for (int k = 0; k < list->NumActions(); ++k) listed.push_back(list->GetAction(k));
    }
    const INodeTab scene = CollectDescendantNodes(GetCOREInterface()->GetRootNode());
    if (events) {
      // The actions of the events wired too.
      const size_t eventsCount = listed.size();
      for (size_t e = 0; e < eventsCount; ++e) {
        Object* eventObject = listed[e] ? GetPFObject(listed[e]->GetObjectRef()->FindBaseObject()) : nullptr;
        auto* list = eventObject ? dynamic_cast<IPFActionList*>(eventObject->GetInterface(PFACTIONLIST_INTERFACE))
                                 : nullptr;
        for (int k = 0; list && k < list->NumActions(); ++k) listed.push_back(list->GetAction(k));
      }
    }
    for (INode* node : listed) {
      ASSERT_NE(node, nullptr);
      EXPECT_NE(std::find(scene.begin(), scene.end(), node), scene.end())
          << WStr(node->GetName()).ToUTF8() << " is in the list, not in the scene";
    }
    if (!own) return;
    EXPECT_EQ(std::count_if(scene.begin(), scene.end(), [own](INode* n) { return WStr(n->GetName()) == WStr(own); }),
              1)
        << WStr(own).ToUTF8();
  }
};

TEST_P(PFWrittenEditsTest, TheEditIsThereOnceAfterTheNextReloadAndReopen) {
  const WrittenPFCase& c = GetParam();
  const WStr master = SaveMaster(c.extra, c.more);
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master));
  Run(WStr(L"undo \"edit\" on (\n") + c.edit + L"\n)");
  ASSERT_EQ(Shown(c.events), c.expected) << "the edit shows";
  ASSERT_EQ(Run(c.toCopy ? L"ref.SaveAs " + Quoted(FilePath("copy.max")) : WStr(L"ref.Overwrite()")).i, TRUE);

  const WStr scene = FilePath("scene.max");
  const WStr steps[] = {
      L"ref.Reload()",
      L"ref.Reload()",
      L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
          L"\nref = (Vantorel.GetAllVantorel())[1]\nref.Reload()",
  };
  for (const WStr& step : steps) {
    SCOPED_TRACE(step.ToUTF8());
    ASSERT_EQ(Run(step).i, 1);
    EXPECT_EQ(Shown(c.events), c.expected);
    ExpectListedNodesInScene(c.events, c.own);
  }
}

const wchar_t kInsertForce[] = L"pfInsertAction $Event01 (pfOperator name:\"MyForce\") 2";
const wchar_t kWithForce[] = L"Birth01 MyForce Speed01 Shape01 AgeTest01 ";
const wchar_t kWireMine[] = L"pfWireEvent $Source01 (pfEvent name:\"MyEvent\")";
// The user's event holds an action of the user's.
const wchar_t kWireMineWithAction[] =
    L"mine = pfEvent name:\"MyEvent\"\npfAppendAction mine (pfOperator name:\"MyOp\")\npfWireEvent $Source01 mine";
const wchar_t kWithMine[] = L"Event01 Event02 MyEvent ";
// A third event, of the second's name, wired after it.
const wchar_t kSecondOfItsName[] = L"ev3 = pfEvent name:\"Event02\"\npfWireEvent src ev3\n";
const wchar_t kUnwireSecond[] = L"pfUnwireEvent $Source01 2";

INSTANTIATE_TEST_SUITE_P(
    Cases, PFWrittenEditsTest,
    ::testing::Values(
        WrittenPFCase{"AddedAction", L"", L"", kInsertForce, false, kWithForce, false, L"MyForce"},
        WrittenPFCase{"AddedActionToCopy", L"", L"", kInsertForce, false, kWithForce, true, L"MyForce"},
        WrittenPFCase{"AddedEvent", L"", L"", kWireMine, true, kWithMine, false, L"MyEvent"},
        WrittenPFCase{"AddedEventToCopy", L"", L"", kWireMine, true, kWithMine, true, L"MyEvent"},
        WrittenPFCase{"AddedEventWithAction", L"", L"", kWireMineWithAction, true, kWithMine, false, L"MyOp"},
        WrittenPFCase{"UnwiredEventOfSameName", kSecondOfItsName, L", ev3", kUnwireSecond, true, L"Event01 Event02 ",
                      false, nullptr},
        WrittenPFCase{"UnwiredEventOfSameNameToCopy", kSecondOfItsName, L", ev3", kUnwireSecond, true,
                      L"Event01 Event02 ", true, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
