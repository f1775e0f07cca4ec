// A user's callback that runs while the host undoes or redoes an edit and
// changes a referenced node: the change is the user's, as the same change
// made outside the undo is. The host's undo puts back only what its entry
// holds; the records take the callback's change as they take the user's
// changes with undo off, so it stays through a save, an open and a reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

constexpr const MCHAR* kUndo = L"actionMan.executeAction 0 \"40015\"";
constexpr const MCHAR* kRedo = L"actionMan.executeAction 0 \"40016\"";

// The master: Tgt is the node the callbacks change, with a modifier of the
// master's own and its X rotation run by a list A, B, C, D with B active;
// Base carries the edit the host undoes and redoes.
constexpr const MCHAR* kMaster =
    L"t = box name:\"Tgt\" pos:[0,50,0] height:10\naddModifier t (bend())\n"
    L"t.controller.rotation = euler_xyz()\nl = float_list()\nt.controller.rotation.x_rotation = l\n"
    L"l.setName 1 \"A\"\nfor n in #(\"B\", \"C\", \"D\") do (l.available = bezier_float(); l.setName (l.getCount()) n)\n"
    L"l.setActive 2\ncustAttributes.add t (attributes \"Rig\" #(#amount, #float, 1.5))\n"
    L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Base\" pos:[0,0,-5]";

struct CallbackEditCase {
  const char* name;
  const MCHAR* edit;    // the callback's change of Tgt
  const MCHAR* probe;   // what shows the change
  const char* changed;  // the probe's answer once changed
};

const CallbackEditCase kEdits[] = {
    {"Transform", L"$Tgt.pos = [3,4,5]", L"$Tgt.pos as string", "[3,4,5]"},
    {"Material", L"$Tgt.material = standardMaterial name:\\\"Cb\\\"",
     L"(if $Tgt.material == undefined then \"none\" else $Tgt.material.name)", "Cb"},
    {"ModifierAdded", L"addModifier $Tgt (polySelect())", L"$Tgt.modifiers.count as string", "2"},
    {"ModifierDeleted", L"deleteModifier $Tgt 1", L"$Tgt.modifiers.count as string", "0"},
    {"Hidden", L"$Tgt.isHidden = true", L"$Tgt.isHidden as string", "true"},
    {"WireColour", L"$Tgt.wirecolor = color 1 2 3", L"$Tgt.wirecolor as string", "(color 1 2 3)"},
    {"FirstLink", L"$Tgt.parent = $Crate",
     L"(if $Tgt.parent == undefined then \"root\" else $Tgt.parent.name)", "Crate"},
    {"Parameter", L"$Tgt.height = 33", L"$Tgt.height as string", "33.0"},
    {"ListActiveItem", L"$Tgt.controller.rotation.x_rotation.setActive 1",
     L"$Tgt.controller.rotation.x_rotation.getActive() as string", "1"},
};

enum class Replay { kUndo, kRedo };

struct CallbackEditRun {
  CallbackEditCase edit;
  Replay replay;
};

void PrintTo(const CallbackEditRun& r, std::ostream* os) {
  *os << r.edit.name << (r.replay == Replay::kUndo ? "DuringUndo" : "DuringRedo");
}

class CallbackEditDuringUndoTest : public enginetest::SceneScriptFixture,
                                   public ::testing::WithParamInterface<CallbackEditRun> {
 protected:
  // The callback makes its change once, from the undo's or redo's own
  // announcement of Base's user properties.
  static void AddCallback(const MCHAR* edit) {
    Run(WStr(L"changed = false\ncallbacks.addScript #nodeUserPropertiesChanged \"if not changed do (changed = true; ") +
        edit + L")\" id:#userEdit");
  }
  void ExpectKeptThroughSaveOpenAndReload(const MCHAR* probe, const std::string& shown) {
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    ASSERT_EQ(Count(L"Tgt"), 1);
    EXPECT_EQ(Run(probe).GetText().ToUTF8(), shown) << "after the open";
    Run(L"(Vantorel.GetVantorel 1).Reload()");
    ASSERT_EQ(Count(L"Tgt"), 1);
    EXPECT_EQ(Run(probe).GetText().ToUTF8(), shown) << "after the reload";
  }
};

TEST_P(CallbackEditDuringUndoTest, TheChangeIsTheUsers) {
  const CallbackEditRun& r = GetParam();
  const WStr master = SaveScene("master.max", kMaster);
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) +
      L"\nundo on (setUserPropBuffer $Base \"x=1\")");
  ASSERT_NE(Run(r.edit.probe).GetText().ToUTF8(), r.edit.changed);
  if (r.replay == Replay::kRedo) Run(kUndo);
  AddCallback(r.edit.edit);
  Run(r.replay == Replay::kUndo ? kUndo : kRedo);
  Run(L"callbacks.removeScripts id:#userEdit");
  ASSERT_EQ(Run(r.edit.probe).GetText().ToUTF8(), r.edit.changed);
  ExpectKeptThroughSaveOpenAndReload(r.edit.probe, r.edit.changed);
}

// The callback changes the very node whose edit the host takes back or
// replays, in the same part. Whatever runs last has the last word: the
// undo's own restores that run after the callback (an undo goes back over
// its entry from the end) put the node back, and the records with it; a
// change the callback makes after them stays, in the scene and in the
// records alike. What the scene shows once the undo is over is kept.
struct SameNodeCase {
  const char* name;
  const MCHAR* entry;   // the edit the host undoes, user properties of Tgt among it
  const MCHAR* edit;    // the callback's change of Tgt
  bool redo;            // replayed by a redo after an undo without the callback
  const MCHAR* probe;
  const char* shown;    // what the scene shows once the undo or redo is over
};

void PrintTo(const SameNodeCase& c, std::ostream* os) { *os << c.name; }

constexpr const MCHAR* kMaterialName = L"(if $Tgt.material == undefined then \"none\" else $Tgt.material.name)";
constexpr const MCHAR* kParentName = L"(if $Tgt.parent == undefined then \"root\" else $Tgt.parent.name)";
constexpr const MCHAR* kModifierNames = L"s = \"\"\nfor m in $Tgt.modifiers do s += m.name + \";\"\ns";
// The list's items, then its active item.
constexpr const MCHAR* kListItems =
    L"l = $Tgt.controller.rotation.x_rotation\ns = \"\"\nfor i = 1 to l.getCount() do s += (l.getName i) + \";\"\n"
    L"s + (l.getActive() as string)";

// The node's switches: hidden, frozen, box mode, see-through, renderable,
// casting shadows.
constexpr const MCHAR* kSwitches =
    L"($Tgt.isHidden as string) + \";\" + ($Tgt.isFrozen as string) + \";\" + ($Tgt.boxmode as string) + \";\" + "
    L"($Tgt.xray as string) + \";\" + ($Tgt.renderable as string) + \";\" + ($Tgt.castShadows as string)";

const SameNodeCase kSameNodeCases[] = {
    // The transform's restore runs after the callback: the undo's word.
    {"TransformUndoneAfterTheCallback", L"$Tgt.pos = [1,1,1]; setUserPropBuffer $Tgt \"x=1\"", L"$Tgt.pos = [3,4,5]",
     false, L"$Tgt.pos as string", "[0,50,0]"},
    // The transform's restore runs before the callback: the callback's word.
    {"TransformUndoneBeforeTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.pos = [1,1,1]", L"$Tgt.pos = [3,4,5]",
     false, L"$Tgt.pos as string", "[3,4,5]"},
    {"TransformRedoneAfterTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.pos = [1,1,1]", L"$Tgt.pos = [3,4,5]",
     true, L"$Tgt.pos as string", "[1,1,1]"},
    {"TransformRedoneBeforeTheCallback", L"$Tgt.pos = [1,1,1]; setUserPropBuffer $Tgt \"x=1\"", L"$Tgt.pos = [3,4,5]",
     true, L"$Tgt.pos as string", "[3,4,5]"},
    // A parameter of the node's object, and the node's material: the host
    // leaves a reference that changed since its undo record was made (by
    // the callback, with no record) as it is, so the callback's material
    // stays whichever runs first.
    {"ParameterUndoneAfterTheCallback", L"$Tgt.height = 20; setUserPropBuffer $Tgt \"x=1\"", L"$Tgt.height = 33",
     false, L"$Tgt.height as string", "10.0"},
    // An attribute's parameter the user never changed before: the redo of
    // its first change after the callback's gives the scene its value.
    {"AttributeRedoneAfterTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; (custAttributes.get $Tgt 1).amount = 3",
     L"(custAttributes.get $Tgt 1).amount = 7", true, L"(custAttributes.get $Tgt 1).amount as string", "3.0"},
    {"ParameterUndoneBeforeTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.height = 20", L"$Tgt.height = 33",
     false, L"$Tgt.height as string", "33.0"},
    {"MaterialUndoneAfterTheCallback",
     L"$Tgt.material = standardMaterial name:\"Mu\"; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.material = standardMaterial name:\\\"Cb\\\"", false, kMaterialName, "Cb"},
    {"MaterialUndoneBeforeTheCallback",
     L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.material = standardMaterial name:\"Mu\"",
     L"$Tgt.material = standardMaterial name:\\\"Cb\\\"", false, kMaterialName, "Cb"},
    {"MaterialRedoneAfterTheCallback",
     L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.material = standardMaterial name:\"Mu\"",
     L"$Tgt.material = standardMaterial name:\\\"Cb\\\"", true, kMaterialName, "Cb"},
    // A link: the host's undo or redo of a link moves the node back
    // whatever the callback did before it; the records, which keep a
    // parent slot the callback changed, follow the node once it is over.
    {"LinkUndoneAfterTheCallback", L"$Tgt.parent = $Base; setUserPropBuffer $Tgt \"x=1\"", L"$Tgt.parent = $Crate",
     false, kParentName, "root"},
    {"LinkUndoneBeforeTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.parent = $Base", L"$Tgt.parent = $Crate",
     false, kParentName, "Crate"},
    {"LinkRedoneAfterTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.parent = $Base", L"$Tgt.parent = $Crate",
     true, kParentName, "Base"},
    // The stack's records take back or replay the whole stack of the
    // moment: a modifier the callback added meanwhile is kept beside it.
    {"ModifierUndoneAfterTheCallback", L"addModifier $Tgt (polySelect name:\"M1\"); setUserPropBuffer $Tgt \"x=1\"",
     L"addModifier $Tgt (polySelect name:\\\"M2\\\")", false, kModifierNames, "M2;Bend;"},
    {"ModifierUndoneBeforeTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; addModifier $Tgt (polySelect name:\"M1\")",
     L"addModifier $Tgt (polySelect name:\\\"M2\\\")", false, kModifierNames, "M2;Bend;"},
    {"ModifierRedoneAfterTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; addModifier $Tgt (polySelect name:\"M1\")",
     L"addModifier $Tgt (polySelect name:\\\"M2\\\")", true, kModifierNames, "M1;M2;Bend;"},
    {"ModifierRedoneBeforeTheCallback", L"addModifier $Tgt (polySelect name:\"M1\"); setUserPropBuffer $Tgt \"x=1\"",
     L"addModifier $Tgt (polySelect name:\\\"M2\\\")", true, kModifierNames, "M2;M1;Bend;"},
    // A list's active item the callback chooses after the list's own
    // restores or replays is the user's choice.
    {"ListActiveUndoneBeforeTheCallback",
     L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.controller.rotation.x_rotation.setActive 4",
     L"$Tgt.controller.rotation.x_rotation.setActive 1", false, kListItems, "A;B;C;D;1"},
    {"ListInsertionRedoneBeforeTheCallback",
     L"l = $Tgt.controller.rotation.x_rotation; l.available = bezier_float(); l.setName 5 \"X\"; "
     L"setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.controller.rotation.x_rotation.setActive 1", true, kListItems, "A;B;C;D;X;1"},
    // The undo of the insertion that runs after the callback puts back the
    // list of before it, its active item among it: that one is kept.
    {"ListInsertionUndoneAfterTheCallback",
     L"l = $Tgt.controller.rotation.x_rotation; l.available = bezier_float(); l.setName 5 \"X\"; "
     L"setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.controller.rotation.x_rotation.setActive 1", false, kListItems, "A;B;C;D;2"},
    // The undo of the choice of the active item after the callback puts
    // back the active item, not the record's mark of the list's edits: an
    // item the callback inserted stays the user's.
    {"ListActiveUndoneAfterTheCallback",
     L"$Tgt.controller.rotation.x_rotation.setActive 4; setUserPropBuffer $Tgt \"x=1\"",
     L"l = $Tgt.controller.rotation.x_rotation; l.available = bezier_float(); l.setName 5 \\\"Y\\\"", false,
     kListItems, "A;B;C;D;Y;2"},
    // The host puts the active item back by its index, which names another
    // item once the callback deleted one before it: that item is shown.
    {"ListActiveUndoneAfterTheCallbackMovedTheItems",
     L"$Tgt.controller.rotation.x_rotation.setActive 4; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.controller.rotation.x_rotation.deleteItem 1", false, kListItems, "B;C;D;2"},
    // The redo of the choice after the callback deleted the chosen item
    // and the one before it: the list's last item is active.
    {"ListActiveRedoneAfterTheCallbackDeletedIt",
     L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.controller.rotation.x_rotation.setActive 4",
     L"l = $Tgt.controller.rotation.x_rotation; l.deleteItem 4; l.deleteItem 3", true, kListItems, "A;B;2"},
    // A switch the callback sets beside the one the host takes back or
    // replays: the host's restore puts back its one switch, the record's
    // its copy of the group and its mark of the user's edit of it. What the
    // node shows once it is over is kept, each of hidden, frozen, the
    // display and the render switches alone.
    {"FrozenBesideHiddenUndoneAfterTheCallback", L"$Tgt.isHidden = true; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.isFrozen = true", false, kSwitches, "false;true;false;false;true;true"},
    {"FrozenBesideHiddenRedoneAfterTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.isHidden = true",
     L"$Tgt.isFrozen = true", true, kSwitches, "true;true;false;false;true;true"},
    {"HiddenBesideFrozenUndoneAfterTheCallback", L"$Tgt.isFrozen = true; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.isHidden = true", false, kSwitches, "true;false;false;false;true;true"},
    {"DisplaySwitchBesideHiddenUndoneAfterTheCallback", L"$Tgt.isHidden = true; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.xray = true", false, kSwitches, "false;false;false;true;true;true"},
    {"DisplaySwitchUndoneAfterTheCallback", L"$Tgt.boxmode = true; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.xray = true", false, kSwitches, "false;false;false;true;true;true"},
    {"DisplaySwitchRedoneAfterTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.boxmode = true",
     L"$Tgt.xray = true", true, kSwitches, "false;false;true;true;true;true"},
    {"RenderSwitchUndoneAfterTheCallback", L"$Tgt.renderable = false; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.castShadows = false", false, kSwitches, "false;false;false;false;true;false"},
    {"RenderSwitchRedoneAfterTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.renderable = false",
     L"$Tgt.castShadows = false", true, kSwitches, "false;false;false;false;false;false"},
};

class CallbackSameNodeTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<SameNodeCase> {
 protected:
  // node is the referenced node the probe reads.
  void ExpectShownKept(const MCHAR* masterScript, const MCHAR* node = L"Tgt") {
    const SameNodeCase& c = GetParam();
    const WStr master = SaveScene("master.max", masterScript);
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) + L"\nundo on (" +
        c.entry + L")");
    if (c.redo) Run(kUndo);
    Run(WStr(L"changed = false\ncallbacks.addScript #nodeUserPropertiesChanged \"if not changed do (changed = true; ") +
        c.edit + L")\" id:#userEdit");
    Run(c.redo ? kRedo : kUndo);
    Run(L"callbacks.removeScripts id:#userEdit");
    ASSERT_EQ(Run(c.probe).GetText().ToUTF8(), c.shown);
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    ASSERT_EQ(Count(node), 1);
    EXPECT_EQ(Run(c.probe).GetText().ToUTF8(), c.shown) << "after the open";
    Run(L"(Vantorel.GetVantorel 1).Reload()");
    ASSERT_EQ(Count(node), 1);
    EXPECT_EQ(Run(c.probe).GetText().ToUTF8(), c.shown) << "after the reload";
  }
};

TEST_P(CallbackSameNodeTest, WhatTheSceneShowsIsKept) { ExpectShownKept(kMaster); }

INSTANTIATE_TEST_SUITE_P(SameNode, CallbackSameNodeTest, ::testing::ValuesIn(kSameNodeCases),
                         [](const ::testing::TestParamInfo<SameNodeCase>& info) { return std::string(info.param.name); });

// The same for the slots of Tgt's Multi/Sub-Object material: the record
// keeps the user's slot edits in tables its undo records put back whole.
constexpr const MCHAR* kMultiSubMaster =
    L"m = multiMaterial name:\"Multi\" numsubs:4\nsetSubMtl m 1 (standardMaterial name:\"Red\")\n"
    L"setSlotName m 4 \"Metal\"\nbox name:\"Tgt\" material:m\nbox name:\"Base\" pos:[0,0,-5]";

// Each slot's name, state and sub-material.
constexpr const MCHAR* kSlots =
    L"m = $Tgt.material\ns = \"\"\nfor i = 1 to m.numsubs do s += (getSlotName m i) + \",\" + "
    L"((getSlotOn m i) as string) + \",\" + (getSubMtl m i).name + \";\"\ns";

const SameNodeCase kSlotCases[] = {
    {"SlotNameBesideOneUndoneAfterTheCallback", L"setSlotName $Tgt.material 1 \"U\"; setUserPropBuffer $Tgt \"x=1\"",
     L"setSlotName $Tgt.material 3 \\\"Cb\\\"", false, kSlots,
     ",true,Red;,true,Material #2;Cb,true,Material #3;Metal,true,Material #4;"},
    {"SlotStateBesideOneRedoneAfterTheCallback", L"setUserPropBuffer $Tgt \"x=1\"; setSlotOn $Tgt.material 1 false",
     L"setSlotOn $Tgt.material 2 false", true, kSlots,
     ",false,Red;,false,Material #2;,true,Material #3;Metal,true,Material #4;"},
    // The callback's name set again by the undo's own restore after it.
    {"SlotNameUndoneAfterTheCallback", L"setSlotName $Tgt.material 1 \"U\"; setUserPropBuffer $Tgt \"x=1\"",
     L"setSlotName $Tgt.material 1 \\\"Cb\\\"", false, kSlots,
     ",true,Red;,true,Material #2;,true,Material #3;Metal,true,Material #4;"},
    {"SubMaterialBesideOneUndoneAfterTheCallback",
     L"setSubMtl $Tgt.material 2 (standardMaterial name:\"Mu\"); setUserPropBuffer $Tgt \"x=1\"",
     L"setSubMtl $Tgt.material 3 (standardMaterial name:\\\"Cb\\\")", false, kSlots,
     ",true,Red;,true,Material #2;,true,Cb;Metal,true,Material #4;"},
    // The redo of the tables puts the sub-materials back by the entries'
    // places, which the callback's entry took first.
    {"SubMaterialBesideOneRedoneAfterTheCallback",
     L"setUserPropBuffer $Tgt \"x=1\"; setSubMtl $Tgt.material 2 (standardMaterial name:\"Mu\")",
     L"setSubMtl $Tgt.material 3 (standardMaterial name:\\\"Cb\\\")", true, kSlots,
     ",true,Red;,true,Mu;,true,Cb;Metal,true,Material #4;"},
    {"SlotCountUndoneBesideANameAfterTheCallback",
     L"setSlotName $Tgt.material 1 \"U\"; setUserPropBuffer $Tgt \"x=1\"", L"$Tgt.material.numsubs = 5", false,
     kSlots, ",true,Red;,true,Material #2;,true,Material #3;Metal,true,Material #4;,true,Material #5;"},
    {"SlotNameBesideACountUndoneAfterTheCallback",
     L"$Tgt.material.numsubs = 2; setUserPropBuffer $Tgt \"x=1\"", L"setSlotName $Tgt.material 1 \\\"Cb\\\"",
     false, kSlots, "Cb,true,Red;,true,Material #2;,true,Material #3;Metal,true,Material #4;"},
    // The undo's restore of the count puts its slots back before the
    // callback's new ones, or takes its own out from before them.
    {"SlotCountUndoneAfterTheCallbackGrewIt", L"$Tgt.material.numsubs = 2; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.material.numsubs = 5", false, kSlots,
     ",true,Red;,true,Material #2;,true,Material #3;Metal,true,Material #4;,true,Material #3;,true,Material #4;,true,"
     "Material #5;"},
    {"AddedSlotsUndoneAfterTheCallbackAddedMore", L"$Tgt.material.numsubs = 6; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.material.numsubs = 8", false, kSlots,
     ",true,Red;,true,Material #2;,true,Material #3;Metal,true,Material #4;,true,Material #7;,true,Material #8;"},
    {"SlotCountRedoneAfterTheCallbackGrewIt", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.material.numsubs = 6",
     L"$Tgt.material.numsubs = 5", true, kSlots,
     ",true,Red;,true,Material #2;,true,Material #3;Metal,true,Material #4;,true,Material #5;,true,Material #6;,true,"
     "Material #5;"},
    // The callback took away the place of the slots the undo puts back:
    // the count it left is the user's.
    {"SlotCountUndoneAfterTheCallbackShortenedIt", L"$Tgt.material.numsubs = 2; setUserPropBuffer $Tgt \"x=1\"",
     L"$Tgt.material.numsubs = 1", false, kSlots, ",true,Red;"},
};

class CallbackSlotEditTest : public CallbackSameNodeTest {};

TEST_P(CallbackSlotEditTest, WhatTheSceneShowsIsKept) { ExpectShownKept(kMultiSubMaster); }

// The undo's own restore after the callback gave the slot the name of
// before the undone edit: the name is the file's again, and a later name of
// the file shows at the reload.
using CallbackSlotFollowTest = enginetest::SceneScriptFixture;

TEST_F(CallbackSlotFollowTest, ASlotTheUndoSetAgainFollowsTheFile) {
  const WStr master = SaveScene("master.max", kMultiSubMaster);
  const WStr next = SaveScene(
      "next.max", L"m = multiMaterial name:\"Multi\" numsubs:4\nsetSlotName m 1 \"Next\"\nbox name:\"Tgt\" material:m");
  Run(L"Vantorel.AddVantorel " + Quoted(master) +
      L"\nundo on (setSlotName $Tgt.material 1 \"U\"; setUserPropBuffer $Tgt \"x=1\")\nchanged = false\n"
      L"callbacks.addScript #nodeUserPropertiesChanged "
      L"\"if not changed do (changed = true; setSlotName $Tgt.material 1 \\\"Cb\\\")\" id:#userEdit");
  Run(kUndo);
  Run(L"callbacks.removeScripts id:#userEdit");
  ASSERT_EQ(Run(L"getSlotName $Tgt.material 1").GetText().ToUTF8(), "");
  std::filesystem::copy_file(next.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Run(L"getSlotName $Tgt.material 1").GetText().ToUTF8(), "Next");
}

INSTANTIATE_TEST_SUITE_P(MultiSubSlots, CallbackSlotEditTest, ::testing::ValuesIn(kSlotCases),
                         [](const ::testing::TestParamInfo<SameNodeCase>& info) { return std::string(info.param.name); });

// The same for the mode of a referenced CAT rig. The record compares the
// mode with the rig when the scene is saved; the undo's restores of the
// rig's colour mode (the parts' wire colours) must leave its copy of the
// file's mode as it is, so that a mode the callback set stays the user's,
// and one the undo set back after the callback is no user edit.
constexpr const MCHAR* kCATMaster = L"catRig name:\"Bob\"";
constexpr const MCHAR* kCATMode = L"(catGetRig $Bob #CATMode) as string";

const SameNodeCase kCATModeCases[] = {
    {"ModeBesideColourModeUndoneAfterTheCallback",
     L"catSetRig $Bob #colourMode 2; setUserPropBuffer $Bob \"x=1\"", L"catSetRig $Bob #CATMode 1", false, kCATMode,
     "1"},
    {"ModeBesideColourModeRedoneAfterTheCallback",
     L"setUserPropBuffer $Bob \"x=1\"; catSetRig $Bob #colourMode 2", L"catSetRig $Bob #CATMode 1", true, kCATMode,
     "1"},
    {"ModeUndoneBeforeTheCallback", L"setUserPropBuffer $Bob \"x=1\"; catSetRig $Bob #CATMode 2",
     L"catSetRig $Bob #CATMode 1", false, kCATMode, "1"},
    {"ModeUndoneAfterTheCallback", L"catSetRig $Bob #CATMode 2; setUserPropBuffer $Bob \"x=1\"",
     L"catSetRig $Bob #CATMode 1", false, kCATMode, "0"},
};

class CallbackCATModeTest : public CallbackSameNodeTest {};

TEST_P(CallbackCATModeTest, WhatTheSceneShowsIsKept) { ExpectShownKept(kCATMaster, L"Bob"); }

INSTANTIATE_TEST_SUITE_P(CATModes, CallbackCATModeTest, ::testing::ValuesIn(kCATModeCases),
                         [](const ::testing::TestParamInfo<SameNodeCase>& info) { return std::string(info.param.name); });

// The undo sets the mode back after the callback set it: the rig's mode is
// the file's again, and a later mode of the file shows at the reload. The
// undone entry sets the colour mode too, so the record compared the mode
// when the entry was made.
using CallbackCATModeFollowTest = enginetest::SceneScriptFixture;

TEST_F(CallbackCATModeFollowTest, AModeTheUndoSetBackFollowsTheFile) {
  const WStr master = SaveScene("master.max", kCATMaster);
  const WStr next = SaveScene("next.max", WStr(kCATMaster) + L"\ncatSetRig $Bob #CATMode 2");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) +
      L"\nundo on (catSetRig $Bob #CATMode 1; catSetRig $Bob #colourMode 2; setUserPropBuffer $Bob \"x=1\")\n"
      L"changed = false\ncallbacks.addScript #nodeUserPropertiesChanged "
      L"\"if not changed do (changed = true; catSetRig $Bob #CATMode 3)\" id:#userEdit");
  Run(kUndo);
  Run(L"callbacks.removeScripts id:#userEdit");
  ASSERT_EQ(Run(kCATMode).GetText().ToUTF8(), "0");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  std::filesystem::copy_file(next.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Run(kCATMode).GetText().ToUTF8(), "2");
}

// The callback deletes the referenced node whose link, material and user
// properties the host's undo takes back: the deletion is the user's. The
// undo's restores that run after it (the material's, the link's) and a redo
// afterwards leave the node deleted, and so do a save, an open and a reload.
using CallbackDeletesDuringUndoTest = enginetest::SceneScriptFixture;

TEST_F(CallbackDeletesDuringUndoTest, TheDeletedNodeStaysDeleted) {
  const WStr master = SaveScene("master.max", kMaster);
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) +
      L"\nundo on ($Tgt.parent = $Crate; $Tgt.material = standardMaterial name:\"Mu\"; "
      L"setUserPropBuffer $Tgt \"x=1\")");
  Run(L"changed = false\ncallbacks.addScript #nodeUserPropertiesChanged "
      L"\"if not changed do (changed = true; delete $Tgt)\" id:#userEdit");
  Run(kUndo);
  Run(L"callbacks.removeScripts id:#userEdit");
  ASSERT_EQ(Run(L"(for n in objects collect n.name) as string").GetText().ToUTF8(), "#(\"master\", \"Crate\", \"Base\")");
  Run(kRedo);
  ASSERT_EQ(Run(L"(for n in objects collect n.name) as string").GetText().ToUTF8(), "#(\"master\", \"Crate\", \"Base\")")
      << "after the redo";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Count(L"Tgt"), 0) << "after the open";
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Count(L"Tgt"), 0) << "after the reload";
  EXPECT_EQ(Count(L"Crate"), 1);
}

// The callback of a redo deletes the referenced node that the entry's link
// puts another referenced node below, before the redo's link comes: the
// host leaves the node below the parent the undo left it under (its
// file's), and so do a save, an open and a reload. Tgt is below Crate in
// the master; the entry links it below Base.
TEST_F(CallbackDeletesDuringUndoTest, ALinkToTheDeletedParentIsNotRedone) {
  const WStr master = SaveScene("master.max", WStr(kMaster) + L"\n$Tgt.parent = $Crate");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nVantorel.AddVantorel " + Quoted(master) +
      L"\nundo on (setUserPropBuffer $Tgt \"x=1\"; $Tgt.parent = $Base)\n" + kUndo);
  Run(L"changed = false\ncallbacks.addScript #nodeUserPropertiesChanged "
      L"\"if not changed do (changed = true; delete $Base)\" id:#userEdit");
  Run(kRedo);
  Run(L"callbacks.removeScripts id:#userEdit");
  ASSERT_EQ(Count(L"Base"), 0);
  const WStr probe = WStr(kParentName) + L" + \" \" + ($Tgt.pos as string)";
  const std::string shown = Run(probe).GetText().ToUTF8();
  ASSERT_EQ(shown.substr(0, 6), "Crate ");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Run(probe).GetText().ToUTF8(), shown) << "after the open";
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Run(probe).GetText().ToUTF8(), shown) << "after the reload";
}

// The callback of an undo deletes the master's own parent of a referenced
// node that the entry linked elsewhere. Tgt is below Crate in the master;
// the entry links it below Base; the callback deletes Crate. When the
// callback runs before the link's undo, the host cannot put Tgt back below
// the deleted Crate and leaves it below Base; when it runs after, the undo
// has put Tgt back and Crate's deletion moves it to the root. Either way a
// save, an open and a reload keep Tgt where the scene shows it.
struct FileParentDeletedCase {
  const char* name;
  const MCHAR* entry;  // the edit the host undoes, user properties of Tgt among it
  const char* parent;  // Tgt's parent once the undo is over
};

const FileParentDeletedCase kFileParentDeletedCases[] = {
    {"CallbackBeforeTheLinksUndo", L"$Tgt.parent = $Base; setUserPropBuffer $Tgt \"x=1\"", "Base"},
    {"CallbackAfterTheLinksUndo", L"setUserPropBuffer $Tgt \"x=1\"; $Tgt.parent = $Base", "root"},
};

TEST_F(CallbackDeletesDuringUndoTest, AnUndoneLinkToTheDeletedFileParentLeavesTheNodeWhereItIs) {
  const WStr master = SaveScene("master.max", WStr(kMaster) + L"\n$Tgt.parent = $Crate");
  const WStr probe = WStr(kParentName) + L" + \" \" + ($Tgt.pos as string)";
  for (const FileParentDeletedCase& c : kFileParentDeletedCases) {
    SCOPED_TRACE(c.name);
    Run(L"resetMaxFile #noPrompt\nscene = " + Quoted(FilePath((std::string(c.name) + ".max").c_str())) +
        L"\nVantorel.AddVantorel " + Quoted(master) + L"\nundo on (" + c.entry + L")");
    Run(L"changed = false\ncallbacks.addScript #nodeUserPropertiesChanged "
        L"\"if not changed do (changed = true; delete $Crate)\" id:#userEdit");
    Run(kUndo);
    Run(L"callbacks.removeScripts id:#userEdit");
    ASSERT_EQ(Count(L"Crate"), 0);
    const std::string shown = Run(probe).GetText().ToUTF8();
    ASSERT_EQ(shown.substr(0, shown.find(' ')), c.parent);
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    EXPECT_EQ(Run(probe).GetText().ToUTF8(), shown) << "after the open";
    Run(L"(Vantorel.GetVantorel 1).Reload()");
    EXPECT_EQ(Run(probe).GetText().ToUTF8(), shown) << "after the reload";
  }
}

std::vector<CallbackEditRun> AllRuns() {
  std::vector<CallbackEditRun> runs;
  for (const CallbackEditCase& c : kEdits)
    for (Replay replay : {Replay::kUndo, Replay::kRedo}) runs.push_back({c, replay});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Edits, CallbackEditDuringUndoTest, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<CallbackEditRun>& info) {
                           return std::string(info.param.edit.name) +
                                  (info.param.replay == Replay::kUndo ? "DuringUndo" : "DuringRedo");
                         });

}  // namespace
