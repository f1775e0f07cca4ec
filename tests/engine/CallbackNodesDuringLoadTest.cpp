// A node that a user's callback makes while a reference loads belongs to
// the user, not to the reference: only what the host's merge of the
// referenced file made is the reference's content. The user's node is not
// among the reference's nodes, survives the next reload, and comes back
// from a save and an open of the scene.
#include <gtest/gtest.h>

#include <memory>

#include "CaseNames.h"
#include "NotifyCodes.h"
#include "engine/VantorelHelper.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

// The user's node, made once however often the callback runs.
constexpr const MCHAR* kMakeUserMarker = L"if $Marker == undefined do box name:\"Marker\"";

// The operation a callback runs inside, and what runs before the callback
// is registered.
struct Operation {
  const MCHAR* setUp;
  const MCHAR* run;
};

struct CallbackLoadCase {
  const char* name;
  const Operation* operation;
  int code;
  // How many references hold the master's content afterwards.
  int references;
  // The broadcast of the notification the callback runs on.
  int at = 1;
};

void PrintTo(const CallbackLoadCase& c, std::ostream* os) { *os << c.name; }

// One reference to the master with the user's rename and unlink of the
// child, so that a load puts both back (renames and links announced).
constexpr const MCHAR* kReferenceWithEdits =
    L"resetMaxFile #noPrompt\nr = Vantorel.AddVantorel master\n$Lid.name = \"Cover\"\n$Cover.parent = undefined\n";
constexpr const MCHAR* kSavedReferenceWithEdits =
    L"resetMaxFile #noPrompt\nr = Vantorel.AddVantorel master\n$Lid.name = \"Cover\"\n$Cover.parent = undefined\n"
    L"saveMaxFile scene\nresetMaxFile #noPrompt\n";
constexpr const MCHAR* kSceneWithoutReference = L"resetMaxFile #noPrompt\n";

constexpr Operation kAddMaster{kSceneWithoutReference, L"Vantorel.AddVantorel master"};
constexpr Operation kAddOuter{kSceneWithoutReference, L"Vantorel.AddVantorel outer"};
constexpr Operation kReload{kReferenceWithEdits, L"r.Reload()"};
constexpr Operation kReloadVantorel{kReferenceWithEdits, L"Vantorel.ReloadVantorel #(1)"};
constexpr Operation kDuplicate{kReferenceWithEdits, L"Vantorel.DuplicateVantorel #(1)"};
constexpr Operation kOpen{kSavedReferenceWithEdits, L"loadMaxFile scene"};

class CallbackDuringLoadFixture : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene("master.max", L"box name:\"Crate\"\nbox name:\"Lid\" parent:$Crate");
    const WStr outer = SaveScene("outer.max", L"Vantorel.AddVantorel " + Quoted(master));
    Run(L"master = " + Quoted(master) + L"\nouter = " + Quoted(outer) + L"\nscene = " + Quoted(FilePath("scene.max")) +
        L"\nsaved = " + Quoted(FilePath("saved.max")) + L"\n");
  }

  // Whether any reference lists a node of that name among its nodes.
  static bool AnyReferenceHolds(const MCHAR* name) {
    for (VantorelHelper* helper : GetAllHelpers()) {
      const std::unique_ptr<INodeTab> nodes(helper->GetNodes());
      for (INode* node : *nodes)
        if (WStr(node->GetName()) == WStr(name)) return true;
    }
    return false;
  }
  static void ReloadAll() { Run(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)"); }
  // The node stands below Crate where the callback put it once linked, and
  // stays there through a reload, a save and open, and a reload after it;
  // a reference lists it or not as held.
  static void ExpectBelowCrateThroughReloadsAndOpen(const MCHAR* name, bool held) {
    const auto expectBelowCrate = [name, held](const char* when) {
      SCOPED_TRACE(when);
      ASSERT_EQ(Count(name), 1);
      ASSERT_EQ(Count(L"Crate"), 1);
      EXPECT_EQ(Placement(name), "Crate [0,0,40]");
      EXPECT_EQ(AnyReferenceHolds(name), held);
    };
    expectBelowCrate("linked");
    ReloadAll();
    expectBelowCrate("reloaded");
    Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved");
    expectBelowCrate("opened");
    ReloadAll();
    expectBelowCrate("reloaded after the open");
  }
};

class CallbackNodesDuringLoadTest : public CallbackDuringLoadFixture,
                                    public ::testing::WithParamInterface<CallbackLoadCase> {};

TEST_P(CallbackNodesDuringLoadTest, TheUserNodeStaysTheUsersThroughReloadAndSave) {
  const CallbackLoadCase& c = GetParam();
  Run(c.operation->setUp);
  {
    const enginetest::UserCallback callback(c.code, kMakeUserMarker, c.at);
    Run(c.operation->run);
    ASSERT_TRUE(callback.Ran()) << "the notification was not sent during the operation";
  }
  ASSERT_EQ(Count(L"Marker"), 1);
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
  EXPECT_EQ(Count(L"Crate"), c.references);

  ReloadAll();
  EXPECT_EQ(Count(L"Marker"), 1) << "the reload took the user's node away";
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
  EXPECT_EQ(Count(L"Crate"), c.references);

  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved");
  EXPECT_EQ(Count(L"Marker"), 1) << "save and open lost the user's node";
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
  EXPECT_EQ(Count(L"Crate"), c.references);
  ReloadAll();
  EXPECT_EQ(Count(L"Marker"), 1);
  EXPECT_EQ(Count(L"Crate"), c.references);
}

const CallbackLoadCase kCallbackLoadCases[] = {
    {"AddPreMerge", &kAddMaster, NOTIFY_FILE_PRE_MERGE, 1},
    // The first node added is the helper's own, before the merge.
    {"AddNodeAdded", &kAddMaster, NOTIFY_SCENE_ADDED_NODE, 1, 2},
    {"AddPostMerge", &kAddMaster, NOTIFY_FILE_POST_MERGE, 1},
    {"AddMergeDone", &kAddMaster, NOTIFY_MERGE_DONE, 1},
    {"ReloadPostMerge", &kReload, NOTIFY_FILE_POST_MERGE, 1},
    {"ReloadNodeAdded", &kReload, NOTIFY_SCENE_ADDED_NODE, 1},
    {"ReloadNameSet", &kReload, NOTIFY_NODE_NAME_SET, 1},
    {"ReloadLinked", &kReload, NOTIFY_NODE_LINKED, 1},
    {"ReloadVantorelMergeDone", &kReloadVantorel, NOTIFY_MERGE_DONE, 1},
    {"DuplicatePostMerge", &kDuplicate, NOTIFY_FILE_POST_MERGE, 2},
    {"DuplicateNameSet", &kDuplicate, NOTIFY_NODE_NAME_SET, 2},
    {"OpenPostMerge", &kOpen, NOTIFY_FILE_POST_MERGE, 1},
    {"OpenNameSet", &kOpen, NOTIFY_NODE_NAME_SET, 1},
    {"NestedMergeBegin", &kAddOuter, NOTIFY_NESTED_MERGE_BEGIN, 1},
    {"NestedMergeEnd", &kAddOuter, NOTIFY_NESTED_MERGE_END, 1},
};

INSTANTIATE_TEST_SUITE_P(Loads, CallbackNodesDuringLoadTest, ::testing::ValuesIn(kCallbackLoadCases),
                         testsupport::CaseNames());

// The user's node that a callback links below a node of the reference
// while that reference loads: the link is the user's own node's, and the
// node stays below the referenced node through a reload, a save and an
// open (a node of the user's below a node the file does not keep goes into
// the file only through that node's record).
class CallbackLinkDuringLoadTest : public CallbackDuringLoadFixture,
                                   public ::testing::WithParamInterface<CallbackLoadCase> {};

TEST_P(CallbackLinkDuringLoadTest, TheUsersNodeStaysBelowTheReferencedNode) {
  const CallbackLoadCase& c = GetParam();
  Run(c.operation->setUp);
  Run(L"box name:\"Marker\" pos:[0,0,40]");
  {
    const enginetest::UserCallback callback(c.code, L"$Marker.parent = $Crate");
    Run(c.operation->run);
    ASSERT_TRUE(callback.Ran()) << "the notification was not sent during the operation";
  }
  ExpectBelowCrateThroughReloadsAndOpen(L"Marker", false);
}

// The announcements a load makes once the records hold the merged nodes,
// and those of the merge before the records take the nodes (a record that
// takes a merged node takes the user's children it finds below it).
const CallbackLoadCase kCallbackLinkCases[] = {
    {"ReloadNameSet", &kReload, NOTIFY_NODE_NAME_SET, 1},
    {"ReloadLinked", &kReload, NOTIFY_NODE_LINKED, 1},
    {"AddPostMerge", &kAddMaster, NOTIFY_FILE_POST_MERGE, 1},
    {"AddMergeDone", &kAddMaster, NOTIFY_MERGE_DONE, 1},
    {"ReloadPostMerge", &kReload, NOTIFY_FILE_POST_MERGE, 1},
    {"ReloadNodeAdded", &kReload, NOTIFY_SCENE_ADDED_NODE, 1},
    {"ReloadVantorelMergeDone", &kReloadVantorel, NOTIFY_MERGE_DONE, 1},
};

INSTANTIATE_TEST_SUITE_P(Loads, CallbackLinkDuringLoadTest, ::testing::ValuesIn(kCallbackLinkCases),
                         testsupport::CaseNames());

// A node of another reference that a callback links below a node of the
// reference being loaded: that reference is not being loaded, so the link
// is the user's edit of its node, kept as a link made outside the load is,
// whether the records of the loaded reference held their merged nodes then
// or not. The node stays below the fresh node through reloads, a save and
// an open.
class CallbackLinkOfOtherReferenceDuringLoadTest : public CallbackDuringLoadFixture,
                                                   public ::testing::WithParamInterface<CallbackLoadCase> {
 protected:
  void SetUp() override {
    CallbackDuringLoadFixture::SetUp();
    Run(L"post = " + Quoted(SaveScene("post.max", L"box name:\"Post\" pos:[0,0,40]")) + L"\n");
  }
};

constexpr Operation kAddBesidePost{L"resetMaxFile #noPrompt\np = Vantorel.AddVantorel post\n",
                                   L"Vantorel.AddVantorel master"};
constexpr Operation kReloadBesidePost{
    L"resetMaxFile #noPrompt\np = Vantorel.AddVantorel post\nr = Vantorel.AddVantorel master\n"
    L"$Lid.name = \"Cover\"\n$Cover.parent = undefined\n",
    L"r.Reload()"};

TEST_P(CallbackLinkOfOtherReferenceDuringLoadTest, TheOtherReferencesNodeStaysBelowTheReferencedNode) {
  const CallbackLoadCase& c = GetParam();
  Run(c.operation->setUp);
  {
    const enginetest::UserCallback callback(c.code, L"$Post.parent = $Crate", c.at);
    Run(c.operation->run);
    ASSERT_TRUE(callback.Ran()) << "the notification was not sent during the operation";
  }
  ExpectBelowCrateThroughReloadsAndOpen(L"Post", true);
}

const CallbackLoadCase kOtherReferenceLinkCases[] = {
    {"ReloadNameSet", &kReloadBesidePost, NOTIFY_NODE_NAME_SET, 1},
    {"ReloadLinked", &kReloadBesidePost, NOTIFY_NODE_LINKED, 1},
    {"AddPostMerge", &kAddBesidePost, NOTIFY_FILE_POST_MERGE, 1},
    {"AddMergeDone", &kAddBesidePost, NOTIFY_MERGE_DONE, 1},
    {"ReloadPostMerge", &kReloadBesidePost, NOTIFY_FILE_POST_MERGE, 1},
    {"ReloadNodeAdded", &kReloadBesidePost, NOTIFY_SCENE_ADDED_NODE, 1},
};

INSTANTIATE_TEST_SUITE_P(Loads, CallbackLinkOfOtherReferenceDuringLoadTest,
                         ::testing::ValuesIn(kOtherReferenceLinkCases), testsupport::CaseNames());

// A node of another reference that a callback links below a node of the
// reference being reloaded while the unload deletes that node: it goes to
// the scene's root where it stands, as a node of the user's does, instead
// of moving by the deleted node's offset, and stays there through reloads,
// a save and an open.
struct OtherReferenceUnloadLinkCase {
  const char* name;
  // The callbacks, given the node the link goes below.
  const MCHAR* callbacks;
};

void PrintTo(const OtherReferenceUnloadLinkCase& c, std::ostream* os) { *os << c.name; }

class CallbackLinkOfOtherReferenceDuringUnloadTest
    : public enginetest::SceneScriptFixture,
      public ::testing::WithParamInterface<OtherReferenceUnloadLinkCase> {};

TEST_P(CallbackLinkOfOtherReferenceDuringUnloadTest, TheOtherReferencesNodeStaysWhereItStands) {
  const WStr yard =
      SaveScene("yard.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[10,20,0] parent:$Crate");
  const WStr post = SaveScene("post.max", L"box name:\"Post\" pos:[0,0,40]");
  Run(L"resetMaxFile #noPrompt\nsaved = " + Quoted(FilePath("saved.max")) + L"\np = Vantorel.AddVantorel " +
      Quoted(post) + L"\nr = Vantorel.AddVantorel " + Quoted(yard) + L"\nlinkDone = false\ngone = undefined\n");
  Run(GetParam().callbacks);
  Run(L"r.Reload()\ncallbacks.removeScripts id:#userLink");
  ASSERT_EQ(Run(L"linkDone").i, TRUE) << "the callback did not link the node";
  const auto expectAtRoot = [](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(Count(L"Post"), 1);
    EXPECT_EQ(Placement(L"Post"), "root [0,0,40]");
  };
  expectAtRoot("reloaded");
  Run(L"Vantorel.ReloadVantorel #(1, 2)");
  expectAtRoot("reloaded again");
  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved\nVantorel.ReloadVantorel #(1, 2)");
  expectAtRoot("opened and reloaded");
}

const OtherReferenceUnloadLinkCase kOtherReferenceUnloadLinkCases[] = {
    // Announced before the host moves the node's children.
    {"NodePreDelete",
     L"callbacks.addScript #nodePreDelete \"n = callbacks.notificationParam(); if n.name == \\\"Lid\\\" and "
     L"not linkDone do (linkDone = true; $Post.parent = n)\" id:#userLink"},
    // Once the node has left the scene.
    {"NodePostDelete",
     L"callbacks.addScript #nodePreDelete \"n = callbacks.notificationParam(); if n.name == \\\"Lid\\\" do gone = "
     L"n\" id:#userLink\ncallbacks.addScript #nodePostDelete \"if gone != undefined and not linkDone do "
     L"(linkDone = true; $Post.parent = gone)\" id:#userLink"},
};

INSTANTIATE_TEST_SUITE_P(Reload, CallbackLinkOfOtherReferenceDuringUnloadTest,
                         ::testing::ValuesIn(kOtherReferenceUnloadLinkCases), testsupport::CaseNames());

// The callback links another reference's node below the node, then a node of
// the user's: the unload's move of the first one to the root may let the
// last holder of the node's record go, and the second is still known as
// linked below a node the unload deletes.
class CallbackLinksTwoNodesDuringUnloadTest : public enginetest::SceneScriptFixture {};

TEST_F(CallbackLinksTwoNodesDuringUnloadTest, BothStayWhereTheyStand) {
  const WStr yard =
      SaveScene("yard.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[10,20,0] parent:$Crate");
  const WStr post = SaveScene("post.max", L"box name:\"Post\" pos:[0,0,40]");
  Run(L"resetMaxFile #noPrompt\nsaved = " + Quoted(FilePath("saved.max")) + L"\np = Vantorel.AddVantorel " +
      Quoted(post) + L"\nr = Vantorel.AddVantorel " + Quoted(yard) +
      L"\nbox name:\"Mine\" pos:[0,0,70]\nlinkDone = false\n"
      L"callbacks.addScript #nodePreDelete \"n = callbacks.notificationParam(); if n.name == \\\"Lid\\\" and "
      L"not linkDone do (linkDone = true; $Post.parent = n; $Mine.parent = n)\" id:#userLink");
  Run(L"r.Reload()\ncallbacks.removeScripts id:#userLink");
  ASSERT_EQ(Run(L"linkDone").i, TRUE) << "the callback did not link the nodes";
  const auto expectAtRoot = [](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Placement(L"Post"), "root [0,0,40]");
    EXPECT_EQ(Placement(L"Mine"), "root [0,0,70]");
  };
  expectAtRoot("reloaded");
  Run(L"Vantorel.ReloadVantorel #(1, 2)");
  expectAtRoot("reloaded again");
  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved\nVantorel.ReloadVantorel #(1, 2)");
  expectAtRoot("opened and reloaded");
}

// A callback links a first node below a node the unload deletes, and a
// callback of that link a second one: the unload frees both below that node
// to the scene's root, one at a time, and the move of the first runs a
// callback that links the second below a node of the user's. The second
// stays there, the first at the root, through reloads, a save and an open:
// the unload frees no node the callback has linked elsewhere meanwhile.
// Nodes of the user's, or of another reference.
struct SecondLinkedElsewhereCase {
  const char* name;
  const MCHAR* first;
  const MCHAR* second;
  // Where each stands afterwards.
  const char* firstAt;
  const char* secondAt;
};

void PrintTo(const SecondLinkedElsewhereCase& c, std::ostream* os) { *os << c.name; }

class CallbackLinksSecondNodeElsewhereDuringUnloadTest
    : public enginetest::SceneScriptFixture,
      public ::testing::WithParamInterface<SecondLinkedElsewhereCase> {};

TEST_P(CallbackLinksSecondNodeElsewhereDuringUnloadTest, EachStaysWhereTheCallbacksLeftIt) {
  const SecondLinkedElsewhereCase& c = GetParam();
  const WStr yard =
      SaveScene("yard.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[10,20,0] parent:$Crate");
  const WStr posts = SaveScene("posts.max", L"box name:\"Post1\" pos:[0,0,40]\nbox name:\"Post2\" pos:[0,0,60]");
  const WStr first = WStr(L"$") + c.first;
  const WStr second = WStr(L"$") + c.second;
  Run(L"resetMaxFile #noPrompt\nsaved = " + Quoted(FilePath("saved.max")) + L"\np = Vantorel.AddVantorel " +
      Quoted(posts) + L"\nr = Vantorel.AddVantorel " + Quoted(yard) +
      L"\nbox name:\"Keep\" pos:[-50,0,0]\nbox name:\"Mine1\" pos:[0,0,70]\nbox name:\"Mine2\" pos:[0,0,90]\n"
      L"stage = 0\n"
      L"callbacks.addScript #nodePreDelete \"n = callbacks.notificationParam(); if n.name == \\\"Lid\\\" and "
      L"stage == 0 do (stage = 1; " +
      first + L".parent = n)\" id:#userLink\n" +
      L"callbacks.addScript #nodeLinked \"k = callbacks.notificationParam(); if k == " + first +
      L" do (if stage == 1 and k.parent != undefined do (stage = 2; " + second +
      L".parent = k.parent); if stage == 2 and k.parent == undefined do (stage = 3; " + second +
      L".parent = $Keep))\" id:#userLink");
  Run(L"r.Reload()\ncallbacks.removeScripts id:#userLink");
  ASSERT_EQ(Run(L"stage").i, 3) << "the callbacks did not link the nodes";
  const auto expectPlaced = [&c](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Placement(c.first), c.firstAt);
    EXPECT_EQ(Placement(c.second), c.secondAt);
  };
  expectPlaced("reloaded");
  Run(L"Vantorel.ReloadVantorel #(1, 2)");
  expectPlaced("reloaded again");
  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved\nVantorel.ReloadVantorel #(1, 2)");
  expectPlaced("opened and reloaded");
}

const SecondLinkedElsewhereCase kSecondLinkedElsewhereCases[] = {
    {"UsersNodes", L"Mine1", L"Mine2", "root [0,0,70]", "Keep [0,0,90]"},
    {"OtherReferencesNodes", L"Post1", L"Post2", "root [0,0,40]", "Keep [0,0,60]"},
};

INSTANTIATE_TEST_SUITE_P(Reload, CallbackLinksSecondNodeElsewhereDuringUnloadTest,
                         ::testing::ValuesIn(kSecondLinkedElsewhereCases), testsupport::CaseNames());

// A node of the user's that a callback links below a node of the reference
// while the reload's unload deletes the reference's nodes: on the announced
// move of a node the user linked below another one, below a node still to
// go or below the very node whose deletion moves it, or once a node has
// left the scene, below that node. The reference's records do not take the
// link (its reference is being unloaded), and the node keeps the place in
// the scene the callback gave it when the node it hangs below goes. A
// callback that links it again while the load runs puts it below the fresh
// node, where its record keeps it. Either way it stays where it is through
// later reloads, a save and an open, instead of moving by the old parent's
// offset.
enum class LinkMoment {
  // The announced move of the node the user linked below "Crate".
  MovedNodeLinked,
  // The announcement that the node it links below has left the scene.
  CrateDeleted,
};

struct UnloadLinkCase {
  const char* name;
  LinkMoment moment;
  // The node the callback links the user's node below.
  const MCHAR* below;
  // How many of the moments during the reload run the link.
  int links;
  // The user's node's parent afterwards ("-" for the scene's root).
  const char* parent;
};

void PrintTo(const UnloadLinkCase& c, std::ostream* os) { *os << c.name; }

class CallbackLinkDuringUnloadTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<UnloadLinkCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene(
        "master.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Moved\" pos:[0,50,0]\nbox name:\"Base\" pos:[0,0,-5]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
        L"\n$Moved.parent = $Crate\nbox name:\"Marker\" pos:[0,0,40]");
  }
  static void Reload() { Run(L"(Vantorel.GetVantorel 1).Reload()"); }
};

TEST_P(CallbackLinkDuringUnloadTest, TheUsersNodeKeepsItsPlace) {
  const UnloadLinkCase& c = GetParam();
  WStr callback;
  if (c.moment == LinkMoment::MovedNodeLinked)
    callback.printf(L"linkRuns = 0\ncallbacks.addScript #nodeLinked \"n = callbacks.notificationParam(); "
                    L"if n.name == \\\"Moved\\\" do (if linkRuns < %d do (linkRuns += 1; $Marker.parent = $%ls))\" "
                    L"id:#userLink",
                    c.links, c.below);
  else
    // The deleted node is out of the scene: the callback holds it from the
    // announcement of its deletion.
    callback.printf(L"linkRuns = 0\ngone = undefined\ncallbacks.addScript #nodePreDelete \"n = "
                    L"callbacks.notificationParam(); if n.name == \\\"%ls\\\" do gone = n\" id:#userLink\n"
                    L"callbacks.addScript #nodePostDelete \"if gone != undefined do (if linkRuns < %d do "
                    L"(linkRuns += 1; $Marker.parent = gone; gone = undefined))\" id:#userLink",
                    c.below, c.links);
  Run(callback);
  Reload();
  Run(L"callbacks.removeScripts id:#userLink");
  ASSERT_EQ(Run(L"linkRuns").i, c.links) << "the callback's moment did not come as often during the reload";
  const auto expectInPlace = [&c](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(Count(L"Marker"), 1);
    EXPECT_EQ(Run(L"if $Marker.parent == undefined then \"-\" else $Marker.parent.name").GetText().ToUTF8(), c.parent);
    EXPECT_EQ(Run(L"$Marker.pos as string").GetText().ToUTF8(), "[0,0,40]");
  };
  expectInPlace("reloaded");
  Reload();
  expectInPlace("reloaded again");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  expectInPlace("opened");
  Reload();
  expectInPlace("reloaded after the open");
}

const UnloadLinkCase kUnloadLinkCases[] = {
    {"LinkedDuringTheUnload", LinkMoment::MovedNodeLinked, L"Base", 1, "-"},
    {"LinkedAgainDuringTheLoad", LinkMoment::MovedNodeLinked, L"Base", 2, "Base"},
    {"LinkedBelowTheNodeGoingAway", LinkMoment::MovedNodeLinked, L"Crate", 1, "-"},
    {"LinkedAgainBelowTheFreshNode", LinkMoment::MovedNodeLinked, L"Crate", 2, "Crate"},
    {"LinkedBelowTheNodeThatLeftTheScene", LinkMoment::CrateDeleted, L"Crate", 1, "-"},
};

INSTANTIATE_TEST_SUITE_P(Reload, CallbackLinkDuringUnloadTest, ::testing::ValuesIn(kUnloadLinkCases),
                         testsupport::CaseNames());

// A callback of the unload's own unlink of a user's child links another
// node of the user's below a child node of the reference (Crate > Lid)
// before the unload deletes anything: that node goes when its parent goes,
// where it stands, though the parent's own parent goes first.
class CallbackLinkBelowAChildNodeTest : public enginetest::SceneScriptFixture {};

TEST_F(CallbackLinkBelowAChildNodeTest, TheUsersNodeKeepsItsPlace) {
  const WStr master =
      SaveScene("master.max", L"box name:\"Lid\" pos:[0,10,0] parent:(box name:\"Crate\" pos:[10,0,0])");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
      L"\nbox name:\"OnCrate\" pos:[0,0,40] parent:$Crate\nbox name:\"Late\" pos:[5,5,5]\nlinked = false\n"
      L"callbacks.addScript #nodeLinked \"n = callbacks.notificationParam(); if n.name == \\\"OnCrate\\\" and "
      L"not linked and $Lid != undefined do (linked = true; $Late.parent = $Lid)\" id:#userLink");
  Run(L"r.Reload()\ncallbacks.removeScripts id:#userLink");
  ASSERT_NE(Run(L"linked").i, 0) << "the callback did not link the node";
  EXPECT_EQ(Placement(L"Late"), "root [5,5,5]");
  Run(L"r.Reload()");
  EXPECT_EQ(Placement(L"Late"), "root [5,5,5]") << "reloaded again";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Placement(L"Late"), "root [5,5,5]") << "opened";
  EXPECT_EQ(Placement(L"OnCrate"), "Crate [0,0,40]");
}

// Merged nodes a callback deletes before the merge hands them over are not
// the reference's; a node the callback makes after the deletion is not
// taken for one of them, even where it takes the freed node's place.
TEST_F(CallbackNodesDuringLoadTest, MergedNodesDeletedByACallbackAreSkippedAndItsNewNodeStaysTheUsers) {
  Run(kSceneWithoutReference);
  {
    const enginetest::UserCallback callback(NOTIFY_MERGE_DONE, L"delete $Lid\ndelete $Crate\n" +
                                                                   WStr(kMakeUserMarker));
    Run(L"r = Vantorel.AddVantorel master");
    ASSERT_TRUE(callback.Ran());
  }
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Count(L"Marker"), 1);
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
  Run(L"r.Reload()");
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Count(L"Marker"), 1);
  EXPECT_FALSE(AnyReferenceHolds(L"Marker"));
}

}  // namespace
