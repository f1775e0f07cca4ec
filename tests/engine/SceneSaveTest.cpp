// Saving a scene with references, as a user does: the content of a
// reference that is not persisted stays out of the written file and is back
// in the scene right after the save; opening the file again brings every
// reference back with the user's edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AnimationWorkbench.h"
#include "Interface.h"
#include "NotifyCodes.h"
#include "SceneDump.h"
#include "SceneFile.h"
#include "core/EmptyController.h"
#include "core/Settings.h"
#include "engine/SceneSaveState.h"
#include "model/RefNode.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

void ThrowWhileRestoring(void*, NotifyInfo*);

class SceneSaveTest : public enginetest::SceneScriptFixture {
 protected:
  // A master file: a crate with a lid below it, and a lamp.
  WStr MakeMaster() {
    const WStr master = FilePath("master.max");
    Run(L"red = standardMaterial name:\"Red\"\n"
        L"crate = box name:\"Crate\" pos:[10,0,0] material:red\n"
        L"lid = box name:\"Lid\" pos:[10,0,10] parent:crate\n"
        L"lamp = box name:\"Lamp\" pos:[0,-40,60]\n"
        L"saveMaxFile " + Quoted(master) + L"\nresetMaxFile #noPrompt\n");
    return master;
  }
  // The reference and the user's edits of it: a rename, a material of the
  // user's, and a node of the user's linked under a referenced node.
  void ReferenceAndEdit(const WStr& master) {
    Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\n" +
        L"$Crate.name = \"MyCrate\"\n"
        L"$Lamp.material = standardMaterial name:\"Blue\"\n"
        L"mine = box name:\"Mine\" pos:[50,50,0]\n"
        L"mine.parent = $Lid\n");
  }
  static bool Has(const WStr& text, const wchar_t* what) { return text.str().find(what) != std::wstring::npos; }
  // The lines of a dump that describe the node of this name, up to the
  // next node.
  static WStr NodeText(const WStr& dump, const wchar_t* name) {
    const std::wstring text = dump.str();
    const auto start = text.find(std::wstring(L"Node \"") + name + L"\"");
    if (start == std::wstring::npos) return WStr();
    const auto end = text.find(L"Node \"", start + 1);
    return WStr(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start).c_str());
  }
  // A node of the user's follows the lamp by a position constraint: the
  // lamp is needed outside the reference.
  static void ConstrainMineToTheLamp() {
    Run(L"c = position_constraint()\n$Mine.parent = undefined\n$Mine.controller.position = c\n"
        L"c.appendTarget $Lamp 100\n");
  }
  // A save as merged whose post-save fails linking a node back: what it
  // could not put back waits in the save state.
  static void SaveAsMergedWithAFailingPostSave(const WStr& path) {
    Run(L"Vantorel.SetSaveRefsAsMerged true");
    RegisterNotification(&ThrowWhileRestoring, nullptr, NOTIFY_NODE_LINKED);
    Run(L"saveMaxFile " + Quoted(path));
    UnRegisterNotification(&ThrowWhileRestoring, nullptr, NOTIFY_NODE_LINKED);
    Run(L"Vantorel.SetSaveRefsAsMerged false");
  }
  // A dump's lines in order of text: the scene's content without the order
  // of the root's children (a node linked back goes last, as the host
  // links).
  static std::multiset<std::wstring> Lines(const WStr& dump) {
    std::multiset<std::wstring> lines;
    std::wstringstream in(dump.str());
    for (std::wstring line; std::getline(in, line);) lines.insert(line);
    return lines;
  }
};

TEST_F(SceneSaveTest, ContentOfAReferenceNotPersistedStaysOutOfTheFileAndIsBackAfterTheSave) {
  ReferenceAndEdit(MakeMaster());
  const WStr before = host::DumpScene();
  const WStr scene = FilePath("scene.max");

  Run(L"saveMaxFile " + Quoted(scene));

  const WStr written = host::DumpSceneFile(scene);
  EXPECT_FALSE(Has(written, L"\"MyCrate\"")) << written.ToUTF8();
  EXPECT_FALSE(Has(written, L"\"Lid\""));
  EXPECT_FALSE(Has(written, L"\"Lamp\""));
  EXPECT_FALSE(Has(written, L"VTHN"));
  EXPECT_TRUE(Has(written, L"\"Mine\""));
  EXPECT_TRUE(Has(written, L"\"master\""));
  // The scene is as it was, and the host does not ask to save again.
  EXPECT_EQ(host::DumpScene().str(), before.str());
  EXPECT_EQ(GetCOREInterface()->GetRootNode()->GetXRefFileCount(), 0);
  EXPECT_FALSE(GetCOREInterface()->IsSaveRequired());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  EXPECT_FALSE(GetSceneSaveState().HasLeftovers());
  RefNode* lid = GetRefNodeFromAnim(Node(L"Lid"));
  ASSERT_NE(lid, nullptr);
  EXPECT_TRUE(lid->IsLoaded());
  EXPECT_EQ(lid->GetNode(), Node(L"Lid"));

  // Opened again, the reference loads its file with the user's edits.
  Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  EXPECT_EQ(Count(L"MyCrate"), 1);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Count(L"Mine"), 1);
  EXPECT_EQ(Run(L"$Lamp.material.name").GetText(), WStr(L"Blue"));
  EXPECT_EQ(Run(L"$Mine.parent.name").GetText(), WStr(L"Lid"));
  EXPECT_EQ(Run(L"$Lid.parent.name").GetText(), WStr(L"MyCrate"));
  ASSERT_NE(HelperOf(L"master"), nullptr);
  EXPECT_TRUE(HelperOf(L"master")->IsLoaded());
  EXPECT_FALSE(IsInOperation());
}

TEST_F(SceneSaveTest, PersistedReferenceIsSavedAsItStands) {
  ReferenceAndEdit(MakeMaster());
  Run(L"ref.PersistRef = true");
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene));
  const WStr written = host::DumpSceneFile(scene);
  EXPECT_TRUE(Has(written, L"\"MyCrate\""));
  EXPECT_TRUE(Has(written, L"\"Lid\""));
  EXPECT_TRUE(Has(written, L"\"Lamp\""));
}

// A node of a reference that is not persisted, linked by the user under a
// node of a persisted one: the persisted parent goes into the file, so the
// child's tree must leave the file by itself, or opening the scene gives its
// nodes twice (once from the file, once from the reference).
TEST_F(SceneSaveTest, TreeOfAReferenceNotPersistedLinkedUnderAPersistedOneStaysOutOfTheFile) {
  const WStr master = MakeMaster();
  const WStr shed = FilePath("shed.max");
  Run(L"shed = box name:\"Shed\" pos:[0,60,0]\ndoor = box name:\"Door\" pos:[0,60,10] parent:shed\n"
      L"saveMaxFile " + Quoted(shed) + L"\nresetMaxFile #noPrompt\n");
  Run(L"kept = Vantorel.AddVantorel " + Quoted(master) + L"\nkept.PersistRef = true\n" +
      L"Vantorel.AddVantorel " + Quoted(shed) + L"\n$Shed.parent = $Lid\n");
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene));

  const WStr written = host::DumpSceneFile(scene);
  EXPECT_TRUE(Has(written, L"\"Lid\"")) << written.ToUTF8();
  EXPECT_FALSE(Has(written, L"\"Door\"")) << written.ToUTF8();
  EXPECT_EQ(Run(L"$Shed.parent.name").GetText(), WStr(L"Lid"));

  Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  EXPECT_EQ(Count(L"Shed"), 1);
  EXPECT_EQ(Count(L"Door"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Run(L"$Shed.parent.name").GetText(), WStr(L"Lid"));
  EXPECT_EQ(Run(L"$Door.parent.name").GetText(), WStr(L"Shed"));
}

// Something outside the reference needs a referenced node: the file holds a
// light shell of it in its place, and the scene gets the node back.
TEST_F(SceneSaveTest, NodeAConstraintOfTheUsersPointsAtIsSavedAsAShell) {
  ReferenceAndEdit(MakeMaster());
  ConstrainMineToTheLamp();
  const WStr before = host::DumpScene();
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene));

  const WStr written = host::DumpSceneFile(scene);
  EXPECT_TRUE(Has(written, L"\"Lamp\"")) << written.ToUTF8();
  EXPECT_TRUE(Has(written, L"EmptyBaseObject"));
  // The shell holds no material: the user's material stays with the
  // reference's record, not on a stand-in in the file.
  EXPECT_FALSE(Has(NodeText(written, L"Lamp"), L"Material:")) << NodeText(written, L"Lamp").ToUTF8();
  EXPECT_FALSE(Has(written, L"\"Lid\""));
  EXPECT_EQ(Lines(host::DumpScene()), Lines(before));

  Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Run(L"$Lamp.material.name").GetText(), WStr(L"Blue"));
  EXPECT_EQ(host::DumpScene().str().find(L"EmptyBaseObject"), std::wstring::npos);
}

// Unloaded, the lamp stays as a shell for the constraint, without a
// material; the reload gives the fresh lamp the user's material again.
TEST_F(SceneSaveTest, UnloadLeavesANodeTheUserDependsOnAsAShellWithoutMaterial) {
  ReferenceAndEdit(MakeMaster());
  ConstrainMineToTheLamp();
  Run(L"ref.Unload()");
  INode* shell = Node(L"Lamp");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->GetTMController()->ClassID(), EMPTY_CONTROLLER_CLASS_ID);
  EXPECT_EQ(shell->GetMtl(), nullptr);
  EXPECT_EQ(Count(L"Lid"), 0);

  Run(L"ref.Reload()");
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Run(L"$Lamp.material.name").GetText(), WStr(L"Blue"));
}

TEST_F(SceneSaveTest, SavedAsMergedTheFileHoldsPlainContentWithoutHelpers) {
  ReferenceAndEdit(MakeMaster());
  Run(L"Vantorel.SetSaveRefsAsMerged true");
  const WStr before = host::DumpScene();
  const WStr scene = FilePath("merged.max");
  Run(L"saveMaxFile " + Quoted(scene));
  Run(L"Vantorel.SetSaveRefsAsMerged false");

  const WStr written = host::DumpSceneFile(scene);
  EXPECT_TRUE(Has(written, L"\"MyCrate\"")) << written.ToUTF8();
  EXPECT_TRUE(Has(written, L"\"Lamp\""));
  EXPECT_FALSE(Has(written, L"VantorelHelper"));
  EXPECT_FALSE(Has(written, L"RefNode"));
  EXPECT_EQ(Lines(host::DumpScene()), Lines(before));
  EXPECT_FALSE(IsSaveAsMergedMode());
}

// Another entry added to the scene root while the file is written does not
// keep the save's temporary entry in the scene, nor goes with it.
TEST_F(SceneSaveTest, TemporaryEntryIsFoundAgainByItselfNotByPosition) {
  ReferenceAndEdit(MakeMaster());
  static auto addEntry = [](void*, NotifyInfo*) { GetCOREInterface()->GetRootNode()->AddNewXRefFile(L"Other.max"); };
  RegisterNotification(+addEntry, nullptr, NOTIFY_FILE_SAVE_WRITING);
  Run(L"saveMaxFile " + Quoted(FilePath("scene.max")));
  UnRegisterNotification(+addEntry, nullptr, NOTIFY_FILE_SAVE_WRITING);
  INode* root = GetCOREInterface()->GetRootNode();
  ASSERT_EQ(root->GetXRefFileCount(), 1);
  EXPECT_EQ(root->GetXRefFile(0), WStr(L"Other.max"));
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Count(L"VTHN"), 0);
}

void ThrowWhileRestoring(void*, NotifyInfo*) {
  if (GetOperationPhase() == VT_PHASE_POSTSAVE) throw MAXException(L"link refused", 0);
}

// A step of the post-save that fails leaves the quiet mode and the phase as
// they were; what it could not put back is put back before the next save,
// and nothing of the reference is lost.
TEST_F(SceneSaveTest, FailedRestoreAfterASaveIsMendedBeforeTheNextSave) {
  ReferenceAndEdit(MakeMaster());
  const WStr before = host::DumpScene();
  const BOOL quiet = GetCOREInterface()->GetQuietMode(FALSE);
  RegisterNotification(&ThrowWhileRestoring, nullptr, NOTIFY_NODE_LINKED);
  Run(L"saveMaxFile " + Quoted(FilePath("first.max")));
  UnRegisterNotification(&ThrowWhileRestoring, nullptr, NOTIFY_NODE_LINKED);
  EXPECT_TRUE(GetSceneSaveState().HasLeftovers());
  EXPECT_EQ(GetCOREInterface()->GetQuietMode(FALSE), quiet);
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);

  const WStr second = FilePath("second.max");
  Run(L"saveMaxFile " + Quoted(second));

  EXPECT_EQ(Lines(host::DumpScene()), Lines(before));
  EXPECT_FALSE(GetSceneSaveState().HasLeftovers());
  EXPECT_EQ(GetCOREInterface()->GetRootNode()->GetXRefFileCount(), 0);
  EXPECT_FALSE(Has(host::DumpSceneFile(second), L"\"Lamp\""));
  EXPECT_EQ(Count(L"Lamp"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
}

// A merged save whose post-save fails still ends the merged mode: an
// unload afterwards makes the plain shells of a scene, not the Dummy
// objects and PRS controllers of a merged file.
TEST_F(SceneSaveTest, FailedPostSaveOfAMergedSaveEndsTheMergedMode) {
  ReferenceAndEdit(MakeMaster());
  ConstrainMineToTheLamp();
  SaveAsMergedWithAFailingPostSave(FilePath("merged.max"));
  ASSERT_TRUE(GetSceneSaveState().HasLeftovers());
  EXPECT_FALSE(IsSaveAsMergedMode());

  Run(L"ref.Unload()");
  INode* shell = Node(L"Lamp");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->GetTMController()->ClassID(), EMPTY_CONTROLLER_CLASS_ID);
  EXPECT_EQ(host::DumpScene().str().find(L"Dummy"), std::wstring::npos) << host::DumpScene().ToUTF8();
  EXPECT_EQ(shell->GetMtl(), nullptr);

  // The next save puts back what the failed post-save left.
  Run(L"saveMaxFile " + Quoted(FilePath("second.max")));
  EXPECT_FALSE(GetSceneSaveState().HasLeftovers());
  EXPECT_EQ(Count(L"Lamp"), 1);
}

// What a failed post-save could not link back waits for the next save;
// nodes the user deleted meanwhile are left out, not linked from freed
// memory.
TEST_F(SceneSaveTest, NodesDeletedAfterAFailedPostSaveAreNotLinkedBack) {
  ReferenceAndEdit(MakeMaster());
  ConstrainMineToTheLamp();
  SaveAsMergedWithAFailingPostSave(FilePath("merged.max"));
  ASSERT_TRUE(GetSceneSaveState().HasLeftovers());
  std::vector<std::wstring> names;
  for (const NodeToRelink& entry : GetSceneSaveState().relinks) names.push_back(entry.child->GetName());
  ASSERT_FALSE(names.empty());
  for (const std::wstring& name : names) Run(L"delete $" + name);

  Run(L"saveMaxFile " + Quoted(FilePath("second.max")));
  EXPECT_FALSE(GetSceneSaveState().HasLeftovers());
  for (const std::wstring& name : names) EXPECT_EQ(Count(name.c_str()), 0) << name;
}

TEST_F(SceneSaveTest, TimingLinesFollowASaveInOrder) {
  ReferenceAndEdit(MakeMaster());
  SetPrintTimes(1);
  host::ClearListener();
  Run(L"saveMaxFile " + Quoted(FilePath("scene.max")));
  SetPrintTimes(0);
  const std::wstring text = host::ListenerText().str();
  const auto collect = text.find(L"VT Collect Time");
  const auto preSave = text.find(L"VT PreSave Time");
  const auto save = text.find(L"VT Save Time");
  const auto postSave = text.find(L"VT PostSave Time");
  ASSERT_NE(collect, std::wstring::npos) << host::ListenerText().ToUTF8();
  ASSERT_NE(postSave, std::wstring::npos);
  EXPECT_LT(collect, preSave);
  EXPECT_LT(preSave, save);
  EXPECT_LT(save, postSave);
}

// What the host holds while it writes the file: the selection and the
// Animation Workbench's tracks.
struct WhileWriting {
  int selected = -1;
  int tracks = -1;
};
WhileWriting g_whileWriting;
void NoteWhileWriting(void*, NotifyInfo*) {
  g_whileWriting = {GetCOREInterface()->GetSelNodeCount(), host::WorkbenchTrackSet()->NumSubs()};
}

class WorkbenchSaveTest : public SceneSaveTest {
 protected:
  // A command of the user's: once it is over the host is idle and the
  // Workbench hears the selection changes made in it.
  static void Command(const WStr& script) {
    WStr error;
    EXPECT_TRUE(host::RunScriptText(script, error, "command")) << error.ToUTF8();
  }
  // A user's node and a referenced one selected; the save is watched
  // while the file is written.
  void SelectAndSave(bool workbenchOpen) {
    ReferenceAndEdit(MakeMaster());
    Command(L"select #($Lid, $Mine)");
    if (workbenchOpen) Command(L"openWorkbench()");
    host::ClearScriptLog();
    g_whileWriting = {};
    RegisterNotification(&NoteWhileWriting, nullptr, NOTIFY_FILE_SAVE_WRITING);
    Command(L"saveMaxFile " + Quoted(FilePath("scene.max")));
    UnRegisterNotification(&NoteWhileWriting, nullptr, NOTIFY_FILE_SAVE_WRITING);
  }
  static int TrackSetScriptRuns() {
    int runs = 0;
    for (const host::ScriptRecord& r : host::ExecutedScripts())
      if (r.text.str().find(L"MZWB_Track_Set") != std::wstring::npos) {
        EXPECT_TRUE(r.succeeded) << r.error.ToUTF8();
        ++runs;
      }
    return runs;
  }
  static std::vector<std::wstring> Selection() {
    std::vector<std::wstring> names;
    Interface* ip = GetCOREInterface();
    for (int i = 0; i < ip->GetSelNodeCount(); ++i) names.push_back(ip->GetSelNode(i)->GetName());
    return names;
  }
  // The Workbench shows the tracks of these nodes, in order.
  static void ExpectTracksOf(const std::vector<const MCHAR*>& names) {
    ReferenceTarget* set = host::WorkbenchTrackSet();
    ASSERT_EQ(set->NumSubs(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(set->SubAnim(static_cast<int>(i)), Node(names[i])->GetTMController()) << WStr(names[i]).ToUTF8();
  }
};

// While the file is written the Workbench shows no track (its track set
// would hold the referenced nodes' controllers) and nothing is selected;
// right after the save the selection and the tracks are back.
TEST_F(WorkbenchSaveTest, OpenWorkbenchShowsNoTrackWhileTheFileIsWrittenAndTheSelectionAgainAfter) {
  SelectAndSave(true);
  EXPECT_EQ(g_whileWriting.selected, 0);
  EXPECT_EQ(g_whileWriting.tracks, 0);
  EXPECT_EQ(TrackSetScriptRuns(), 1);
  EXPECT_EQ(Selection(), (std::vector<std::wstring>{L"Lid", L"Mine"}));
  ExpectTracksOf({L"Lid", L"Mine"});
}

TEST_F(WorkbenchSaveTest, WithoutTheWorkbenchTheSaveLeavesTheSelectionAlone) {
  SelectAndSave(false);
  EXPECT_EQ(g_whileWriting.selected, 2);
  EXPECT_EQ(TrackSetScriptRuns(), 0);
  EXPECT_EQ(Selection(), (std::vector<std::wstring>{L"Lid", L"Mine"}));
  EXPECT_EQ(host::WorkbenchTrackSet()->NumSubs(), 0);
}

// A post-save that fails half-way still gives the user the selection the
// save took away, and the Workbench its tracks.
TEST_F(WorkbenchSaveTest, FailedPostSaveStillGivesTheSelectionBack) {
  ReferenceAndEdit(MakeMaster());
  Command(L"select #($Lid, $Mine)\nopenWorkbench()");
  RegisterNotification(&ThrowWhileRestoring, nullptr, NOTIFY_NODE_LINKED);
  Command(L"saveMaxFile " + Quoted(FilePath("scene.max")));
  UnRegisterNotification(&ThrowWhileRestoring, nullptr, NOTIFY_NODE_LINKED);
  ASSERT_TRUE(GetSceneSaveState().HasLeftovers());
  EXPECT_EQ(Selection(), (std::vector<std::wstring>{L"Lid", L"Mine"}));
  ExpectTracksOf({L"Lid", L"Mine"});
}

// A merged save reloads a reference whose viewport and render files
// differ, before and after the file is written: a referenced node the user
// had selected is gone by then (its reloaded copy is another node); the
// user's own node is selected again, and only live nodes are.
TEST_F(WorkbenchSaveTest, MergedSaveThatReloadsAReferenceSelectsOnlyNodesStillThere) {
  const WStr master = MakeMaster();
  ReferenceAndEdit(master);
  Run(L"ref.ProxyFileName = " + Quoted(master) + L"\nref.UseProxyInViewport = true");
  Command(L"select #($Lid, $Mine)\nopenWorkbench()");
  Run(L"Vantorel.SetSaveRefsAsMerged true");
  Command(L"saveMaxFile " + Quoted(FilePath("merged.max")));
  Run(L"Vantorel.SetSaveRefsAsMerged false");
  ASSERT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Selection(), (std::vector<std::wstring>{L"Mine"}));
  ExpectTracksOf({L"Mine"});
}

}  // namespace
