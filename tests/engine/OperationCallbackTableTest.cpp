// Every reference operation, and every undo and redo of an edit of a
// referenced node, against a user's callback that does something harmful on
// a notification the operation sends: on the first, the second and the last
// broadcast of each notification the operation sends, the callback removes
// every reference, deletes every helper node, resets the scene, opens a
// plain scene or one with a reference, reloads every reference, merges a
// scene with a reference, merges every reference for good, saves the scene,
// makes a node of its own, edits a referenced node, undoes, or sets a
// reference's FileName or Active. Whatever it does, the operation ends with
// the engine idle, no node of a reference twice in the scene, each kept
// reference's content in the scene and in a file saved afterwards, the
// user's own node still there after the references reload, and a file the
// callback saved opening as the same save after the operation would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "NotifyCodes.h"
#include "SceneDump.h"
#include "SceneFile.h"
#include "core/VantorelNotifyCodes.h"
#include "engine/OperationGuard.h"
#include "model/RefNode.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

// The notifications the host and the plug-in send.
const int kNotifications[] = {
    NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET, NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_POST_NEW,
    NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN, NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE,
    NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE, NOTIFY_NODE_LINKED, NOTIFY_NODE_UNFREEZE,
    NOTIFY_SCENE_ADDED_NODE, NOTIFY_SCENE_PRE_DELETED_NODE, NOTIFY_SCENE_POST_DELETED_NODE,
    NOTIFY_PRE_MODIFIER_ADDED, NOTIFY_POST_MODIFIER_ADDED, NOTIFY_PRE_MODIFIER_DELETED, NOTIFY_POST_MODIFIER_DELETED,
    NOTIFY_POST_NODES_CLONED, NOTIFY_NODE_BONE_PROPERTIES_CHANGED, NOTIFY_NODE_USER_PROPERTIES_CHANGED,
    NOTIFY_NODE_RENDER_PROPERTIES_CHANGED, NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED, NOTIFY_LAYER_PRE_DELETE,
    NOTIFY_NODE_LAYER_CHANGED, NOTIFY_NODE_NAME_SET, NOTIFY_NAMED_SEL_SET_CREATED, NOTIFY_NAMED_SEL_SET_DELETED,
    NOTIFY_NAMED_SEL_SET_CHANGED, NOTIFY_SUBANIM_STRUCTURE_CHANGED, NOTIFY_SUBANIM_STRUCTURE_CHANGING,
    NOTIFY_NESTED_MERGE_BEGIN, NOTIFY_NESTED_MERGE_END, NOTIFY_MERGE_DONE, NOTIFY_VT_UNLOAD_BEGIN,
    NOTIFY_VT_UNLOAD_END, NOTIFY_VT_LOAD_BEGIN, NOTIFY_VT_LOAD_END, NOTIFY_VT_OPERATION_BEGIN,
    NOTIFY_VT_OPERATION_END,
};

struct Action {
  const char* name;
  const MCHAR* script;
};

const Action kActions[] = {
    {"RemoveAll", L"Vantorel.RemoveAllVantorel()"},
    {"DeleteHelperNodes", L"delete (Vantorel.GetAllVantorel())"},
    {"Reset", L"resetMaxFile #noPrompt"},
    {"OpenPlain", L"loadMaxFile plainFile"},
    {"OpenWithReference", L"loadMaxFile withRef"},
    {"ReloadAll", L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)"},
    {"MergeWithReference", L"mergeMaxFile withRef"},
    {"MergeAllForGood", L"Vantorel.MergeVantorel (for i = 1 to Vantorel.NumVantorel() collect i)"},
    {"Save", L"saveMaxFile callbackSaved"},
    {"AddNode", L"box name:\"Marker\""},
    {"EditReferencedNode", L"if $Crate != undefined do $Crate.pos = [7,7,7]"},
    {"Undo", L"actionMan.executeAction 0 \"40015\""},
    // The flag is set only when the set was not refused.
    {"FileName", L"ref.FileName = m2\nfileNameTaken = true"},
    {"Active", L"ref.Active = false\nactiveTaken = true"},
};

// The user's own node the AddNode action makes.
constexpr const MCHAR* kMarker = L"Marker";

// The content names of the masters.
const MCHAR* const kContentNames[] = {L"Crate", L"Lid", L"Barrel", L"Plain", L"PathD", L"Spinner"};

constexpr const MCHAR* kUndoTheEdit = L"actionMan.executeAction 0 \"40015\"";
constexpr const MCHAR* kRedoTheEdit = L"actionMan.executeAction 0 \"40016\"";

struct TableOperation {
  const char* name;
  // Run on a scene that holds "keep" (m2, kept in the scene) and "ref" (m1).
  const MCHAR* script;
  // How many references (copies of content) the operation itself may add,
  // per master: m1's, m2's, plain.max's.
  int addsM1;
  int addsM2;
  int addsPlain = 0;
  // Run before the callback is registered (an edit to undo, an undo to
  // redo); its notifications are not counted.
  const MCHAR* setup = nullptr;
};

void PrintTo(const TableOperation& o, std::ostream* os) { *os << o.name; }

// Counts each broadcast of every notification while it is registered.
class BroadcastCounter {
 public:
  BroadcastCounter() {
    for (int code : kNotifications) RegisterNotification(&BroadcastCounter::Seen, this, code);
  }
  ~BroadcastCounter() {
    for (int code : kNotifications) UnRegisterNotification(&BroadcastCounter::Seen, this, code);
  }
  BroadcastCounter(const BroadcastCounter&) = delete;
  BroadcastCounter& operator=(const BroadcastCounter&) = delete;
  const std::map<int, int>& Counts() const { return counts_; }

 private:
  static void Seen(void* param, NotifyInfo* info) {
    if (info) ++static_cast<BroadcastCounter*>(param)->counts_[info->intcode];
  }
  std::map<int, int> counts_;
};

class OperationCallbackTableTest : public enginetest::SceneScriptFixture,
                                   public ::testing::WithParamInterface<TableOperation> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"box name:\"Crate\" layer:\"Props\" material:(standardMaterial name:\"Red\")\n"
        L"box name:\"Lid\" parent:$Crate\nsaveMaxFile " + Quoted(FilePath("m1.max")) + L"\nresetMaxFile #noPrompt\n"
        L"box name:\"Barrel\" layer:\"Casks\" material:(standardMaterial name:\"Blue\")\n"
        L"saveMaxFile " + Quoted(FilePath("m2.max")) + L"\nresetMaxFile #noPrompt\n"
        L"box name:\"Plain\"\nsaveMaxFile " + Quoted(FilePath("plain.max")) + L"\nresetMaxFile #noPrompt\n"
        L"rig = catRig name:\"Bob\"\ncatAddLayer rig \"Walk\" #CATMotion\ndummy name:\"PathD\"\n"
        L"b = box name:\"Spinner\"\nb.controller.rotation = euler_xyz()\nl = float_list()\n"
        L"b.controller.rotation.x_rotation = l\nl.setName 1 \"A\"\n"
        L"for n in #(\"B\", \"C\") do (l.available = bezier_float(); l.setName (l.getCount()) n)\nl.setActive 2\n"
        L"saveMaxFile " + Quoted(FilePath("m3.max")) + L"\nresetMaxFile #noPrompt\n"
        L"r = Vantorel.AddVantorel " + Quoted(FilePath("m2.max")) + L"\nr.PersistRef = true\n"
        L"saveMaxFile " + Quoted(FilePath("withref.max")) + L"\nresetMaxFile #noPrompt\n"
        L"Vantorel.AddVantorel " + Quoted(FilePath("m1.max")) + L"\nsaveMaxFile " + Quoted(FilePath("outer.max")) +
        L"\nresetMaxFile #noPrompt\n"
        L"m1 = " + Quoted(FilePath("m1.max")) + L"\nm2 = " + Quoted(FilePath("m2.max")) + L"\nplainFile = " +
        Quoted(FilePath("plain.max")) + L"\nwithRef = " + Quoted(FilePath("withref.max")) + L"\nouter = " +
        Quoted(FilePath("outer.max")) + L"\nsaved = " + Quoted(FilePath("saved.max")) + L"\nm3 = " + Quoted(FilePath("m3.max")) + L"\ncallbackSaved = " +
        Quoted(FilePath("callback.max")) + L"\nrows = " +
        Quoted(FilePath("row.max")) + L"\n");
  }

  static void StartScene() {
    Run(L"resetMaxFile #noPrompt\n"
        L"keep = Vantorel.AddVantorel m2\nkeep.PersistRef = true\n"
        L"ref = Vantorel.AddVantorel m1\n");
  }
  static std::map<std::wstring, int> ContentCounts() {
    std::map<std::wstring, int> counts;
    for (const MCHAR* name : kContentNames) counts[name] = Count(name);
    return counts;
  }
  // The names of a live kept reference's content (its records' nodes).
  static std::vector<std::wstring> KeptContentNames() {
    std::vector<std::wstring> names;
    for (VantorelHelper* helper : GetAllHelpers()) {
      if (!helper->GetPBlock() || !helper->GetParamInt(VH_PERSIST_REF)) continue;
      ForEachRecord(helper->RefNodes(), [&](RefNode* record) {
        if (INode* node = record->GetNode()) names.emplace_back(node->GetName());
      });
    }
    return names;
  }

  // The scene's content counts once the file is opened; the scene is reset
  // afterwards.
  static std::map<std::wstring, int> OpenedCounts(const WStr& file) {
    std::map<std::wstring, int> counts;
    if (!ExecuteMAXScriptScript((L"loadMaxFile " + Quoted(file)).data(), MAXScript::ScriptSource::NonEmbedded, TRUE,
                                nullptr, FALSE))
      return counts;
    counts = ContentCounts();
    counts[kMarker] = Count(kMarker);
    ExecuteMAXScriptScript(L"resetMaxFile #noPrompt", MAXScript::ScriptSource::NonEmbedded, TRUE, nullptr, FALSE);
    return counts;
  }
  static std::string Describe(const std::map<std::wstring, int>& counts) {
    std::string text;
    for (const auto& [name, count] : counts) text += WStr(name.c_str()).ToUTF8() + "=" + std::to_string(count) + " ";
    return text;
  }

  // One row; answers what went wrong (empty when nothing did).
  std::string RunRow(const TableOperation& op, int code, int at, const Action& action) {
    StartScene();
    std::map<std::wstring, int> before = ContentCounts();
    if (op.setup) Run(WStr(op.setup));
    // An undo or redo of a rename may bring a name back.
    for (auto& [name, count] : ContentCounts()) before[name] = std::max(before[name], count);
    std::remove(FilePath("callback.max").ToUTF8().c_str());
    Run(L"fileNameTaken = false\nactiveTaken = false");
    bool ran = false;
    {
      const enginetest::UserCallback callback(code, action.script, at);
      ExecuteMAXScriptScript(op.script, MAXScript::ScriptSource::NonEmbedded, TRUE, nullptr, FALSE);
      ran = callback.Ran();
    }
    std::string failure;
    auto fail = [&](const std::string& what) { failure += what + "; "; };
    if (IsInOperation()) fail("the operation bracket stayed open");
    if (GetOperationPhase() != VT_PHASE_NONE) fail("the phase stayed " + std::to_string(GetOperationPhase()));
    if (IsReferenceOperationRunning()) fail("the guard stayed held");
    // The scene may have been replaced (an open) or added to (a merge) by
    // the operation or by a callback outside the operation: each such step
    // may add one copy of a master's content, no more.
    const std::wstring actionText(action.script);
    const std::wstring opText(op.script);
    const bool opOpens = opText.find(L"loadMaxFile") != std::wstring::npos;
    const bool opens = actionText.find(L"loadMaxFile") != std::wstring::npos || opOpens;
    const bool merges = actionText.find(L"mergeMaxFile") != std::wstring::npos;
    // A refused set of a reference's FileName or Active changes nothing.
    FPValue refFileName;
    const bool refValid = ExecuteMAXScriptScript(L"ref.FileName", MAXScript::ScriptSource::NonEmbedded, TRUE,
                                                 &refFileName, FALSE) != FALSE;
    const bool fileNameTaken = Run(L"fileNameTaken").i != 0;
    if (ran && std::string(action.name) == "FileName" && refValid && !fileNameTaken &&
        Run(L"ref.FileName == m2").i != 0)
      fail("a refused FileName reads back " + refFileName.GetText().ToUTF8());
    if (ran && std::string(action.name) == "Active" && refValid && Run(L"activeTaken").i == 0 &&
        Run(L"ref.Active").i == 0)
      fail("a refused Active reads back false");
    for (const MCHAR* name : kContentNames) {
      const std::wstring n(name);
      int allowed = before.at(n) + (opens ? 1 : 0) + (merges && n == L"Barrel" ? 1 : 0);
      if (n == L"Crate" || n == L"Lid") allowed += op.addsM1;
      if (n == L"Barrel") allowed += op.addsM2;
      if (n == L"Barrel" && fileNameTaken) ++allowed;
      if (n == L"Plain") allowed = (opens ? 1 : 0) + op.addsPlain;
      if (Count(name) > allowed)
        fail(WStr(name).ToUTF8() + " is " + std::to_string(Count(name)) + " times in the scene");
    }
    // The user's own node made by the callback stays the user's, unless the
    // operation itself replaced the scene after it.
    const bool madeMarker = ran && std::string(action.name) == "AddNode" && !opOpens;
    if (madeMarker && Count(kMarker) != 1)
      fail("the callback's own node is " + std::to_string(Count(kMarker)) + " times in the scene");
    // Each kept reference's content is in the scene and in a saved file.
    const std::vector<std::wstring> kept = KeptContentNames();
    for (const std::wstring& name : kept)
      if (Count(name.c_str()) < 1) fail("kept " + WStr(name.c_str()).ToUTF8() + " is not in the scene");
    if (!ExecuteMAXScriptScript(L"saveMaxFile rows", MAXScript::ScriptSource::NonEmbedded, TRUE, nullptr, FALSE)) {
      fail("the scene could not be saved");
    } else {
      const WStr dump = host::DumpSceneFile(FilePath("row.max"));
      for (const std::wstring& name : kept)
        if (dump.str().find(L"\"" + name + L"\"") == std::wstring::npos)
          fail("kept " + WStr(name.c_str()).ToUTF8() + " is not in the saved file");
    }
    if (IsInOperation() || GetOperationPhase() != VT_PHASE_NONE || IsReferenceOperationRunning())
      fail("the save left the engine busy");
    // A reload of every reference takes back nothing of the user's own.
    ExecuteMAXScriptScript(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)",
                           MAXScript::ScriptSource::NonEmbedded, TRUE, nullptr, FALSE);
    if (madeMarker && Count(kMarker) != 1)
      fail("after a reload the callback's own node is " + std::to_string(Count(kMarker)) + " times in the scene");
    // A file the callback saved opens as the same save after the operation
    // would; a callback before the operation replaced or added to the scene
    // saved the scene as it was then, which may hold less but never more.
    if (std::ifstream(FilePath("callback.max").ToUTF8()).good()) {
      const std::map<std::wstring, int> byCallback = OpenedCounts(FilePath("callback.max"));
      const std::map<std::wstring, int> after = OpenedCounts(FilePath("row.max"));
      bool same = byCallback == after;
      if (!same && (opOpens || opText.find(L"mergeMaxFile") != std::wstring::npos)) {
        same = true;
        for (const auto& [name, count] : byCallback)
          if (count > after.at(name)) same = false;
      }
      if (!same)
        fail("the file the callback saved opens as " + Describe(byCallback) + "where the save after it opens as " +
             Describe(after));
    }
    return failure;
  }
};

TEST_P(OperationCallbackTableTest, HarmfulCallbacksLeaveTheSceneSound) {
  const TableOperation& op = GetParam();
  // Which notifications the operation sends, and how often.
  StartScene();
  if (op.setup) Run(WStr(op.setup));
  std::map<int, int> counts;
  {
    BroadcastCounter counter;
    ExecuteMAXScriptScript(op.script, MAXScript::ScriptSource::NonEmbedded, TRUE, nullptr, FALSE);
    counts = counter.Counts();
  }
  ASSERT_FALSE(counts.empty());
  int rows = 0;
  for (const auto& [code, total] : counts) {
    std::vector<int> broadcasts{1};
    if (total >= 2) broadcasts.push_back(2);
    if (total >= 3) broadcasts.push_back(total);
    for (int at : broadcasts) {
      for (const Action& action : kActions) {
        ++rows;
        const std::string failure = RunRow(op, code, at, action);
        EXPECT_TRUE(failure.empty()) << op.name << ", notification " << code << " broadcast " << at << " of "
                                     << total << ", " << action.name << ": " << failure;
      }
    }
  }
  RecordProperty("rows", rows);
}

const TableOperation kTableOperations[] = {
    {"AddVantorel", L"Vantorel.AddVantorel m1", 1, 0},
    {"Reload", L"ref.Reload()", 0, 0},
    {"ReloadKept", L"keep.Reload()", 0, 0},
    {"Unload", L"ref.Unload()", 0, 0},
    {"ReloadVantorelOfTwo", L"Vantorel.ReloadVantorel #(1, 2)", 0, 0},
    {"MergeVantorel", L"Vantorel.MergeVantorel #(2)", 0, 0},
    {"RemoveVantorel", L"Vantorel.RemoveVantorel #(2)", 0, 0},
    {"ResetVantorel", L"Vantorel.ResetVantorel #(2)", 0, 0},
    {"DuplicateVantorel", L"Vantorel.DuplicateVantorel #(2)", 1, 0},
    {"NewFileName", L"ref.FileName = plainFile", 0, 0, 1},
    {"Save", L"saveMaxFile saved", 0, 0},
    {"SaveWithKeptReference", L"ref.PersistRef = true\nsaveMaxFile saved", 0, 0},
    {"OpenSceneWithReference", L"loadMaxFile withRef", 0, 1},
    {"MergeSceneWithReference", L"mergeMaxFile withRef", 0, 1},
    {"NestedReference", L"Vantorel.AddVantorel outer", 1, 0},
    // Undo and redo of the user's edits of referenced nodes.
    {"UndoRename", kUndoTheEdit, 0, 0, 0, L"undo on ($Crate.name = \"MyCrate\")"},
    {"RedoRename", kRedoTheEdit, 0, 0, 0, L"undo on ($Crate.name = \"MyCrate\")\nactionMan.executeAction 0 \"40015\""},
    {"UndoUnlink", kUndoTheEdit, 0, 0, 0, L"undo on ($Lid.parent = undefined)"},
    {"RedoUnlink", kRedoTheEdit, 0, 0, 0, L"undo on ($Lid.parent = undefined)\nactionMan.executeAction 0 \"40015\""},
    {"UndoUserProperties", kUndoTheEdit, 0, 0, 0, L"undo on (setUserPropBuffer $Crate \"x=1\")"},
    {"RedoUserProperties", kRedoTheEdit, 0, 0, 0,
     L"undo on (setUserPropBuffer $Crate \"x=1\")\nactionMan.executeAction 0 \"40015\""},
    // The CAT layer and list records send no notification of their own: the
    // same undo entry renames a node, undone before them and redone first.
    {"UndoCATLayerEdit", kUndoTheEdit, 0, 0, 0,
     L"cat = Vantorel.AddVantorel m3\nundo on (catSetLayer $Bob 1 #pathNode $PathD; $Crate.name = \"MyCrate\")"},
    {"RedoCATLayerEdit", kRedoTheEdit, 0, 0, 0,
     L"cat = Vantorel.AddVantorel m3\nundo on ($Crate.name = \"MyCrate\"; catSetLayer $Bob 1 #pathNode $PathD)\n"
     L"actionMan.executeAction 0 \"40015\""},
    {"UndoListEdit", kUndoTheEdit, 0, 0, 0,
     L"cat = Vantorel.AddVantorel m3\n"
     L"undo on ($Spinner.controller.rotation.x_rotation.setActive 3; $Crate.name = \"MyCrate\")"},
    {"RedoListEdit", kRedoTheEdit, 0, 0, 0,
     L"cat = Vantorel.AddVantorel m3\n"
     L"undo on ($Crate.name = \"MyCrate\"; $Spinner.controller.rotation.x_rotation.setActive 3)\n"
     L"actionMan.executeAction 0 \"40015\""},
};

INSTANTIATE_TEST_SUITE_P(Operations, OperationCallbackTableTest, ::testing::ValuesIn(kTableOperations),
                         [](const ::testing::TestParamInfo<TableOperation>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
