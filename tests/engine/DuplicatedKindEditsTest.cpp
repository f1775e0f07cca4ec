// A duplicated reference carries the user's work of every record kind, and
// from then on each copy keeps its own: scripts build a master, reference
// it, edit one kind's content, duplicate the reference, edit the copy's
// content differently, then reload both (one at a time and together) and
// save, open and reload both. Each reference keeps its own edit, neither
// takes the other's or holds the other's nodes, and no node is doubled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "MaxScript.h"
#include "engine/VantorelHelper.h"
#include "tests/engine/HeldNodes.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// One kind's case. The edit, the copy's edit and the read run with `r`
// bound to the reference's helper node, `n` to the referenced node named
// by `node` in that reference, and `nodeIn r name` finding another
// referenced node of the same reference (the copies share their names).
struct CloneCase {
  // Shown only by PrintTo, so a failing case is reported by this label rather than by its scripts.
  const char* name;
  // Run once, then saved to master.max and the scene is reset, so none of the nodes it makes stay
  // in the scene outside the reference.
  const wchar_t* master;    // builds the master's scene
  // Put in quotes into Bind's script and looked up with nodeIn among the reference's own nodes; if
  // no node of the reference has this name, `n` is undefined for every script.
  const wchar_t* node;      // the node the scripts start from
  // Must change what `read` prints, because the test asserts the printed text differs from the
  // untouched read before it duplicates anything.
  const wchar_t* edit;      // the user's edit of the original, before the copy
  // Runs on the copy, which already carries `edit`, so it must leave `read` printing something
  // other than both the edited and the untouched text (both asserted).
  const wchar_t* copyEdit;  // the user's edit of the copy only, after it
  // Wrapped in parentheses and converted with `as string`, so a script of several lines gives the
  // text of its last expression; these texts are compared as UTF-8 strings.
  const wchar_t* read;      // what shows the edits (printed as a string)
};
// Lets gtest print a case by its label alone, instead of dumping the struct's pointers.
void PrintTo(const CloneCase& c, std::ostream* os) { *os << c.name; }

// Bind and CopyName find the first reference's helper by this name, so the reference added from
// master.max must carry it; every other helper counts as the copy.
const wchar_t kOriginal[] = L"master";

// Every query runs a fresh script that binds `r` and `n` again by name, so each check after a
// reload or a file open looks up the current nodes instead of reusing handles from before it.
class DuplicatedKindEditsTest : public enginetest::SceneScriptFixture,
                                public ::testing::WithParamInterface<CloneCase> {
 protected:
  // The scripts' names for one reference, found by its helper node's name.
  static WStr Bind(const WStr& helperName) {
    // nodeIn keeps the last node of h.GetNodes() whose name matches, or undefined, and searches
    // only that helper's nodes, which is what keeps the two copies' same-named nodes apart; `r` is
    // likewise the last helper with the given name, then `n` is looked up inside it.
    return WStr(L"fn nodeIn h nm = (local found = undefined; for x in h.GetNodes() do if x.name == nm do found = x; "
                L"found)\n"
                L"r = undefined\nfor h in Vantorel.GetAllVantorel() do if h.name == \"") +
           helperName + L"\" do r = h\nn = nodeIn r \"" + GetParam().node + L"\"\n";
  }
  // The script's result is ignored; an edit that does nothing is caught later by Read.
  static void Edit(const WStr& helperName, const WStr& edit) { Run(Bind(helperName) + edit); }
  // The value comes back as MAXScript text through GetText, then UTF-8, so each edit's effect is
  // compared as one string, e.g. "[1,2,3]" after NodePosition's edit.
  static std::string Read(const WStr& helperName) {
    return Run(Bind(helperName) + L"(" + GetParam().read + L") as string").GetText().ToUTF8();
  }
  // Counts what r.GetNodes() returns; the test records it after both edits and expects the same
  // count after every reload and reopen.
  static int NodeCount(const WStr& helperName) { return Run(Bind(helperName) + L"(r.GetNodes()).count").i; }
  // Counts every object in the scene, so a node that a reload duplicates outside either helper
  // still shows up here even when both helpers' own counts stay unchanged.
  static int SceneCount() { return Run(L"objects.count").i; }
  // The nodes of one reference that the other's content points at.
  static std::vector<std::string> Crossing(const WStr& from, const WStr& to) {
    // Names of the nodes that `from` holds and `to` owns; an empty list means `from` points at
    // none of `to`'s nodes.
    std::vector<std::string> names;
    // Helpers are looked up by name, the same way the scripts find `r`.
    VantorelHelper* holder = HelperOf(from.data());
    VantorelHelper* owner = HelperOf(to.data());
    // A missing helper gives a one-name list, so the caller's expectation of an empty list fails
    // with a readable marker instead of passing vacuously.
    if (!holder || !owner) return {"<no helper>"};
    // Built once as a set so each held node costs one lookup.
    const heldnodes::NodeSet owned = heldnodes::Owned(owner);
    // Held covers every node the holder points at, including the ones it owns; only those that the
    // other reference owns are reported.
    for (INode* node : heldnodes::Held(holder))
      if (owned.count(node)) names.push_back(WStr(node->GetName()).ToUTF8());
    // Names come out in the holder's Held order, not sorted.
    return names;
  }
  // Both directions are checked, since the original pointing at the copy's nodes and the copy
  // pointing at the original's are separate failures.
  static void ExpectApart(const WStr& copy) {
    // The message after << is printed only when the expectation fails.
    EXPECT_EQ(Crossing(kOriginal, copy), std::vector<std::string>()) << "the original holds the copy's nodes";
    EXPECT_EQ(Crossing(copy, kOriginal), std::vector<std::string>()) << "the copy holds the original's nodes";
  }
  // The helper node that is not the original's.
  static WStr CopyName() {
    // Keeps the name of the last helper not named kOriginal, or "" when there is none; with
    // exactly two helpers, as asserted before it is called, that is the copy.
    return Run(WStr(L"c = \"\"\nfor h in Vantorel.GetAllVantorel() do if h.name != \"") + kOriginal +
               L"\" do c = h.name\nc")
        .GetText();
  }
};

// One case runs in order: build the master, reference it, edit it, duplicate it, edit the copy,
// then reload and reopen in several orders, checking after each step that each reference still
// shows its own edit.
TEST_P(DuplicatedKindEditsTest, EachCopyKeepsItsOwnEdit) {
  const CloneCase& c = GetParam();
  const WStr master = FilePath("master.max");
  // Saving and then resetting leaves an empty scene, so every node after this comes in through the
  // reference.
  Run(WStr(c.master) + L"\nsaveMaxFile " + Quoted(master) + L"\nresetMaxFile #noPrompt\n");
  // The file is the one just saved, so the reference's content is exactly what `c.master` built.
  Run(WStr(L"Vantorel.AddVantorel ") + Quoted(master));
  // Exactly one reference before the copy; Read and Edit need it to be found by kOriginal.
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  // The text before any edit, kept to prove that each edit changes what the read prints.
  const std::string untouched = Read(kOriginal);
  Edit(kOriginal, c.edit);
  // `mine` is the text that the original must show from here to the end.
  const std::string mine = Read(kOriginal);
  ASSERT_NE(mine, untouched) << "the edit shows";

  // Duplicates the first reference, which at this point is the only one.
  Run(L"Vantorel.DuplicateVantorel #(1)");
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
  // Read, Edit and ExpectApart for the copy all go through this name.
  const WStr copy = CopyName();
  // An empty name would mean no helper other than the original's was found.
  ASSERT_NE(copy, WStr(L""));
  // Duplicating must not change the original's content.
  EXPECT_EQ(Read(kOriginal), mine) << "the original after the copy";
  // The copy starts with the original's edit, not with the master's untouched content.
  EXPECT_EQ(Read(copy), mine) << "the copy carries the edit";
  // Even before the copy's own edit, neither reference may point at the other's nodes.
  ExpectApart(copy);

  // The copy is edited alone; the original must not follow.
  Edit(copy, c.copyEdit);
  const std::string theirs = Read(copy);
  // Checked against both earlier texts, since a copyEdit that undid the edit could print the
  // untouched text again.
  ASSERT_NE(theirs, mine) << "the copy's edit shows";
  ASSERT_NE(theirs, untouched) << "the copy's edit shows";
  EXPECT_EQ(Read(kOriginal), mine) << "the copy's edit leaves the original alone";

  // Counts are taken after both edits, because edits can add nodes (e.g. NodeParent's new
  // dummies); every later step must keep these exact counts.
  const int originalNodes = NodeCount(kOriginal);
  const int copyNodes = NodeCount(copy);
  const int sceneNodes = SceneCount();
  const WStr scene = FilePath("scene.max");
  // Reloads one reference, then the other, then both together, then saves, resets and opens the
  // scene, and finally reloads the copy before the original; the steps build on each other's
  // results.
  const WStr steps[] = {
      Bind(kOriginal) + L"r.Reload()",
      Bind(copy) + L"r.Reload()",
      L"Vantorel.ReloadVantorel #(1, 2)",
      L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene),
      Bind(copy) + L"r.Reload()\n" + Bind(kOriginal) + L"r.Reload()",
  };
  // Each step's script is the trace text, so a failure names the step it came after.
  for (const WStr& step : steps) {
    SCOPED_TRACE(step.ToUTF8());
    Run(step);
    // ASSERT stops the case here, since with one reference gone or an extra one the name lookups
    // below would point at the wrong helper.
    ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
    // The original keeps its own edit, not the master's content and not the copy's.
    EXPECT_EQ(Read(kOriginal), mine);
    // The copy keeps its own edit rather than the original's.
    EXPECT_EQ(Read(copy), theirs);
    // An unchanged count per helper shows that no node was dropped or doubled inside either
    // reference.
    EXPECT_EQ(NodeCount(kOriginal), originalNodes);
    EXPECT_EQ(NodeCount(copy), copyNodes);
    // Catches nodes doubled outside both helpers, which the per-helper counts cannot see.
    EXPECT_EQ(SceneCount(), sceneNodes);
    // Nodes can be rebuilt on reload, so separation is checked again after every step.
    ExpectApart(copy);
  }
}

// In each case, edit and copyEdit touch the same record so that the two references can differ.
// With ModifierDeleted both run `deleteModifier n 1`: the original drops Low and reads #("High"),
// while the copy, which already lacks Low, drops High and reads #(). The cases whose read ends in
// "of the other" print that suffix when the found parent or control is not the reference's own
// node of that name.
const CloneCase kCloneCases[] = {
    // The node's own record.
    {"NodePosition", L"box name:\"Crate\"", L"Crate", L"n.pos = [1,2,3]", L"n.pos = [4,5,6]", L"n.pos"},
    {"NodeMaterial", L"box name:\"Crate\" material:(standardMaterial name:\"Red\")", L"Crate",
     L"n.material = standardMaterial name:\"Blue\"", L"n.material = standardMaterial name:\"Green\"",
     L"n.material.name"},
    {"NodeParent", L"box name:\"Crate\"", L"Crate", L"n.parent = dummy name:\"Mine1\"",
     L"n.parent = dummy name:\"Mine2\"", L"if n.parent == undefined then \"-\" else n.parent.name"},
    // A parent of the same reference: each copy's node under its own.
    {"NodeParentReferenced", L"box name:\"Crate\"\nbox name:\"Shelf\"\nbox name:\"Table\"", L"Crate",
     L"n.parent = nodeIn r \"Shelf\"", L"n.parent = nodeIn r \"Table\"",
     L"p = n.parent\nif p == undefined then \"-\" else p.name + (if nodeIn r p.name == p then \"\" else \" of the other\")"},
    {"NodeHiddenAndFrozen", L"box name:\"Crate\"", L"Crate", L"n.isHidden = true", L"n.isFrozen = true",
     L"(n.isHidden as string) + \" \" + (n.isFrozen as string)"},
    {"NodeTransformLocks", L"box name:\"Crate\"", L"Crate", L"setTransformLockFlags n #(1, 5)",
     L"setTransformLockFlags n #(2)", L"getTransformLockFlags n"},
    {"NodeUserProperties", L"box name:\"Crate\"", L"Crate", L"setUserPropBuffer n \"a=1\"",
     L"setUserPropBuffer n \"b=2\"", L"getUserPropBuffer n"},
    {"NodeExclusionList", L"freeSpot name:\"Key\"\nbox name:\"Crate\"", L"Key",
     L"n.excludeList = #(box name:\"Mine1\")", L"n.excludeList = #(nodeIn r \"Crate\", box name:\"Mine2\")",
     L"for x in n.excludeList collect x.name"},
    // Parameter blocks.
    {"ObjectParameter", L"box name:\"Crate\" length:25", L"Crate", L"n.length = 40", L"n.length = 50", L"n.length"},
    // Modifiers.
    {"ModifierParameter", L"c = box name:\"Crate\"\naddModifier c (bend angle:10)", L"Crate",
     L"n.modifiers[1].angle = 45", L"n.modifiers[1].angle = 60", L"n.modifiers[1].angle"},
    {"ModifierLocalData", L"c = box name:\"Crate\"\nm = polySelect()\naddModifier c m\nsetModVertex c m 2 [1,0,0]",
     L"Crate", L"setModVertex n n.modifiers[1] 2 [7,0,0]", L"setModVertex n n.modifiers[1] 2 [8,0,0]",
     L"(getModVertex n n.modifiers[1] 2).x"},
    {"EditPolyEdits", L"c = box name:\"Crate\"\nm = editPoly()\naddModifier c m\nsetModVertex c m 3 [0,2,0]", L"Crate",
     L"setModVertex n n.modifiers[1] 3 [0,9,0]", L"setModVertex n n.modifiers[1] 3 [0,5,0]",
     L"(getModVertex n n.modifiers[1] 3).y"},
    {"ModifierRenamed", L"c = box name:\"Crate\"\naddModifier c (bend angle:10)", L"Crate",
     L"n.modifiers[1].name = \"Mine\"", L"n.modifiers[1].name = \"Theirs\"", L"n.modifiers[1].name"},
    {"ModifierSwitchedOff",
     L"c = box name:\"Crate\"\naddModifier c (bend name:\"Low\")\naddModifier c (bend name:\"High\")", L"Crate",
     L"n.modifiers[1].enabledInViews = false", L"n.modifiers[2].enabledInViews = false",
     L"for m in n.modifiers collect m.enabledInViews"},
    {"ModifierAdded", L"box name:\"Crate\"", L"Crate", L"addModifier n (polySelect name:\"Mine\")",
     L"addModifier n (bend name:\"Theirs\")", L"for m in n.modifiers collect m.name"},
    {"ModifierDeleted",
     L"c = box name:\"Crate\"\naddModifier c (bend name:\"Low\")\naddModifier c (bend name:\"High\")", L"Crate",
     L"deleteModifier n 1", L"deleteModifier n 1", L"for m in n.modifiers collect m.name"},
    {"SharedStackModifierRenamed",
     L"c = box name:\"Crate\"\naddModifier c (bend name:\"Low\")\nd = reference c\nd.name = \"Copy\"\n"
     L"addModifier d (polySelect name:\"Top\")",
     L"Crate", L"n.modifiers[1].name = \"Mine\"", L"n.modifiers[1].name = \"Theirs\"",
     L"(n.modifiers[1].name) + \" \" + ((nodeIn r \"Copy\").modifiers.count as string)"},
    {"EditablePolyVertices", L"editablePoly name:\"Hull\"", L"Hull", L"setPolyVert n 2 [5,6,7]",
     L"setPolyVert n 2 [1,2,9]", L"getPolyVert n 2"},
    {"DataChannelOperators", L"c = box name:\"Crate\"\nm = dataChannel()\naddModifier c m\ndataChannelAddOperator m",
     L"Crate", L"dataChannelAddOperator n.modifiers[1]",
     L"dataChannelAddOperator n.modifiers[1]\ndataChannelAddOperator n.modifiers[1]",
     L"n.modifiers[1].operators.count"},
    {"LinkedXFormControl",
     L"h = dummy name:\"Handle\"\nc = box name:\"Crate\"\nm = linkedXform()\naddModifier c m\nm.control = h", L"Crate",
     L"n.modifiers[1].control = dummy name:\"Mine1\"", L"n.modifiers[1].control = dummy name:\"Mine2\"",
     L"n.modifiers[1].control.name"},
    // A control node of the same reference: each copy's modifier follows
    // its own.
    {"LinkedXFormControlReferenced",
     L"h = dummy name:\"Handle\"\ndummy name:\"Handle2\"\ndummy name:\"Handle3\"\nc = box name:\"Crate\"\n"
     L"m = linkedXform()\naddModifier c m\nm.control = h",
     L"Crate", L"n.modifiers[1].control = nodeIn r \"Handle2\"", L"n.modifiers[1].control = nodeIn r \"Handle3\"",
     L"p = n.modifiers[1].control\nif p == undefined then \"-\" else p.name + (if nodeIn r p.name == p then \"\" else "
     L"\" of another\")"},
    {"SkinWeights",
     L"b1 = dummy name:\"Bone1\"\nb2 = dummy name:\"Bone2\"\nc = box name:\"Crate\"\nm = skin()\naddModifier c m\n"
     L"skinAddBone m b1\nskinAddBone m b2\nskinSetWeight c m 1 1 0.25",
     L"Crate",
     L"setModifyPanelObject n.modifiers[1]\nskinSetWeight n n.modifiers[1] 1 1 0.9\nsetModifyPanelObject undefined",
     L"setModifyPanelObject n.modifiers[1]\nskinSetWeight n n.modifiers[1] 1 1 0.6\nsetModifyPanelObject undefined",
     L"skinGetWeight n n.modifiers[1] 1 1"},
    {"MorpherChannel",
     L"t1 = box name:\"Target1\"\nf = box name:\"Face\"\nm = morpher()\naddModifier f m\nmorpherSetTarget m 1 t1",
     L"Face", L"morpherSetName n.modifiers[1] 1 \"Smile\"\nmorpherSetWeight n.modifiers[1] 1 1 35.0",
     L"morpherSetName n.modifiers[1] 1 \"Frown\"",
     L"(morpherGetName n.modifiers[1] 1) + \" \" + ((morpherGetWeight n.modifiers[1] 1 1) as string)"},
    {"MorpherTargetAssigned",
     L"t1 = box name:\"Target1\"\nf = box name:\"Face\"\nm = morpher()\naddModifier f m\nmorpherSetTarget m 1 t1",
     L"Face", L"morpherSetTarget n.modifiers[1] 4 (box name:\"Mine1\")",
     L"morpherSetTarget n.modifiers[1] 5 (box name:\"Mine2\")",
     L"((morpherHasTarget n.modifiers[1] 4) as string) + \" \" + ((morpherHasTarget n.modifiers[1] 5) as string)"},
    {"BevelProfileEdited",
     L"s = splineShape name:\"Curve\"\nc = box name:\"Crate\"\nm = bevelProfile()\naddModifier c m\n"
     L"bevelProfilePick m s\nbevelProfileSetHeight m 5\nm.profileMode = 1",
     L"Crate", L"bevelProfileSetHeight n.modifiers[1] 9", L"bevelProfileSetHeight n.modifiers[1] 12",
     L"bevelProfileHeight n.modifiers[1]"},
    {"BevelProfilePicked",
     L"s = splineShape name:\"Curve\"\nc = box name:\"Crate\"\nm = bevelProfile()\naddModifier c m\n"
     L"bevelProfilePick m s\nm.profileMode = 1",
     L"Crate", L"bevelProfilePick n.modifiers[1] (splineShape name:\"Mine1\")",
     L"bevelProfilePick n.modifiers[1] (splineShape name:\"Mine2\")",
     L"used = \"-\"\nfor o in objects do if bevelProfileUses n.modifiers[1] o do used = o.name\nused"},
    // Objects.
    {"TextWords", L"text name:\"Sign\" text:\"Open\"", L"Sign", L"n.text = \"Welcome\"", L"n.text = \"Bye\"",
     L"n.text"},
    {"TextStyleAndMapSize", L"text name:\"Sign\" text:\"Open\"", L"Sign", L"n.italic = true",
     L"n.realWorldMapSize = true", L"(n.italic as string) + \" \" + (n.realWorldMapSize as string)"},
    {"TextPlusElements",
     L"t = textPlus name:\"Title\" text:\"Hi\" elementMode:2\nappendTextPlusElement t (box name:\"E1\")", L"Title",
     L"appendTextPlusElement n (box name:\"Mine1\")", L"appendTextPlusElement n (box name:\"Mine2\")",
     L"(textPlusElements n).count"},
    {"BooleanOperandRenamed",
     L"b = booleanObject name:\"Bool\"\nboolAddOperand b (box name:\"OpA\") \"A\"\n"
     L"boolAddOperand b (box name:\"OpB\") \"B\"\ndelete #($OpA, $OpB)",
     L"Bool", L"setBoolOperandName n 2 \"Cutter\"", L"setBoolOperandName n 2 \"Knife\"",
     L"getBoolOperandName n 2"},
    {"BooleanOperandSwitchedOff",
     L"b = booleanObject name:\"Bool\"\nboolAddOperand b (box name:\"OpA\") \"A\"\n"
     L"boolAddOperand b (box name:\"OpB\") \"B\"\ndelete #($OpA, $OpB)",
     L"Bool", L"setBoolOperandActive n 2 false", L"setBoolSolo n 1",
     L"((getBoolOperandActive n 2) as string) + \" \" + ((getBoolSolo n) as string)"},
    {"CameraLens", L"freeCamera name:\"Cam\" fov:45.0", L"Cam", L"n.fov = 60.0", L"n.fov = 70.0", L"n.fov"},
    {"CameraSwitches", L"freeCamera name:\"Cam\"", L"Cam", L"n.orthoProjection = true", L"n.showRanges = true",
     L"(n.orthoProjection as string) + \" \" + (n.showRanges as string)"},
    {"LightSwitches", L"freeSpot name:\"Key\"", L"Key", L"n.on = false", L"n.ambientOnly = true",
     L"(n.on as string) + \" \" + (n.ambientOnly as string)"},
    {"LightProjectorMap", L"freeSpot name:\"Key\"", L"Key",
     L"n.projectorMap = bitmapTexture name:\"Gobo1\" filename:\"gobo1.png\"",
     L"n.projectorMap = bitmapTexture name:\"Gobo2\" filename:\"gobo2.png\"",
     L"if n.projectorMap == undefined then \"-\" else n.projectorMap.name"},
    {"ForestStyle", L"a = box name:\"Area\"\nforest name:\"Trees\" style:\"Pines\" area:a", L"Trees",
     L"n.style = \"Oaks\"", L"n.style = \"Elms\"", L"n.style"},
    {"RailCloneStyle", L"p = splineShape name:\"Path\"\nrailClone name:\"Fence\" style:\"Wood\" rail:p", L"Fence",
     L"openStyleEditor()\nn.style = \"Stone\"\ncloseStyleEditor()",
     L"openStyleEditor()\nn.style = \"Brick\"\ncloseStyleEditor()", L"n.style"},
    // The kept objects still scatter over / follow their own reference's node.
    {"ForestStyleWithArea", L"a = box name:\"Area\"\nforest name:\"Trees\" style:\"Pines\" area:a", L"Trees",
     L"n.style = \"Oaks\"", L"n.style = \"Elms\"",
     L"n.style + \" \" + (if n.areaNode == undefined then \"-\" else n.areaNode.name)"},
    {"RailCloneStyleWithRail", L"p = splineShape name:\"Path\"\nrailClone name:\"Fence\" style:\"Wood\" rail:p",
     L"Fence", L"openStyleEditor()\nn.style = \"Stone\"\ncloseStyleEditor()",
     L"openStyleEditor()\nn.style = \"Brick\"\ncloseStyleEditor()",
     L"n.style + \" \" + (if n.railNode == undefined then \"-\" else n.railNode.name)"},
    // Materials and maps.
    {"MaterialSetting",
     L"red = standardMaterial name:\"Red\"\nred.diffuseMap = bitmapTexture name:\"Wood\" filename:\"wood.png\"\n"
     L"box name:\"Crate\" material:red",
     L"Crate", L"n.material.effectsChannel = 5", L"n.material.effectsChannel = 7", L"n.material.effectsChannel"},
    {"MaterialViewportMap",
     L"red = standardMaterial name:\"Red\"\nred.diffuseMap = bitmapTexture name:\"Wood\" filename:\"wood.png\"\n"
     L"box name:\"Crate\" material:red",
     L"Crate", L"showTextureMap n.material n.material.diffuseMap true", L"n.material.sampleType = 6",
     L"((n.material.activeTexmap == n.material.diffuseMap) as string) + \" \" + (n.material.sampleType as string)"},
    {"SubMaterialSlots",
     L"m = multiMaterial name:\"Multi\" numsubs:4\nsetSubMtl m 1 (standardMaterial name:\"Red\")\n"
     L"box name:\"Crate\" material:m",
     L"Crate", L"setSlotName n.material 3 \"Glass\"\nsetSubMtl n.material 2 (standardMaterial name:\"Mine\")",
     L"setSlotName n.material 3 \"Wood\"",
     L"(getSlotName n.material 3) + \" \" + (if getSubMtl n.material 2 == undefined then \"-\" else "
     L"(getSubMtl n.material 2).name)"},
    {"TextureMapRenamed",
     L"red = standardMaterial name:\"Red\"\nred.diffuseMap = checker name:\"Tiles\"\nbox name:\"Crate\" material:red",
     L"Crate", L"n.material.diffuseMap.name = \"MyTiles\"", L"n.material.diffuseMap.name = \"OtherTiles\"",
     L"n.material.diffuseMap.name"},
    // Controllers.
    {"ListControllerItems",
     L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()\nl = float_list()\n"
     L"b.controller.rotation.x_rotation = l\nl.setName 1 \"A\"",
     L"Box01",
     L"l = n.controller.rotation.x_rotation\nl.available = bezier_float()\nl.setName (l.getCount()) \"X\"",
     L"l = n.controller.rotation.x_rotation\nl.available = bezier_float()\nl.setName (l.getCount()) \"Y\"",
     L"l = n.controller.rotation.x_rotation\ns = \"\"\ni = 1\nwhile i <= l.getCount() do (s += (l.getName i) + \" \"; i += 1)\n"
     L"s"},
    {"EulerAxisOrder", L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()", L"Box01",
     L"n.controller.rotation.axisOrder = 4", L"n.controller.rotation.axisOrder = 6",
     L"n.controller.rotation.axisOrder"},
    {"Inheritance", L"box name:\"Box01\"", L"Box01", L"setInheritanceFlags n #(2, 3, 4, 5, 6, 7, 8, 9)",
     L"setInheritanceFlags n #(1, 2, 3, 4, 5, 6, 7, 8)", L"getInheritanceFlags n"},
    {"ReactionValue",
     L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()\nr = float_reaction()\n"
     L"b.controller.rotation.x_rotation = r\nreactTo r b.controller.rotation.y_rotation\ncreateReaction r\n"
     L"setReactionValue r 1 0.25",
     L"Box01", L"setReactionValue n.controller.rotation.x_rotation 1 0.75",
     L"setReactionValue n.controller.rotation.x_rotation 1 0.5", L"getReactionValue n.controller.rotation.x_rotation 1"},
    {"LookAtTarget",
     L"box name:\"T1\" pos:[40,0,0]\nbox name:\"T2\" pos:[0,40,0]\nm = box name:\"MBox\"\n"
     L"m.controller = lookat()\nm.controller.target = $T1",
     L"MBox", L"n.controller.target = nodeIn r \"T2\"", L"n.controller.target = box name:\"Mine\" pos:[0,0,40]",
     L"n.controller.target.name"},
    {"PositionConstraintTargets",
     L"box name:\"T1\" pos:[40,0,0]\nbox name:\"T2\" pos:[0,40,0]\nm = box name:\"MBox\"\n"
     L"m.controller.position = position_constraint()",
     L"MBox", L"n.controller.position.appendTarget (nodeIn r \"T1\") 50",
     L"n.controller.position.appendTarget (nodeIn r \"T2\") 25",
     L"c = n.controller.position\ns = \"\"\ni = 1\nwhile i <= c.getNumTargets() do (s += (c.getNode i).name + \" \"; i += 1)\n"
     L"s"},
    {"LayerControllerLayer",
     L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()\nb.controller.rotation.x_rotation = float_layer()",
     L"Box01", L"n.controller.rotation.x_rotation.setLayerName 0 \"Mine\"",
     L"n.controller.rotation.x_rotation.setLayerName 0 \"Theirs\"",
     L"n.controller.rotation.x_rotation.getLayerName 0"},
    // Rigs.
    {"BipedPart", L"bipedCreate \"Bip01\"", L"Bip01Head", L"bipedSetRotZ n 30", L"bipedSetRotZ n 15",
     L"bipedGetRotZ n"},
    {"BipedRoot", L"bipedCreate \"Bip01\"", L"Bip01",
     L"bipedSetRotZ (nodeIn r \"Bip01Head\") 15\nbipedMixerMode n true\nbipedSetMixerClip n \"walk\"",
     L"bipedSetMixerClip n \"run\"", L"bipedGetMixerClip n"},
    {"CATRigSetting", L"catRig name:\"Bob\"", L"Bob", L"catSetRig n #CATUnits 2.5", L"catSetRig n #CATUnits 3.5",
     L"catGetRig n #CATUnits"},
    {"CATBonePose", L"catRig name:\"Bob\"", L"BobRLeg2", L"catPoseBone n [1,2,3]", L"catPoseBone n [4,5,6]",
     L"catBonePos n"},
    {"CATLayers", L"catRig name:\"Bob\"", L"Bob", L"catAddLayer n \"Walk\" #Absolute",
     L"catAddLayer n \"Lean\" #Absolute", L"s = \"\"\ni = 1\nwhile i <= catLayerCount n do (s += (catGetLayer n i #name) + \" \"; i += 1)\ns"},
    // Particles.
    {"ParticleSourceActions",
     L"src = pfSource name:\"Src\"\npfAppendAction src (pfOperator name:\"Render\")\nev = pfEvent name:\"Ev\"\n"
     L"pfWireEvent src ev",
     L"Src", L"pfSetActionActive n 1 false", L"pfAppendAction n (pfOperator name:\"Mine\")",
     L"s = \"\"\ni = 1\nwhile i <= pfNumActions n do (\n"
     L"s += (pfGetAction n i).name + \":\" + ((pfIsActionActive n i) as string) + \" \"; i += 1)\ns"},
    {"ParticleEventActions",
     L"src = pfSource name:\"Src\"\nev = pfEvent name:\"Ev\"\npfAppendAction ev (pfOperator name:\"Birth\")\n"
     L"pfWireEvent src ev",
     L"Ev", L"pfSetActionActive n 1 false", L"pfAppendAction n (pfOperator name:\"Mine\")",
     L"s = \"\"\ni = 1\nwhile i <= pfNumActions n do (\n"
     L"s += (pfGetAction n i).name + \":\" + ((pfIsActionActive n i) as string) + \" \"; i += 1)\ns"},
    {"ParticleTestNextEvent",
     L"src = pfSource name:\"Src\"\nev = pfEvent name:\"Ev\"\nev2 = pfEvent name:\"Ev2\"\nev3 = pfEvent name:\"Ev3\"\n"
     L"t = pfTest name:\"Age\"\npfAppendAction ev t\npfWireEvent src ev\npfWireEvent src ev2\npfWireEvent src ev3",
     L"Age", L"pfSetNextEvent n (nodeIn r \"Ev2\")", L"pfSetNextEvent n (nodeIn r \"Ev3\")",
     L"e = pfGetNextEvent n\nif e == undefined then \"-\" else e.name"},
    // Custom attributes, containers, XRef objects.
    {"CustomAttributeValue",
     L"b = box name:\"Crate\"\ncustAttributes.add b (attributes \"Rig\" #(#amount, #float, 1.5))", L"Crate",
     L"(custAttributes.get n 1).amount = 7", L"(custAttributes.get n 1).amount = 9", L"(custAttributes.get n 1).amount"},
    {"ContainerContent", L"c = container name:\"Box\"\nc.AddNodeToContent (dummy name:\"In\")\ndummy name:\"Out\"",
     L"Box", L"n.AddNodeToContent (nodeIn r \"Out\")", L"n.RemoveNodeFromContent (nodeIn r \"In\")",
     L"s = \"\"\nfor x in n.GetContentNodes true do s += x.name + \" \"\ns"},
    {"XRefObjectTarget", L"xrefs.addNewXRefObject \"/scenes/a.max\" \"Chair\" name:\"Seat\"", L"Seat",
     L"n.objectName = \"Stool\"", L"n.fileName = \"/scenes/b.max\"", L"n.fileName + \":\" + n.objectName"},
};

// ValuesIn runs EachCopyKeepsItsOwnEdit once per entry under the Kinds prefix. With
// DataChannelOperators, for example, the master has one operator, the edit makes two, and the
// copy, starting from two, adds two more and reads 4, while the original must still read 2 after
// every step.
INSTANTIATE_TEST_SUITE_P(Kinds, DuplicatedKindEditsTest, ::testing::ValuesIn(kCloneCases), testsupport::CaseNames());

}  // namespace
