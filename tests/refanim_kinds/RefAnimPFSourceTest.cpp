// Particle Flow records through the host, as a user works: reference a
// particle system, edit it in Particle View, let the master change, reload.
#include <gtest/gtest.h>

#include "Hold.h"
#include "tests/refanim_kinds/ParticleFlowScene.h"

namespace {

using pftest::ParticleFlowScene;
using Names = std::vector<std::wstring>;

class PFSourceRecordTest : public ParticleFlowScene {
 protected:
  // References the master and makes the user's edits: Speed01 switched
  // off, MyForce inserted before it, MyEvent wired, Event02 unwired, the
  // test sent to MyEvent.
  void ReferenceAndEdit(const WStr& master) {
    Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\n");
    ASSERT_NE(Node(L"Event01"), nullptr);
    Run(L"pfSetActionActive $Event01 2 false\n"
        L"pfInsertAction $Event01 (pfOperator name:\"MyForce\") 2\n"
        L"pfWireEvent $Source01 (pfEvent name:\"MyEvent\")\n"
        L"pfUnwireEvent $Source01 2\n"
        L"pfSetNextEvent $AgeTest01 $MyEvent\n");
  }
  void ExpectEdits(const char* when) {
    EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"MyForce", L"Speed01", L"Shape01", L"AgeTest01", L"Spawn01"}))
        << when;
    EXPECT_TRUE(Active(L"Event01", 1)) << when;
    EXPECT_TRUE(Active(L"Event01", 2)) << when;
    EXPECT_FALSE(Active(L"Event01", 3)) << when;
    EXPECT_EQ(Events(L"Source01"), (Names{L"Event01", L"MyEvent"})) << when;
    EXPECT_EQ(NextEvent(L"AgeTest01"), L"MyEvent") << when;
    EXPECT_EQ(Actions(L"Source01"), (Names{L"Render01"})) << when;
  }
  static WStr SpawnAdded() { return L"spawn = pfOperator name:\"Spawn01\"\npfAppendAction ev spawn\n"; }
};

TEST_F(PFSourceRecordTest, UsersEditsComeBackAfterTheMasterChanged) {
  const WStr master = SaveMaster();
  ReferenceAndEdit(master);
  ChangeMaster(master, SpawnAdded(), L", spawn");
  auto* event = RecordOf<RefAnimPFSource>(L"Event01");
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(event->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(event->GetKind(), 0x30017);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectEdits("after the reload");
  // A second reload applies the same edits once more, not twice.
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectEdits("after a second reload");
}

TEST_F(PFSourceRecordTest, EditsSurviveSaveAndOpenWithAndWithoutPersistence) {
  for (bool persist : {false, true}) {
    SCOPED_TRACE(persist ? "persisted" : "not persisted");
    const WStr master = SaveMaster();
    ReferenceAndEdit(master);
    if (persist) Run(L"ref.PersistRef = true");
    ChangeMaster(master, SpawnAdded(), L", spawn");
    const WStr scene = FilePath("scene.max");
    Run(WStr(L"saveMaxFile ") + Quoted(scene));
    // The save leaves the system whole in the scene.
    EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"MyForce", L"Speed01", L"Shape01", L"AgeTest01"}));
    EXPECT_EQ(Events(L"Source01"), (Names{L"Event01", L"MyEvent"}));
    Run(L"resetMaxFile #noPrompt\n");
    Run(WStr(L"loadMaxFile ") + Quoted(scene));
    Run(L"ref = $master\n");
    // The master changed since the reference was loaded, so the open loads
    // it again (persisted or not): the system comes from the changed master
    // with the user's edits put back.
    ExpectEdits("after the open");
    EXPECT_EQ(Run(L"ref.Reload()").i, 1);
    ExpectEdits("after a reload of the opened scene");
    Run(L"resetMaxFile #noPrompt\n");
  }
}

TEST_F(PFSourceRecordTest, ActionsOfTheFileRemovedByTheUserComeBackUnrecorded) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\npfRemoveAction $Event01 2\n");
  EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"Shape01", L"AgeTest01"}));
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"Speed01", L"Shape01", L"AgeTest01"}));
  EXPECT_TRUE(Active(L"Event01", 2));
}

TEST_F(PFSourceRecordTest, AnActionAddedAndRemovedAgainLeavesNothingToApply) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) +
      L"\npfAppendAction $Event01 (pfOperator name:\"Mine\")\npfRemoveAction $Event01 5\n");
  auto* event = RecordOf<RefAnimPFSource>(L"Event01");
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(event->Tables().added.empty());
  EXPECT_EQ(event->NumRefs(), 2);
  EXPECT_TRUE(event->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"Speed01", L"Shape01", L"AgeTest01"}));
}

// Undo of an action inserted in front of another added one: each added
// entry keeps its own node through undo and redo.
TEST_F(PFSourceRecordTest, UndoOfAMiddleAddedActionKeepsEveryNodeInItsSlot) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\n" +
      L"undo on (pfInsertAction $Event01 (pfOperator name:\"Late\") 4)\n"
      L"undo on (pfInsertAction $Event01 (pfOperator name:\"Early\") 2)\n");
  auto* event = RecordOf<RefAnimPFSource>(L"Event01");
  ASSERT_NE(event, nullptr);
  auto addedNames = [event] {
    Names names;
    for (int i = 2; i < event->NumRefs(); ++i) {
      auto* node = dynamic_cast<INode*>(event->GetReference(i));
      names.push_back(node ? node->GetName() : L"-");
    }
    return names;
  };
  ASSERT_EQ(addedNames(), (Names{L"Early", L"Late"}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"Speed01", L"Shape01", L"Late", L"AgeTest01"}));
  EXPECT_EQ(addedNames(), (Names{L"Late"}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(addedNames(), (Names{L"Early", L"Late"}));
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(addedNames(), Names{});
  EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"Speed01", L"Shape01", L"AgeTest01"}));
  // The graph agrees: the record no longer depends on the added nodes.
  EXPECT_EQ(event->NumRefs(), 2);
}

TEST_F(PFSourceRecordTest, UndoOfAToggleAndOfAnUnwiringPutsTheRecordBack) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\n" +
      L"undo on (pfSetActionActive $Event01 1 false)\n"
      L"undo on (pfUnwireEvent $Source01 1)\n");
  auto* event = RecordOf<RefAnimPFSource>(L"Event01");
  auto* source = RecordOf<RefAnimPFSource>(L"Source01");
  ASSERT_TRUE(event && source);
  EXPECT_EQ(event->Tables().toggled.size(), 1u);
  ASSERT_EQ(source->DeletedConns().size(), 1u);
  EXPECT_EQ(source->DeletedConns()[0]->name, WStr(L"Event01"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(source->DeletedConns().empty());
  EXPECT_EQ(source->MonitoredConnections().size(), 2u);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(event->Tables().toggled.empty());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(event->Tables().toggled.size(), 1u);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(source->DeletedConns().size(), 1u);
}

TEST_F(PFSourceRecordTest, EditsMadeAfterAPlainReloadAreRecordedToo) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\n");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  Run(L"pfSetActionActive $Event01 1 false\n");
  auto* event = RecordOf<RefAnimPFSource>(L"Event01");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetAnim(), Node(L"Event01")->GetObjectRef());
  EXPECT_TRUE(event->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FALSE(Active(L"Event01", 1));
}

// A user's callback deletes an action of the file while the reload runs,
// before the place of the user's inserted action: the list keeps an empty
// entry there. The user's actions put back and the user's next edit of the
// list land where the record expects them, so that edit is kept by the next
// reload too.
TEST_F(PFSourceRecordTest, AnEditAfterAReloadThatLostAnActionToACallbackIsKept) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\n" +
      L"pfInsertAction $Event01 (pfOperator name:\"MyForce\") 2\n"
      L"fn dropBirth = (local f = undefined; for o in objects do if o.name == \"Birth01\" do f = o; "
      L"if f != undefined do (callbacks.removeScripts id:#dropBirth; delete f))\n"
      L"callbacks.addScript #mergeDone \"dropBirth()\" id:#dropBirth\n");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  Run(L"callbacks.removeScripts id:#dropBirth\n");
  // The user's action is back; the empty entry stays where Birth01 was.
  ASSERT_EQ(Actions(L"Event01").size(), 5u);
  ASSERT_EQ(Actions(L"Event01")[0], L"-");
  Run(L"pfAppendAction $Event01 (pfOperator name:\"Later\")\n");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"MyForce", L"Speed01", L"Shape01", L"AgeTest01", L"Later"}));
}

// An action of the file that the user also put into a list of their own
// belongs there after the reload: the file's list lets it go.
TEST_F(PFSourceRecordTest, AnActionTheUsersListAlsoHoldsLeavesTheReloadedList) {
  const WStr master = SaveMaster();
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\n" +
      L"pfSetActionActive $Event01 1 false\n"
      L"mine = pfEvent name:\"MyEvent\"\npfAppendAction mine $Shape01\n");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Actions(L"MyEvent"), (Names{L"Shape01"}));
  EXPECT_EQ(Actions(L"Event01"), (Names{L"Birth01", L"Speed01", L"AgeTest01"}));
  EXPECT_FALSE(Active(L"Event01", 1));
}

// Actions of the same name: the user's switch goes to the one nearest the
// place it was made at; at equal distance, to the one after it.
struct SameNameCase {
  const char* name;
  std::vector<std::wstring> after;  // the event's actions in the new master
  int switchedOff;                  // 1-based
};

void PrintTo(const SameNameCase& c, std::ostream* os) { *os << c.name; }

class PFSameNamedActionTest : public ParticleFlowScene, public ::testing::WithParamInterface<SameNameCase> {
 protected:
  // A source wired to Event01 holding actions of the given names, saved
  // as the master (the first time as a whole file).
  void SaveSystem(const WStr& master, const std::vector<std::wstring>& actions, bool first) {
    WStr text = L"src = pfSource name:\"Source01\"\nev = pfEvent name:\"Event01\"\npfWireEvent src ev\n";
    WStr nodes = L"sys = #(src, ev";
    for (size_t i = 0; i < actions.size(); ++i) {
      WStr var;
      var.printf(L"a%d", static_cast<int>(i));
      text += var + L" = pfOperator name:\"" + actions[i].c_str() + L"\"\npfAppendAction ev " + var + L"\n";
      nodes += L", " + var;
    }
    text += nodes + L")\nsaveNodes sys " + Quoted(master) + L"\ndelete sys\n";
    Run(first ? WStr(L"resetMaxFile #noPrompt\n") + text : text);
  }
  static std::vector<int> SwitchedOff() {
    std::vector<int> off;
    const int n = Run(L"pfNumActions $Event01").i;
    for (int i = 1; i <= n; ++i)
      if (!Active(L"Event01", i)) off.push_back(i);
    return off;
  }
};

TEST_P(PFSameNamedActionTest, SwitchGoesToTheNearestOnATieForward) {
  const SameNameCase& c = GetParam();
  const WStr master = FilePath("master.max");
  SaveSystem(master, {L"Birth01", L"Force01", L"Speed", L"Shape01", L"Delete01"}, true);
  Run(WStr(L"ref = Vantorel.AddVantorel ") + Quoted(master) + L"\npfSetActionActive $Event01 3 false\n");
  ASSERT_EQ(SwitchedOff(), std::vector<int>{3});
  SaveSystem(master, c.after, false);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Actions(L"Event01"), c.after);
  EXPECT_EQ(SwitchedOff(), std::vector<int>{c.switchedOff});
}

const SameNameCase kSameNames[] = {
    {"NearerBefore", {L"Birth01", L"Speed", L"Force01", L"Shape01", L"Speed"}, 2},
    {"NearerAfter", {L"Speed", L"Birth01", L"Force01", L"Speed", L"Shape01"}, 4},
    {"TieGoesForward", {L"Birth01", L"Speed", L"Force01", L"Speed", L"Shape01"}, 4},
};

INSTANTIATE_TEST_SUITE_P(Ties, PFSameNamedActionTest, ::testing::ValuesIn(kSameNames),
                         [](const ::testing::TestParamInfo<SameNameCase>& info) { return info.param.name; });

}  // namespace
