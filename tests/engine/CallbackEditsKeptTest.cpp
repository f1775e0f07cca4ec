// A user's callback moves, renames, deletes, links or otherwise edits a
// referenced node (its material, hidden state, wire colour, modifiers,
// layer) while the plug-in runs an operation, at a moment where that edit
// is the user's: the
// operation's own work on the node's reference is not under way (before its
// unload starts, after its load ends), or the operation works on another
// reference altogether (that one's load, unload, switch off or on, removal,
// merge into the scene or merge for good), or an operation on every
// reference it reaches runs the callback from its own work (a duplicate, a
// save's preparation and restore, a name prefix switch, the write of a
// reference's file, an advanced reset), or the host runs an undo. The edit
// stays in the scene, survives the next reload and a save and open, as the
// same edit made outside any operation does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DerivedObject.h"
#include "Interface.h"
#include "NotifyCodes.h"
#include "SceneDump.h"
#include "core/VantorelNotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

// A namespace of its own: the test programs compile files in batches.
namespace callbackedits {

enum class EditKind { Move, Rename, Delete, Link, Material, Hide, WireColor, Modifier, Layer };

// When and during what the callback edits the node.
struct Moment {
  const char* name;
  // Run on a scene with nothing in it but the masters' paths: m1 holds
  // Crate and Lid, m2 holds Barrel.
  const MCHAR* setup;
  int notification;
  // The broadcast of the notification the callback runs at.
  int at;
  const MCHAR* operation;
  // The edit kinds tried at this moment.
  std::vector<EditKind> kinds;
  // How the callback finds Crate and Lid (c and l): by name, unless the
  // moment has them out of the scene's tree, where the setup noted them.
  const MCHAR* nodes = L"c = $Crate\nl = $Lid";
};

struct EditCase {
  std::string name;
  const Moment* moment;
  EditKind kind;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const std::vector<EditKind> kAllKinds = {EditKind::Move,     EditKind::Rename, EditKind::Delete,
                                         EditKind::Link,     EditKind::Material, EditKind::Hide,
                                         EditKind::WireColor, EditKind::Modifier, EditKind::Layer};
const std::vector<EditKind> kDeletion = {EditKind::Delete};
// A deletion during the save's preparation was already the user's.
const std::vector<EditKind> kAllButDeletion = {EditKind::Move,     EditKind::Rename,    EditKind::Link,
                                               EditKind::Material, EditKind::Hide,      EditKind::WireColor,
                                               EditKind::Modifier, EditKind::Layer};

constexpr const MCHAR* kOneReference = L"ref = Vantorel.AddVantorel m1";
constexpr const MCHAR* kTwoReferences = L"ref = Vantorel.AddVantorel m1\nother = Vantorel.AddVantorel m2";
constexpr const MCHAR* kOtherSwitchedOff =
    L"ref = Vantorel.AddVantorel m1\nother = Vantorel.AddVantorel m2\nother.Active = false";
constexpr const MCHAR* kPersistedAndOther =
    L"ref = Vantorel.AddVantorel m1\nref.PersistRef = true\nother = Vantorel.AddVantorel m2";
// A node of the user's below a referenced node: the save takes it out of
// the reference's tree for the write and links it back after.
constexpr const MCHAR* kUsersChild =
    L"ref = Vantorel.AddVantorel m1\nmine = box name:\"Mine\"\nmine.parent = $Lid\nnotedCrate = $Crate\n"
    L"notedLid = $Lid";
// The save's preparation takes the reference's nodes out of the scene's
// tree for the write: a callback reaches them through the nodes it noted.
constexpr const MCHAR* kNotedNodes = L"c = notedCrate\nl = notedLid";
constexpr const MCHAR* kSavedWithReference =
    L"ref = Vantorel.AddVantorel m1\nsaveMaxFile sceneFile\nresetMaxFile #noPrompt";
constexpr const MCHAR* kOtherRenamed =
    L"ref = Vantorel.AddVantorel m1\nother = Vantorel.AddVantorel m2\n$Barrel.name = \"MyBarrel\"";
constexpr const MCHAR* kOtherPrefixed =
    L"ref = Vantorel.AddVantorel m1\nother = Vantorel.AddVantorel m2\nother.UseNamePrefix = true";
constexpr const MCHAR* kLidRenamedWithUndo = L"ref = Vantorel.AddVantorel m1\nundo on ($Lid.name = \"MyLid\")";

const Moment kMoments[] = {
    // The reference's own operation, where its own work is not under way.
    {"ReloadBegins", kOneReference, NOTIFY_VT_OPERATION_BEGIN, 1, L"ref.Reload()", kAllKinds},
    {"ReloadEnds", kOneReference, NOTIFY_VT_OPERATION_END, 1, L"ref.Reload()", kAllKinds},
    {"ReloadAllBegins", kOneReference, NOTIFY_VT_OPERATION_BEGIN, 1, L"Vantorel.ReloadVantorel #(1)", kAllKinds},
    {"ReloadAllEnds", kOneReference, NOTIFY_VT_OPERATION_END, 1, L"Vantorel.ReloadVantorel #(1)", kAllKinds},
    {"UnloadBegins", kOneReference, NOTIFY_VT_OPERATION_BEGIN, 1, L"ref.Unload()\nref.Reload()", kAllKinds},
    {"OpenEnds", kSavedWithReference, NOTIFY_VT_OPERATION_END, 1, L"loadMaxFile sceneFile", kAllKinds},
    // Kept before: the load has ended when it says so.
    {"LoadEnds", kOneReference, NOTIFY_VT_LOAD_END, 1, L"ref.Reload()", kAllKinds},
    // Another reference's operation.
    {"AddOtherBegins", kOneReference, NOTIFY_VT_OPERATION_BEGIN, 1, L"Vantorel.AddVantorel m2", kAllKinds},
    {"AddOtherEnds", kOneReference, NOTIFY_VT_OPERATION_END, 1, L"Vantorel.AddVantorel m2", kAllKinds},
    {"AddOtherPreMerge", kOneReference, NOTIFY_FILE_PRE_MERGE, 1, L"Vantorel.AddVantorel m2", kAllKinds},
    {"AddOtherPostMerge", kOneReference, NOTIFY_FILE_POST_MERGE, 1, L"Vantorel.AddVantorel m2", kAllKinds},
    {"AddOtherMergeDone", kOneReference, NOTIFY_MERGE_DONE, 1, L"Vantorel.AddVantorel m2", kAllKinds},
    {"ReloadOtherPostMerge", kTwoReferences, NOTIFY_FILE_POST_MERGE, 1, L"other.Reload()", kAllKinds},
    {"UnloadOtherNodeDeleted", kTwoReferences, NOTIFY_SCENE_PRE_DELETED_NODE, 1, L"other.Unload()", kAllKinds},
    {"SwitchOtherOffNodeDeleted", kTwoReferences, NOTIFY_SCENE_PRE_DELETED_NODE, 1,
     L"other.Active = false\nother.Active = true", kAllKinds},
    {"SwitchOtherOnNodeAdded", kOtherSwitchedOff, NOTIFY_SCENE_ADDED_NODE, 1, L"other.Active = true", kAllKinds},
    // The helper node's deletion dismisses the reference while the host
    // announces it: the reference's node's deletion comes first.
    {"RemoveOtherNodeDeleted", kTwoReferences, NOTIFY_SCENE_PRE_DELETED_NODE, 1, L"Vantorel.RemoveVantorel #(2)",
     kAllKinds},
    // The merge for good deletes the helper's node once the records are
    // gone.
    {"MergeOtherHelperDeleted", kTwoReferences, NOTIFY_SCENE_PRE_DELETED_NODE, 1, L"other.Merge()", kAllKinds},
    // Operations that work on every reference they reach, while their own
    // work runs a user's callback. A duplicate of another reference: its
    // clones are announced.
    {"DuplicateOtherCloned", kTwoReferences, NOTIFY_POST_NODES_CLONED, 1, L"Vantorel.DuplicateVantorel #(2)",
     kAllKinds},
    {"DuplicateOtherNodeAdded", kTwoReferences, NOTIFY_SCENE_ADDED_NODE, 1, L"Vantorel.DuplicateVantorel #(2)",
     kAllKinds},
    // A save: its preparation adds the temporary entry's node and links
    // nodes below it, its restore deletes that node again.
    {"SaveAddsNode", kOneReference, NOTIFY_SCENE_ADDED_NODE, 1, L"saveMaxFile sceneFile", kAllKinds},
    {"SaveLinksNode", kTwoReferences, NOTIFY_NODE_LINKED, 1, L"saveMaxFile sceneFile", kAllButDeletion},
    // The save links the user's node out of the reference's tree once the
    // records have noted what they write, and back before they take up
    // the scene again.
    {"SaveLinksUsersNodeOut", kUsersChild, NOTIFY_NODE_LINKED, 3, L"saveMaxFile sceneFile", kAllKinds, kNotedNodes},
    {"SaveLinksNodesBack", kUsersChild, NOTIFY_NODE_LINKED, 7, L"saveMaxFile sceneFile", kAllKinds},
    {"SaveRestoreDeletesNode", kTwoReferences, NOTIFY_SCENE_PRE_DELETED_NODE, 1, L"saveMaxFile sceneFile",
     kAllKinds},
    // Another reference's name prefix switched on, and taken off its nodes'
    // names while its file is written.
    {"PrefixOtherNameSet", kTwoReferences, NOTIFY_NODE_NAME_SET, 1, L"other.UseNamePrefix = true", kAllKinds},
    {"SaveAsOtherNameSet", kOtherPrefixed, NOTIFY_NODE_NAME_SET, 1, L"other.SaveAs copyFile", kAllKinds},
    {"OverwriteOtherNameSet", kOtherPrefixed, NOTIFY_NODE_NAME_SET, 1, L"other.Overwrite()", kAllKinds},
    // An advanced reset of another reference reloads it after the reset.
    {"ResetOtherBegins", kOtherRenamed, NOTIFY_VT_OPERATION_BEGIN, 1, L"Vantorel.AdvancedReset references:#(2)",
     kAllKinds},
    // The save deletes its own temporary node once the scene is back, with
    // the reference not kept in the file and kept in it.
    {"SaveDeletesItsNode", kOneReference, NOTIFY_SCENE_PRE_DELETED_NODE, 1, L"saveMaxFile sceneFile", kAllKinds},
    {"SaveDeletesItsNodePersisted", kPersistedAndOther, NOTIFY_SCENE_PRE_DELETED_NODE, 1, L"saveMaxFile sceneFile",
     kAllKinds},
    // An undo.
    {"UndoSetsName", kLidRenamedWithUndo, NOTIFY_NODE_NAME_SET, 1, L"actionMan.executeAction 0 \"40015\"",
     kDeletion},
};

const char* KindName(EditKind kind) {
  switch (kind) {
    case EditKind::Move:
      return "Move";
    case EditKind::Rename:
      return "Rename";
    case EditKind::Delete:
      return "Delete";
    case EditKind::Link:
      return "Link";
    case EditKind::Material:
      return "Material";
    case EditKind::Hide:
      return "Hide";
    case EditKind::WireColor:
      return "WireColor";
    case EditKind::Modifier:
      return "Modifier";
    default:
      return "Layer";
  }
}

void PrintTo(EditKind kind, std::ostream* os) { *os << KindName(kind); }

const MCHAR* EditScript(EditKind kind) {
  switch (kind) {
    case EditKind::Move:
      return L"c.pos = [5,5,5]";
    case EditKind::Rename:
      return L"c.name = \"MyCrate\"";
    case EditKind::Delete:
      return L"delete c";
    case EditKind::Link:
      return L"c.parent = l";
    case EditKind::Material:
      return L"c.material = standardMaterial name:\"Mine\"";
    case EditKind::Hide:
      return L"c.isHidden = true";
    case EditKind::WireColor:
      return L"c.wirecolor = color 1 2 3";
    case EditKind::Modifier:
      return L"addModifier c (bend())";
    default:
      return L"c.layer = \"Mine\"";
  }
}

// A script test, true when the edit of that kind shows on node c.
const MCHAR* EditShown(EditKind kind) {
  switch (kind) {
    case EditKind::Move:
      return L"c.pos.x == 5.0";
    case EditKind::Link:
      return L"c.parent != undefined and c.parent.name == \"Lid\"";
    case EditKind::Material:
      return L"c.material != undefined and c.material.name == \"Mine\"";
    case EditKind::Hide:
      return L"c.isHidden";
    case EditKind::WireColor:
      return L"c.wirecolor == color 1 2 3";
    case EditKind::Modifier:
      return L"c.modifiers.count == 1";
    default:
      return L"c.layer == \"Mine\"";
  }
}

std::vector<EditCase> AllCases() {
  std::vector<EditCase> cases;
  for (const Moment& m : kMoments)
    for (EditKind kind : m.kinds) cases.push_back({std::string(m.name) + KindName(kind), &m, kind});
  return cases;
}

// The masters, and the file names the moments save to.
class MastersFixture : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"m1 = " + Quoted(FilePath("m1.max")) + L"\nm2 = " + Quoted(FilePath("m2.max")) + L"\nsceneFile = " +
        Quoted(FilePath("scene.max")) + L"\ncopyFile = " + Quoted(FilePath("copy.max")) + L"\nbox name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile m1\n" +
        L"resetMaxFile #noPrompt\nbox name:\"Barrel\"\nsaveMaxFile m2\nresetMaxFile #noPrompt\n");
  }

  static void ReloadAll() { Run(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)"); }
};

class CallbackEditsKeptTest : public MastersFixture, public ::testing::WithParamInterface<EditCase> {
 protected:

  // The edit is in the scene, and nothing else of the reference is lost.
  void ExpectEdit(EditKind kind, const char* when) {
    SCOPED_TRACE(when);
    switch (kind) {
      case EditKind::Move:
        ASSERT_EQ(Count(L"Crate"), 1);
        EXPECT_EQ(Run(WStr(L"c = $Crate\nif ") + EditShown(kind) + L" then 1 else 0").i, 1);
        break;
      case EditKind::Rename:
        EXPECT_EQ(Count(L"Crate"), 0);
        EXPECT_EQ(Count(L"MyCrate"), 1);
        break;
      case EditKind::Delete:
        EXPECT_EQ(Count(L"Crate"), 0);
        EXPECT_EQ(Count(L"MyCrate"), 0);
        break;
      default:
        ASSERT_EQ(Count(L"Crate"), 1);
        EXPECT_EQ(Run(WStr(L"c = $Crate\nif ") + EditShown(kind) + L" then 1 else 0").i, 1);
        break;
    }
    EXPECT_EQ(Count(L"Lid"), 1);
    EXPECT_FALSE(IsInOperation());
    EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  }
};

TEST_P(CallbackEditsKeptTest, EditSurvivesReloadAndSaveAndOpen) {
  const EditCase& c = GetParam();
  Run(WStr(c.moment->setup));
  {
    const enginetest::UserCallback callback(c.moment->notification, WStr(c.moment->nodes) + L"\n" + EditScript(c.kind), c.moment->at);
    Run(WStr(c.moment->operation));
    ASSERT_TRUE(callback.Ran());
  }
  ExpectEdit(c.kind, "after the operation");

  ReloadAll();
  ExpectEdit(c.kind, "after a reload");

  Run(L"saveMaxFile sceneFile\nresetMaxFile #noPrompt\nloadMaxFile sceneFile");
  ExpectEdit(c.kind, "after a save and open");
  ReloadAll();
  ExpectEdit(c.kind, "after a save, open and reload");
}

// The counterpart: what one reference's reload does to a node of another
// reference (a child the user linked across, unlinked by the unload and
// linked again by the load) is not the user's edit of that node. A later
// change of the other reference's file still shows at its reload.
TEST_F(CallbackEditsKeptTest, ReloadOfOneReferenceLeavesAnotherReferencesNodeFollowingItsFile) {
  Run(WStr(kTwoReferences) + L"\n$Barrel.parent = $Crate\nref.Reload()");
  ASSERT_EQ(Count(L"Barrel"), 1);
  EXPECT_EQ(Run(L"if $Barrel.parent == $Crate then 1 else 0").i, 1);

  Run(L"saveMaxFile sceneFile\nresetMaxFile #noPrompt\nbox name:\"Barrel\" pos:[7,0,0]\nsaveMaxFile m2\n"
      L"resetMaxFile #noPrompt\nloadMaxFile sceneFile");
  ReloadAll();
  ASSERT_EQ(Count(L"Barrel"), 1);
  EXPECT_EQ(Run(L"if $Barrel.parent == $Crate then 1 else 0").i, 1);
  EXPECT_EQ(Run(L"if $Barrel.pos.x == 7.0 then 1 else 0").i, 1);
}

// A duplicate of the reference whose node the callback edits: the
// original's records stop following its nodes while the copy is made, but
// the callback's edit is the user's all the same. The copy was made before
// it and follows its file; the original keeps the edit.
class DuplicatedEditTest : public MastersFixture, public ::testing::WithParamInterface<EditKind> {
 protected:
  // Crates showing the edit, and Crates and MyCrates in all.
  static void ExpectOriginalEdited(EditKind kind, const char* when) {
    SCOPED_TRACE(when);
    const WStr shown = WStr(L"n = 0\nfor c in objects do if (c.name == \"Crate\" or c.name == \"MyCrate\") and (") +
                       (kind == EditKind::Rename ? L"c.name == \"MyCrate\"" : EditShown(kind)) + L") do n += 1\nn";
    EXPECT_EQ(Run(shown).i, 1);
    EXPECT_EQ(Count(L"Crate") + Count(L"MyCrate"), 2);
    EXPECT_EQ(Count(L"Lid"), 2);
    EXPECT_FALSE(IsInOperation());
    EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  }
};

TEST_P(DuplicatedEditTest, OriginalKeepsTheEdit) {
  const EditKind kind = GetParam();
  Run(L"ref = Vantorel.AddVantorel m1\nnotedCrate = $Crate\nnotedLid = $Lid");
  {
    // The first node the copy adds is the copy's helper node.
    const enginetest::UserCallback callback(NOTIFY_SCENE_ADDED_NODE, WStr(kNotedNodes) + L"\n" + EditScript(kind));
    Run(L"Vantorel.DuplicateVantorel #(1)");
    ASSERT_TRUE(callback.Ran());
  }
  ExpectOriginalEdited(kind, "after the duplicate");
  ReloadAll();
  ExpectOriginalEdited(kind, "after a reload");
  Run(L"saveMaxFile sceneFile\nresetMaxFile #noPrompt\nloadMaxFile sceneFile");
  ReloadAll();
  ExpectOriginalEdited(kind, "after a save, open and reload");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DuplicatedEditTest,
                         ::testing::Values(EditKind::Move, EditKind::Rename, EditKind::Material, EditKind::Hide,
                                           EditKind::WireColor, EditKind::Modifier, EditKind::Layer),
                         [](const ::testing::TestParamInfo<EditKind>& info) { return KindName(info.param); });

// A node of a reference not kept in the file, whose object a node of the
// user's depends on, is lightened for the write: the file holds a stand-in
// object and a fixed transform for it, its own parts are put back after.
// A callback's edit of the node during the save is the user's, whatever
// its kind: it is in the scene after the save, in the save's own file and
// after a reload, and the file still holds a stand-in for the node. Two
// moments: a link the save makes before it lightens the node, and a
// handler of the write's start that a user's script added by its number
// after the plug-in's own, which finds the node lightened.
class LightenedNodeEditTest : public MastersFixture, public ::testing::WithParamInterface<EditKind> {
 protected:
  static void ExpectScene(EditKind kind, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(IsInOperation());
    EXPECT_EQ(Count(L"Lid"), 1);
    if (kind == EditKind::Delete || kind == EditKind::Rename) {
      EXPECT_EQ(Count(L"Crate"), 0);
      EXPECT_EQ(Count(L"MyCrate"), kind == EditKind::Rename ? 1 : 0);
      return;
    }
    ASSERT_EQ(Count(L"Crate"), 1);
    EXPECT_EQ(Run(WStr(L"c = $Crate\nif ") + EditShown(kind) + L" then 1 else 0").i, 1);
    EXPECT_EQ(Run(L"if ($Crate.baseObject as string) == \"<Box>\" then 1 else 0").i, 1);
  }

  // What a file written at path holds for the node of that name: its
  // transform and object, as the dump shows them (empty: no such node).
  static std::string WrittenTransformAndObject(const WStr& path, const std::string& name) {
    const std::string dump = host::DumpSceneFile(path).ToUTF8();
    const std::size_t node = dump.find("\n  Node \"" + name + "\"\n");
    if (node == std::string::npos) return {};
    const std::size_t from = dump.find("    Transform: ", node);
    std::size_t to = dump.find("\n  Node ", node + 1);
    if (to == std::string::npos) to = dump.find("\nMaterial library", node);
    if (from == std::string::npos || from > to) return {};
    return dump.substr(from, to - from);
  }

  // Saves once without an edit, then with the callback's edit (script,
  // run at the at-th broadcast of notification), and follows the edit
  // through reloads, saves and opens. Where the edit leaves the node's
  // transform and object alone, the file holds the stand-in the save
  // without the edit wrote. An edit the records take only once the save
  // has written them is not in that file: the scene is left needing a
  // save, and the next save writes it.
  void ExpectEditKept(EditKind kind, int notification, int at, const WStr& script, bool inTheSavesFile = true) {
    Run(L"ref = Vantorel.AddVantorel m1\nmine = box name:\"Mine\"\npc = position_constraint()\n"
        L"mine.controller.position = pc\npc.appendTarget $Crate 100\nkid = box name:\"Kid\"\nkid.parent = $Lid\n"
        L"notedCrate = $Crate\nnotedLid = $Lid");
    // What the save writes for Crate without any edit: a stand-in.
    const WStr plainFile = FilePath("plain.max");
    Run(L"saveMaxFile " + Quoted(plainFile));
    const std::string standIn = WrittenTransformAndObject(plainFile, "Crate");
    ASSERT_NE(standIn.find("Transform: EmptyController"), std::string::npos) << standIn;
    ASSERT_NE(standIn.find("Object: EmptyBaseObject"), std::string::npos) << standIn;
    {
      const enginetest::UserCallback callback(notification, script, at);
      Run(L"saveMaxFile sceneFile");
      ASSERT_TRUE(callback.Ran());
    }
    ExpectScene(kind, "after the save");
    if (!inTheSavesFile) {
      EXPECT_TRUE(GetCOREInterface()->GetSaveRequiredFlag());
    }
    // Linked below Lid, Crate leaves the file with it.
    if (kind != EditKind::Delete && kind != EditKind::Link) {
      const std::string written =
          WrittenTransformAndObject(FilePath("scene.max"), kind == EditKind::Rename ? "MyCrate" : "Crate");
      if (kind == EditKind::Move || kind == EditKind::Modifier) {
        EXPECT_NE(written.find("Transform: EmptyController"), std::string::npos) << written;
        EXPECT_NE(written.find("EmptyBaseObject"), std::string::npos) << written;
      } else {
        EXPECT_EQ(written, standIn);
      }
    }
    ReloadAll();
    ExpectScene(kind, "after a reload");
    Run(L"saveMaxFile copyFile\nresetMaxFile #noPrompt\nloadMaxFile copyFile");
    ExpectScene(kind, "after a save and open");
    ReloadAll();
    ExpectScene(kind, "after a save, open and reload");
    if (!inTheSavesFile) return;
    Run(L"resetMaxFile #noPrompt\nloadMaxFile sceneFile");
    ExpectScene(kind, "after opening the file the edit was made in");
    ReloadAll();
    ExpectScene(kind, "after opening the file the edit was made in and a reload");
  }
};

TEST_P(LightenedNodeEditTest, EditIsKeptAndTheFileHoldsTheStandIn) {
  const EditKind kind = GetParam();
  // The second link: Lid out of the scene's tree, once Crate is planned
  // for lightening.
  ExpectEditKept(kind, NOTIFY_NODE_LINKED, 2, WStr(kNotedNodes) + L"\n" + EditScript(kind));
}

// A move or a modifier such a handler gives the node is on the stand-in:
// the restore makes it again on the node's own parts.
TEST_P(LightenedNodeEditTest, HandlerOfTheWriteStartAfterThePluginsKeepsItsEdit) {
  const EditKind kind = GetParam();
  ExpectEditKept(kind, NOTIFY_FILE_SAVE_WRITING, 1,
                 WStr(kNotedNodes) + L"\nif (c.baseObject as string) != \"<EmptyBaseObject>\" do throw \"not lightened\"\n" +
                     EditScript(kind),
                 kind != EditKind::Move && kind != EditKind::Modifier);
}

// Such a handler's stack over the stand-in: object-space modifiers and a
// world-space one on top, all on the node's own stack after the save, in
// their order, and so after a reload and a save, open and reload.
TEST_F(LightenedNodeEditTest, HandlerOfTheWriteStartKeepsItsWorldSpaceModifierAndTheOrder) {
  Run(L"ref = Vantorel.AddVantorel m1\nmine = box name:\"Mine\"\npc = position_constraint()\n"
      L"mine.controller.position = pc\npc.appendTarget $Crate 100\nnotedCrate = $Crate");
  auto expectStack = [](const char* when) {
    SCOPED_TRACE(when);
    INode* crate = Node(L"Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(Run(L"c = $Crate\nif c.modifiers.count == 2 and c.modifiers[1].name == \"Upper\" and "
                  L"c.modifiers[2].name == \"Lower\" then 1 else 0")
                  .i,
              1);
    IDerivedObject* worldSpace = crate->GetWSMDerivedObject();
    ASSERT_NE(worldSpace, nullptr);
    EXPECT_EQ(worldSpace->NumModifiers(), 1);
  };
  {
    const enginetest::UserCallback callback(
        NOTIFY_FILE_SAVE_WRITING,
        L"c = notedCrate\naddModifier c (bend name:\"Lower\")\naddModifier c (bendWSM())\n"
        L"addModifier c (bend name:\"Upper\")");
    Run(L"saveMaxFile sceneFile");
    ASSERT_TRUE(callback.Ran());
  }
  expectStack("after the save");
  ReloadAll();
  expectStack("after a reload");
  Run(L"saveMaxFile copyFile\nresetMaxFile #noPrompt\nloadMaxFile copyFile");
  ReloadAll();
  expectStack("after a save, open and reload");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LightenedNodeEditTest, ::testing::ValuesIn(kAllKinds),
                         [](const ::testing::TestParamInfo<EditKind>& info) { return KindName(info.param); });

INSTANTIATE_TEST_SUITE_P(Cases, CallbackEditsKeptTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

}  // namespace callbackedits
