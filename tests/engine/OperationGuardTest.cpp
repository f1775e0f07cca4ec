// A user's callback that runs during a reference operation may read, print
// and change its own nodes; what would pull the operation's ground away (a
// reference operation, removing references, resetting, opening or merging
// a scene) is refused with a script error, and the operation ends as it
// would have without the callback.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "SceneDump.h"
#include "SceneFile.h"
#include "core/VantorelNotifyCodes.h"
#include "engine/OperationGuard.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

using enginetest::UserCallback;

class OperationGuardFixture : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"box name:\"Crate\" layer:\"Props\" material:(standardMaterial name:\"Red\")\n"
        L"box name:\"Lid\"\nsaveMaxFile " + Quoted(FilePath("m1.max")) + L"\nresetMaxFile #noPrompt\n"
        L"box name:\"Barrel\" layer:\"Casks\" material:(standardMaterial name:\"Blue\")\n"
        L"saveMaxFile " + Quoted(FilePath("m2.max")) + L"\nresetMaxFile #noPrompt\n"
        L"box name:\"Plain\"\nsaveMaxFile " + Quoted(FilePath("plain.max")) + L"\nresetMaxFile #noPrompt\n"
        L"Vantorel.AddVantorel " + Quoted(FilePath("m2.max")) + L"\nsaveMaxFile " + Quoted(FilePath("withref.max")) +
        L"\nresetMaxFile #noPrompt\n"
        L"Vantorel.AddVantorel " + Quoted(FilePath("m1.max")) + L"\nsaveMaxFile " + Quoted(FilePath("outer.max")) +
        L"\nresetMaxFile #noPrompt\n"
        L"m1 = " + Quoted(FilePath("m1.max")) + L"\nm2 = " + Quoted(FilePath("m2.max")) + L"\nplainFile = " +
        Quoted(FilePath("plain.max")) + L"\nwithRef = " + Quoted(FilePath("withref.max")) + L"\nouter = " +
        Quoted(FilePath("outer.max")) + L"\n");
  }
  void ExpectIdle() {
    EXPECT_FALSE(IsInOperation());
    EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
    EXPECT_FALSE(IsReferenceOperationRunning());
  }
  // The callback ran, and the listener tells the user why its request
  // was refused.
  static void ExpectRefused(const UserCallback& callback) {
    EXPECT_TRUE(callback.Ran());
    EXPECT_NE(host::ListenerText().str().find(L"was refused: a reference operation is running"), std::wstring::npos)
        << host::ListenerText().ToUTF8();
  }
};

// ------------------------------------------------------------ reference operations

struct RefusedCase {
  const char* name;
  const MCHAR* setup;  // a scene with "ref" (m1) and, for some, "ref2" (m2)
  int notification;
  int at;  // the broadcast of the notification the callback runs on
  const MCHAR* callback;
  const MCHAR* operation;
  int helpers;  // after the operation
  int crates;
  int barrels;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ReferenceOperationFromCallbackTest : public OperationGuardFixture,
                                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ReferenceOperationFromCallbackTest, IsRefusedAndTheOperationEndsAsWithoutIt) {
  const RefusedCase& c = GetParam();
  Run(WStr(c.setup));
  host::ClearListener();
  {
    UserCallback callback(c.notification, c.callback, c.at);
    Run(WStr(c.operation));
    ExpectRefused(callback);
  }
  ExpectIdle();
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, c.helpers);
  EXPECT_EQ(Count(L"Crate") + Count(L"MyCrate"), c.crates);
  EXPECT_EQ(Count(L"Barrel"), c.barrels);
  // The references answer as before: a reload after the operation brings
  // each node once.
  if (c.helpers > 0) {
    Run(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)");
    EXPECT_EQ(Count(L"Crate") + Count(L"MyCrate"), c.crates);
    EXPECT_EQ(Count(L"Barrel"), c.barrels);
  }
}

constexpr const MCHAR* kOneRef = L"ref = Vantorel.AddVantorel m1";
constexpr const MCHAR* kTwoRefs = L"ref = Vantorel.AddVantorel m1\nref2 = Vantorel.AddVantorel m2";
constexpr const MCHAR* kRenamedRef = L"ref = Vantorel.AddVantorel m1\n$Crate.name = \"MyCrate\"";
constexpr const MCHAR* kReloadFirst = L"Vantorel.ReloadVantorel #(1)";
constexpr const MCHAR* kRemoveAll = L"Vantorel.RemoveAllVantorel()";

const RefusedCase kRefusedCases[] = {
    // A reload of the helper that is mid-operation would merge its file a
    // second time.
    {"LoadBeginReloadsDuringReload", kOneRef, NOTIFY_VT_LOAD_BEGIN, 1, kReloadFirst, L"ref.Reload()", 1, 1, 0},
    {"LoadBeginReloadsDuringReloadVantorel", kTwoRefs, NOTIFY_VT_LOAD_BEGIN, 1, kReloadFirst,
     L"Vantorel.ReloadVantorel #(1, 2)", 2, 1, 1},
    {"LoadBeginReloadsDuringResetVantorel", kOneRef, NOTIFY_VT_LOAD_BEGIN, 1, kReloadFirst, L"Vantorel.ResetVantorel #(1)",
     1, 1, 0},
    {"LoadBeginReloadsDuringDuplicateVantorel", kOneRef, NOTIFY_VT_LOAD_BEGIN, 1, kReloadFirst,
     L"Vantorel.DuplicateVantorel #(1)", 2, 2, 0},
    {"LoadBeginReloadsDuringTheFirstAdd", L"", NOTIFY_VT_LOAD_BEGIN, 1, L"Vantorel.ReloadVantorel #(1)",
     L"Vantorel.AddVantorel m1", 1, 1, 0},
    {"NameSetReloadsDuringReload", kRenamedRef, NOTIFY_NODE_NAME_SET, 1, kReloadFirst, L"ref.Reload()", 1, 1, 0},
    {"NodeDeletionReloadsDuringMergeVantorel", kTwoRefs, NOTIFY_SCENE_PRE_DELETED_NODE, 1, L"ref2.Reload()",
     L"Vantorel.MergeVantorel #(1)", 1, 1, 1},
    {"HelperReloadDuringReload", kOneRef, NOTIFY_VT_UNLOAD_BEGIN, 1, L"ref.Reload()", L"ref.Reload()", 1, 1, 0},
    {"FileNameSetDuringReload", kTwoRefs, NOTIFY_VT_LOAD_BEGIN, 1, L"ref2.FileName = m2", L"ref.Reload()", 2, 1, 1},
    // Removing the references frees what the operation works on.
    {"PreMergeRemovesAllDuringAdd", kOneRef, NOTIFY_FILE_PRE_MERGE, 1, kRemoveAll, L"Vantorel.AddVantorel m2", 2, 1, 1},
    {"PostMergeRemovesAllDuringAdd", kOneRef, NOTIFY_FILE_POST_MERGE, 1, kRemoveAll, L"Vantorel.AddVantorel m2", 2, 1, 1},
    {"NodeAddedRemovesAllDuringAdd", kOneRef, NOTIFY_SCENE_ADDED_NODE, 1, kRemoveAll, L"Vantorel.AddVantorel m2", 2, 1,
     1},
    {"MergeDoneRemovesAllDuringAdd", kOneRef, NOTIFY_MERGE_DONE, 1, kRemoveAll, L"Vantorel.AddVantorel m2", 2, 1, 1},
    {"PostMergeRemovesAllDuringReloadVantorel", kTwoRefs, NOTIFY_FILE_POST_MERGE, 1, kRemoveAll,
     L"Vantorel.ReloadVantorel #(1, 2)", 2, 1, 1},
    {"PostMergeRemovesAllDuringDuplicateVantorel", kOneRef, NOTIFY_FILE_POST_MERGE, 1, kRemoveAll,
     L"Vantorel.DuplicateVantorel #(1)", 2, 2, 0},
    {"PostMergeRemovesAllWhileMergingASceneWithAReference", kOneRef, NOTIFY_FILE_POST_MERGE, 2, kRemoveAll,
     L"mergeMaxFile withRef", 2, 1, 1},
    {"LayerPreDeleteRemovesAllDuringResetVantorel", kTwoRefs, NOTIFY_LAYER_PRE_DELETE, 1, kRemoveAll,
     L"Vantorel.ResetVantorel #(1)", 2, 1, 1},
    {"LayerPreDeleteRemovesAllDuringRemoveVantorel", kTwoRefs, NOTIFY_LAYER_PRE_DELETE, 1, kRemoveAll,
     L"Vantorel.RemoveVantorel #(1)", 1, 0, 1},
    {"UnloadBeginRemovesAllWhileANewFileNameIsSet", kTwoRefs, NOTIFY_VT_UNLOAD_BEGIN, 1, kRemoveAll, L"ref.FileName = m2",
     2, 0, 2},
    {"PreSaveNodeAddedRemovesAll", kOneRef, NOTIFY_SCENE_ADDED_NODE, 1, kRemoveAll,
     L"saveMaxFile (getDir #temp + \"/vt_guard_save.max\")", 1, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceOperationFromCallbackTest, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ scene changes

struct SceneChangeCase {
  const char* name;
  int notification;
  const MCHAR* callback;
};

void PrintTo(const SceneChangeCase& c, std::ostream* os) { *os << c.name; }

class SceneChangeFromCallbackTest : public OperationGuardFixture,
                                    public ::testing::WithParamInterface<SceneChangeCase> {};

// The host sends its pre-notification before it changes anything: the
// refusal there leaves the scene as it was, and the script learns why (a
// reset as its error, an open or a merge as the false answer and the
// listener's text).
TEST_P(SceneChangeFromCallbackTest, IsRefusedAndTheSceneStaysAsItWas) {
  const SceneChangeCase& c = GetParam();
  Run(L"ref = Vantorel.AddVantorel m1\nref.PersistRef = true\nbox name:\"Mine\"\nchangeAnswer = undefined");
  host::ClearListener();
  {
    UserCallback callback(c.notification, c.callback);
    Run(L"ref.Reload()");
    ExpectRefused(callback);
  }
  ExpectIdle();
  EXPECT_NE(Run(L"changeAnswer").i, TRUE);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Mine"), 1);
  EXPECT_EQ(Count(L"Plain"), 0);
  EXPECT_EQ(Count(L"Barrel"), 0);
  ASSERT_NE(HelperOf(L"m1"), nullptr);
  EXPECT_TRUE(HelperOf(L"m1")->IsLoaded());
  // Once the operation is over the same requests go through.
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Count(L"Crate"), 0);
}

const SceneChangeCase kSceneChangeCases[] = {
    {"ResetOnLoadBegin", NOTIFY_VT_LOAD_BEGIN, L"resetMaxFile #noPrompt"},
    {"ResetOnNodeAdded", NOTIFY_SCENE_ADDED_NODE, L"resetMaxFile #noPrompt"},
    {"OpenPlainOnUnloadBegin", NOTIFY_VT_UNLOAD_BEGIN, L"changeAnswer = loadMaxFile plainFile"},
    {"OpenWithReferenceOnPostMerge", NOTIFY_FILE_POST_MERGE, L"changeAnswer = loadMaxFile withRef"},
    {"MergeWithReferenceOnLoadBegin", NOTIFY_VT_LOAD_BEGIN, L"changeAnswer = mergeMaxFile withRef"},
    // A merge started inside the plug-in's own merge is no merge of the
    // plug-in's.
    {"MergeWithReferenceOnPreMerge", NOTIFY_FILE_PRE_MERGE, L"changeAnswer = mergeMaxFile withRef"},
    {"MergeWithReferenceOnMergeDone", NOTIFY_MERGE_DONE, L"changeAnswer = mergeMaxFile withRef"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SceneChangeFromCallbackTest, ::testing::ValuesIn(kSceneChangeCases),
                         [](const ::testing::TestParamInfo<SceneChangeCase>& info) {
                           return std::string(info.param.name);
                         });

// ------------------------------------------------------------ Active set off

// A callback of a save or a load sets a reference's Active off: unloading
// it then would take content away under the operation. The set is refused
// with a script error, the content stays and the operation goes on.
struct ActiveOffCase {
  const char* name;
  const MCHAR* setup;
  int notification;
  const MCHAR* callback;
  const MCHAR* operation;
  int crates;
  int barrels;
};

void PrintTo(const ActiveOffCase& c, std::ostream* os) { *os << c.name; }

class ActiveOffFromCallbackTest : public OperationGuardFixture, public ::testing::WithParamInterface<ActiveOffCase> {};

TEST_P(ActiveOffFromCallbackTest, IsRefusedAndTheContentStays) {
  const ActiveOffCase& c = GetParam();
  Run(WStr(c.setup));
  const WStr saved = FilePath("saved.max");
  Run(L"saved = " + Quoted(saved));
  host::ClearListener();
  {
    UserCallback callback(c.notification, c.callback);
    Run(WStr(c.operation));
    ExpectRefused(callback);
  }
  ExpectIdle();
  EXPECT_EQ(Count(L"Crate"), c.crates);
  EXPECT_EQ(Count(L"Barrel"), c.barrels);
  // The operation went on to its end: the saved file holds the kept
  // content, the reloaded reference its content.
  if (std::wstring(c.operation).find(L"saveMaxFile") != std::wstring::npos) {
    const WStr dump = host::DumpSceneFile(saved);
    EXPECT_NE(dump.str().find(L"\"Crate\""), std::wstring::npos) << dump.ToUTF8();
  }
  ASSERT_NE(HelperOf(L"m1"), nullptr);
  EXPECT_TRUE(HelperOf(L"m1")->IsLoaded());
}

constexpr const MCHAR* kKeptRef = L"ref = Vantorel.AddVantorel m1\nref.PersistRef = true";

const ActiveOffCase kActiveOffCases[] = {
    // The save adds the shells of the references it writes.
    {"SaveNodeAdded", kKeptRef, NOTIFY_SCENE_ADDED_NODE, L"ref.Active = false", L"saveMaxFile saved", 1, 0},
    {"ReloadLoadBeginOfAnother", kTwoRefs, NOTIFY_VT_LOAD_BEGIN, L"ref.Active = false", L"ref2.Reload()", 1, 1},
    {"ReloadPostMergeOfAnother", kTwoRefs, NOTIFY_FILE_POST_MERGE, L"ref.Active = false", L"ref2.Reload()", 1, 1},
    {"AddNodeAdded", kOneRef, NOTIFY_SCENE_ADDED_NODE, L"ref.Active = false", L"Vantorel.AddVantorel m2", 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ActiveOffFromCallbackTest, ::testing::ValuesIn(kActiveOffCases),
                         [](const ::testing::TestParamInfo<ActiveOffCase>& info) {
                           return std::string(info.param.name);
                         });

// ------------------------------------------------------------ what stays allowed

using OperationGuardTest = OperationGuardFixture;

// A master that holds a reference is the plug-in's own nested work: its
// merge inside the outer merge is not refused.
TEST_F(OperationGuardTest, NestedReferenceLoadsInsideTheOuterLoad) {
  Run(L"ref = Vantorel.AddVantorel outer");
  ExpectIdle();
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  Run(L"ref.Reload()");
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
}

TEST_F(OperationGuardTest, NestedReferenceOfASceneOpenedLoads) {
  Run(L"ref = Vantorel.AddVantorel outer\nref.PersistRef = true\nsaveMaxFile " + Quoted(FilePath("scene.max")) +
      L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(FilePath("scene.max")));
  ExpectIdle();
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Count(L"Crate"), 1);
}

// Reading, printing and changing its own nodes is what a callback may do.
TEST_F(OperationGuardTest, HarmlessCallbackRunsThrough) {
  Run(L"ref = Vantorel.AddVantorel m1\nbox name:\"Mine\"");
  host::ClearListener();
  {
    UserCallback callback(NOTIFY_VT_LOAD_BEGIN,
                          L"print (Vantorel.NumVantorel())\n$Mine.name = \"MineSeen\"\n"
                          L"seen = (Vantorel.GetVantorel 1).FileName");
    Run(L"ref.Reload()");
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_EQ(host::ListenerText().str().find(L"Callback script error"), std::wstring::npos)
      << host::ListenerText().ToUTF8();
  EXPECT_EQ(Count(L"MineSeen"), 1);
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(WStr(Run(L"seen").s ? Run(L"seen").s : L""), FilePath("m1.max"));
}

// Outside an operation nothing is refused: the same callbacks on the
// host's own notifications go through.
TEST_F(OperationGuardTest, OutsideAnOperationNothingIsRefused) {
  Run(L"ref = Vantorel.AddVantorel m1");
  host::ClearListener();
  {
    UserCallback callback(NOTIFY_FILE_POST_MERGE, kRemoveAll);
    Run(L"mergeMaxFile plainFile");
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_EQ(host::ListenerText().str().find(L"Callback script error"), std::wstring::npos)
      << host::ListenerText().ToUTF8();
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Count(L"Plain"), 1);
}

}  // namespace
