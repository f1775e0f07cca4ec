// Layers: layer "0", creating, renaming, deleting (refused while a layer
// holds nodes), what moving a node tells, and the manager as a dependent
// of every scene layer.
#include <ostream>
#include <string>

#include "DependentIterator.h"
#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

using Layers = HostFixture;

// This walks the layer's dependents until Next answers nullptr. It answers true at the first one
// whose address equals the manager's.
bool ManagerIsDependentOf(ILayer* layer) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  DependentIterator it(layer);
  while (ReferenceMaker* m = it.Next())
    if (m == lm) return true;
  return false;
}

TEST_F(Layers, SceneStartsWithLayerZeroCurrent) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  // A new scene has exactly one layer.
  ASSERT_EQ(lm->GetLayerCount(), 1);
  EXPECT_EQ(lm->GetLayer(0)->GetName(), L"0");
  EXPECT_EQ(lm->GetCurrentLayer(), lm->GetLayer(0));
  // Layer "0" refuses both a rename and a delete.
  EXPECT_FALSE(lm->GetLayer(0)->SetName(L"Zero"));
  EXPECT_FALSE(lm->DeleteLayer(L"0"));
}

TEST_F(Layers, CreateAndRenameKeepNamesUnique) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  ILayer* walls = lm->CreateLayer(L"Walls");
  ASSERT_NE(walls, nullptr);
  // A name that is already taken and an empty name both give nullptr, and no layer is made.
  EXPECT_EQ(lm->CreateLayer(L"Walls"), nullptr);
  EXPECT_EQ(lm->CreateLayer(L""), nullptr);
  ILayer* roof = lm->CreateLayer(L"Roof");
  EXPECT_FALSE(roof->SetName(L"Walls"));
  EXPECT_TRUE(roof->SetName(L"Attic"));
  EXPECT_EQ(lm->GetLayer(L"Attic"), roof);
  EXPECT_EQ(lm->GetLayer(L"walls"), nullptr);  // exact, case-sensitive
  // The order is "0" at 0, Walls at 1 and Roof at 2, and the rename to Attic keeps that index.
  EXPECT_EQ(lm->GetLayerIndex(roof), 2);
  // When no name is given, the new layer gets "Layer001". The names at this point are "0", "Walls"
  // and "Attic".
  EXPECT_EQ(lm->CreateLayer()->GetName(), L"Layer001");
}

TEST_F(Layers, MovingANodeTellsNodeOldLayerAndIndex) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  INode* node = MakeNode(L"Brick");
  ILayer* zero = lm->GetLayer(0);
  lm->CreateLayer(L"Other");
  ILayer* walls = lm->CreateLayer(L"Walls");
  NotifyRecorder heard({NOTIFY_NODE_LAYER_CHANGED});

  EXPECT_TRUE(walls->AddToLayer(node));
  // The second call still answers true.
  EXPECT_TRUE(walls->AddToLayer(node));  // already there: nothing told

  ASSERT_EQ(heard.heard.size(), 1u);
  EXPECT_EQ(heard.heard[0].node, node);
  EXPECT_EQ(heard.heard[0].other, zero);
  // The layers are "0" at 0, Other at 1 and Walls at 2, so 2 is the index of the layer the node
  // moved to. Creating Other first keeps that index apart from 1.
  EXPECT_EQ(heard.heard[0].number, 2);
  EXPECT_EQ(node->GetReference(NODE_REF_LAYER), walls);
  INodeTab nodes;
  // The layer's node list is reached through its layer properties interface.
  static_cast<ILayerProperties*>(walls->GetInterface(LAYERPROPERTIES_INTERFACE))->Nodes(nodes);
  ASSERT_EQ(nodes.Count(), 1);
  EXPECT_EQ(nodes[0], node);
}

TEST_F(Layers, DeleteIsRefusedWhileTheLayerHoldsNodesOrIsCurrent) {
  Interface* ip = GetCOREInterface();
  ILayerManager* lm = ip->GetLayerManager();
  ILayer* walls = lm->CreateLayer(L"Walls");
  INode* node = MakeNode(L"Brick");
  walls->AddToLayer(node);
  NotifyRecorder heard({NOTIFY_LAYER_PRE_DELETE});

  // There are three refusals in turn: while the layer holds a node, while it is current, and while
  // it has a child layer. No refusal sends the pre-delete notification.
  EXPECT_FALSE(lm->DeleteLayer(L"Walls"));
  lm->GetLayer(0)->AddToLayer(node);
  lm->SetCurrentLayer(walls);
  EXPECT_FALSE(lm->DeleteLayer(L"Walls"));
  lm->SetCurrentLayer(L"0");
  ILayer* child = lm->CreateLayer(L"Child");
  child->SetParentLayer(walls);
  EXPECT_FALSE(lm->DeleteLayer(L"Walls"));
  EXPECT_TRUE(heard.heard.empty());

  // The child layer has to go first. After that, Walls can be deleted, and the second pre-delete
  // notification carries Walls as its parameter.
  EXPECT_TRUE(lm->DeleteLayer(L"Child"));
  EXPECT_TRUE(lm->DeleteLayer(L"Walls"));
  ASSERT_EQ(heard.heard.size(), 2u);
  EXPECT_EQ(heard.heard[1].param, walls);
  EXPECT_EQ(lm->GetLayer(L"Walls"), nullptr);
  EXPECT_EQ(lm->GetLayerCount(), 1);
}

// What a pre-delete handler does to the layer decides again: a layer it
// made current, put a node on, or deleted itself is not deleted (again).
struct PreDeleteHandlerCase {
  // `act` is run by the pre-delete handler on the layer being deleted. `layerStays` is whether
  // Walls should still be in the scene afterwards.
  const char* label;
  void (*act)(ILayer* layer);
  bool layerStays;
};

// This gives gtest the label when it prints a parameter.
void PrintTo(const PreDeleteHandlerCase& c, std::ostream* out) { *out << c.label; }

class LayerPreDeleteHandler : public HostFixture, public ::testing::WithParamInterface<PreDeleteHandlerCase> {};

TEST_P(LayerPreDeleteHandler, TheManagerAsksAgainAfterTheHandlers) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  ILayer* walls = lm->CreateLayer(L"Walls");
  MsgRecorder keeper(walls, true);  // keeps the layer in memory to compare
  // A counter makes `act` run only on the first call. If a delete made inside `act` sends the
  // notification again, the nested call does nothing.
  struct Call {
    const PreDeleteHandlerCase* c;
    int calls = 0;
  } call{&GetParam()};
  auto handler = [](void* param, NotifyInfo* info) {
    auto* self = static_cast<Call*>(param);
    if (self->calls++ == 0) self->c->act(static_cast<ILayer*>(info->callParam));
  };
  RegisterNotification(handler, &call, NOTIFY_LAYER_PRE_DELETE);
  // DeleteLayer answers false in all three cases, even when the handler has deleted the layer
  // itself.
  EXPECT_FALSE(lm->DeleteLayer(L"Walls"));
  UnRegisterNotification(handler, &call, NOTIFY_LAYER_PRE_DELETE);
  // When the layer stays, it is still found by name and the manager is still its dependent. When
  // it goes, both checks turn false.
  EXPECT_EQ(lm->GetLayer(L"Walls") == walls, GetParam().layerStays);
  EXPECT_EQ(ManagerIsDependentOf(walls), GetParam().layerStays);
}

// Each instance of the test is named by its label.
INSTANTIATE_TEST_SUITE_P(
    Handlers, LayerPreDeleteHandler,
    ::testing::Values(
        PreDeleteHandlerCase{"made_current",
                             [](ILayer* l) { GetCOREInterface()->GetLayerManager()->SetCurrentLayer(l); }, true},
        PreDeleteHandlerCase{"node_put_on_it", [](ILayer* l) { l->AddToLayer(MakeNode(L"Late")); }, true},
        PreDeleteHandlerCase{"deleted_by_the_handler",
                             [](ILayer* l) { GetCOREInterface()->GetLayerManager()->DeleteLayer(l->GetName()); },
                             false}),
    [](const ::testing::TestParamInfo<PreDeleteHandlerCase>& info) { return std::string(info.param.label); });

TEST_F(Layers, ManagerIsADependentExactlyWhileTheLayerIsInTheScene) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  ILayer* walls = lm->CreateLayer(L"Walls");
  // Layer "0" has the manager as a dependent as well.
  EXPECT_TRUE(ManagerIsDependentOf(lm->GetLayer(0)));
  EXPECT_TRUE(ManagerIsDependentOf(walls));

  // Something else keeps the layer alive after it leaves the scene.
  MsgRecorder keeper(walls, true);
  ASSERT_TRUE(lm->DeleteLayer(L"Walls"));
  EXPECT_FALSE(ManagerIsDependentOf(walls));
  // The recorder still holds Walls, so the layer object is alive even though it has left the
  // scene.
  EXPECT_EQ(keeper.target_, walls);

  // It can come back.
  EXPECT_TRUE(lm->AddLayer(walls));
  EXPECT_TRUE(ManagerIsDependentOf(walls));
  // Adding a layer that is already in the scene is refused.
  EXPECT_FALSE(lm->AddLayer(walls));
}

TEST_F(Layers, ADeletedLayerNobodyHoldsIsGone) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  // The handle is taken before the delete. Nothing else holds Temp, so afterwards the handle no
  // longer leads to an object.
  AnimHandle h = lm->CreateLayer(L"Temp")->GetHandle();
  ASSERT_TRUE(lm->DeleteLayer(L"Temp"));
  EXPECT_EQ(Animatable::GetAnimByHandle(h), nullptr);
}

TEST_F(Layers, ParentsRefuseCycles) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  ILayer* a = lm->CreateLayer(L"A");
  ILayer* b = lm->CreateLayer(L"B");
  EXPECT_TRUE(b->SetParentLayer(a));
  // A cycle through B and a layer as its own parent are both refused, and A keeps B as its only
  // child.
  EXPECT_FALSE(a->SetParentLayer(b));
  EXPECT_FALSE(a->SetParentLayer(a));
  EXPECT_EQ(a->GetNumOfChildLayers(), 1);
  EXPECT_EQ(a->GetChildLayer(0), b);
}

TEST_F(Layers, ResetBringsBackLayerZeroAlone) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  lm->CreateLayer(L"Walls");
  lm->SetDuplicateLayerWithoutSameHierarchyOnMerge(false);  // a preference: the reset keeps it
  NotifyRecorder heard({NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET});
  host::ResetScene(true);
  // Pre-reset and post-reset are each heard exactly once, in that order.
  EXPECT_EQ(heard.Codes(), (std::vector<int>{NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET}));
  EXPECT_EQ(lm->GetLayerCount(), 1);
  EXPECT_EQ(lm->GetLayer(0)->GetName(), L"0");
  EXPECT_FALSE(lm->GetDuplicateLayerWithoutSameHierarchyOnMerge());
}

}  // namespace
