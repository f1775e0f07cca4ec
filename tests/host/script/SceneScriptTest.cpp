// Building, saving, opening and merging scenes from scripts: constructors,
// `$name`, node properties, the file built-ins, and what happens to
// arguments of the wrong kind and to files that cannot be read.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "DerivedObject.h"
#include "Hold.h"
#include "Interface.h"
#include "Modifier.h"
#include "Mtl.h"
#include "ParamBlock2.h"
#include "SceneDump.h"
#include "SceneEvents.h"
#include "SceneFile.h"
#include "ScriptFixture.h"
#include "StdObjects.h"
#include "UIRecorder.h"
#include "../objects/MessageListener.h"

namespace {

using scripttest::Exec;
using scripttest::ListenerHas;

// Adds scene helpers to the script fixture: a node count taken through the script, paths in the
// test's temporary folder, and a small scene built only through script constructors.
class SceneScript : public ScriptFixture {
 protected:
  // The host's core interface, used to check from C++ what the scripts did.
  Interface* ip = GetCOREInterface();

  // Counts through the script's objects collection, which leaves out the scene root. The small
  // scene therefore counts 3.
  static int NodeCount() { return Exec(L"objects.count").result.i; }
  // Joins the name onto the test's temporary folder with '/'. The folder itself may not exist, as
  // in the save case with a missing subfolder.
  static WStr FilePath(const char* name) { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
  // A path as a verbatim script string.
  static WStr Quoted(const WStr& path) { return WStr(L"@\"") + path + L"\""; }

  // A small scene: a root dummy with a box below it, a light, a material,
  // a modifier, two layers.
  static void BuildScene() {
    // Builds three nodes, which with layer 0 make three layers. Box01 is given world position
    // [10,0,0] under Root01 at [0,5,0], so its offset from the root is [10,-5,0]. That offset is
    // why moving the root to the origin leaves the box at [10,-5,0].
    Run(L"m = standardMaterial name:\"Red\" diffuse:(color 200 30 30)\n"
        L"r = dummy name:\"Root01\" pos:[0,5,0] layer:\"Props\"\n"
        L"b = box name:\"Box01\" pos:[10,0,0] parent:$Root01 layer:\"Props\" material:m length:20\n"
        L"addModifier b (bend angle:30)\n"
        L"omniLight name:\"Lamp\" pos:[0,0,50] layer:\"Lights\"\n");
  }
};

// Checks the small scene entirely from C++: parents, world position, layers, the material, and the
// box's stack with the bend above the box object.
TEST_F(SceneScript, ConstructorsBuildTheSceneGraph) {
  BuildScene();
  INode* root = ip->GetINodeByName(L"Root01");
  INode* box = ip->GetINodeByName(L"Box01");
  INode* lamp = ip->GetINodeByName(L"Lamp");
  ASSERT_TRUE(root && box && lamp);
  EXPECT_EQ(box->GetParentNode(), root);
  EXPECT_EQ(root->GetParentNode(), ip->GetRootNode());
  EXPECT_EQ(box->GetNodeTM(0).GetTrans(), Point3(10, 0, 0));  // world position, kept when linked
  EXPECT_EQ(box->GetLayer()->GetName(), WStr(L"Props"));
  EXPECT_EQ(lamp->GetLayer()->GetName(), WStr(L"Lights"));
  // Layer 0 plus Props and Lights, the two layers the constructors named.
  EXPECT_EQ(ip->GetLayerManager()->GetLayerCount(), 3);

  auto* mtl = dynamic_cast<StdMat*>(box->GetMtl());
  ASSERT_NE(mtl, nullptr);
  EXPECT_EQ(mtl->GetName(), WStr(L"Red"));
  // Script colours are on a 0–255 scale and the material holds fractions, so 200 becomes 200/255.
  EXPECT_NEAR(mtl->GetDiffuse().r, 200.0f / 255.0f, 1e-6);
  EXPECT_NEAR(mtl->GetDiffuse().g, 30.0f / 255.0f, 1e-6);

  // addModifier leaves a derived object in the node's object reference. The bend is its modifier
  // 0, and GetObjRef gives the box object beneath it.
  auto* derived = dynamic_cast<IDerivedObject*>(box->GetObjectRef());
  ASSERT_NE(derived, nullptr);
  ASSERT_EQ(derived->NumModifiers(), 1);
  Modifier* bend = derived->GetModifier(0);
  EXPECT_EQ(bend->ClassID(), BENDOSM_CLASS_ID);
  EXPECT_FLOAT_EQ(bend->GetParamBlock(0)->GetFloat(bend_angle), 30.0f);
  Object* base = derived->GetObjRef();
  EXPECT_EQ(base->ClassID(), BOXOBJ_CLASS_ID);
  EXPECT_FLOAT_EQ(base->GetParamBlock(0)->GetFloat(box_length), 20.0f);
  EXPECT_EQ(lamp->GetObjectRef()->ClassID(), OMNI_LIGHT_CLASS_ID);

  Run(L"delete $Lamp");
  EXPECT_EQ(ip->GetINodeByName(L"Lamp"), nullptr);
  // After the delete, objects lists the two remaining nodes in creation order.
  EXPECT_EQ(Show(L"for o in objects collect o.name"), WStr(L"#(\"Root01\", \"Box01\")"));
}

TEST_F(SceneScript, ConstructionUnderUndoIsUndoneWhole) {
  // Two statements in one undo on block make one entry.
  Run(L"undo on (b = box name:\"U\" pos:[1,2,3] length:5; addModifier b (bend()))");
  ASSERT_NE(ip->GetINodeByName(L"U"), nullptr);
  // This single undo removes both the box and its bend.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(ip->GetINodeByName(L"U"), nullptr);
  EXPECT_EQ(Show(L"$U"), WStr(L"undefined"));
  // The redo brings back the node that the script variable b still refers to.
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"b.pos"), WStr(L"[1,2,3]"));  // the same node, reachable again
  EXPECT_EQ(Show(L"b.modifiers.count"), WStr(L"1"));
}

// A layer a script makes by naming it goes with the undo of the edit that
// made it and comes back, the same layer, with its redo.
struct LayerUndoCase {
  // Script run inside undo on. Every case creates the layer Fresh just by naming it.
  const wchar_t* edit;
  const wchar_t* node;         // the node the edit put on the new layer
  const wchar_t* undoneLayer;  // where undo leaves that node ("" gone)
};

class LayerCreationUndo : public SceneScript, public ::testing::WithParamInterface<LayerUndoCase> {};

// The layer count is taken after the small scene, so Fresh must add exactly one. The redo must
// give back the very same ILayer pointer. The second undo, run with Fresh current, must leave
// layer 0 current.
TEST_P(LayerCreationUndo, UndoDeletesTheNewLayerAndRedoBringsItBack) {
  BuildScene();
  const LayerUndoCase& c = GetParam();
  ILayerManager* lm = ip->GetLayerManager();
  const int before = lm->GetLayerCount();
  Run(WStr(L"undo on (") + c.edit + L")");
  ILayer* fresh = lm->GetLayer(WStr(L"Fresh"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(lm->GetLayerCount(), before + 1);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(lm->GetLayer(WStr(L"Fresh")), nullptr);
  EXPECT_EQ(lm->GetLayerCount(), before);
  EXPECT_EQ(Show(WStr(L"LayerManager.getLayerFromName \"Fresh\"")), WStr(L"undefined"));
  // An empty undoneLayer marks a node the edit itself created. Undo removes that node, so there is
  // no layer to read.
  if (*c.undoneLayer) {
    EXPECT_EQ(Show(WStr(L"$") + c.node + L".layer"), WStr(c.undoneLayer));
  }
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(lm->GetLayer(WStr(L"Fresh")), fresh);
  EXPECT_EQ(Show(WStr(L"$") + c.node + L".layer"), WStr(L"Fresh"));
  // Undone again, the layer that stayed current hands its place back.
  ASSERT_TRUE(lm->SetCurrentLayer(fresh));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(lm->GetLayer(WStr(L"Fresh")), nullptr);
  EXPECT_EQ(lm->GetCurrentLayer(), lm->GetLayer(0));
}

// In the third case the first assignment creates Fresh and the second puts Box01 on it too. Only
// the Lamp is checked, going back to Lights.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerCreationUndo,
    ::testing::Values(LayerUndoCase{L"$Box01.layer = \"Fresh\"", L"Box01", L"Props"},
                      LayerUndoCase{L"box name:\"New01\" layer:\"Fresh\"", L"New01", L""},
                      LayerUndoCase{L"$Lamp.layer = \"Fresh\"; $Box01.layer = \"Fresh\"", L"Lamp", L"Lights"}),
    testsupport::CaseNamesBy([](const LayerUndoCase& c) { return testsupport::CaseName(c.edit); }));

// A script deletes a layer by its exact name; the manager refuses layer "0"
// and a layer that still holds nodes, and an unknown name deletes nothing.
struct LayerDeleteCase {
  // Test name printed for the case.
  const char* label;
  const wchar_t* before;  // steps after the small scene is built
  const wchar_t* layer;
  // Whether deleteLayerByName must answer true and remove the layer.
  bool deleted;
};

class LayerDeleteByName : public SceneScript, public ::testing::WithParamInterface<LayerDeleteCase> {};

// Whether the layer existed is taken before the delete. An unknown name must therefore find no
// layer afterwards either.
TEST_P(LayerDeleteByName, AnswersWhetherTheLayerWentAway) {
  BuildScene();
  const LayerDeleteCase& c = GetParam();
  Run(c.before);
  ILayerManager* lm = ip->GetLayerManager();
  const int before = lm->GetLayerCount();
  const bool existed = lm->GetLayer(WStr(c.layer)) != nullptr;
  // The count drops by exactly one when the answer is true and stays the same otherwise.
  EXPECT_EQ(Show(WStr(L"LayerManager.deleteLayerByName \"") + c.layer + L"\""), WStr(c.deleted ? L"true" : L"false"));
  EXPECT_EQ(lm->GetLayerCount(), before - (c.deleted ? 1 : 0));
  EXPECT_EQ(lm->GetLayer(WStr(c.layer)) != nullptr, existed && !c.deleted);
  // Nothing else moved: the nodes keep their layers.
  EXPECT_EQ(Show(L"$Box01.layer"), WStr(L"Props"));
  // When before has moved the Lamp to Props, Lights is empty. Otherwise the Lamp stays on Lights.
  EXPECT_EQ(Show(L"$Lamp.layer"), WStr(c.before[0] ? L"Props" : L"Lights"));
}

// The last case empties Lights and then asks for lights in lower case. The name must match
// exactly, so nothing is deleted.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerDeleteByName,
    ::testing::Values(LayerDeleteCase{"emptied", L"$Lamp.layer = \"Props\"", L"Lights", true},
                      LayerDeleteCase{"holds_the_lamp", L"", L"Lights", false},
                      LayerDeleteCase{"layer_zero", L"", L"0", false},
                      LayerDeleteCase{"unknown", L"", L"Nope", false},
                      LayerDeleteCase{"name_of_another_case", L"$Lamp.layer = \"Props\"", L"lights", false}),
    testsupport::CaseNames());

// The Edit menu's Undo and Redo from a script.
TEST_F(SceneScript, UndoAndRedoActionsTakeBackAndReplayAnEntry) {
  // One entry is made under undo on. After undo and then redo, it is back on the undo side and the
  // redo side is empty.
  Run(L"undo on (box name:\"U\")");
  EXPECT_EQ(Show(L"actionMan.executeAction 0 \"40015\""), WStr(L"true"));
  EXPECT_EQ(ip->GetINodeByName(L"U"), nullptr);
  EXPECT_EQ(Show(L"actionMan.executeAction 0 \"40016\""), WStr(L"true"));
  EXPECT_NE(ip->GetINodeByName(L"U"), nullptr);
  EXPECT_EQ(theHold.NumUndoEntries(), 1);
  EXPECT_EQ(theHold.NumRedoEntries(), 0);
}

// The first unnamed box gets the plain name Box and the second gets Box001. The dummy and the
// camera get their own names. Same is given twice and kept twice, with no suffix.
TEST_F(SceneScript, UnnamedNodesGetUniqueNamesGivenNamesStand) {
  Run(L"box(); box(); dummy(); freeCamera(); box name:\"Same\"; box name:\"Same\"");
  EXPECT_EQ(Show(L"for o in objects collect o.name"),
            WStr(L"#(\"Box\", \"Box001\", \"Dummy\", \"Camera\", \"Same\", \"Same\")"));
}

// A script expression and the exact text showing its value must give.
struct ShowCase {
  const wchar_t* expr;
  const wchar_t* shown;
};

class SceneScriptShows : public SceneScript, public ::testing::WithParamInterface<ShowCase> {};

// The extra box has a space in its name, so quoted $ paths and wildcards see four nodes. The
// points-and-colours suite also runs here, though its expressions do not touch the scene.
TEST_P(SceneScriptShows, ValueReadsAsExpected) {
  BuildScene();
  Run(L"box name:\"Box 02\" pos:[1,2,3]");
  EXPECT_EQ(Show(GetParam().expr), WStr(GetParam().shown)) << WStr(GetParam().expr).ToUTF8();
}

// $ lookup ignores case, so $box01 finds Box01. $b?X0* shows that ? matches one character and that
// case is ignored in patterns too. Wildcards list matches in creation order, and $*.count counts
// all 4 nodes. A length set as 20 reads back as the float 20.0.
INSTANTIATE_TEST_SUITE_P(
    Paths, SceneScriptShows,
    ::testing::Values(ShowCase{L"$Box01", L"$Box01"}, ShowCase{L"$box01.name", L"Box01"},
                      ShowCase{L"$'Box 02'", L"$'Box 02'"}, ShowCase{L"$'Box 02'.pos", L"[1,2,3]"},
                      ShowCase{L"$NoSuchNode", L"undefined"}, ShowCase{L"$Box*", L"#($Box01, $'Box 02')"},
                      ShowCase{L"$*.count", L"4"}, ShowCase{L"$b?X0*", L"#($Box01)"}, ShowCase{L"$*z*", L"#()"},
                      ShowCase{L"$Root01.children", L"#($Box01)"}, ShowCase{L"$Root01.parent", L"undefined"},
                      ShowCase{L"$Box01.parent", L"$Root01"}, ShowCase{L"$Box01.layer", L"Props"},
                      ShowCase{L"$Box01.material", L"<Standard>"}, ShowCase{L"$Box01.material.name", L"Red"},
                      ShowCase{L"$Box01.material.diffuse", L"(color 200 30 30)"}, ShowCase{L"$Box01.length", L"20.0"},
                      ShowCase{L"$Box01.baseObject", L"<Box>"}, ShowCase{L"$Box01.modifiers", L"#(<Bend>)"},
                      ShowCase{L"$Box01.modifiers[1].angle", L"30.0"}, ShowCase{L"$Box01.isHidden", L"false"},
                      ShowCase{L"$Lamp.pos", L"[0,0,50]"}),
    testsupport::CaseNamesBy([](const ShowCase& c) { return testsupport::CaseName(c.expr); }));

// An assignment, a read run after it, and the text that read must show.
struct SetCase {
  const wchar_t* assign;  // run with the small scene built
  const wchar_t* read;
  const wchar_t* shown;
};

class SceneScriptSets : public SceneScript, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SceneScriptSets, PropertyTakesTheValue) {
  BuildScene();
  Run(GetParam().assign);
  EXPECT_EQ(Show(GetParam().read), WStr(GetParam().shown)) << WStr(GetParam().assign).ToUTF8();
}

// Unlinking keeps the world position [10,0,0]. Renaming the layer Props changes only its name, so
// Box01 reads Set. Lock flags may be given in any order and read back sorted, and a later call
// replaces the earlier flags rather than adding to them.
INSTANTIATE_TEST_SUITE_P(
    Nodes, SceneScriptSets,
    ::testing::Values(
        SetCase{L"$Box01.name = \"Crate\"", L"$Crate.name", L"Crate"},
        SetCase{L"$Box01.pos = [1,2,3]", L"$Box01.pos", L"[1,2,3]"},
        SetCase{L"$Root01.pos = [0,0,0]", L"$Box01.pos", L"[10,-5,0]"},  // children follow
        SetCase{L"$Box01.parent = undefined", L"$Box01.parent == undefined and $Box01.pos == [10,0,0]", L"true"},
        SetCase{L"$Root01.parent = $Lamp", L"$Lamp.children", L"#($Root01)"},
        SetCase{L"$Box01.layer = \"New\"", L"$Box01.layer", L"New"},
        SetCase{L"$Box01.layer = \"Lights\"", L"$Box01.layer", L"Lights"},
        SetCase{L"(LayerManager.getLayerFromName \"Props\").name = \"Set\"", L"$Box01.layer", L"Set"},
        SetCase{L"$Box01.material = undefined", L"$Box01.material", L"undefined"},
        SetCase{L"$Lamp.material = $Box01.material", L"$Lamp.material.name", L"Red"},
        SetCase{L"$Box01.isHidden = true", L"$Box01.isHidden", L"true"},
        SetCase{L"$Box01.isFrozen = true", L"$Box01.isFrozen", L"true"},
        SetCase{L"$Box01.wirecolor = color 10 20 30", L"$Box01.wirecolor", L"(color 10 20 30)"},
        SetCase{L"$Box01.objectOffsetPos = [1,2,3]", L"$Box01.objectOffsetPos", L"[1,2,3]"},
        SetCase{L"$Box01.skinPos = [4,5,6]", L"$Box01.skinPos", L"[4,5,6]"},
        SetCase{L"setTransformLockFlags $Box01 #(9, 1, 5)", L"getTransformLockFlags $Box01", L"#(1, 5, 9)"},
        SetCase{L"setTransformLockFlags $Box01 #all\nsetTransformLockFlags $Box01 #(2)",
                L"getTransformLockFlags $Box01", L"#(2)"},
        SetCase{L"setTransformLockFlags $Box01 #all\nsetTransformLockFlags $Box01 #none",
                L"getTransformLockFlags $Box01", L"#()"},
        SetCase{L"$Box01.width = 7", L"$Box01.width", L"7.0"},
        SetCase{L"$Box01.mapcoords = false", L"$Box01.baseObject.mapcoords", L"false"},
        SetCase{L"$Box01.modifiers[1].angle = 45", L"$Box01.modifiers[1].angle", L"45.0"},
        SetCase{L"$Box01.modifiers[1].name = \"Curl\"", L"$Box01.modifiers[1].name", L"Curl"},
        SetCase{L"$Box01.material.glossiness = 55", L"$Box01.material.glossiness", L"55.0"},
        SetCase{L"$Box01.material.name = \"Blue\"", L"$Box01.material.name", L"Blue"}),
    testsupport::CaseNamesBy([](const SetCase& c) { return testsupport::CaseName(c.assign); }));

// Values with no scene: point2, point3 and point4 literals, their arithmetic and components, and
// matrix3. Whole components print without a decimal inside brackets, yet a single component reads
// as a float, so .y gives 2.0. A point2 never equals a point3, even when z is 0.
INSTANTIATE_TEST_SUITE_P(
    PointsAndColours, SceneScriptShows,
    ::testing::Values(ShowCase{L"[1, 2.5, -3]", L"[1,2.5,-3]"}, ShowCase{L"[1,2,3] + [1,1,1]", L"[2,3,4]"},
                      ShowCase{L"[1,2,3] - [1,1,1]", L"[0,1,2]"}, ShowCase{L"2 * [1,2,3]", L"[2,4,6]"},
                      ShowCase{L"[2,4,6] / 2", L"[1,2,3]"}, ShowCase{L"-[1,0,0]", L"[-1,0,0]"},
                      ShowCase{L"([1,2,3]).y", L"2.0"}, ShowCase{L"[1,2,3] == point3 1 2 3", L"true"},
                      ShowCase{L"(color 1 2 3).b", L"3.0"}, ShowCase{L"#([1,2,3])", L"#([1,2,3])"},
                      ShowCase{L"#(10, 20)[2]", L"20"}, ShowCase{L"[1, 2.5]", L"[1,2.5]"},
                      ShowCase{L"([1,2]).y", L"2.0"}, ShowCase{L"[1,2] == point2 1 2", L"true"},
                      ShowCase{L"[1,2] == [1,2,0]", L"false"}, ShowCase{L"[1, -2, 3, 0.5]", L"[1,-2,3,0.5]"},
                      ShowCase{L"([1,2,3,4]).w", L"4.0"}, ShowCase{L"[1,2,3,4] == point4 1 2 3 4", L"true"},
                      ShowCase{L"[1,2,3,4] == [1,2,3,5]", L"false"},
                      ShowCase{L"matrix3 1", L"(matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0])"},
                      ShowCase{L"matrix3 0", L"(matrix3 [0,0,0] [0,0,0] [0,0,0] [0,0,0])"},
                      ShowCase{L"(matrix3 [1,0,0] [0,1,0] [0,0,1] [4,5,6]).row4", L"[4,5,6]"},
                      ShowCase{L"(matrix3 [1,0,0] [0,1,0] [0,0,1] [4,5,6]).translation", L"[4,5,6]"},
                      ShowCase{L"(matrix3 [0,1,0] [-1,0,0] [0,0,1] [0,0,0]).row2", L"[-1,0,0]"},
                      ShowCase{L"matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0] == matrix3 1", L"true"},
                      ShowCase{L"matrix3 0 == matrix3 1", L"false"},
                      ShowCase{L"[120, -40.5]", L"[120,-40.5]"}, ShowCase{L"[1,2] + [3,4]", L"[4,6]"},
                      ShowCase{L"[4,6] / 2", L"[2,3]"}, ShowCase{L"-[1,2]", L"[-1,-2]"}),
    testsupport::CaseNamesBy([](const ShowCase& c) { return testsupport::CaseName(c.expr); }));

// The dump taken before the save must equal the dump after loading into a reset scene. Two merges
// add the file's 3 nodes twice, giving 9 nodes and three Root01 copies, each with its own box. The
// root then has 6 children, three Root01 and three Lamp.
TEST_F(SceneScript, SaveOpenAndMergeRoundTrip) {
  BuildScene();
  WStr before = host::DumpScene();
  WStr path = FilePath("built.max");
  EXPECT_EQ(Show(L"saveMaxFile " + Quoted(path)), WStr(L"true"));
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(NodeCount(), 0);
  // After a reset only layer 0 is left.
  EXPECT_EQ(ip->GetLayerManager()->GetLayerCount(), 1);

  EXPECT_EQ(Show(L"loadMaxFile " + Quoted(path)), WStr(L"true"));
  EXPECT_EQ(host::DumpScene(), before);

  // Two merges: every node three times, side by side under the root.
  EXPECT_EQ(Show(L"mergeMaxFile " + Quoted(path)), WStr(L"true"));
  EXPECT_EQ(Show(L"mergeMaxFile " + Quoted(path) + L" #select"), WStr(L"true"));
  // 3 loaded plus 3 from each merge.
  EXPECT_EQ(NodeCount(), 9);
  EXPECT_EQ(Show(L"($Box01*).count"), WStr(L"3"));
  EXPECT_EQ(Show(L"for r in $Root01* collect r.children.count"), WStr(L"#(1, 1, 1)"));
  EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 6);
  EXPECT_EQ(ip->GetSelNodeCount(), 3);                   // #select: the last merge's nodes
  EXPECT_EQ(ip->GetLayerManager()->GetLayerCount(), 3);  // the file's layers are the scene's
}

TEST_F(SceneScript, ResetAsksUnlessNoPrompt) {
  BuildScene();
  // The queued IDNO answers the reset prompt. resetMaxFile then answers false and keeps all 3
  // nodes.
  host::QueueUIAnswer(IDNO);
  EXPECT_EQ(Show(L"resetMaxFile()"), WStr(L"false"));
  EXPECT_EQ(NodeCount(), 3);
  Run(L"resetMaxFile()");  // the default answer is yes
  EXPECT_EQ(NodeCount(), 0);
}

// A file function, a path it cannot use, and whether the test writes text that holds no scene at
// that path first.
struct BadFileCase {
  const wchar_t* function;
  const char* file;  // under the test's folder
  bool damaged;      // the file exists and holds no scene
};

class BadSceneFiles : public SceneScript, public ::testing::WithParamInterface<BadFileCase> {};

// Each call answers false as an ordinary value, not as a script error. It sets the host's last
// scene-file error and prints that error in the listener after the function's name. The scene dump
// is left as it was before the call.
TEST_P(BadSceneFiles, FailWithTheReasonAndLeaveTheSceneAsItWas) {
  const BadFileCase& c = GetParam();
  WStr path = FilePath(c.file);
  if (c.damaged) {
    std::ofstream out(path.ToUTF8(), std::ios::binary);
    out << "VTRSCENE but not really a scene file";
  }
  BuildScene();
  WStr before = host::DumpScene();
  host::ClearListener();
  auto o = Exec(WStr(c.function) + L" " + Quoted(path));
  ASSERT_TRUE(o.ok) << o.error.ToUTF8();
  EXPECT_EQ(o.result.type, TYPE_BOOL);
  EXPECT_EQ(o.result.i, FALSE);
  EXPECT_FALSE(host::LastSceneFileError().isNull());
  EXPECT_TRUE(ListenerHas((WStr(L"-- ") + c.function + L" failed: " + host::LastSceneFileError()).data()))
      << host::ListenerText().ToUTF8();
  EXPECT_EQ(host::DumpScene(), before);
}

// The save case names a folder that does not exist.
INSTANTIATE_TEST_SUITE_P(Files, BadSceneFiles,
                         ::testing::Values(BadFileCase{L"loadMaxFile", "missing.max", false},
                                           BadFileCase{L"mergeMaxFile", "missing.max", false},
                                           BadFileCase{L"loadMaxFile", "damaged.max", true},
                                           BadFileCase{L"mergeMaxFile", "damaged.max", true},
                                           BadFileCase{L"saveMaxFile", "no/such/folder/scene.max", false}),
                         testsupport::CaseNamesBy([](const BadFileCase& c) {
                           return testsupport::CaseName(c.function, c.file);
                         }));

// Script text that must fail, and a piece of the message it must give.
struct ErrorCase {
  const wchar_t* text;
  const wchar_t* message;
};

class SceneScriptErrors : public SceneScript, public ::testing::WithParamInterface<ErrorCase> {};

// Nothing may be built before the bad argument is found. In box layer:"Props" segs:3, the valid
// layer comes first, yet the layer count must still be 1 and there must be no node.
TEST_P(SceneScriptErrors, WrongArgumentsAreScriptErrorsAndBuildNothing) {
  auto o = Exec(GetParam().text);
  EXPECT_FALSE(o.ok) << WStr(GetParam().text).ToUTF8();
  EXPECT_NE(o.error.str().find(GetParam().message), std::wstring::npos) << o.error.ToUTF8();
  EXPECT_EQ(NodeCount(), 0) << WStr(GetParam().text).ToUTF8();
  EXPECT_EQ(ip->GetLayerManager()->GetLayerCount(), 1);
}

// [1] and [1, 2, 3, 4, 5] show that a bracket literal takes only 2 to 4 components. [1,2] +
// [1,2,3] shows that points of different sizes do not add.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SceneScriptErrors,
    ::testing::Values(
        ErrorCase{L"box length:\"long\"", L"-- Unable to convert: \"long\" to type: Float"},
        ErrorCase{L"box pos:5", L"Unable to convert: 5 to type: Point3"},
        ErrorCase{L"box pos:#(1,2,3)", L"to type: Point3"},
        ErrorCase{L"box parent:1", L"Unable to convert: 1 to type: node"},
        ErrorCase{L"box layer:3", L"Unable to convert: 3 to type: Layer"},
        ErrorCase{L"box layer:\"\"", L"a layer name cannot be empty"},
        ErrorCase{L"(LayerManager.getLayerFromName \"0\").name = \"Base\"", L"cannot rename layer \"0\""},
        ErrorCase{L"box material:(bend())", L"to type: Material"},
        ErrorCase{L"box name:#Box01", L"Unable to convert: #Box01 to type: String"},
        ErrorCase{L"box nosuch:1", L"-- Unknown property: \"nosuch\" in box"},
        ErrorCase{L"box mapcoords:1", L"to type: Boolean"},
        ErrorCase{L"box layer:\"Props\" segs:3", L"Unknown property: \"segs\""},
        ErrorCase{L"box 1", L"Argument count error: box wanted 0, got 1"},
        ErrorCase{L"dummy boxsize:3", L"to type: Point3"}, ErrorCase{L"bend angle:\"x\"", L"to type: Float"},
        ErrorCase{L"standardMaterial diffuse:5", L"to type: Color"},
        ErrorCase{L"addModifier 1 (bend())", L"to type: node"},
        ErrorCase{L"addModifier undefined (bend())", L"to type: node"},
        ErrorCase{L"delete 5", L"Unable to convert: 5 to type: node"},
        ErrorCase{L"setTransformLockFlags 1 #all", L"Unable to convert: 1 to type: node"},
        ErrorCase{L"getTransformLockFlags undefined", L"to type: node"},
        ErrorCase{L"delete #(undefined)", L"to type: node"},
        ErrorCase{L"saveMaxFile 3", L"Unable to convert: 3 to type: String"},
        ErrorCase{L"loadMaxFile()", L"Argument count error"},
        ErrorCase{L"mergeMaxFile \"x.max\" #deleteOldDups", L"does not offer #deleteOldDups"},
        ErrorCase{L"resetMaxFile #maybe", L"takes only #noPrompt"}, ErrorCase{L"getDir \"temp\"", L"to type: Name"},
        ErrorCase{L"getDir #nowhere", L"no folder"}, ErrorCase{L"color 1 2", L"Argument count error"},
        ErrorCase{L"[1]", L"-- Syntax error: at ], expected ,"}, ErrorCase{L"[1, 2, 3, 4, 5]", L"expected ]"},
        ErrorCase{L"[1, \"a\", 3]", L"to type: Float"}, ErrorCase{L"[1,2,3] + 1", L"No \"+\" function"},
        ErrorCase{L"[1,2] + [1,2,3]", L"No \"+\" function"}, ErrorCase{L"([1,2]).z", L"Unknown property: \"z\""}),
    testsupport::CaseNamesBy([](const ErrorCase& c) { return testsupport::CaseName(c.text); }));

// Box01 is Root01's child, so linking Root01 under it would make a loop. The link is refused and
// Root01 stays under the scene root.
TEST_F(SceneScript, LinkingANodeBelowItselfIsRefused) {
  BuildScene();
  auto o = Exec(L"$Root01.parent = $Box01");
  EXPECT_FALSE(o.ok);
  EXPECT_NE(o.error.str().find(L"cannot link $Root01 to itself or to a node below it"), std::wstring::npos)
      << o.error.ToUTF8();
  EXPECT_EQ(ip->GetINodeByName(L"Root01")->GetParentNode(), ip->GetRootNode());
}

// A variable and an array both keep a deleted node and show it as deleted. Reading through it,
// writing, deleting again or adding a modifier then fails as a script error.
TEST_F(SceneScript, ValuesOfDeletedNodesFailCleanly) {
  Run(L"b = box(); l = objects; delete b");
  EXPECT_EQ(Show(L"b"), WStr(L"<Deleted scene object>"));
  EXPECT_EQ(Show(L"l"), WStr(L"#(<Deleted scene object>)"));
  for (const wchar_t* text : {L"b.name", L"b.pos = [1,1,1]", L"delete b", L"addModifier b (bend())"}) {
    auto o = Exec(text);
    EXPECT_FALSE(o.ok) << WStr(text).ToUTF8();
  }
  EXPECT_NE(Exec(L"b.name").error.str().find(L"Attempt to access deleted scene object"), std::wstring::npos);

  // A reset or an open takes the scene's nodes away just the same.
  Run(L"c = box(); resetMaxFile #noPrompt");
  // c's node went with the reset, so reading its name fails just as for b.
  EXPECT_FALSE(Exec(L"c.name").ok);
}

// The value set by the script is what the C++ getter reads, and the value set from C++ is what the
// script reads. A reset does not turn the option back on.
TEST_F(SceneScript, TheScriptOptionIsTheLayerManagersOwn) {
  ILayerManager* lm = ip->GetLayerManager();
  EXPECT_TRUE(lm->GetDuplicateLayerWithoutSameHierarchyOnMerge());  // on after start-up
  Run(L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge false persist:false");
  EXPECT_FALSE(lm->GetDuplicateLayerWithoutSameHierarchyOnMerge());
  lm->SetDuplicateLayerWithoutSameHierarchyOnMerge(true);
  EXPECT_EQ(Show(L"LayerManager.getDuplicateLayerWithoutSameHierarchyOnMerge()"), WStr(L"true"));
  Run(L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge false; resetMaxFile #noPrompt");
  EXPECT_FALSE(lm->GetDuplicateLayerWithoutSameHierarchyOnMerge());  // a preference, not scene content
}

// Walls is made a child of House before the save, so in the file Walls sits under House. Each pass
// resets and creates a top-level Walls layer before merging. With the option off, the merged Wall
// joins that Walls. With it on, the differing hierarchy gives a new layer, Walls001.
TEST_F(SceneScript, MergeReadsTheOptionTheScriptSet) {
  Run(L"h = dummy name:\"House\" layer:\"House\"\n"
      L"w = box name:\"Wall\" layer:\"Walls\"\n");
  ip->GetLayerManager()->GetLayer(WStr(L"Walls"))->SetParentLayer(ip->GetLayerManager()->GetLayer(WStr(L"House")));
  WStr path = FilePath("walls.max");
  Run(L"saveMaxFile " + Quoted(path));
  for (bool option : {false, true}) {
    Run(L"resetMaxFile #noPrompt; box layer:\"Walls\"");
    Run(WStr(L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge ") + (option ? L"true" : L"false") +
        L"; mergeMaxFile " + Quoted(path));
    EXPECT_EQ(Show(L"$Wall.layer"), WStr(option ? L"Walls001" : L"Walls")) << option;
  }
}

// ---- selection ----

// Counts the selection-changed batches the scene event manager delivers.
class SelectionEvents : public INodeEventCallback {
 public:
  // Registers on construction and unregisters on destruction, so an instance counts only while it
  // is in scope. Each SelectionChanged call counts as one batch, whatever nodes it carries.
  SelectionEvents() { key_ = GetISceneEventManager()->RegisterCallback(this); }
  ~SelectionEvents() override { GetISceneEventManager()->UnRegisterCallback(key_); }
  void SelectionChanged(NodeKeyTab&) override { ++count; }
  int count = 0;

 private:
  CallbackKey key_ = 0;
};

// The host's selection in the order GetSelNode gives it.
std::vector<INode*> SelectedNodes() {
  std::vector<INode*> nodes;
  for (int i = 0; i < GetCOREInterface()->GetSelNodeCount(); ++i) nodes.push_back(GetCOREInterface()->GetSelNode(i));
  return nodes;
}

// select keeps the order of its array, C before A, and selection[1] is the first in that order. A
// selection made from C++ is what scripts read. select $A replaces the selection rather than
// adding to it.
TEST_F(SceneScript, SelectionAnswersTheSelectedNodesInSelectionOrder) {
  Run(L"a = box name:\"A\"; b = box name:\"B\"; c = box name:\"C\"");
  EXPECT_EQ(Show(L"selection.count"), WStr(L"0"));
  Run(L"select #($C, $A)");
  EXPECT_EQ(SelectedNodes(), (std::vector<INode*>{ip->GetINodeByName(L"C"), ip->GetINodeByName(L"A")}));
  EXPECT_EQ(Show(L"selection.count"), WStr(L"2"));
  EXPECT_EQ(Show(L"selection[1].name + selection[2].name"), WStr(L"CA"));
  ip->SelectNode(ip->GetINodeByName(L"B"));  // the host's own selection, seen by scripts
  EXPECT_EQ(Show(L"selection[1].name"), WStr(L"B"));
  Run(L"select $A");
  EXPECT_EQ(SelectedNodes(), std::vector<INode*>{ip->GetINodeByName(L"A")});
  Run(L"select #()");
  EXPECT_TRUE(SelectedNodes().empty());
}

struct ReselectCase {
  const char* name;
  const wchar_t* script;
  const wchar_t* selectedBefore;  // the nodes selected first, as the items of a script array
};
// Prints the case name in gtest messages instead of the struct's raw bytes.
void PrintTo(const ReselectCase& c, std::ostream* os) { *os << c.name; }

class ReselectTest : public SceneScript, public ::testing::WithParamInterface<ReselectCase> {};

// Pending events are delivered before the counter is made, so it starts at zero. The buffer is
// cleared so that any entry the script made would show. Every reselect, with undo on or off, by
// selection or by name, and even of an empty selection, gives one batch at the next delivery, the
// same selection and no undo entry.
TEST_P(ReselectTest, EverySelectFiresSelectionChangedAndKeepsTheSelection) {
  const ReselectCase& c = GetParam();
  Run(L"box name:\"A\"; box name:\"B\"");
  Run(WStr(L"select #(") + c.selectedBefore + L")");
  std::vector<INode*> before = SelectedNodes();
  host::DeliverPendingNodeEvents();
  SelectionEvents events;
  theHold.ClearBuffer();

  Run(c.script);
  EXPECT_EQ(events.count, 0);  // only at the delivery point
  host::DeliverPendingNodeEvents();
  EXPECT_EQ(events.count, 1);
  EXPECT_EQ(SelectedNodes(), before);
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

// ReselectEmptySelection passes no items, so the setup runs select #() and the reselect starts
// from nothing.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ReselectTest,
    ::testing::Values(ReselectCase{"ReselectOneNode", L"select selection", L"$A"},
                      ReselectCase{"ReselectTwoNodes", L"select selection", L"$B, $A"},
                      ReselectCase{"ReselectWithUndoOff", L"undo off select selection", L"$A"},
                      ReselectCase{"ReselectWithUndoOn", L"undo on select selection", L"$A"},
                      ReselectCase{"ReselectEmptySelection", L"undo off select selection", L""},
                      ReselectCase{"SelectTheSelectedNodeByName", L"select $A", L"$A"}),
    [](const ::testing::TestParamInfo<ReselectCase>& info) { return std::string(info.param.name); });

// Pending events are delivered before counting begins. Each array with a bad item fails as a
// whole, so $A is not selected alongside B. With no change made, the delivery at the end gives no
// batch.
TEST_F(SceneScript, WrongSelectArgumentLeavesTheSelectionAsItWas) {
  Run(L"box name:\"A\"; box name:\"B\"; select $B");
  host::DeliverPendingNodeEvents();
  SelectionEvents events;
  for (const wchar_t* text : {L"select #($A, 3)", L"select 3", L"select undefined", L"select #($A, undefined)"}) {
    auto o = Exec(text);
    EXPECT_FALSE(o.ok) << WStr(text).ToUTF8();
    EXPECT_EQ(SelectedNodes(), std::vector<INode*>{ip->GetINodeByName(L"B")}) << WStr(text).ToUTF8();
  }
  host::DeliverPendingNodeEvents();
  EXPECT_EQ(events.count, 0);
}

}  // namespace

namespace {

// Pointing a camera at a target from a script and taking it back: undo
// and redo put the look-at pairing back with the controller, so deleting
// the camera afterwards takes along only the target it is paired with.
struct TargetUndoCase {
  // Test name printed for the case.
  const char* name;
  const wchar_t* setup;   // before the undoable edit
  const wchar_t* edit;    // run inside undo on
  const wchar_t* before;  // "camera>target" pairs expected after the undo, ';'-separated
  const wchar_t* after;   // the same after the redo
};
void PrintTo(const TargetUndoCase& c, std::ostream* os) { *os << c.name; }

class TargetUndoTest : public SceneScript, public ::testing::WithParamInterface<TargetUndoCase> {
 protected:
  // The pairs of the scene's nodes named in pairs, as "camera>target;...".
  WStr Pairs(const WStr& names) {
    // Splits names at each ';', looks up each node and writes name>target. A missing node or a
    // node with no target gives name>-. (one-sided) is added when the target's look-at node is not
    // this node. For example, "A;B" with only B aimed at T gives A>-;B>T.
    WStr text;
    std::wstring all = names.data();
    size_t at = 0;
    while (at < all.size()) {
      // With no further ';', the rest of the text is the last name.
      size_t end = all.find(L';', at);
      if (end == std::wstring::npos) end = all.size();
      std::wstring name = all.substr(at, end - at);
      INode* node = ip->GetINodeByName(name.c_str());
      INode* target = node ? node->GetTarget() : nullptr;
      if (!text.isNull()) text += L";";
      text += WStr(name.c_str()) + L">" + (target ? WStr(target->GetName()) : WStr(L"-"));
      if (target && target->GetLookatNode() != node) text += L"(one-sided)";
      at = end + 1;
    }
    return text;
  }
};

// The edit is undone, redone and undone again. The final delete of B therefore runs in the state
// the undo left, and T must go only when c.before pairs B with T.
TEST_P(TargetUndoTest, UndoAndRedoPutThePairingBack) {
  const TargetUndoCase& c = GetParam();
  Run(c.setup);
  theHold.ClearBuffer();
  Run(WStr(L"undo on (") + c.edit + L")");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Pairs(L"A;B"), WStr(c.before));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Pairs(L"A;B"), WStr(c.after));
  ASSERT_TRUE(theHold.Undo());
  // Deleting a camera takes along only the target it is paired with.
  const bool pairedWithB = std::wstring(c.before).find(L"B>T") != std::wstring::npos;
  Run(L"delete $B");
  // T gone exactly when it was B's target after the undo.
  EXPECT_EQ(ip->GetINodeByName(L"T") == nullptr, pairedWithB);
}

// In TakeAnotherCamerasTarget the redo moves T from A to B, so A shows - and T is not left
// pointing back at A. In FreeTheCamera, clearing B's target leaves A's pairing with U as it was.
INSTANTIATE_TEST_SUITE_P(
    Scripts, TargetUndoTest,
    ::testing::Values(
        TargetUndoCase{"PairAFreeCamera",
                       L"a = freeCamera name:\"A\"; b = freeCamera name:\"B\"; t = targetObject name:\"T\"",
                       L"b.target = t", L"A>-;B>-", L"A>-;B>T"},
        TargetUndoCase{"TakeAnotherCamerasTarget",
                       L"a = freeCamera name:\"A\"; b = freeCamera name:\"B\"; t = targetObject name:\"T\"\n"
                       L"a.target = t",
                       L"b.target = t", L"A>T;B>-", L"A>-;B>T"},
        TargetUndoCase{"FreeTheCamera",
                       L"a = freeCamera name:\"A\"; b = freeCamera name:\"B\"; t = targetObject name:\"T\"\n"
                       L"b.target = t; a.target = targetObject name:\"U\"",
                       L"b.target = undefined", L"A>U;B>T", L"A>U;B>-"}),
    [](const ::testing::TestParamInfo<TargetUndoCase>& info) { return std::string(info.param.name); });

}  // namespace

// replaceInstances gives the users of the old object another sub-anim: a
// node that now holds the new object tells its dependents that its
// structure changed, then that it changed, and so again when the swap is
// undone (it holds the old object again) and redone.
TEST_F(SceneScript, ReplaceInstancesTellsTheNodesThatNowHoldTheObject) {
  Run(L"box name:\"A\" height:10\nbox name:\"B\" height:20");
  objtest::MessageListener listener;
  listener.Watch(ip->GetINodeByName(L"A"));
  const std::vector<RefMessage> told{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE};

  Run(L"undo on (replaceInstances $A.baseObject $B.baseObject)");
  EXPECT_EQ(Show(L"$A.height"), WStr(L"20.0"));
  EXPECT_EQ(listener.Messages(), told);
  // The messages are sent from A itself, not passed on from either box object.
  for (const auto& heard : listener.heard) EXPECT_EQ(heard.from, ip->GetINodeByName(L"A"));

  listener.Clear();
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"$A.height"), WStr(L"10.0"));
  EXPECT_EQ(listener.Messages(), told);

  listener.Clear();
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"$A.height"), WStr(L"20.0"));
  EXPECT_EQ(listener.Messages(), told);

  // A node standing on the object through its stack tells it too; a node
  // whose pipeline did not hold the object tells nothing.
  Run(L"c = box name:\"C\" height:30\naddModifier c (bend angle:5)");
  objtest::MessageListener bent;
  bent.Watch(ip->GetINodeByName(L"C"));
  listener.Clear();
  // This swap runs without undo on. The notice to C does not depend on an undo entry being made.
  Run(L"replaceInstances $C.baseObject (box height:40).baseObject");
  EXPECT_EQ(Show(L"$C.height"), WStr(L"40.0"));
  EXPECT_EQ(bent.Messages(), told);
  // The listener still watches A, whose pipeline holds B's object, not C's, so it hears nothing
  // from C's swap.
  EXPECT_TRUE(listener.heard.empty());
}

// A modifier swapped for another changes the pipeline of every node whose
// stack applies it: those nodes tell their new structure (and again on undo
// and redo), a node with its own stack of other modifiers tells nothing.
TEST_F(SceneScript, ReplaceInstancesOfAModifierTellsTheNodesApplyingIt) {
  // Each box gets its own bend. Only A's bend is swapped, so C, with a different bend instance,
  // must hear nothing through the swap, its undo or its redo.
  Run(L"a = box name:\"A\" height:10\naddModifier a (bend angle:5)\nc = box name:\"C\" height:30\n"
      L"addModifier c (bend angle:7)");
  objtest::MessageListener applying;
  applying.Watch(ip->GetINodeByName(L"A"));
  objtest::MessageListener other;
  other.Watch(ip->GetINodeByName(L"C"));
  const std::vector<RefMessage> told{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE};

  Run(L"undo on (replaceInstances $A.modifiers[1] (bend angle:45))");
  EXPECT_EQ(Show(L"$A.modifiers[1].angle"), WStr(L"45.0"));
  EXPECT_EQ(applying.Messages(), told);

  applying.Clear();
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"$A.modifiers[1].angle"), WStr(L"5.0"));
  EXPECT_EQ(applying.Messages(), told);

  applying.Clear();
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(applying.Messages(), told);
  EXPECT_TRUE(other.heard.empty());
}

namespace {

// What one swap takes out of the scene: the object in old, held by A and
// B, given up for the one new holds.
struct SwappedOutCase {
  // Test name printed for the case.
  const char* name;
  const wchar_t* setup;  // old and new, A and B holding old
  const wchar_t* held;   // what A holds, as a value to compare with old and new
};

void PrintTo(const SwappedOutCase& c, std::ostream* os) { *os << c.name; }

class SwappedOutTest : public SceneScript, public ::testing::WithParamInterface<SwappedOutCase> {
 protected:
  // Runs an if chain comparing held with the script globals old and new, giving "old", "new" or
  // "other". GetParam can be called here because WithParamInterface offers it as a static member.
  static std::string Held() {
    return Show(WStr(L"if ") + GetParam().held + L" == old then \"old\" else if " + GetParam().held +
                L" == new then \"new\" else \"other\"")
        .ToUTF8();
  }
};

// A swap lets go of the old object as an assignment to its slots would:
// held by nothing any more, it is deleted, not left in memory where no
// one reaches it until the host quits (a reset does not find it either).
// Under undo the entry keeps it: undo puts it back, redo deletes it again.
TEST_P(SwappedOutTest, TheOldObjectGoesWithItsLastHolder) {
  // The count of animatables before the first setup is the baseline. Setup runs twice, once
  // without undo and once with it, and each half ends with a reset. After each reset the count
  // must be back at the baseline, so nothing the half built is left over.
  const int before = Animatable::NumAnimatables();
  Run(GetParam().setup);
  Run(L"replaceInstances old new");
  EXPECT_EQ(Held(), "new");
  EXPECT_EQ(Show(L"old").ToUTF8(), "<Deleted scene object>");
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Animatable::NumAnimatables(), before);

  Run(GetParam().setup);
  Run(L"undo on (replaceInstances old new)");
  EXPECT_EQ(Show(L"old").ToUTF8(), "<Deleted scene object>");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Held(), "old");
  // B still resolves by name after the undo, so the old object is back in both of its holders.
  EXPECT_EQ(Show(L"$B.name").ToUTF8(), "B");
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Held(), "new");
  EXPECT_EQ(Show(L"old").ToUTF8(), "<Deleted scene object>");
  Run(L"resetMaxFile #noPrompt");
  EXPECT_EQ(Animatable::NumAnimatables(), before);
}

// In each case A and B share one object: an instance's base object, one bend added to both, one
// material on both, or A's controller given to B.
INSTANTIATE_TEST_SUITE_P(
    Slots, SwappedOutTest,
    ::testing::Values(SwappedOutCase{"BaseObject",
                                     L"a = box name:\"A\"\nb = instance a\nb.name = \"B\"\nold = a.baseObject\n"
                                     L"new = (box name:\"N\").baseObject",
                                     L"$A.baseObject"},
                      SwappedOutCase{"Modifier",
                                     L"a = box name:\"A\"\nb = box name:\"B\"\nold = bend angle:5\naddModifier a old\n"
                                     L"addModifier b old\nnew = bend angle:45",
                                     L"$A.modifiers[1]"},
                      SwappedOutCase{"Material",
                                     L"old = standardMaterial name:\"Old\"\na = box name:\"A\" material:old\n"
                                     L"b = box name:\"B\" material:old\nnew = standardMaterial name:\"New\"",
                                     L"$A.material"},
                      SwappedOutCase{"TransformController",
                                     L"a = box name:\"A\"\nb = box name:\"B\"\nold = a.controller\nb.controller = old\n"
                                     L"new = lookat()",
                                     L"$A.controller"}),
    testsupport::CaseNames());

// The material and controller structure events of the scene, by node.
class SlotEvents : public INodeEventCallback {
 public:
  // Every material-structure or controller-structure batch is recorded as one kind-and-handle pair
  // per node in the batch.
  SlotEvents() { key_ = GetISceneEventManager()->RegisterCallback(this, FALSE, 0, TRUE); }
  ~SlotEvents() override { GetISceneEventManager()->UnRegisterCallback(key_); }
  void MaterialStructured(NodeKeyTab& nodes) override { Note(L"material", nodes); }
  void ControllerStructured(NodeKeyTab& nodes) override { Note(L"controller", nodes); }
  // The events of node since the last call, in delivery order.
  std::vector<WStr> Take(INode* node) {
    // Delivers pending events first, so events raised by the step just run are included.
    host::DeliverPendingNodeEvents();
    std::vector<WStr> kinds;
    // Events are matched by the node's anim handle, the key the batches carry.
    const AnimHandle key = Animatable::GetHandleByAnim(node);
    for (const auto& [kind, handle] : heard_)
      if (handle == key) kinds.push_back(kind);
    // Only this node's events are dropped. Other nodes' events stay for a later Take.
    std::erase_if(heard_, [key](const auto& event) { return event.second == key; });
    return kinds;
  }

 private:
  // A batch of three nodes adds three entries of the same kind.
  void Note(const wchar_t* kind, NodeKeyTab& nodes) {
    for (int i = 0; i < nodes.Count(); ++i) heard_.emplace_back(WStr(kind), nodes[i]);
  }
  std::vector<std::pair<WStr, AnimHandle>> heard_;
  CallbackKey key_ = 0;
};

// A node's slot given new content by an assignment, and the same slot
// given it by a swap of the instance it held.
struct SlotSwapCase {
  const char* name;
  const wchar_t* setup;   // nodes A and B, alike; C holds what B holds
  const wchar_t* assign;  // the ordinary assignment to A's slot
  const wchar_t* swap;    // the swap of what B's slot holds
  // Messages a node hears when its slot gets new content, in order.
  std::vector<RefMessage> told;
  // Scene events that node gets for it, in order.
  std::vector<WStr> events;
};

void PrintTo(const SlotSwapCase& c, std::ostream* os) { *os << c.name; }

class SlotSwapTest : public SceneScript, public ::testing::WithParamInterface<SlotSwapCase> {
 protected:
  // What node heard and the events it got while step ran.
  struct Told {
    // Compared whole through the defaulted ==, so both order and count matter for messages and
    // events.
    std::vector<RefMessage> messages;
    std::vector<WStr> events;
    bool operator==(const Told&) const = default;
  };
  // Takes and throws away the node's earlier events before step runs, and collects after it. Only
  // what step caused is compared.
  static Told Watch(INode* node, SlotEvents& events, const std::function<void()>& step) {
    objtest::MessageListener listener;
    listener.Watch(node);
    events.Take(node);
    step();
    return {listener.Messages(), events.Take(node)};
  }
};

// A swap tells each node whose slot held the old instance what an
// assignment to the slot tells, the same on undo and on redo (the slot's
// own reference record tells nothing then); a node that did not hold it
// tells nothing.
TEST_P(SlotSwapTest, ASwapTellsWhatAnAssignmentTells) {
  // A's assignment and B's swap must tell the same Told. The undo and redo of each tell A or B
  // nothing. C shares B's instance, so it hears the same messages and events as B. D holds nothing
  // shared and hears nothing.
  const SlotSwapCase& c = GetParam();
  Run(c.setup);
  Run(L"d = box name:\"D\"");
  INode* a = ip->GetINodeByName(L"A");
  INode* b = ip->GetINodeByName(L"B");
  INode* shared = ip->GetINodeByName(L"C");
  INode* other = ip->GetINodeByName(L"D");
  SlotEvents events;
  const Told expected{c.told, c.events};
  // An empty Told: no message and no event.
  const Told silent{};
  theHold.ClearBuffer();

  EXPECT_EQ(Watch(a, events, [&] { Run(WStr(L"undo on (") + c.assign + L")"); }), expected);
  EXPECT_EQ(Watch(a, events, [] { ASSERT_TRUE(theHold.Undo()); }), silent);
  EXPECT_EQ(Watch(a, events, [] { ASSERT_TRUE(theHold.Redo()); }), silent);

  objtest::MessageListener untouched;
  untouched.Watch(other);
  objtest::MessageListener alongside;
  alongside.Watch(shared);
  EXPECT_EQ(Watch(b, events, [&] { Run(WStr(L"undo on (") + c.swap + L")"); }), expected);
  EXPECT_EQ(alongside.Messages(), c.told);
  EXPECT_EQ(events.Take(shared), c.events);
  EXPECT_EQ(Watch(b, events, [] { ASSERT_TRUE(theHold.Undo()); }), silent);
  EXPECT_EQ(Watch(b, events, [] { ASSERT_TRUE(theHold.Redo()); }), silent);
  EXPECT_TRUE(untouched.heard.empty());
  EXPECT_TRUE(events.Take(other).empty());
}

// Material: one material-changed message and one material event per node. Controller: a
// control-reference change, then a structure change, and one controller event.
INSTANTIATE_TEST_SUITE_P(
    Slots, SlotSwapTest,
    ::testing::Values(
        SlotSwapCase{"Material",
                     L"old = standardMaterial name:\"Old\"\na = box name:\"A\" material:old\n"
                     L"b = box name:\"B\" material:old\nc = box name:\"C\" material:old",
                     L"$A.material = standardMaterial name:\"New\"",
                     L"replaceInstances $B.material (standardMaterial name:\"New\")",
                     {REFMSG_NODE_MATERIAL_CHANGED},
                     {WStr(L"material")}},
        SlotSwapCase{"TransformController",
                     L"a = box name:\"A\"\nb = box name:\"B\"\nc = box name:\"C\"\nc.controller = b.controller",
                     L"$A.controller = lookat()", L"replaceInstances $B.controller (lookat())",
                     {REFMSG_CONTROLREF_CHANGE, REFMSG_SUBANIM_STRUCTURE_CHANGED},
                     {WStr(L"controller")}}),
    testsupport::CaseNames());

}  // namespace
