// Custom attributes, containers and XRef objects as a user meets them in a
// referenced scene: scripts build the master, reference it and edit one of
// these on the referenced content (an attribute's value, an attribute added
// or removed, a container's content, an XRef object's file or node). The
// edit undoes and redoes, survives a reload, a save and open and the reload
// after it, while the master's change of what the user left comes through;
// an undone edit leaves nothing behind, and an attribute edit made after
// an undo or redo is kept as the user left it.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/refanim_kinds/ReloadScriptScene.h"

namespace {

using kindstest::ReloadScriptScene;

struct KindEdit {
  const char* name;
  const wchar_t* master;      // builds the master
  const wchar_t* nextMaster;  // the master's next version (its nodes in `next`)
  const wchar_t* edit;        // the user's edit of the referenced content
  const wchar_t* userRead;    // shows the user's edit
  const wchar_t* before;      // userRead before the edit (and after its undo)
  const wchar_t* after;       // userRead after the edit, kept from then on
  const wchar_t* masterRead;  // shows what the user left
  const wchar_t* masterNext;  // masterRead once the next master is reloaded
};
void PrintTo(const KindEdit& c, std::ostream* os) { *os << c.name; }

#define RIG_DEF L"def = attributes \"Rig\" #(#amount, #float, 1.5) #(#count, #integer, 3)\n"

const std::wstring kBox = L"b = box name:\"Box01\"\n";
const std::wstring kNextBox = kBox + L"b.length = 40\nnext = #(b)\n";
const std::wstring kBoxRig = L"b = box name:\"Box01\"\n" RIG_DEF L"custAttributes.add b def\n";
const std::wstring kNextBoxRig = kBoxRig + L"b.length = 40\na = custAttributes.get b 1\na.amount = 2.5\na.count = 10\nnext = #(b)\n";
const std::wstring kModRig =
    L"b = box name:\"Box01\"\naddModifier b (bend name:\"Bend01\")\n" RIG_DEF L"custAttributes.add b.modifiers[1] def\n";
const std::wstring kNextModRig =
    kModRig + L"a = custAttributes.get b.modifiers[1] 1\na.amount = 2.5\na.count = 10\nnext = #(b)\n";
const std::wstring kMtlRig =
    L"b = box name:\"Box01\" material:(standardMaterial name:\"Mat01\")\n" RIG_DEF
    L"custAttributes.add b.material def\n";
const std::wstring kNextMtlRig =
    kMtlRig + L"a = custAttributes.get b.material 1\na.amount = 2.5\na.count = 10\nnext = #(b)\n";

const std::wstring kContainer =
    L"c = container name:\"C\"\ni = dummy name:\"In\"\nc.AddNodeToContent i\no = dummy name:\"Out\"\n";
const std::wstring kNextContainer = kContainer + L"i.pos = [0,7,0]\nnext = #(c, i, o)\n";
#define CONTENT L"(s = \"\"; for x in $C.GetContentNodes true do s += x.name + \" \"; s)"

const std::wstring kXRefs =
    L"xrefs.addNewXRefObject \"/scenes/a.max\" \"Chair\" name:\"Seat\"\n"
    L"xrefs.addNewXRefObject \"/scenes/a.max\" \"Lamp\" name:\"Light\"\n";
const std::wstring kNextXRefs =
    L"s = xrefs.addNewXRefObject \"/scenes/a2.max\" \"Chair\" name:\"Seat\"\n"
    L"l = xrefs.addNewXRefObject \"/scenes/a.max\" \"Lamp2\" name:\"Light\"\nnext = #(s, l)\n";

const KindEdit kEdits[] = {
    {"AttributeValueOnObject", kBoxRig.c_str(), kNextBoxRig.c_str(), L"(custAttributes.get $Box01 1).amount = 7",
     L"(custAttributes.get $Box01 1).amount", L"1.5", L"7.0", L"(custAttributes.get $Box01 1).count", L"10"},
    {"AttributeValueOnModifier", kModRig.c_str(), kNextModRig.c_str(),
     L"(custAttributes.get $Box01.modifiers[1] 1).amount = 7", L"(custAttributes.get $Box01.modifiers[1] 1).amount",
     L"1.5", L"7.0", L"(custAttributes.get $Box01.modifiers[1] 1).count", L"10"},
    {"AttributeValueOnMaterial", kMtlRig.c_str(), kNextMtlRig.c_str(),
     L"(custAttributes.get $Box01.material 1).amount = 7", L"(custAttributes.get $Box01.material 1).amount", L"1.5",
     L"7.0", L"(custAttributes.get $Box01.material 1).count", L"10"},
    {"AttributeAdded", kBoxRig.c_str(), kNextBoxRig.c_str(),
     L"custAttributes.add $Box01 (attributes \"Mine\" #(#weight, #float, 4))",
     L"(custAttributes.get $Box01 \"Mine\") != undefined", L"false", L"true", L"(custAttributes.get $Box01 1).count",
     L"10"},
    {"AttributeAddedToBareObject", kBox.c_str(), kNextBox.c_str(),
     L"custAttributes.add $Box01 (attributes \"Mine\" #(#weight, #float, 4))", L"custAttributes.count $Box01", L"0",
     L"1", L"$Box01.length", L"40.0"},
    {"AttributeRemoved", kBoxRig.c_str(), kNextBoxRig.c_str(), L"custAttributes.delete $Box01 1",
     L"custAttributes.count $Box01", L"1", L"0", L"$Box01.length", L"40.0"},
    {"ContainerNodeAdded", kContainer.c_str(), kNextContainer.c_str(), L"$C.AddNodeToContent $Out", CONTENT,
     L"In ", L"In Out ", L"$In.pos", L"[0,7,0]"},
    {"ContainerNodeRemoved", kContainer.c_str(), kNextContainer.c_str(), L"$C.RemoveNodeFromContent $In", CONTENT,
     L"In ", L"", L"$In.pos", L"[0,7,0]"},
    {"XRefObjectNode", kXRefs.c_str(), kNextXRefs.c_str(), L"$Seat.objectName = \"Stool\"",
     L"$Seat.fileName + \":\" + $Seat.objectName", L"/scenes/a.max:Chair", L"/scenes/a.max:Stool",
     L"$Light.objectName", L"Lamp2"},
    {"XRefObjectFile", kXRefs.c_str(), kNextXRefs.c_str(), L"$Seat.fileName = \"/scenes/b.max\"",
     L"$Seat.fileName + \":\" + $Seat.objectName", L"/scenes/a.max:Chair", L"/scenes/b.max:Chair",
     L"$Light.objectName", L"Lamp2"},
};

class ScriptedRecordKindsTest : public ReloadScriptScene, public ::testing::WithParamInterface<KindEdit> {
 protected:
  void ExpectState(const char* when, const wchar_t* user, const wchar_t* master) {
    EXPECT_EQ(Show(GetParam().userRead), WStr(user)) << when;
    EXPECT_EQ(Show(GetParam().masterRead), WStr(master)) << when;
  }
};

TEST_P(ScriptedRecordKindsTest, UsersEditSurvivesAndTheMastersChangeComesThrough) {
  const KindEdit& c = GetParam();
  MakeMaster(c.master);
  Reference();
  const WStr masterBefore = Show(c.masterRead);
  ExpectState("referenced", c.before, masterBefore.data());
  Run(WStr(L"undo on (") + c.edit + L")");
  ExpectState("edited", c.after, masterBefore.data());
  Run(L"actionMan.executeAction 0 \"40015\"");
  ExpectState("undone", c.before, masterBefore.data());
  Run(L"actionMan.executeAction 0 \"40016\"");
  ExpectState("redone", c.after, masterBefore.data());
  Reload();
  ExpectState("reloaded", c.after, masterBefore.data());

  RewriteMaster(c.nextMaster);
  Reload();
  ExpectState("reloaded with the next master", c.after, c.masterNext);
  SaveAndOpen();
  ExpectState("saved and opened", c.after, c.masterNext);
  Reload();
  ExpectState("opened and reloaded", c.after, c.masterNext);
}

// An edit the user undid leaves nothing behind: the reloads show the file,
// the master's next version included.
TEST_P(ScriptedRecordKindsTest, UndoneEditLeavesNothingForTheReloads) {
  const KindEdit& c = GetParam();
  MakeMaster(c.master);
  Reference();
  const WStr masterBefore = Show(c.masterRead);
  Run(WStr(L"undo on (") + c.edit + L")");
  Run(L"actionMan.executeAction 0 \"40015\"");
  ExpectState("undone", c.before, masterBefore.data());
  Reload();
  ExpectState("reloaded", c.before, masterBefore.data());
  RewriteMaster(c.nextMaster);
  Reload();
  EXPECT_EQ(Show(c.masterRead), WStr(c.masterNext)) << "reloaded with the next master";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptedRecordKindsTest, ::testing::ValuesIn(kEdits), testsupport::CaseNames());

// The attribute a user added, undone and redone, is back on the object
// with its record, and the reload that follows keeps both.
TEST_F(ReloadScriptScene, AddedAttributeUndoneAndRedoneSurvivesTheReload) {
  MakeMaster(kBoxRig.c_str());
  Reference();
  Run(L"undo on (custAttributes.add $Box01 (attributes \"Mine\" #(#weight, #float, 4)))");
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"");
  ASSERT_EQ(Show(L"custAttributes.count $Box01"), WStr(L"2"));
  Reload();
  EXPECT_EQ(Show(L"custAttributes.count $Box01"), WStr(L"2"));
}

// The user's next attribute edit after one undone or redone: what the
// reload keeps is what the user left, and the master's change of the
// attribute it kept from the file comes through.
struct FollowUp {
  const char* name;
  const wchar_t* steps;  // the edits, undos and redos, in order
  const wchar_t* names;  // the object's attributes the user left
  const wchar_t* rig;    // the file's attribute's count after the next master ("-": gone)
};
void PrintTo(const FollowUp& c, std::ostream* os) { *os << c.name; }

#define ADD_MINE L"undo on (custAttributes.add $Box01 (attributes \"Mine\" #(#weight, #float, 4)))\n"
#define DELETE_FIRST L"undo on (custAttributes.delete $Box01 1)\n"
#define UNDO_STEP L"actionMan.executeAction 0 \"40015\"\n"
#define REDO_STEP L"actionMan.executeAction 0 \"40016\"\n"

const FollowUp kFollowUps[] = {
    {"RemovalUndoneThenMadeAgain", DELETE_FIRST UNDO_STEP DELETE_FIRST, L"", L"-"},
    {"RemovalUndoneThenAnotherAdded", DELETE_FIRST UNDO_STEP ADD_MINE, L"Rig Mine ", L"10"},
    {"RemovalRedoneThenAnotherAdded", DELETE_FIRST UNDO_STEP REDO_STEP ADD_MINE, L"Mine ", L"-"},
    {"AdditionRedoneThenTheFileOnesRemoved", ADD_MINE UNDO_STEP REDO_STEP DELETE_FIRST, L"Mine ", L"-"},
    {"AdditionUndoneThenAnotherAdded", ADD_MINE UNDO_STEP ADD_MINE, L"Rig Mine ", L"10"},
};

class AttributeFollowUpTest : public ReloadScriptScene, public ::testing::WithParamInterface<FollowUp> {
 protected:
  static WStr Names() {
    return Show(
        L"(s = \"\"; for i = 1 to custAttributes.count $Box01 do s += (custAttributes.get $Box01 i).name + \" \"; s)");
  }
  static WStr RigCount() {
    return Show(L"(a = custAttributes.get $Box01 \"Rig\"; if a == undefined then \"-\" else a.count as string)");
  }
};

TEST_P(AttributeFollowUpTest, ReloadsKeepWhatTheUserLeft) {
  const FollowUp& c = GetParam();
  MakeMaster(kBoxRig.c_str());
  Reference();
  Run(c.steps);
  ASSERT_EQ(Names(), WStr(c.names)) << "edited";
  Reload();
  EXPECT_EQ(Names(), WStr(c.names)) << "reloaded";
  RewriteMaster(kNextBoxRig.c_str());
  Reload();
  EXPECT_EQ(Names(), WStr(c.names)) << "reloaded with the next master";
  EXPECT_EQ(RigCount(), WStr(c.rig));
}

INSTANTIATE_TEST_SUITE_P(Attributes, AttributeFollowUpTest, ::testing::ValuesIn(kFollowUps), testsupport::CaseNames());

}  // namespace
