// The host's particle systems as a user builds them from scripts: lists of
// actions with their on/off states, events wired to a source, tests wired
// to events; saved and opened, copied, undone and redone whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "Hold.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "PFEvent.h"
#include "PFSource.h"
#include "ScriptFixture.h"

namespace {

using scripttest::Exec;

// Scripts build the particle system, and Describe reads it back as one line of text. Tests compare
// that line before and after a save, copy, undo or failed command.
class ParticleFlowScript : public ScriptFixture {
 protected:
  static WStr FilePath(const char* name) { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
  // Wraps the path as a verbatim string, @"...", so that backslashes in the temp folder path are
  // not read as escapes by the script.
  static WStr Quoted(const WStr& path) { return WStr(L"@\"") + path + L"\""; }
  static void BuildSystem() {
    // The shared scene. Source01 has action Render01 and is wired to Event01 and Event02. Event01
    // holds Birth01, Speed01 (switched off at script index 2) and the test Age01, whose next event
    // is Event02.
    Run(L"src = pfSource name:\"Source01\"\n"
        L"pfAppendAction src (pfOperator name:\"Render01\")\n"
        L"ev = pfEvent name:\"Event01\"\n"
        L"pfAppendAction ev (pfOperator name:\"Birth01\")\n"
        L"pfAppendAction ev (pfOperator name:\"Speed01\")\n"
        L"pfSetActionActive ev 2 false\n"
        L"ev2 = pfEvent name:\"Event02\"\n"
        L"t = pfTest name:\"Age01\"\n"
        L"pfAppendAction ev t\n"
        L"pfSetNextEvent t ev2\n"
        L"pfWireEvent src ev\n"
        L"pfWireEvent src ev2\n");
  }
  // One line per list: the event's actions with their states, the
  // source's events, the test's next event and link node.
  static std::wstring Describe(const WStr& suffix = WStr()) {
    // The suffix is appended to every node name the snapshot reads. With no suffix, the names are
    // read as built.
    const WStr s = suffix;
    return std::wstring(Show(WStr(L"#((pfGetAction $Event01") + s + L" 1).name, (pfGetAction $Event01" + s +
                             L" 2).name, pfIsActionActive $Event01" + s + L" 2, (pfGetAction $Event01" + s +
                             L" 3).name, pfNumActions $Event01" + s + L", (pfGetAction $Source01" + s +
                             L" 1).name, (pfGetEvent $Source01" + s + L" 1).name, (pfGetEvent $Source01" + s +
                             L" 2).name, (pfGetNextEvent $Age01" + s + L").name, (pfLinkNode $Age01" + s + L").name)")
                            .data());
  }
};

TEST_F(ParticleFlowScript, SaveAndOpenKeepTheSystemWhole) {
  BuildSystem();
  const std::wstring built = Describe();
  // The expected snapshot, traced: Event01's actions are Birth01, Speed01 (off, so false) and
  // Age01, a count of 3. Source01's action is Render01, and its events are Event01 and Event02.
  // Age01 goes to Event02, and its link node is Age01_Link.
  EXPECT_EQ(built,
            L"#(\"Birth01\", \"Speed01\", false, \"Age01\", 3, \"Render01\", \"Event01\", \"Event02\", \"Event02\", "
            L"\"Age01_Link\")");
  const WStr path = FilePath("particles.max");
  EXPECT_EQ(Show(L"saveMaxFile " + Quoted(path)), WStr(L"true"));
  // The reset sits between save and load, so the snapshot taken after loading can only come from
  // what the file restored.
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Show(L"loadMaxFile " + Quoted(path)), WStr(L"true"));
  EXPECT_EQ(Describe(), built);
  // The opened system is live: its lists still tell their dependents.
  Run(L"pfSetActionActive $Event01 2 true");
  EXPECT_EQ(Show(L"pfIsActionActive $Event01 2"), WStr(L"true"));
}

// Events wired in a loop are an ordinary system: a test of Event02 sends
// back to Event01 (the two send to each other) or to Event02 itself. Saved
// whole or as chosen nodes, the file opens with every wire in place.
struct LoopCase {
  const char* name;
  // The event named here is referenced as $name in the scripts below.
  const wchar_t* backTo;  // the event Event02's test sends to
  // Must end in a space, because the quoted path is appended directly to form the command.
  const wchar_t* save;    // the save, followed by the file's path
};

class ParticleFlowLoops : public ParticleFlowScript, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(ParticleFlowLoops, SaveOpenAndKeepEveryWire) {
  BuildSystem();
  // Adds test Back01 to Event02 and sends it to backTo. With Event01 this makes the loop Event01
  // to Event02 and back; with Event02 the event sends to itself.
  Run(WStr(L"b = pfTest name:\"Back01\"\npfAppendAction $Event02 b\npfSetNextEvent b $") + GetParam().backTo);
  const std::wstring built = Describe();
  const WStr wires = L"#((pfGetAction $Event02 1).name, (pfGetNextEvent $Back01).name, (pfLinkNode $Back01).name)";
  const WStr wired = Show(wires);
  EXPECT_EQ(wired, WStr(L"#(\"Back01\", \"") + GetParam().backTo + L"\", \"Back01_Link\")");
  const WStr path = FilePath("loop.max");
  // For example, kSaveScene plus the quoted path gives saveMaxFile @"<temp>/loop.max". Either form
  // must answer true.
  EXPECT_EQ(Show(WStr(GetParam().save) + Quoted(path)), WStr(L"true"));
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Show(L"loadMaxFile " + Quoted(path)), WStr(L"true"));
  EXPECT_EQ(Describe(), built);
  EXPECT_EQ(Show(wires), wired);
  // The opened wire still hears of its event: deleting the event unwires it.
  Run(WStr(L"delete $") + GetParam().backTo);
  EXPECT_EQ(Show(L"pfGetNextEvent $Back01"), WStr(L"undefined"));
}

constexpr wchar_t kSaveScene[] = L"saveMaxFile ";
// Names every node of the looped system, both link nodes included, so saveNodes writes the whole
// system without the rest of the scene.
constexpr wchar_t kSaveSystemNodes[] =
    L"saveNodes #($Source01, $Render01, $Event01, $Birth01, $Speed01, $Event02, $Age01, $Age01_Link, $Back01, "
    L"$Back01_Link) ";

INSTANTIATE_TEST_SUITE_P(Cases, ParticleFlowLoops,
                         ::testing::Values(LoopCase{"TwoEventsScene", L"Event01", kSaveScene},
                                           LoopCase{"TwoEventsNodes", L"Event01", kSaveSystemNodes},
                                           LoopCase{"OwnEventScene", L"Event02", kSaveScene},
                                           LoopCase{"OwnEventNodes", L"Event02", kSaveSystemNodes}),
                         testsupport::CaseNames());

TEST_F(ParticleFlowScript, ACopyOfTheWholeSystemHoldsItsOwnNodes) {
  BuildSystem();
  INodeTab nodes;
  Interface* ip = GetCOREInterface();
  // The order matters, because the copies come back in the same order and the checks below index
  // them: 0 Source01, 1 Render01, 2 Event01, 3 Birth01, 4 Speed01, 5 Event02, 6 Age01.
  for (const MCHAR* name :
       {L"Source01", L"Render01", L"Event01", L"Birth01", L"Speed01", L"Event02", L"Age01", L"Age01_Link"})
    nodes.Append(ip->GetINodeByName(name));
  INodeTab copies;
  Point3 offset(0, 0, 0);
  ASSERT_TRUE(ip->CloneNodes(nodes, offset, false, NODE_COPY, nullptr, &copies));
  ASSERT_EQ(copies.Count(), nodes.Count());
  auto* source = dynamic_cast<PFSourceObject*>(copies[0]->GetObjectRef());
  auto* event = dynamic_cast<PFEventObject*>(copies[2]->GetObjectRef());
  ASSERT_TRUE(source && event);
  // The API counts from 0, where scripts count from 1. Every slot of the copied source and event
  // must hold a copy, never the original; for example, the source's second event list must be
  // copies[5], Event02's copy.
  EXPECT_EQ(source->GetAction(0), copies[1]);
  EXPECT_EQ(source->GetActionList(0), copies[2]);
  EXPECT_EQ(source->GetActionList(1), copies[5]);
  EXPECT_EQ(event->GetAction(0), copies[3]);
  EXPECT_EQ(event->GetAction(1), copies[4]);
  // Action index 1 is Speed01, and its off state must carry over to the copy.
  EXPECT_EQ(event->IsActionActive(1), 0);
  EXPECT_EQ(event->GetAction(2), copies[6]);
  // The copied test goes to the copied event.
  auto* test = dynamic_cast<IPFTest*>(copies[6]->GetObjectRef()->GetInterface(PFTEST_INTERFACE));
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->GetNextActionList(copies[6]), copies[5]);
}

TEST_F(ParticleFlowScript, ListEditsUndoAndRedoWhole) {
  BuildSystem();
  const std::wstring built = Describe();
  // Each edit is in its own undo on block, so the four Undo calls below assume one record per
  // edit. Traced: Mid is inserted at 2, then Birth01 is removed, so Mid is first. Unwiring one of
  // the two events leaves 1, and clearing Age01's next event reads as undefined.
  Run(L"undo on (pfInsertAction $Event01 (pfOperator name:\"Mid\") 2)\n"
      L"undo on (pfRemoveAction $Event01 1)\n"
      L"undo on (pfUnwireEvent $Source01 1)\n"
      L"undo on (pfClearNextEvent $Age01)\n");
  EXPECT_EQ(Show(L"#((pfGetAction $Event01 1).name, pfNumEvents $Source01, pfGetNextEvent $Age01)"),
            WStr(L"#(\"Mid\", 1, undefined)"));
  // Four undos, taken in reverse order, must give back exactly the built snapshot. Four redos must
  // then reapply every edit.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Describe(), built);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"#((pfGetAction $Event01 1).name, pfNumEvents $Source01, pfGetNextEvent $Age01)"),
            WStr(L"#(\"Mid\", 1, undefined)"));
}

// An on/off switch undone through the Edit menu gives back the list as it
// was, in an event (whose actions follow its parameter block) and in a source.
TEST_F(ParticleFlowScript, UndoingAnOnOffSwitchKeepsTheListWhole) {
  // A separate small system: event Ev with three actions and source Src with two. Each then has
  // one switch toggled.
  Run(L"e = pfEvent name:\"Ev\"\n"
      L"for n in #(\"Birth\", \"Speed\", \"Age\") do pfAppendAction e (pfOperator name:n)\n"
      L"s = pfSource name:\"Src\"\n"
      L"for n in #(\"Render\", \"Display\") do pfAppendAction s (pfOperator name:n)\n");
  auto state = [] {
    return std::wstring(
        Show(L"#((pfGetAction $Ev 1).name, (pfGetAction $Ev 2).name, (pfGetAction $Ev 3).name, pfNumActions $Ev, "
             L"pfIsActionActive $Ev 2, (pfGetAction $Src 1).name, (pfGetAction $Src 2).name, "
             L"pfIsActionActive $Src 2)")
            .data());
  };
  auto* event = dynamic_cast<PFEventObject*>(GetCOREInterface()->GetINodeByName(L"Ev")->GetObjectRef());
  ASSERT_NE(event, nullptr);
  const std::wstring whole = L"#(\"Birth\", \"Speed\", \"Age\", 3, true, \"Render\", \"Display\", true)";
  const std::wstring switched = L"#(\"Birth\", \"Speed\", \"Age\", 3, false, \"Render\", \"Display\", false)";
  ASSERT_EQ(state(), whole);
  Run(L"undo on (pfSetActionActive $Ev 2 false)\nundo on (pfSetActionActive $Src 2 false)");
  EXPECT_EQ(state(), switched);
  // These two action runs must undo both switches, which the return to the whole state confirms.
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(state(), whole);
  // The event's parameter block must survive the undo and the redo, since the comment above ties
  // the event's actions to it.
  EXPECT_NE(event->GetParamBlock(0), nullptr);
  ASSERT_TRUE(theHold.Redo());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(state(), switched);
  EXPECT_NE(event->GetParamBlock(0), nullptr);
}

struct ErrorCase {
  // Only a fragment of the expected message, matched anywhere in the error text.
  const wchar_t* script;
  const wchar_t* error;
};

class ParticleFlowScriptErrors : public ParticleFlowScript, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ParticleFlowScriptErrors, AreClearAndChangeNothing) {
  BuildSystem();
  const std::wstring built = Describe();
  auto o = Exec(GetParam().script);
  EXPECT_FALSE(o.ok);
  // A substring match, so only the quoted fragment is pinned. On failure, the full error is
  // printed as UTF-8.
  EXPECT_NE(std::wstring(o.error.data()).find(GetParam().error), std::wstring::npos) << o.error.ToUTF8();
  // A failed command must leave the system exactly as built.
  EXPECT_EQ(Describe(), built);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleFlowScriptErrors,
                         ::testing::Values(ErrorCase{L"pfNumActions $Age01", L"not a Particle Flow source or event"},
                                           ErrorCase{L"pfWireEvent $Event01 $Event02", L"not a Particle Flow source"},
                                           ErrorCase{L"pfSetNextEvent $Event01 $Event02", L"not a Particle Flow test"},
                                           ErrorCase{L"pfRemoveAction $Event01 \"1\"", L"to type: Integer"},
                                           ErrorCase{L"pfAppendAction $Event01 5", L"to type: node"},
                                           ErrorCase{L"pfGetAction $Event01", L"Argument count error"}),
                         testsupport::CaseNamesBy([](const ErrorCase& c) { return testsupport::CaseName(c.script); }));

// Bad indices and wrong-kind targets answer false rather than raising an error. Event01 has 3
// actions, so removing 0 or 4 is outside 1..3, and inserting at 5 is past the last place. Source01
// has 2 events, so unwiring 3 fails. Birth01 is an operator, so it cannot be wired as an event or
// be a test's next event.
TEST_F(ParticleFlowScript, OutOfRangeEditsAnswerFalse) {
  BuildSystem();
  const std::wstring built = Describe();
  for (const wchar_t* script :
       {L"pfRemoveAction $Event01 0", L"pfRemoveAction $Event01 4", L"pfInsertAction $Event01 $Birth01 5",
        L"pfSetActionActive $Event01 9 false", L"pfUnwireEvent $Source01 3", L"pfWireEvent $Source01 $Birth01",
        L"pfSetNextEvent $Age01 $Birth01"})
    EXPECT_EQ(Show(script), WStr(L"false")) << WStr(script).ToUTF8();
  EXPECT_EQ(Describe(), built);
  // A read past the list answers undefined, not false.
  EXPECT_EQ(Show(L"pfGetAction $Event01 7"), WStr(L"undefined"));
}

}  // namespace
