// The float layer controller as other code sees it: its layers through the
// published layer interface, the messages each edit sends, undo and redo of
// adding and deleting layers, and the scene-file round trip.
#include <gtest/gtest.h>

#include <vector>

#include "../objects/MessageListener.h"
#include "CreateInstance.h"
#include "Hold.h"
#include "HostFixture.h"
#include "Interface.h"
#include "LayerController.h"
#include "ParamBlock2.h"
#include "RemapDir.h"
#include "SceneFile.h"
#include "StdObjects.h"

namespace {

using objtest::MessageListener;

class LayerControllerTest : public HostFixture {
 protected:
  // Each layer controller made here is passed through loose, which returns it.
  FloatLayerControl* NewLayers() { return loose(new FloatLayerControl(false)); }
  // Layers "Base Layer", "A", "B" whose tracks hold 1, 2 and 3.
  static void AddTwoLayers(FloatLayerControl* c) {
    c->AddLayer(L"A");
    c->AddLayer(L"B");
    // Track i is the layer's own value: Base Layer gets 1, A gets 2, B gets 3.
    for (int i = 0; i < 3; ++i) {
      float v = static_cast<float>(i + 1);
      c->GetLayerTrack(i)->SetValue(0, &v);
    }
  }
  // Reads names through the published ILayerControl interface, in layer order.
  static std::vector<WStr> Names(ILayerControl* c) {
    std::vector<WStr> out;
    for (int i = 0; i < c->Count(); ++i) out.push_back(c->GetLayerName(i));
    return out;
  }
  // A layer without a track shows up as -1, so a lost track shows in the vector.
  static std::vector<float> TrackValues(FloatLayerControl* c) {
    std::vector<float> out;
    for (int i = 0; i < c->Count(); ++i) {
      float v = -1;
      Interval valid = FOREVER;
      if (Control* track = c->GetLayerTrack(i)) track->GetValue(0, &v, valid);
      out.push_back(v);
    }
    return out;
  }
  // Value at time 0, with the layers combined.
  static float ValueOf(Control* c) {
    float v = 0;
    Interval valid = FOREVER;
    c->GetValue(0, &v, valid);
    return v;
  }
  objtest::Loose loose;
};

TEST_F(LayerControllerTest, EachEditTellsTheDependentsWhatChanged) {
  FloatLayerControl& c = *NewLayers();
  MessageListener listener;
  listener.Watch(&c);
  c.AddLayer(L"A");
  // Adding a layer announces a structure change, then a change.
  EXPECT_EQ(listener.Messages(), (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
  listener.Clear();
  c.SetLayerMute(1, true);
  c.SetLayerMute(1, true);
  // Muting a layer that is already muted sends nothing, so the two calls together give one change.
  EXPECT_EQ(listener.Messages(), (std::vector<RefMessage>{REFMSG_CHANGE}));
  listener.Clear();
  c.SetLayerName(1, L"Walk");
  c.SetLayerLocked(0, true);
  c.SetActiveLayer(0);
  // Together, the rename, the lock and the active-layer switch send two structure changes and no
  // change message.
  EXPECT_EQ(listener.Messages(),
            (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_SUBANIM_STRUCTURE_CHANGED}));
  EXPECT_EQ(c.SubAnimName(1), WStr(L"Walk"));
  // With two layers, sub-anims 0 and 1 are the layers, and the weight follows at 2.
  EXPECT_EQ(c.SubAnimName(2), WStr(L"Weight"));
  // The base layer, index 0, cannot be deleted.
  EXPECT_FALSE(c.DeleteLayer(0));
}

TEST_F(LayerControllerTest, MutedLayersAddNothingAndTheWeightScalesTheLayersAboveTheBase) {
  FloatLayerControl& c = *NewLayers();
  AddTwoLayers(&c);
  // 1 + 2 + 3 = 6.
  EXPECT_FLOAT_EQ(ValueOf(&c), 6.0f);
  c.SetLayerMute(1, true);
  // Layer 1 is muted, so only 1 + 3 = 4 remains.
  EXPECT_FLOAT_EQ(ValueOf(&c), 4.0f);
  float half = 0.5f;
  c.GetWeight()->SetValue(0, &half);
  // The weight scales the layers above the base that are not muted: 1 + 0.5 * 3 = 2.5.
  EXPECT_FLOAT_EQ(ValueOf(&c), 2.5f);
}

TEST_F(LayerControllerTest, UndoAndRedoOfDeleteAndAddPutLayersAndTracksBackInPlace) {
  FloatLayerControl& c = *NewLayers();
  AddTwoLayers(&c);
  theHold.Begin();
  ASSERT_TRUE(c.DeleteLayer(1));
  theHold.Accept(L"Delete Layer");
  theHold.Begin();
  c.AddLayer(L"C");
  theHold.Accept(L"Add Layer");
  EXPECT_EQ(Names(&c), (std::vector<WStr>{L"Base Layer", L"B", L"C"}));
  // The added layer becomes the active one, at index 2.
  EXPECT_EQ(c.GetActiveLayer(), 2);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(&c), (std::vector<WStr>{L"Base Layer", L"B"}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(&c), (std::vector<WStr>{L"Base Layer", L"A", L"B"}));
  // Undoing the delete brings back A's own track with value 2, in its place.
  EXPECT_EQ(TrackValues(&c), (std::vector<float>{1, 2, 3}));
  // Three tracks plus one more reference.
  EXPECT_EQ(c.NumRefs(), 4);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Names(&c), (std::vector<WStr>{L"Base Layer", L"B"}));
  // Redoing the delete removes A's track, and B keeps its value 3.
  EXPECT_EQ(TrackValues(&c), (std::vector<float>{1, 3}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Names(&c), (std::vector<WStr>{L"Base Layer", L"B", L"C"}));
  EXPECT_NE(c.GetLayerTrack(2), nullptr);
  // Empties the undo buffer before the test ends.
  theHold.ClearBuffer();
}

TEST_F(LayerControllerTest, LayersStatesAndTracksComeBackFromTheSceneFileAndWithAClone) {
  auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
  GetCOREInterface()->CreateObjectNode(box, L"Box01");
  auto* c = new FloatLayerControl(false);
  // The layer controller drives the box's height parameter, so the scene file has to carry it.
  box->GetParamBlock(0)->SetController(box_height, 0, c);
  AddTwoLayers(c);
  c->SetLayerMute(2, true);
  c->SetLayerLocked(1, true);
  c->SetActiveLayer(1);
  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/layers.max");
  host::SaveScene(path);
  // Opening the file replaces the scene, so the node and its controller are looked up again below.
  host::OpenScene(path);

  INode* node = GetCOREInterface()->GetINodeByName(L"Box01");
  ASSERT_NE(node, nullptr);
  Object* opened = node->GetObjectRef()->FindBaseObject();
  auto* layers = dynamic_cast<FloatLayerControl*>(opened->GetParamBlock(0)->GetController(box_height, 0));
  ASSERT_NE(layers, nullptr);
  // Reaches the layers through the interface id, the way other code would.
  auto* fp = dynamic_cast<ILayerControl*>(layers->GetInterface(IID_LAYER_CONTROL));
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Names(fp), (std::vector<WStr>{L"Base Layer", L"A", L"B"}));
  EXPECT_EQ(fp->GetActiveLayer(), 1);
  EXPECT_TRUE(fp->GetLayerMute(2));
  EXPECT_TRUE(fp->GetLayerLocked(1));
  EXPECT_FALSE(fp->GetLayerLocked(2));
  EXPECT_EQ(TrackValues(layers), (std::vector<float>{1, 2, 3}));

  auto* copy = static_cast<FloatLayerControl*>(CloneRefHierarchy(layers));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Names(copy), Names(fp));
  // The clone has its own tracks with the same values.
  EXPECT_NE(copy->GetLayerTrack(1), layers->GetLayerTrack(1));
  EXPECT_EQ(TrackValues(copy), (std::vector<float>{1, 2, 3}));
  // The clone reports that its animation cannot be copied.
  EXPECT_FALSE(copy->CanCopyAnim());
  // The clone was not passed through loose, so it is released here.
  copy->MaybeAutoDelete();
}

}  // namespace
