// Parameters of a referenced projector helper edited from scripts, as a
// user edits them: a two- and a four-component point, a matrix, a string,
// a table (one item, or its number of items) and the map the helper keeps
// in a slot of its own. The master's author changes every value later; a
// reload, a save and reopen, and another reload keep the user's edit, and
// what the user left alone shows the master's new value.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/SceneScriptFixture.h"

namespace {

// One parameter: the expression that reads it and its value in each
// version of the master, as scripts write them.
struct ProjectorParam {
  const wchar_t* read;
  const wchar_t* value[2];
};

const ProjectorParam kParams[] = {
    {L"$P1.label", {L"\"First\"", L"\"Second\""}},
    {L"$P1.tiling", {L"[1,1]", L"[4,5]"}},
    {L"$P1.clipPlane", {L"[0,0,1,0]", L"[0,1,0,5]"}},
    {L"$P1.projection", {L"matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0]", L"matrix3 [0,1,0] [-1,0,0] [0,0,1] [9,9,9]"}},
    {L"$P1.channels", {L"#(1, 2)", L"#(3, 4)"}},
    {L"$P1.map.tiling", {L"1.0", L"2.0"}},
};
constexpr int kFirst = 0;
constexpr int kChanged = 1;

class ProjectorReloadScene : public enginetest::SceneScriptFixture {
 protected:
  // The projector as version v of the master has it (the map's tiling
  // gives the version for versions beyond the two of kParams).
  static WStr MakeProjector(int v) {
    auto value = [v](int param) { return WStr(kParams[param].value[v < kChanged ? kFirst : kChanged]); };
    WStr mapTiling;
    mapTiling.printf(L"%d", v + 1);
    return L"projector name:\"P1\" label:" + value(0) + L" tiling:" + value(1) + L" clipPlane:" + value(2) +
           L" projection:(" + value(3) + L") channels:" + value(4) + L" map:(checker name:\"Pattern\" tiling:" +
           mapTiling + L")\n";
  }
  // Writes versions 0 .. count-1 of the master (master0.max ...); the
  // scene is empty after.
  void WriteMasters(int count) {
    for (int v = 0; v < count; ++v)
      Run(MakeProjector(v) + L"saveMaxFile " + Quoted(Version(v)) + L"\nresetMaxFile #noPrompt\n");
    master_ = FilePath("master.max");
    std::filesystem::copy_file(Version(0).ToUTF8(), master_.ToUTF8(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  WStr Version(int v) const {
    std::string name = "master" + std::to_string(v) + ".max";
    return FilePath(name.c_str());
  }
  void Reference() { Run(L"ref = Vantorel.AddVantorel " + Quoted(master_)); }
  // The master's author saves version v over the referenced file.
  void ChangeMaster(int v) {
    std::filesystem::copy_file(Version(v).ToUTF8(), master_.ToUTF8(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  void Reload() { EXPECT_EQ(Run(L"ref.Reload()").i, 1); }
  // The user saves the scene, starts afresh and opens it again.
  void SaveAndReopen() {
    const WStr scene = FilePath("user.max");
    Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
        L"\nref = $master");
  }
  static std::string Show(const WStr& expr) { return Run(WStr(L"(") + expr + L") as string").GetText().ToUTF8(); }

  WStr master_;
};

// --- Values of every type, and a table's items ---

struct ValueEditCase {
  const char* what;
  const wchar_t* edit;  // the user's script
  int param;            // the parameter it changes (index in kParams)
  const wchar_t* mine;  // what that parameter shows after the master changed
  // Whether the parameters the user left alone follow the master. A table
  // whose number of items the user changed makes the whole helper the
  // user's: then they keep the values the user had.
  bool othersFollowTheMaster;
  // What the parameter shows right after the edit, when not mine.
  const wchar_t* edited = nullptr;
};

const ValueEditCase kValueEdits[] = {
    {"Point2", L"$P1.tiling = [7,8]", 1, L"[7,8]", true},
    {"Point4", L"$P1.clipPlane = [1,0,0,-3]", 2, L"[1,0,0,-3]", true},
    {"Matrix3", L"$P1.projection = matrix3 [1,0,0] [0,0,1] [0,-1,0] [1,2,3]", 3,
     L"matrix3 [1,0,0] [0,0,1] [0,-1,0] [1,2,3]", true},
    {"String", L"$P1.label = \"Mine\"", 0, L"\"Mine\"", true},
    // The other item follows the master.
    {"TableItem", L"$P1.channels[2] = 9", 4, L"#(3, 9)", true, L"#(1, 9)"},
    {"TableItemsAdded", L"$P1.channels = #(1, 2, 6)", 4, L"#(1, 2, 6)", false},
    {"TableItemRemoved", L"$P1.channels = #(1)", 4, L"#(1)", false},
};

class ProjectorValueEditTest : public ProjectorReloadScene, public ::testing::WithParamInterface<ValueEditCase> {
 protected:
  // Every parameter: the user's value for the edited one, the master's
  // changed value (or the user's unchanged first one) for the others.
  void ExpectValues(const char* when) {
    const ValueEditCase& c = GetParam();
    for (int p = 0; p < static_cast<int>(std::size(kParams)); ++p) {
      const WStr expected =
          p == c.param ? WStr(c.mine) : WStr(kParams[p].value[c.othersFollowTheMaster ? kChanged : kFirst]);
      EXPECT_EQ(Show(kParams[p].read), Show(expected)) << when << ": " << WStr(kParams[p].read).ToUTF8();
    }
    EXPECT_EQ(Count(L"P1"), 1) << when;
  }
};

TEST_P(ProjectorValueEditTest, UsersValueSurvivesReloadAndReopenWhileTheRestFollowsTheMaster) {
  const ValueEditCase& c = GetParam();
  WriteMasters(2);
  Reference();
  ASSERT_EQ(Count(L"P1"), 1);
  Run(c.edit);
  ASSERT_EQ(Show(kParams[c.param].read), Show(c.edited ? c.edited : c.mine));

  ChangeMaster(kChanged);
  Reload();
  ExpectValues("reloaded");
  SaveAndReopen();
  ExpectValues("reopened");
  Reload();
  ExpectValues("reopened and reloaded");
}

INSTANTIATE_TEST_SUITE_P(Types, ProjectorValueEditTest, ::testing::ValuesIn(kValueEdits),
                         [](const ::testing::TestParamInfo<ValueEditCase>& info) {
                           return std::string(info.param.what);
                         });

// Without an edit every parameter follows the master, also after a reopen.
TEST_F(ProjectorReloadScene, UneditedParametersFollowTheMaster) {
  WriteMasters(2);
  Reference();
  ChangeMaster(kChanged);
  for (const char* when : {"reloaded", "reopened and reloaded"}) {
    if (std::string(when) != "reloaded") SaveAndReopen();
    Reload();
    for (const ProjectorParam& p : kParams)
      EXPECT_EQ(Show(p.read), Show(p.value[kChanged])) << when << ": " << WStr(p.read).ToUTF8();
  }
}

// --- The map the helper keeps in its own slot ---

struct MapEditCase {
  const char* what;
  const wchar_t* edit;
};

// Through the block, which tells of the change; through the helper's slot
// (replaceInstances), of which the block tells nothing.
const MapEditCase kMapEdits[] = {
    {"ThroughTheParameter", L"$P1.map = checker name:\"Mine\" tiling:7"},
    {"ThroughTheHelpersSlot", L"replaceInstances $P1.map (checker name:\"Mine\" tiling:7)"},
};

class ProjectorMapEditTest : public ProjectorReloadScene, public ::testing::WithParamInterface<MapEditCase> {
 protected:
  void ExpectMap(const char* name, const wchar_t* tiling, const char* when) {
    EXPECT_EQ(Show(L"$P1.map.name"), name) << when;
    EXPECT_EQ(Show(L"$P1.map.tiling"), Show(tiling)) << when;
    // The rest of the helper follows the master.
    EXPECT_EQ(Show(L"$P1.label"), "Second") << when;
    EXPECT_EQ(Count(L"P1"), 1) << when;
  }
};

TEST_P(ProjectorMapEditTest, UsersMapSurvivesAndALaterSwapThroughTheSlotIsSeen) {
  WriteMasters(2);
  Reference();
  Run(GetParam().edit);
  ASSERT_EQ(Show(L"$P1.map.name"), "Mine");

  ChangeMaster(kChanged);
  Reload();
  ExpectMap("Mine", L"7.0", "reloaded");
  SaveAndReopen();
  ExpectMap("Mine", L"7.0", "reopened");
  Reload();
  ExpectMap("Mine", L"7.0", "reopened and reloaded");

  // What the record compares a swap through the slot with is the map the
  // helper holds now, after the reopen and after each reload.
  Run(L"replaceInstances $P1.map (checker name:\"Later\" tiling:8)");
  Reload();
  ExpectMap("Later", L"8.0", "swapped after the reopen, reloaded");
  Run(L"replaceInstances $P1.map (checker name:\"Latest\" tiling:9)");
  Reload();
  ExpectMap("Latest", L"9.0", "swapped after a reload, reloaded");
  SaveAndReopen();
  Reload();
  ExpectMap("Latest", L"9.0", "reopened and reloaded at last");
}

// Saved before any reload: the scene file keeps the user's map as the
// user's, and the reload after the reopen does not take it for the file's.
TEST_P(ProjectorMapEditTest, UsersMapSavedBeforeAnyReloadSurvives) {
  WriteMasters(2);
  Reference();
  Run(GetParam().edit);
  SaveAndReopen();
  EXPECT_EQ(Show(L"$P1.map.name"), "Mine");
  ChangeMaster(kChanged);
  Reload();
  ExpectMap("Mine", L"7.0", "reopened and reloaded");
}

INSTANTIATE_TEST_SUITE_P(Ways, ProjectorMapEditTest, ::testing::ValuesIn(kMapEdits),
                         [](const ::testing::TestParamInfo<MapEditCase>& info) {
                           return std::string(info.param.what);
                         });

// The user takes the map away: no reload or reopen brings the master's
// back.
TEST_F(ProjectorReloadScene, UsersRemovalOfTheMapSurvives) {
  WriteMasters(2);
  Reference();
  Run(L"$P1.map = undefined");
  ChangeMaster(kChanged);
  Reload();
  EXPECT_EQ(Show(L"$P1.map"), "undefined");
  EXPECT_EQ(Show(L"$P1.label"), "Second");
  SaveAndReopen();
  EXPECT_EQ(Show(L"$P1.map"), "undefined");
  Reload();
  EXPECT_EQ(Show(L"$P1.map"), "undefined");
  EXPECT_EQ(Show(L"$P1.label"), "Second");
}

// The master's map changes with each version and the user never swaps it:
// every reload shows the newest, also after a reopen. Were the record to
// compare the helper's map with one from before a reload or the reopen, it
// would take the map that reload brought for a swap of the user's and keep
// it from then on.
TEST_F(ProjectorReloadScene, MastersNewMapShowsAtEveryReload) {
  constexpr int kVersions = 4;
  WriteMasters(kVersions);
  Reference();
  for (int v = 1; v < kVersions; ++v) {
    if (v == kVersions - 1) SaveAndReopen();
    ChangeMaster(v);
    Reload();
    WStr tiling;
    tiling.printf(L"%d", v + 1);
    EXPECT_EQ(Show(L"$P1.map.tiling"), Show(tiling + L".0")) << v;
    EXPECT_EQ(Show(L"$P1.map.name"), "Pattern") << v;
  }
}

// --- Undo and redo of an edit ---

struct UndoCase {
  const char* what;
  const wchar_t* edit;
  const wchar_t* read;
  const wchar_t* fileValue;  // in the changed master
  const wchar_t* mine;
};

const UndoCase kUndoCases[] = {
    {"MapThroughTheParameter", L"$P1.map = checker name:\"Mine\" tiling:7", L"$P1.map.tiling", L"2.0", L"7.0"},
    {"MapThroughTheHelpersSlot", L"replaceInstances $P1.map (checker name:\"Mine\" tiling:7)", L"$P1.map.tiling",
     L"2.0", L"7.0"},
    {"Point2", L"$P1.tiling = [7,8]", L"$P1.tiling", L"[4,5]", L"[7,8]"},
    {"TableItem", L"$P1.channels[2] = 9", L"$P1.channels", L"#(3, 4)", L"#(3, 9)"},
    {"TableItemsAdded", L"$P1.channels = #(1,2,6)", L"$P1.channels", L"#(3, 4)", L"#(1, 2, 6)"},
};

class ProjectorUndoTest : public ProjectorReloadScene, public ::testing::WithParamInterface<UndoCase> {
 protected:
  void EditUndoAndMaybeRedo(bool redo) {
    Run(WStr(L"undo on (") + GetParam().edit + L")");
    Run(L"actionMan.executeAction 0 \"40015\"");
    if (redo) Run(L"actionMan.executeAction 0 \"40016\"");
  }
};

// An undone edit leaves nothing of the user's: the reload shows the
// master's new value, not the one the undo put back. A redone edit is the
// user's again.
TEST_P(ProjectorUndoTest, UndoneEditGivesWayToTheMasterRedoneEditSurvives) {
  const UndoCase& c = GetParam();
  WriteMasters(2);
  Reference();
  EditUndoAndMaybeRedo(false);
  ChangeMaster(kChanged);
  Reload();
  EXPECT_EQ(Show(c.read), Show(c.fileValue)) << "undone";

  Run(L"resetMaxFile #noPrompt");
  ChangeMaster(kFirst);
  Reference();
  EditUndoAndMaybeRedo(true);
  ChangeMaster(kChanged);
  Reload();
  EXPECT_EQ(Show(c.read), Show(c.mine)) << "redone";
}

INSTANTIATE_TEST_SUITE_P(Edits, ProjectorUndoTest, ::testing::ValuesIn(kUndoCases),
                         [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.what); });

}  // namespace
