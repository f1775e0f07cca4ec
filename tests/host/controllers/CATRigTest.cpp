// The host's CAT rig as a user scripts it: layers in both spellings of
// their types, the walk cycle's preset, undo of layer edits, and a save and
// open that keeps the rig's layers, walk cycle, limbs' helpers and pose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../objects/MessageListener.h"
#include "CATAnimLayer.h"
#include "CATLimbControl.h"
#include "CATMotionBranch.h"
#include "CATMotionPreset.h"
#include "DependentIterator.h"
#include "Hold.h"
#include "Interface.h"
#include "ParamBlock2.h"
#include "ScriptFixture.h"

namespace {

class CATRigTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // Adding the process id keeps concurrent test processes out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("vt_catrig_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Every test works on this rig named Bob, made before the test body runs.
    Run(L"catRig name:\"Bob\"\n");
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing, so teardown
    // cannot end in an exception.
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

// Maps a layer type as the script passes it (given) to the text the layer reports (reads).
struct TypeCase {
  const wchar_t* given;
  const wchar_t* reads;
};

TEST_F(CATRigTest, LayerTypesAreTakenInBothSpellingsAndReadWithSpaces) {
  const TypeCase cases[] = {{L"#Absolute", L"Absolute"},
                            {L"#RelativeLocal", L"Relative Local"},
                            {L"\"Relative Local\"", L"Relative Local"},
                            {L"#RelativeWorld", L"Relative World"},
                            {L"\"Relative World\"", L"Relative World"},
                            {L"#CATMotion", L"CATMotion"}};
  // Layers are numbered from 1 and each add appends one, so ++i addresses the layer just added by
  // this case.
  int i = 0;
  for (const TypeCase& c : cases) {
    Run(WStr(L"catAddLayer $Bob \"L\" ") + c.given + L"\n");
    EXPECT_EQ(Show(WStr(L"catGetLayer $Bob ") + WStr(std::to_wstring(++i).c_str()) + L" #type"), WStr(c.reads))
        << WStr(c.given).ToUTF8();
  }
  // An unknown type is rejected without adding a layer, so the count stays at the six from the
  // cases above.
  EXPECT_FALSE(scripttest::Exec(L"catAddLayer $Bob \"L\" #Sideways").ok);
  EXPECT_EQ(Show(L"catLayerCount $Bob"), WStr(L"6"));
}

TEST_F(CATRigTest, LayerEditsUndoAndRedo) {
  theHold.Begin();
  // All three edits fall inside one hold, so the single undo below takes back the whole group at
  // once.
  Run(L"catAddLayer $Bob \"Walk\" #CATMotion\ncatSetLayer $Bob 1 #weight 0.25\ncatAddSubLayer $Bob 1\n");
  theHold.Accept(L"Layer");
  // One catAddSubLayer call takes the count to 2.
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #subLayers"), WStr(L"2"));
  ASSERT_TRUE(theHold.Undo());
  // Undo leaves no layers, so the added layer's weight and sub-layer go with it.
  EXPECT_EQ(Show(L"catLayerCount $Bob"), WStr(L"0"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"catLayerCount $Bob"), WStr(L"1"));
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #weight"), WStr(L"0.25"));
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #subLayers"), WStr(L"2"));
  // A layer renamed in the rig's layer list.
  theHold.Begin();
  Run(L"catSetLayer $Bob 1 #name \"Stroll\"\n");
  theHold.Accept(L"Rename");
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #name"), WStr(L"Stroll"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #name"), WStr(L"Walk"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #name"), WStr(L"Stroll"));
  // A number is not accepted as a layer name.
  EXPECT_FALSE(scripttest::Exec(L"catSetLayer $Bob 1 #name 3").ok);
}

// An IK target keeps one transform per layer of its rig, whether the layer
// came before or after the target: a removed layer's transform goes with
// it, and an undo brings it back in its place.
TEST_F(CATRigTest, IKTargetKeepsOneTransformPerLayerAsLayersComeAndGo) {
  // Path to the IK target's per-layer transforms, addressed as Layer_1, Layer_2 and so on.
  const WStr layers = L"$LLeg_IKTarget.controller.LayerTrans";
  // Base is added before the target and Lean after it. Replacing Lean's position with a list makes
  // it distinguishable from Base's default Position XYZ.
  Run(L"catAddLayer $Bob \"Base\" #Absolute\ncatCreateIKTarget $Bob \"LLeg\"\n"
      L"catAddLayer $Bob \"Lean\" #RelativeLocal\n" +
      layers + L".Layer_2.position = position_list()\n");
  EXPECT_EQ(Show(layers + L".Layer_2.position"), WStr(L"<Position List>"));
  theHold.Begin();
  Run(L"catRemoveLayer $Bob 1\n");
  theHold.Accept(L"Remove layer");
  // Removing layer 1 moves Lean's transform down to Layer_1, and no Layer_2 is left.
  EXPECT_EQ(Show(layers + L".Layer_1.position"), WStr(L"<Position List>"));
  EXPECT_FALSE(scripttest::Exec(layers + L".Layer_2").ok);
  ASSERT_TRUE(theHold.Undo());
  // Undo puts Base's default transform back at Layer_1, with Lean's list behind it at Layer_2.
  EXPECT_EQ(Show(layers + L".Layer_1.position"), WStr(L"<Position XYZ>"));
  EXPECT_EQ(Show(layers + L".Layer_2.position"), WStr(L"<Position List>"));
  ASSERT_TRUE(theHold.Redo());
  // Redo removes Base's transform again, the same as the first removal.
  EXPECT_EQ(Show(layers + L".Layer_1.position"), WStr(L"<Position List>"));
  EXPECT_FALSE(scripttest::Exec(layers + L".Layer_2").ok);
}

TEST_F(CATRigTest, PresetSetsTheWeldedFlagsOfTheBranchesItNames) {
  Run(L"catAddLayer $Bob \"Walk\" #CATMotion\n");
  auto* tree = CATMotionBranch::MakeLayerTree();
  // Nested Branch blocks name levels from the tree root, and Value sets a flag at the level that
  // holds it. Here the text clears WeldedLeaves on Toe1 and on Lift only.
  const std::wstring text =
      L"Branch \"Legs\" { Branch \"Motion\" { Branch \"Toes\" { Branch \"Toe1\" { Value \"WeldedLeaves\" 0 } } } } "
      L"Branch \"Pelvis\" { Branch \"Motion\" { Branch \"Lift\" { Value \"WeldedLeaves\" 0 } } } ";
  ASSERT_TRUE(host::ApplyCATMotionPreset(tree, text));
  // Walks the named path one child at a time. It returns the level's welded flag, or -1 if any
  // step is missing.
  auto welded = [&](std::initializer_list<const wchar_t*> path) {
    CATMotionBranch* level = tree;
    for (const wchar_t* name : path) level = level ? level->FindChild(name) : nullptr;
    return level ? level->GetParamBlock(0)->GetInt(catmotion_welded) : -1;
  };
  EXPECT_EQ(welded({L"Legs", L"Motion", L"Toes", L"Toe1"}), 0);
  // Toe2 is not named in the text, so it keeps 1.
  EXPECT_EQ(welded({L"Legs", L"Motion", L"Toes", L"Toe2"}), 1);
  EXPECT_EQ(welded({L"Pelvis", L"Motion", L"Lift"}), 0);
  // A text that names a missing level or does not parse changes nothing.
  EXPECT_FALSE(host::ApplyCATMotionPreset(tree, L"Branch \"Legs\" { Value \"WeldedLeaves\" 1 } Branch \"Arms\" { } "));
  EXPECT_FALSE(host::ApplyCATMotionPreset(tree, L"Branch \"Legs\" { Value \"WeldedLeaves\" 1 "));
  // Legs still reads 1 after both rejected texts.
  EXPECT_EQ(tree->FindChild(L"Legs")->GetParamBlock(0)->GetInt(catmotion_welded), 1);
  tree->MaybeAutoDelete();
}

TEST_F(CATRigTest, SavedRigOpensWithItsLayersHelpersAndPose) {
  // The file lives in the per-test folder that TearDown removes.
  const WStr file = WStr::FromUTF8((dir_ / "bob.max").string());
  // One script builds the rig, saves it, resets the scene and loads the file, so every check below
  // reads back the loaded copy.
  Run(WStr(L"catAddLayer $Bob \"Walk\" #CATMotion\n") +
      L"catSetLayer $Bob 1 #walkMode 2\ncatSetLayer $Bob 1 #stepMasks true\ncatAddSubLayer $Bob 1\n"
      L"catSetWelded $Bob 1 #(\"Legs\",\"Motion\",\"Lift\") 0\n"
      L"catAddLayer $Bob \"Lean\" #RelativeWorld\ncatSetLayer $Bob 2 #colour [0,1,0]\n"
      L"catSetLayer $Bob 2 #name \"Tilt\"\n"
      L"catSetRig $Bob #CATUnits 1.5\ncatSetRig $Bob #lengthAxis \"X\"\n"
      L"catCreateIKTarget $Bob \"LLeg\"\ncatPoseBone $BobRArm2 [3,4,5]\n"
      L"saveMaxFile \"" +
      file + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + file + L"\"\n");
  EXPECT_EQ(Show(L"catLayerCount $Bob"), WStr(L"2"));
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #type"), WStr(L"CATMotion"));
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #walkMode"), WStr(L"2"));
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #stepMasks"), WStr(L"true"));
  EXPECT_EQ(Show(L"catGetLayer $Bob 1 #subLayers"), WStr(L"2"));
  EXPECT_EQ(Show(L"catGetWelded $Bob 1 #(\"Legs\",\"Motion\",\"Lift\")"), WStr(L"0"));
  EXPECT_EQ(Show(L"catGetLayer $Bob 2 #type"), WStr(L"Relative World"));
  EXPECT_EQ(Show(L"catGetLayer $Bob 2 #name"), WStr(L"Tilt"));
  // The colour [0,1,0] reads back with green 1.0.
  EXPECT_EQ(Show(L"(catGetLayer $Bob 2 #colour).g"), WStr(L"1.0"));
  EXPECT_EQ(Show(L"catGetRig $Bob #CATUnits"), WStr(L"1.5"));
  EXPECT_EQ(Show(L"catGetRig $Bob #lengthAxis"), WStr(L"X"));
  // Creating the target after the load yields a node with the saved target's name.
  EXPECT_EQ(Show(L"(catCreateIKTarget $Bob \"LLeg\").name"), WStr(L"LLeg_IKTarget"));
  // The y of the pose [3,4,5] is 4.0.
  EXPECT_EQ(Show(L"(catBonePos $BobRArm2).y"), WStr(L"4.0"));
  EXPECT_EQ(Show(L"(catFindPart $Bob \"Ribcage\").name"), WStr(L"BobRibcage"));
  EXPECT_EQ(Show(L"(catRigNodes $Bob).count"), WStr(L"13"));
}

struct LimbNodeCase {
  const wchar_t* create;  // makes the helper node and answers it
  const wchar_t* name;    // the node's name
  bool ikTarget;          // the IK target, else the up node
};

// The limb whose block holds node.
CATLimbControl* LimbOf(INode* node) {
  DependentIterator it(node);
  for (ReferenceMaker* dep = it.Next(); dep; dep = it.Next())
    if (auto* block = dynamic_cast<IParamBlock2*>(dep))
      if (auto* limb = dynamic_cast<CATLimbControl*>(block->GetOwner())) return limb;
  return nullptr;
}

// A user deletes the IK target or up node a limb made: the limb lets go of
// it and tells its dependents, so that what follows the limb sees it gone;
// undo and redo of the deletion keep the limb in step.
TEST_F(CATRigTest, LimbAnnouncesTheDeletionOfItsHelperNode) {
  const LimbNodeCase cases[] = {{L"catCreateIKTarget $Bob \"LLeg\"", L"LLeg_IKTarget", true},
                                {L"catCreateUpNode $Bob \"RArm\"", L"RArm_UpNode", false}};
  for (const LimbNodeCase& c : cases) {
    // Failures in this loop are labelled with the helper's name.
    SCOPED_TRACE(WStr(c.name).ToUTF8());
    Run(c.create);
    INode* node = GetCOREInterface()->GetINodeByName(c.name);
    ASSERT_NE(node, nullptr);
    CATLimbControl* limb = LimbOf(node);
    ASSERT_NE(limb, nullptr);
    // Reads the limb's current pointer on each call, rather than caching it once.
    auto held = [&] { return c.ikTarget ? limb->GetIKTarget() : limb->GetUpNode(); };
    objtest::MessageListener listener(1, true);
    listener.Watch(limb);
    // Starting from the node means that a missing change message also fails the null check below.
    INode* seen = node;
    listener.onHeard = [&](const objtest::MessageListener::Heard& h) {
      // Captures what the limb holds when it announces, proving it had let go before sending the
      // change.
      if (h.msg == REFMSG_CHANGE) seen = held();
    };
    // Empties the undo buffer, so the entry that the action and the redo below act on comes from
    // this deletion.
    theHold.ClearBuffer();
    Run(WStr(L"undo on (delete $") + c.name + L")");
    // The deletion sends exactly one change message.
    EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(held(), nullptr);

    // After this action the node is back, with its name, and the limb holds it again.
    Run(L"actionMan.executeAction 0 \"40015\"");
    ASSERT_NE(held(), nullptr);
    EXPECT_EQ(WStr(held()->GetName()), WStr(c.name));
    EXPECT_EQ(GetCOREInterface()->GetINodeByName(c.name), held());
    ASSERT_TRUE(theHold.Redo());
    EXPECT_EQ(held(), nullptr);
    EXPECT_EQ(GetCOREInterface()->GetINodeByName(c.name), nullptr);
    // The listener drops its reference to this case's limb before the next case.
    listener.DeleteAllRefsFromMe();
  }
}

}  // namespace
