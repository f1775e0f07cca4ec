// Callbacks that scripts register on the host's notifications: what runs
// when, removal by id and by notification, changes made during a
// broadcast, errors inside a callback, and the notification's parameter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Hold.h"
#include "HostReset.h"
#include "Interface.h"
#include "MaxScript.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "ScriptFixture.h"

namespace {

using scripttest::Exec;
using scripttest::ListenerHas;

class CallbackScript : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    Run(L"trail = \"\"");
  }
  // What the callbacks appended to the global `trail`.
  static std::string Trail() { return Show(L"trail").ToUTF8(); }
  static WStr FilePath(const char* name) { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
};

TEST_F(CallbackScript, ScriptRunsOnEveryBroadcastOfItsNotification) {
  Run(L"callbacks.addScript #sceneNodeAdded \"trail += (callbacks.notificationParam()).name + \\\";\\\"\" id:#t");
  Run(L"box name:\"B1\"\nbox name:\"B2\"");
  EXPECT_EQ(Trail(), "B1;B2;");
  // Only the notification it is registered on.
  Run(L"$B1.name = \"B3\"");
  EXPECT_EQ(Trail(), "B1;B2;");
  // Outside a callback there is no notification parameter.
  EXPECT_EQ(Show(L"callbacks.notificationParam()"), WStr(L"undefined"));
}

TEST_F(CallbackScript, NotificationParamShowsWhatTheHostPasses) {
  Run(L"box name:\"Old\"\n"
      L"callbacks.addScript #nodeNameSet \"p = callbacks.notificationParam(); trail += p[1] + \\\">\\\" + p[2] + "
      L"\\\">\\\" + p[3].name\" id:#t\n"
      L"callbacks.addScript #filePreSave \"trail += \\\";\\\" + callbacks.notificationParam()\" id:#t");
  Run(L"$Old.name = \"New\"");
  EXPECT_EQ(Trail(), "Old>New>New");
  const WStr path = FilePath("param.max");
  Run(L"saveMaxFile @\"" + path + L"\"");
  EXPECT_EQ(Trail(), "Old>New>New;" + path.ToUTF8());
}

// The end of an undo or redo, with the entry's name; a callback there
// edits the scene as outside the undo.
TEST_F(CallbackScript, UndoAndRedoAnnounceTheirEnd) {
  Run(L"box name:\"B1\"\nundo \"Rename\" on ($B1.name = \"B2\")\n"
      L"callbacks.addScript #sceneUndo \"trail += \\\"undo \\\" + callbacks.notificationParam() + \\\";\\\"\" id:#t\n"
      L"callbacks.addScript #sceneRedo \"trail += \\\"redo \\\" + callbacks.notificationParam() + \\\";\\\"\" id:#t");
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"");
  EXPECT_EQ(Trail(), "undo Rename;redo Rename;");
}

struct RemovalCase {
  const char* name;
  const wchar_t* removal;
  const char* trailAfter;  // of one node added and one name set
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class CallbackRemoval : public CallbackScript, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(CallbackRemoval, RemovesExactlyTheMatchingCallbacks) {
  Run(L"box name:\"N\"\n"
      L"callbacks.addScript #sceneNodeAdded \"trail += \\\"a\\\"\" id:#a\n"
      L"callbacks.addScript #sceneNodeAdded \"trail += \\\"b\\\"\" id:#b\n"
      L"callbacks.addScript #nodeNameSet \"trail += \\\"c\\\"\" id:#a\n"
      L"callbacks.addScript #nodeNameSet \"trail += \\\"d\\\"\"");
  Run(GetParam().removal);
  Run(L"box name:\"M\"\n$N.name = \"N2\"");
  EXPECT_EQ(Trail(), GetParam().trailAfter);
}

const RemovalCase kRemovalCases[] = {
    {"Nothing", L"ok", "abcd"},
    {"ById", L"callbacks.removeScripts id:#a", "bd"},
    {"ByIdOtherCase", L"callbacks.removeScripts id:#A", "bd"},
    {"ByNotification", L"callbacks.removeScripts #sceneNodeAdded", "cd"},
    {"ByNotificationAndId", L"callbacks.removeScripts #nodeNameSet id:#a", "abd"},
    {"ByCodeNumber", L"callbacks.removeScripts 153", "ab"},
    {"All", L"callbacks.removeScripts()", ""},
    {"UnknownId", L"callbacks.removeScripts id:#zzz", "abcd"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CallbackRemoval, ::testing::ValuesIn(kRemovalCases),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST_F(CallbackScript, ChangesDuringABroadcastTakeEffectFromTheNextOne) {
  // a removes itself and b, and adds c: b is skipped at once, c runs from
  // the next broadcast on, a never again.
  Run(L"callbacks.addScript #sceneNodeAdded "
      L"\"trail += \\\"a\\\"; callbacks.removeScripts id:#a; callbacks.removeScripts id:#b; "
      L"callbacks.addScript #sceneNodeAdded \\\"trail += \\\\\\\"c\\\\\\\"\\\" id:#c\" id:#a\n"
      L"callbacks.addScript #sceneNodeAdded \"trail += \\\"b\\\"\" id:#b");
  Run(L"box()");
  EXPECT_EQ(Trail(), "a");
  Run(L"box()");
  EXPECT_EQ(Trail(), "ac");
}

TEST_F(CallbackScript, AnErrorInACallbackIsPrintedAndTheBroadcastingOperationGoesOn) {
  const WStr path = FilePath("saved.max");
  Run(L"box name:\"Kept\"\n"
      L"callbacks.addScript #filePreSave \"trail += \\\"1\\\"; noSuchFunction 3; trail += \\\"x\\\"\" id:#bad\n"
      L"callbacks.addScript #filePreSave \"trail += \\\"2\\\"\" id:#good");
  auto o = Exec(L"r = saveMaxFile @\"" + path + L"\"\ntrail += \"3\"\nr");
  ASSERT_TRUE(o.ok) << o.error.ToUTF8();
  EXPECT_TRUE(o.result.i != 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(path.ToUTF8()));
  // The failing script stopped at its error, the next handler and the
  // script that saved went on.
  EXPECT_EQ(Trail(), "123");
  EXPECT_TRUE(ListenerHas(L"-- Callback script error (#filePreSave, id:#bad)\n-- Type error: Call needs function"))
      << host::ListenerText().ToUTF8();
  Run(L"resetMaxFile #noPrompt\nloadMaxFile @\"" + path + L"\"");
  EXPECT_NE(GetCOREInterface()->GetINodeByName(L"Kept"), nullptr);
}

TEST_F(CallbackScript, CodeNumbersAndFunctionValuesWork) {
  Run(L"fn onAdded = (trail += \"f\")\n"
      L"callbacks.addScript 67 \"trail += \\\"n\\\"\" id:#n\n"
      L"callbacks.addScript #sceneNodeAdded onAdded id:#f");
  Run(L"box()");
  EXPECT_EQ(Trail(), "nf");
  // A code no host name has (a plug-in's own) is accepted: nothing
  // broadcasts it here.
  Run(L"callbacks.addScript 0xDFA4 \"trail += \\\"p\\\"\" id:#p");
  Run(L"box()");
  EXPECT_EQ(Trail(), "nfnf");
}

TEST_F(CallbackScript, CallbacksSurviveASceneResetButNotTheTestReset) {
  Run(L"callbacks.addScript #systemPostReset \"trail += \\\"r\\\"\" id:#r\n"
      L"callbacks.addScript #sceneNodeAdded \"trail += \\\"a\\\"\" id:#a");
  Run(L"resetMaxFile #noPrompt\nbox()");
  EXPECT_EQ(Trail(), "ra");
  host::ResetHostForTest();
  Run(L"trail = \"\"\nresetMaxFile #noPrompt\nbox()");
  EXPECT_EQ(Trail(), "");
}

TEST_F(CallbackScript, CallbacksThatKeepBroadcastingAreCutOffAtADepth) {
  Run(L"callbacks.addScript #sceneNodeAdded \"box()\" id:#grow");
  auto o = Exec(L"box()\ntrail = \"done\"");
  ASSERT_TRUE(o.ok) << o.error.ToUTF8();
  EXPECT_EQ(Trail(), "done");
  EXPECT_TRUE(ListenerHas(L"callbacks nested too deeply"));
  EXPECT_EQ(Exec(L"objects.count").result.i, 33);
}

// What a handler of the host's own sees of the user's code around it: the
// callbacks running, nested ones counted, and whether an undo runs.
struct SeenRun {
  int callbacks;
  bool restoring;
};

void NoteRun(void* param, NotifyInfo* /*info*/) {
  static_cast<std::vector<SeenRun>*>(param)->push_back({host::RunningUserCallbacks(), theHold.Restoring() != FALSE});
}

TEST_F(CallbackScript, TheHostTellsHowManyUserCallbacksRun) {
  std::vector<SeenRun> seen;
  ASSERT_TRUE(RegisterNotification(&NoteRun, &seen, NOTIFY_SCENE_ADDED_NODE));
  Run(L"box name:\"B\"");
  // A callback that adds a node, and one whose edit runs that callback.
  Run(L"callbacks.addScript #nodeUserPropertiesChanged \"box()\" id:#add\n"
      L"callbacks.addScript #nodeNameSet \"setUserPropBuffer $B2 \\\"n=1\\\"\" id:#nest");
  Run(L"setUserPropBuffer $B \"x=1\"");
  Run(L"$B.name = \"B2\"");
  // An undo of a user-property edit runs the first callback from inside
  // the undo; one that stops at an error is no longer counted.
  Run(L"undo on (setUserPropBuffer $B2 \"y=1\")\nactionMan.executeAction 0 \"40015\"");
  Run(L"callbacks.addScript #sceneNodeAdded \"noSuchFunction 3\" id:#bad");
  Run(L"box()");
  UnRegisterNotification(&NoteRun, &seen, NOTIFY_SCENE_ADDED_NODE);
  // The boxes: the script's own, the first callback's, the nested one's,
  // the callback's on the edit that the undo then takes back, the
  // callback's during the undo, and the script's last.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].callbacks, 0);
  EXPECT_EQ(seen[1].callbacks, 1);
  EXPECT_EQ(seen[2].callbacks, 2);
  EXPECT_EQ(seen[3].callbacks, 1);
  EXPECT_FALSE(seen[3].restoring);
  EXPECT_EQ(seen[4].callbacks, 1);
  EXPECT_TRUE(seen[4].restoring);
  EXPECT_EQ(seen[5].callbacks, 0);
  EXPECT_EQ(host::RunningUserCallbacks(), 0);
  EXPECT_TRUE(ListenerHas(L"id:#bad")) << host::ListenerText().ToUTF8();
}

// Among the callbacks running, those an undo or redo ran: not a callback
// that started the undo itself, whose undo's restores are the host's.
struct SeenReplayRun {
  int callbacks;
  int ofReplay;
  bool restoring;
};

void NoteReplayRun(void* param, NotifyInfo* /*info*/) {
  static_cast<std::vector<SeenReplayRun>*>(param)->push_back(
      {host::RunningUserCallbacks(), host::RunningUserCallbacksOfReplay(), theHold.Restoring() != FALSE});
}

TEST_F(CallbackScript, TheHostTellsTheCallbacksAnUndoRuns) {
  std::vector<SeenReplayRun> seen;
  Run(L"box name:\"B\"\nbox name:\"C\"\nundo on (setUserPropBuffer $C \"y=1\")\ninnerDone = false");
  // The first callback, on B's edit, undoes C's edit; the undo's announcement
  // of C's properties runs the second one, whose edit of B is announced
  // from inside it.
  Run(L"callbacks.addScript #nodeUserPropertiesChanged "
      L"\"if $B.name == \\\"B\\\" do ($B.name = \\\"B2\\\"; actionMan.executeAction 0 \\\"40015\\\")\" id:#undoer\n"
      L"callbacks.addScript #nodeUserPropertiesChanged "
      L"\"if $B2 != undefined and not innerDone do (innerDone = true; setUserPropBuffer $B2 \\\"z=1\\\")\" id:#inner");
  ASSERT_TRUE(RegisterNotification(&NoteReplayRun, &seen, NOTIFY_NODE_USER_PROPERTIES_CHANGED));
  Run(L"setUserPropBuffer $B \"x=1\"");
  UnRegisterNotification(&NoteReplayRun, &seen, NOTIFY_NODE_USER_PROPERTIES_CHANGED);
  std::string trail;
  for (const SeenReplayRun& r : seen)
    trail += std::to_string(r.callbacks) + "/" + std::to_string(r.ofReplay) + (r.restoring ? "u" : "") + " ";
  // The handler, registered after the callbacks, hears each announcement
  // once they have run: the second callback's edit of B2 from inside the
  // undo, the undo's restore of C run from the first callback, B's edit.
  EXPECT_EQ(trail, "2/1u 1/0u 0/0 ");
  EXPECT_EQ(host::RunningUserCallbacksOfReplay(), 0);
}

struct BadCall {
  const char* name;
  const wchar_t* text;
  const wchar_t* error;
};

void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }

class CallbackBadCall : public CallbackScript, public ::testing::WithParamInterface<BadCall> {};

TEST_P(CallbackBadCall, IsAScriptErrorThatRegistersNothing) {
  auto o = Exec(GetParam().text);
  EXPECT_FALSE(o.ok);
  EXPECT_NE(o.error.str().find(GetParam().error), std::wstring::npos) << o.error.ToUTF8();
  Run(L"box()");
  EXPECT_EQ(Trail(), "");
}

const BadCall kBadCalls[] = {
    {"UnknownName", L"callbacks.addScript #noSuchEvent \"trail += \\\"x\\\"\" id:#x",
     L"callbacks.addScript: unknown notification #noSuchEvent"},
    {"NotANotification", L"callbacks.addScript \"sceneNodeAdded\" \"trail += \\\"x\\\"\"",
     L"needs a notification name or code"},
    {"BodyNotTextOrFunction", L"callbacks.addScript #sceneNodeAdded 5", L"needs a script text or a function"},
    {"IdNotAName", L"callbacks.addScript #sceneNodeAdded \"trail += \\\"x\\\"\" id:\"x\"", L"id: needs a #name"},
    {"Persistent", L"callbacks.addScript #sceneNodeAdded \"trail += \\\"x\\\"\" persistent:true",
     L"persistent callbacks are not supported"},
    {"UnknownKeyword", L"callbacks.addScript #sceneNodeAdded \"trail += \\\"x\\\"\" foo:1", L"Unknown property"},
    {"RemoveUnknownName", L"callbacks.removeScripts #noSuchEvent", L"unknown notification #noSuchEvent"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CallbackBadCall, ::testing::ValuesIn(kBadCalls),
                         [](const ::testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

}  // namespace
