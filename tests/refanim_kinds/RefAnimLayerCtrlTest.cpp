// Animation layer controller records: a referenced box whose height runs
// through a layer controller. Any change of the layer structure the user
// makes marks the record Modified; on reload the user's whole controller
// (as a clone) takes the place of the freshly merged one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DependentIterator.h"
#include "Hold.h"
#include "KindsTestScene.h"
#include "LayerController.h"
#include "MaxScript.h"
#include "ParamBlock2.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"
#include "refanim_kinds/RefAnimLayerCtrl.h"
#include "tests/refanim/RefAnimTestSupport.h"

namespace {

using kindstest::KindsScene;
using refanimtest::RecordingMaker;

class RefAnimLayerCtrlTest : public KindsScene {
 protected:
  // A box node whose height is driven by a layer controller with the base
  // layer and "Walk"; its file saved first; the node referenced.
  RefAnimLayerCtrl* ReferenceLayeredBox() {
    node_ = MakeItem({});
    // The controller is installed as the box's height before "Walk" is added, so the record sees
    // two layers with "Walk" active at index 1, and the saved file holds both layers.
    layers_ = new FloatLayerControl(false);
    HeightBlock(node_)->SetController(box_height, 0, layers_);
    layers_->AddLayer(L"Walk");
    // The save comes after the layer is added, so a later Reload brings back a two-layer
    // controller, not one with only the base layer.
    path_ = SaveItem(node_, "layered.max");
    owner_ = Reference(node_);
    // The cast yields null when the record found for the controller is not a layer record, which
    // is why every test asserts the result before use.
    return dynamic_cast<RefAnimLayerCtrl*>(RecordOf(owner_, layers_));
  }
  static IParamBlock2* HeightBlock(INode* node) { return BaseObjectOf(node)->GetParamBlock(0); }
  static FloatLayerControl* LayersOf(INode* node) {
    // Returns null when the height track is not a layer controller; LayerNames turns such a null
    // into an empty list.
    return dynamic_cast<FloatLayerControl*>(HeightBlock(node)->GetController(box_height, 0));
  }
  static std::vector<WStr> LayerNames(ILayerControl* layers) {
    std::vector<WStr> names;
    // The null check sits in the loop condition, so a missing controller gives an empty vector
    // instead of a call through null.
    for (int i = 0; layers && i < layers->Count(); ++i) names.push_back(layers->GetLayerName(i));
    return names;
  }

  // These four fields start null or empty and are filled only by ReferenceLayeredBox, so each test
  // calls it before touching them.
  INode* node_ = nullptr;
  FloatLayerControl* layers_ = nullptr;
  RefNode* owner_ = nullptr;
  WStr path_;
};

TEST_F(RefAnimLayerCtrlTest, RecordCollectsTheLayerStructureOfItsController) {
  RefAnimLayerCtrl* record = ReferenceLayeredBox();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->ClassID(), REFANIM_LAYERCTRL_CLASS_ID);
  EXPECT_EQ(record->GetLayerCount(), 2);
  EXPECT_EQ(record->GetActiveLayer(), 1);
  EXPECT_EQ(record->GetLayerNames(), (std::vector<WStr>{L"Base Layer", L"Walk"}));
  EXPECT_EQ(record->GetFirstLayerFlags(), (std::vector<int>{0, 0}));
  EXPECT_EQ(record->GetFlags(), 0);
  // Whatever the file says, a layer record always replaces.
  record->SetReplaceAlways(0);
  EXPECT_EQ(record->GetReplaceAlways(), 1);
  EXPECT_EQ(record->GetTypeName(), WStr(L"RefAnimLayerCtrl"));
  // Clearing the listener first leaves only PrintData's output in the text searched below, and the
  // last printed character must be a newline.
  host::ClearListener();
  record->PrintData();
  const std::wstring printed = host::ListenerText().data();
  EXPECT_NE(printed.find(L"Type: RefAnimLayerCtrl"), std::wstring::npos);
  EXPECT_EQ(printed.back(), L'\n');
}

// The label becomes the test-name suffix through the name generator of the instantiation, and edit
// runs on the fixture's controller.
struct LayerEdit {
  const char* what;
  std::function<void(FloatLayerControl*)> edit;
};

class LayerEditTest : public RefAnimLayerCtrlTest, public ::testing::WithParamInterface<LayerEdit> {};

TEST_P(LayerEditTest, UserEditMarksTheRecordModifiedOnceAndUndoably) {
  RefAnimLayerCtrl* record = ReferenceLayeredBox();
  ASSERT_NE(record, nullptr);
  // The edit runs inside a hold so the later Undo can take back both the edit and the Modified
  // mark it set.
  theHold.Begin();
  GetParam().edit(layers_);
  theHold.Accept(L"Layer edit");
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  // A further edit changes nothing more.
  layers_->SetLayerName(1, L"Again");
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
  // Undoing the edit takes the mark back with it and does not mark anew.
  theHold.Undo();
  EXPECT_EQ(record->GetFlags(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, LayerEditTest,
    ::testing::Values(LayerEdit{"LayerAdded", [](FloatLayerControl* c) { c->AddLayer(L"Run"); }},
                      LayerEdit{"LayerDeleted", [](FloatLayerControl* c) { c->DeleteLayer(1); }},
                      LayerEdit{"LayerRenamed", [](FloatLayerControl* c) { c->SetLayerName(1, L"Stroll"); }},
                      LayerEdit{"MuteToggled", [](FloatLayerControl* c) { c->SetLayerMute(0, true); }},
                      LayerEdit{"LockToggled", [](FloatLayerControl* c) { c->SetLayerLocked(1, true); }},
                      LayerEdit{"EditThroughTheInterface",
                                [](FloatLayerControl* c) {
                                  // This case renames layer 1 through the published layer
                                  // interface instead of a direct call, with two arguments: the
                                  // int index 1 and the string name.
                                  FPInterface* fp = c->GetInterface(IID_LAYER_CONTROL);
                                  FPParams args(2, TYPE_INT, 1, TYPE_STRING, L"Scripted");
                                  fp->Invoke(LayerFn::SetLayerName, &args);
                                }}),
    [](const ::testing::TestParamInfo<LayerEdit>& info) { return std::string(info.param.what); });

TEST_F(RefAnimLayerCtrlTest, NothingIsMarkedDuringAnOperationOrByUndoAndRedo) {
  RefAnimLayerCtrl* record = ReferenceLayeredBox();
  ASSERT_NE(record, nullptr);
  // Each pass runs under a different operation phase; an edit made inside any of them must leave
  // the flag at 0.
  for (int phase : {VT_PHASE_LOAD, VT_PHASE_UNLOAD, VT_PHASE_PRESAVE, VT_PHASE_DUPLICATE}) {
    OperationPhaseScope scope(phase);
    theHold.Begin();
    // Mute is flipped from its current value, so every pass is a real change whatever the previous
    // pass left.
    layers_->SetLayerMute(1, !layers_->GetLayerMute(1));
    layers_->SetLayerName(1, phase % 2 ? WStr(L"Odd") : WStr(L"Even"));
    theHold.Accept(L"Edit during an operation");
  }
  EXPECT_EQ(record->GetFlags(), 0);
  // Undo and then redo replay the last pass's edits outside any phase scope, and the replay still
  // must not mark the record.
  theHold.Undo();
  theHold.Redo();
  EXPECT_EQ(record->GetFlags(), 0);
}

TEST_F(RefAnimLayerCtrlTest, AnimatingALayerIsNoLayerEdit) {
  RefAnimLayerCtrl* record = ReferenceLayeredBox();
  ASSERT_NE(record, nullptr);
  float before = 0;
  Interval valid = FOREVER;
  layers_->GetValue(0, &before, valid);
  float height = 42.0f;
  // Keying the Walk track and switching the active layer change animation, not the layer
  // structure, so the flag stays 0.
  layers_->GetLayerTrack(1)->SetValue(0, &height);
  layers_->SetActiveLayer(0);
  EXPECT_EQ(record->GetFlags(), 0);
  float value = 0;
  layers_->GetValue(0, &value, valid);
  // Layers add up, so the combined value rises by exactly the 42 put on Walk, for example from 10
  // to 52.
  EXPECT_FLOAT_EQ(value, before + 42.0f);
}

TEST_F(RefAnimLayerCtrlTest, ReloadPutsTheUsersWholeLayerControllerBack) {
  RefAnimLayerCtrl* record = ReferenceLayeredBox();
  ASSERT_NE(record, nullptr);
  layers_->AddLayer(L"Run");
  layers_->SetLayerMute(1, true);
  float runHeight = 7.0f;
  // SetValue goes to the active layer, here the just-added "Run", which the check after the reload
  // reads back as base plus 7.
  layers_->SetValue(0, &runHeight);
  // Kept so the test can check that the clone placed by the reload shares this very track object.
  Control* walkTrack = layers_->GetLayerTrack(1);
  ASSERT_EQ(record->GetFlags(), REFANIM_MODIFIED);

  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  FloatLayerControl* placed = LayersOf(fresh);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(LayerNames(placed), (std::vector<WStr>{L"Base Layer", L"Walk", L"Run"}));
  EXPECT_TRUE(placed->GetLayerMute(1));
  // The base layer's value and the user's "Run", the muted "Walk" left out.
  float base = 0;
  float value = 0;
  Interval valid = FOREVER;
  placed->GetLayerTrack(0)->GetValue(0, &base, valid);
  placed->GetValue(0, &value, valid);
  // For example, a base of 10 gives 17 here, because the muted Walk adds nothing.
  EXPECT_FLOAT_EQ(value, base + 7.0f);
  // The clone shares the user's tracks above the base layer.
  EXPECT_EQ(placed->GetLayerTrack(1), walkTrack);
  // After the reload the record points at the placed clone, counts its three layers and stays
  // Modified.
  EXPECT_EQ(record->GetAnim(), placed);
  EXPECT_EQ(record->GetLayerCount(), 3);
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
}

TEST_F(RefAnimLayerCtrlTest, UnchangedControllerFollowsTheFileAndIsRecordedAfresh) {
  ASSERT_NE(ReferenceLayeredBox(), nullptr);
  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  FloatLayerControl* merged = LayersOf(fresh);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(LayerNames(merged), (std::vector<WStr>{L"Base Layer", L"Walk"}));
  // An unmodified controller gets a new record on the merged controller, found through RecordOf on
  // it.
  auto* record = dynamic_cast<RefAnimLayerCtrl*>(RecordOf(owner_, merged));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetLayerCount(), 2);
  EXPECT_EQ(record->GetFlags(), 0);
  // The record listens to the merged controller.
  merged->SetLayerName(0, L"Renamed");
  EXPECT_EQ(record->GetFlags(), REFANIM_MODIFIED);
}

TEST_F(RefAnimLayerCtrlTest, OnReloadOnlyTransferableDependentsMoveToTheClone) {
  RefAnimLayerCtrl* record = ReferenceLayeredBox();
  ASSERT_NE(record, nullptr);
  layers_->AddLayer(L"Run");
  class KeepingMaker : public RecordingMaker {
   public:
    // Differs from the plain RecordingMaker only in its super class id, and on reload this maker
    // keeps its reference to the old controller.
    SClass_ID SuperClassID() override { return 0x900F; }
  };
  auto* keeping = new KeepingMaker;
  auto* moving = new RecordingMaker;
  auto* refusing = new RecordingMaker;
  // This maker refuses transfer, so it stays on the old controller as well.
  refusing->canTransfer = FALSE;
  for (RecordingMaker* maker : {static_cast<RecordingMaker*>(keeping), moving, refusing})
    maker->ReplaceReference(0, layers_);

  INode* fresh = Reload(owner_, path_);
  ASSERT_NE(fresh, nullptr);
  ReferenceTarget* clone = record->GetAnim();
  EXPECT_NE(clone, layers_);
  EXPECT_EQ(LayersOf(fresh), clone);
  EXPECT_EQ(keeping->GetReference(0), layers_);
  EXPECT_EQ(refusing->GetReference(0), layers_);
  EXPECT_EQ(moving->GetReference(0), clone);
  // The makers belong to the test rather than the scene, so they are deleted here.
  for (RecordingMaker* maker : {static_cast<RecordingMaker*>(keeping), moving, refusing}) delete maker;
}

TEST_F(RefAnimLayerCtrlTest, SaveAndOpenKeepTheRecordAndCollectItsLayersAgain) {
  RefAnimLayerCtrl* record = ReferenceLayeredBox();
  ASSERT_NE(record, nullptr);
  layers_->SetLayerLocked(1, true);
  ASSERT_EQ(record->GetFlags(), REFANIM_MODIFIED);

  WStr scene = FilePath("scene.max");
  host::SaveScene(scene);
  host::OpenScene(scene);

  // Pointers from before the open are no longer valid, so the node is looked up again by name.
  INode* opened = GetCOREInterface()->GetINodeByName(L"Box01");
  ASSERT_NE(opened, nullptr);
  FloatLayerControl* openedLayers = LayersOf(opened);
  ASSERT_NE(openedLayers, nullptr);
  EXPECT_EQ(LayerNames(openedLayers), (std::vector<WStr>{L"Base Layer", L"Walk"}));
  EXPECT_TRUE(openedLayers->GetLayerLocked(1));
  RefAnimLayerCtrl* kept = nullptr;
  // The record is found among the opened controller's dependents; if several match, the last one
  // wins.
  DependentIterator it(openedLayers);
  while (ReferenceMaker* maker = it.Next())
    if (auto* r = dynamic_cast<RefAnimLayerCtrl*>(maker)) kept = r;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetFlags(), REFANIM_MODIFIED);
  EXPECT_EQ(kept->GetLayerCount(), 2);
  // The second entry is 1 because layer 1 was locked before the save.
  EXPECT_EQ(kept->GetSecondLayerFlags(), (std::vector<int>{0, 1}));
  EXPECT_EQ(kept->GetReplaceAlways(), 1);
}

TEST_F(RefAnimLayerCtrlTest, RecordWithoutLayerInterfaceKeepsItsDataAndNeverMarks) {
  auto* record = static_cast<RefAnimLayerCtrl*>(CreateRefAnimOfKind(REFANIM_KIND_LAYERCTRL));
  ASSERT_NE(record, nullptr);
  // A plain float controller has no layer interface, so both layer counts are 0 and setting its
  // value cannot mark the record.
  auto* plain = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  record->SetAnim(plain);
  EXPECT_EQ(record->GetLayerCount(), 0);
  EXPECT_EQ(record->CheckLayerCount(), 0);
  float v = 3.0f;
  plain->SetValue(0, &v);
  EXPECT_EQ(record->GetFlags(), 0);
  // The record was made outside any scene reference, so the test deletes it.
  record->DeleteMe();
}

TEST_F(RefAnimLayerCtrlTest, CloneCollectsTheLayersOfItsOwnController) {
  RefAnimLayerCtrl* record = ReferenceLayeredBox();
  ASSERT_NE(record, nullptr);
  layers_->AddLayer(L"Run");  // Modified: the clone gets a clone of the controller
  auto* copy = dynamic_cast<RefAnimLayerCtrl*>(CloneRefHierarchy(record));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetAnim(), nullptr);
  // Because the record was Modified, the copy holds its own cloned controller and collects that
  // controller's three layers.
  EXPECT_NE(copy->GetAnim(), layers_);
  EXPECT_EQ(copy->GetLayerNames(), (std::vector<WStr>{L"Base Layer", L"Walk", L"Run"}));
  EXPECT_EQ(copy->GetFlags(), REFANIM_MODIFIED);
  copy->DeleteMe();
}

}  // namespace
