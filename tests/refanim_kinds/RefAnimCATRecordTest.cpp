// The CAT rig record through the host: its description, its save and open
// round trip, undo and redo of the user's IK targets, the bone-structure
// refusal, and the preset it writes for a walk cycle.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "CATBoneObject.h"
#include "CATPartControl.h"
#include "Hold.h"
#include "INode.h"
#include "SceneEvents.h"
#include "UIRecorder.h"
#include "model/RefNode.h"
#include "refanim_kinds/RefAnimCAT.h"
#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

// Tests of the CAT rig record as the host drives it: each test saves a master rig, references it,
// applies the user's edits by script, and then checks the result. The checks cover the record's
// printed description, its fields across a save and open, undo and redo of created IK targets, the
// refusal of an added bone, and the walk-cycle preset a reload writes. Record() reads the single
// live record from the global list, and AnimateWalk builds a two-layer walk cycle with a path
// node, a colour, an unwelded branch, units, an IK target and an up node. Each test calls
// SaveMaster then Reference before it reaches the record.
class CATRigRecordTest : public cattest::CATRigScene {
 protected:
  // Record fails the test unless exactly one CAT record is live, and it returns null on an empty
  // list instead of indexing past the end.
  static RefAnimCAT* Record() {
    Tab<RefAnimCAT*>& live = GetRefAnimCATList();
    EXPECT_EQ(live.Count(), 1);
    return live.Count() > 0 ? live[0] : nullptr;
  }
  void AnimateWalk() {
    Run(L"path = dummy name:\"WalkPath\"\n"
        L"catAddLayer $Bob \"Walk\" #CATMotion\n"
        L"catSetLayer $Bob 1 #walkMode 1\n"
        L"catSetLayer $Bob 1 #pathNode path\n"
        L"catSetLayer $Bob 1 #colour [1,0.5,0]\n"
        L"catSetWelded $Bob 1 #(\"Legs\",\"Motion\",\"Lift\") 0\n"
        L"catAddLayer $Bob \"Lean\" #RelativeLocal\n"
        L"catSetRig $Bob #CATUnits 3.0\n"
        L"catCreateIKTarget $Bob \"LLeg\"\n"
        L"catCreateUpNode $Bob \"LArm\"\n");
    // Delivering the queued node events before returning means the record has seen the IK target
    // and up node made by the script when the test reads it.
    host::DeliverPendingNodeEvents();
  }
};

TEST_F(CATRigRecordTest, PrintDataDescribesTheRigRecord) {
  SaveMaster();
  Reference();
  AnimateWalk();
  // Collect runs before printing so the overridden parameters and layers reflect the edits
  // AnimateWalk just made.
  Record()->Collect(nullptr);
  host::ClearListener();
  Record()->PrintData();
  // Addresses print as numbers; they differ from run to run.
  const std::string text =
      std::regex_replace(host::ListenerText().ToUTF8(), std::regex("(PathNode:|control: )[0-9]+"), "$1#");
  // The walk layer prints as type 3 with walk mode 1, and the branch welded to 0 is listed under
  // notWeldedBranches. The regex has already turned "PathNode:123456" into "PathNode:#".
  EXPECT_NE(text.find("\n\nCAT Layers: \n\nLayer #0\n name:Walk\n enabled:1\n type:3\n"
                      " color:(1.000000,0.500000,0.000000)\n removeDisp0\n transformNodeOn:0"
                      "\n numSubLayers:1\n walkMode:1\n PathNode:#\n stepMasks:0\n notWeldedBranches:\n"
                      "  Legs, Motion, Lift, \n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n\nLayer #1\n name:Lean\n enabled:1\n type:1\n"), std::string::npos) << text;
  // Limbs are numbered in the record's own order, so LLeg is limb 0 with the IK target and LArm is
  // limb 2 with the up node. Each name joins its chain, for example Pelvis, Leg and LLeg.
  EXPECT_NE(text.find("\nLimb #0, control: #, name: PelvisLegLLeg, hasIKTarget: 1, hasUpNode: 0"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nLimb #2, control: #, name: RibcageArmLArm, hasIKTarget: 0, hasUpNode: 1"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n\nCreated IKTargets: \nPelvisLegLLeg\n\nCreated UpNodes: \nRibcageArmLArm"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n\nOverridden Params: layers, CATMode, CATUnits, "), std::string::npos) << text;
}

TEST_F(CATRigRecordTest, UntouchedRigPrintsNoOverrides) {
  SaveMaster();
  Reference();
  host::ClearListener();
  Record()->PrintData();
  const std::string text = host::ListenerText().ToUTF8();
  // With no layers and no limbs recorded, the two headings print back to back, and the overrides
  // line reads "none".
  EXPECT_NE(text.find("\n\nCAT Layers: \n\nCAT Limbs: "), std::string::npos) << text;
  EXPECT_NE(text.find("\n\nOverridden Params: none, "), std::string::npos) << text;
}

TEST_F(CATRigRecordTest, SavedSceneOpensWithTheSameRecord) {
  SaveMaster();
  Reference();
  AnimateWalk();
  Run(L"catPoseBone $BobRLeg2 [1,2,3]\n");
  RefAnimCAT* before = Record();
  before->Collect(nullptr);
  // The layers and limbs are copied by value, because the open after the reset gives the scene a
  // new record and the old pointer must not be read again.
  const std::vector<CATLayer> layers = before->GetLayers();
  const std::vector<CATLimb> limbs = before->GetLimbs();
  struct Fields {
    int overridden, a, b, colour, mode, track, axis, optional, nodes, bones, ik, up;
    float units;
  };
  auto fields = [](RefAnimCAT* r) {
    return Fields{r->GetOverriddenParams(),
                  r->GetLayerIndexA(),
                  r->GetLayerIndexB(),
                  r->GetColourMode(),
                  r->GetCATMode(),
                  r->GetTrackDisplay(),
                  r->GetLengthAxis(),
                  r->HasOptionalNode(),
                  r->GetRigNodeCount(),
                  r->GetBoneCount(),
                  r->GetCreatedIKTargets().Count(),
                  r->GetCreatedUpNodes().Count(),
                  r->GetCATUnits()};
  };
  const Fields saved = fields(before);
  const WStr user = FilePath("user.max");
  Run(WStr(L"saveMaxFile \"") + user + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + user + L"\"\n");

  RefAnimCAT* after = Record();
  ASSERT_NE(after, nullptr);
  const Fields opened = fields(after);
  EXPECT_EQ(opened.overridden, saved.overridden);
  EXPECT_EQ(opened.a, saved.a);
  EXPECT_EQ(opened.b, saved.b);
  EXPECT_EQ(opened.colour, saved.colour);
  EXPECT_EQ(opened.mode, saved.mode);
  EXPECT_EQ(opened.track, saved.track);
  EXPECT_EQ(opened.axis, saved.axis);
  EXPECT_EQ(opened.optional, saved.optional);
  EXPECT_EQ(opened.nodes, saved.nodes);
  EXPECT_EQ(opened.bones, saved.bones);
  EXPECT_EQ(opened.units, saved.units);
  // These are asserts rather than expects because the lines below index element 0 of both lists.
  ASSERT_EQ(opened.ik, saved.ik);
  ASSERT_EQ(opened.up, saved.up);
  EXPECT_EQ(*after->GetCreatedIKTargets()[0], WStr(L"PelvisLegLLeg"));
  EXPECT_EQ(*after->GetCreatedUpNodes()[0], WStr(L"RibcageArmLArm"));
  ASSERT_EQ(after->GetLayers().size(), layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    const CATLayer& x = after->GetLayers()[i];
    const CATLayer& y = layers[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.enabled, y.enabled);
    EXPECT_EQ(x.type, y.type);
    EXPECT_EQ(x.color.r, y.color.r);
    EXPECT_EQ(x.color.g, y.color.g);
    EXPECT_EQ(x.color.b, y.color.b);
    EXPECT_EQ(x.removeDisp, y.removeDisp);
    EXPECT_EQ(x.transformNodeOn, y.transformNodeOn);
    EXPECT_EQ(x.numSubLayers, y.numSubLayers);
    EXPECT_EQ(x.notWeldedBranches, y.notWeldedBranches);
    EXPECT_EQ(x.walkMode, y.walkMode);
    EXPECT_EQ(x.stepMasks, y.stepMasks);
    // Node pointers differ after an open, so only whether a path node is present is compared; its
    // name is checked once below.
    EXPECT_EQ(x.pathNode != nullptr, y.pathNode != nullptr);
  }
  EXPECT_EQ(WStr(after->GetLayers()[0].pathNode->GetName()), WStr(L"WalkPath"));
  ASSERT_EQ(after->GetLimbs().size(), limbs.size());
  for (size_t i = 0; i < limbs.size(); ++i) {
    EXPECT_EQ(after->GetLimbs()[i].hasIKTarget, limbs[i].hasIKTarget);
    EXPECT_EQ(after->GetLimbs()[i].hasUpNode, limbs[i].hasUpNode);
    EXPECT_EQ(after->GetLimbs()[i].control != nullptr, limbs[i].control != nullptr);
  }

  // The opened scene's reference reloads the changed master with the work.
  ChangeMaster();
  // The reset cleared the script's variables, so the reference is fetched again by index before
  // the reload.
  EXPECT_EQ(Run(L"ref = Vantorel.GetVantorel 1\nref.Reload()").i, 1);
  EXPECT_EQ(Run(L"catLayerCount $Bob").i, 2);
  EXPECT_EQ(Run(L"catGetLayer $Bob 1 #walkMode").i, 1);
  EXPECT_EQ(Run(L"catGetWelded $Bob 1 #(\"Legs\",\"Motion\",\"Lift\")").i, 0);
  EXPECT_FLOAT_EQ(Run(L"catGetRig $Bob #CATUnits").f, 3.0f);
  EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobRLeg2).z").f, 3.0f);
  EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobRArm1).x").f, -30.0f);
  EXPECT_EQ(Count(L"LLeg_IKTarget"), 1);
  EXPECT_EQ(Count(L"LArm_UpNode"), 1);
}

TEST_F(CATRigRecordTest, UndoAndRedoKeepTheCreatedIKTargetsInStep) {
  SaveMaster();
  Reference();
  // Clearing the buffer and wrapping the creation in one hold makes a single undo step, so Undo
  // takes back exactly the IK target.
  theHold.ClearBuffer();
  theHold.Begin();
  Run(L"catCreateIKTarget $Bob \"RLeg\"\n");
  theHold.Accept(L"IK Target");
  ASSERT_EQ(Record()->GetCreatedIKTargets().Count(), 1);
  EXPECT_TRUE(Record()->TestFlag(REFANIM_MODIFIED));

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Record()->GetCreatedIKTargets().Count(), 0);
  // Undo also clears the modified flag, since the created target was the record's only change.
  EXPECT_FALSE(Record()->TestFlag(REFANIM_MODIFIED));
  EXPECT_EQ(Count(L"RLeg_IKTarget"), 0);

  ASSERT_TRUE(theHold.Redo());
  ASSERT_EQ(Record()->GetCreatedIKTargets().Count(), 1);
  EXPECT_EQ(*Record()->GetCreatedIKTargets()[0], WStr(L"PelvisLegRLeg"));
  EXPECT_EQ(Count(L"RLeg_IKTarget"), 1);
}

// A bone added to the referenced rig is taken back by the host's Undo
// action, and only that change: the user's earlier undoable change stays.
TEST_F(CATRigRecordTest, AddedBoneIsRefusedAndOnlyItIsUndone) {
  SaveMaster();
  Reference();
  host::DeliverPendingNodeEvents();
  theHold.ClearBuffer();
  theHold.Begin();
  // The units change is accepted as its own earlier undo step; the test checks that the refusal
  // leaves it at 4.
  Run(L"catSetRig $Bob #CATUnits 4.0\n");
  theHold.Accept(L"Units");
  // Quiet mode is turned off so the refusal's message box is captured by the UI recorder instead
  // of being suppressed.
  host::SetQuietMode(false);
  host::ClearUIRecorder();
  theHold.Begin();
  // The bone is built in C++ under a LLeg2 parent inside its own hold, so the host's Undo has a
  // separate step to take back.
  auto* bone = new CATBoneObject(false, false);
  INode* node = GetCOREInterface()->CreateObjectNode(bone, L"BobLLeg3");
  node->SetTMController(new CATPartControl(L"LLeg3"));
  GetCOREInterface()->GetINodeByName(L"BobLLeg2")->AttachChild(node);
  theHold.Accept(L"Add Bone");
  // The refusal happens when the queued node events arrive. The node must then be gone, the units
  // still 4, and exactly one error event recorded.
  host::DeliverPendingNodeEvents();
  host::SetQuietMode(true);

  EXPECT_EQ(Count(L"BobLLeg3"), 0);
  EXPECT_FLOAT_EQ(Run(L"catGetRig $Bob #CATUnits").f, 4.0f);
  const auto& events = host::RecordedUIEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, WStr(L"The bone structure of a referenced CAT rig can't be modified."));
  EXPECT_EQ(events[0].title, WStr(L"Error"));
}

// The plug-in's own node work (a reload deletes and merges the rig's
// nodes) is no bone change of the user's.
TEST_F(CATRigRecordTest, ReloadIsNoBoneChange) {
  SaveMaster();
  Reference();
  host::DeliverPendingNodeEvents();
  Run(L"catSetRig $Bob #CATUnits 4.0\n");
  // The recorder is cleared and quiet mode is off before the reload, so any refusal raised by the
  // reload's own deletes and merges would show up among the events checked below.
  host::SetQuietMode(false);
  host::ClearUIRecorder();
  ChangeMaster();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  host::DeliverPendingNodeEvents();
  host::SetQuietMode(true);
  for (const host::UIEvent& e : host::RecordedUIEvents())
    EXPECT_NE(e.text, WStr(L"The bone structure of a referenced CAT rig can't be modified."));
  // The master's bones are back after the merge, and the user's units still hold.
  EXPECT_EQ(Count(L"BobLLeg1"), 1);
  EXPECT_FLOAT_EQ(Run(L"catGetRig $Bob #CATUnits").f, 4.0f);
}

// The walk cycle's preset goes into the host's temporary folder under its
// own name.
TEST_F(CATRigRecordTest, PresetIsWrittenInTheHostsTemporaryFolder) {
  SaveMaster();
  Reference();
  AnimateWalk();
  ChangeMaster();
  const std::filesystem::path temp(Run(L"getDir #temp").GetText().ToUTF8());
  // Removing any old preset first means the file read below can only have come from this reload.
  std::filesystem::remove(temp / "Layer01");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  std::ifstream in(temp / "Layer01", std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  // The loop keeps the first byte of each two-byte pair. For the plain ASCII text expected here in
  // a little-endian two-byte layout, that byte is the character itself.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
  // The preset holds only the branch the user unwelded: Legs, Motion, Lift with the value 0.
  EXPECT_EQ(text, "Branch \"Legs\" { Branch \"Motion\" { Branch \"Lift\" { Value \"WeldedLeaves\" 0 } } } ");
}

}  // namespace
