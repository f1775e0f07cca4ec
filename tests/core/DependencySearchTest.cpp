/*
 * Checks the dependency searches against objects the host builds. FindDependentNode climbs from a
 * box or its modifier through the derived object that a modifier inserts, up to the node.
 * FindLookAtNode finds the node whose look-at controller aims at a target. IsLayerInScene follows
 * whether the layer manager still holds a layer. CollectDependents returns a chain in order.
 */
#include <gtest/gtest.h>

#include "Control.h"
#include "CoreTestObjects.h"
#include "CreateInstance.h"
#include "Interface.h"
#include "StdObjects.h"
#include "core/DependencySearch.h"

namespace {

using coretest::TestTarget;

class DependencySearchTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // Read only after CoreFixture::SetUp has run, so every test creates its nodes through the
    // interface of the fixture's host.
    ip = GetCOREInterface();
  }
  // The super class asked for decides the cast: a geometry object class gives an Object, and an
  // OSM class gives a Modifier.
  Object* NewBox() { return static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)); }
  Modifier* NewBend() { return static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)); }

  Interface* ip = nullptr;
};

TEST_F(DependencySearchTest, NodeIsFoundAboveDerivedObjectsAndModifierApplications) {
  Object* box = NewBox();
  INode* node = ip->CreateObjectNode(box, L"Box");
  Modifier* bend = NewBend();
  ip->AddModifier(*node, *bend);
  // Adding the modifier puts a derived object between the node and the box, so the searches below
  // must climb past it to reach the node.
  ASSERT_EQ(node->GetObjectRef()->SuperClassID(), GEN_DERIVOB_CLASS_ID);
  EXPECT_EQ(FindDependentNode(box), node);
  EXPECT_EQ(FindDependentNode(bend), node);
  EXPECT_TRUE(HasNodeDependent(node->GetObjectRef()));
  EXPECT_FALSE(HasNodeDependent(box));  // only the derived object is the node's

  // A box never given to a node: no node may be found for it, and a null target gives null rather
  // than failing.
  Object* loose = Keep(NewBox());
  EXPECT_EQ(FindDependentNode(loose), nullptr);
  EXPECT_FALSE(HasNodeDependent(loose));
  EXPECT_EQ(FindDependentNode(nullptr), nullptr);
}

TEST_F(DependencySearchTest, LookAtNodeIsTheNodeOfTheControllerAimingAtTheTarget) {
  INode* camera = ip->CreateObjectNode(NewBox(), L"Aimer");
  // Only a node whose transform controller is a look-at controller can be found; BindToTarget then
  // aims that controller at the target.
  camera->SetTMController(static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID)));
  INode* target = ip->CreateObjectNode(NewBox(), L"Aimed");
  ip->BindToTarget(camera, target);
  EXPECT_EQ(FindLookAtNode(target), camera);

  INode* plain = ip->CreateObjectNode(NewBox(), L"Plain");
  EXPECT_EQ(FindLookAtNode(plain), nullptr);
  // A look-at controller that no node uses.
  INode* lonely = ip->CreateObjectNode(NewBox(), L"Lonely");
  // Aiming at lonely through a controller that no node uses must not count as a look-at node.
  auto* unused = Keep(static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID)));
  unused->SetTarget(lonely);
  EXPECT_EQ(FindLookAtNode(lonely), nullptr);
}

TEST_F(DependencySearchTest, LayerIsInTheSceneWhileTheLayerManagerHoldsIt) {
  ILayerManager* layers = ip->GetLayerManager();
  ILayer* layer = layers->CreateLayer(L"Props");
  ASSERT_NE(layer, nullptr);
  auto* keeper = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(9, 9), 1);
  // The keeper's reference keeps the layer object in memory after DeleteLayer, so IsLayerInScene
  // can still be asked about it and must answer from the layer manager alone.
  keeper->ReplaceReference(0, layer);
  EXPECT_TRUE(IsLayerInScene(layer));
  ASSERT_TRUE(layers->DeleteLayer(L"Props"));
  EXPECT_FALSE(IsLayerInScene(layer));
  // The manager's first layer is still held, so it still counts as in the scene.
  EXPECT_TRUE(IsLayerInScene(layers->GetLayer(0)));
}

TEST_F(DependencySearchTest, CollectDependentsListsTheTargetFirstThenItsDependents) {
  auto* target = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 0));
  auto* user = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(2, 0), 1);
  auto* userOfUser = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(3, 0), 1);
  user->ReplaceReference(0, target);
  userOfUser->ReplaceReference(0, user);
  Tab<ReferenceMaker*> found;
  // user references target and userOfUser references user, so the chain has two levels: target
  // itself comes first, then its direct dependent, then the one reached through it.
  CollectDependents(target, found);
  ASSERT_EQ(found.Count(), 3);
  EXPECT_EQ(found[0], target);
  EXPECT_EQ(found[1], user);
  EXPECT_EQ(found[2], userOfUser);
}

}  // namespace
