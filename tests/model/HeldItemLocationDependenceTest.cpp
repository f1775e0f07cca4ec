// Location dependence of the items a reference holds: a node held by its
// RefNode and a material held by its RefMaterial are asked about while the
// reference stores its overrides. The records that hold them are reference
// bookkeeping, not users; a user outside the reference makes the item
// location dependent.
#include <gtest/gtest.h>

#include <string>

#include "ModelTestScene.h"
#include "core/OperationState.h"
#include "model/RefMaterial.h"

namespace {

enum class Item { Node, Material };

struct HeldItemCase {
  const char* name;
  Item item;
  bool outsideUser;
};
void PrintTo(const HeldItemCase& c, std::ostream* os) { *os << c.name; }

class HeldItemLocationDependenceTest : public modeltest::SceneFixture,
                                       public ::testing::WithParamInterface<HeldItemCase> {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    helper_ = MakeHelper();
    node_ = MakeBoxNode();
    refNode_ = helper_->CreateRefNode(node_);
    helper_->CreateRefMaterial(node_->GetMtl());
  }

  // A node of the scene that no reference owns uses the item: the material
  // on its box, or the node through a controller of its own that looks at
  // the node.
  void AddOutsideUser(ReferenceTarget* item) {
    INode* outside = MakeBoxNode(L"Outside");
    if (dynamic_cast<Mtl*>(item)) {
      outside->SetMtl(static_cast<Mtl*>(item));
      return;
    }
    host::ConfigurableClassSpec spec;
    spec.superClassID = CTRL_FLOAT_CLASS_ID;
    spec.classID = Class_ID(0x7e5a0002, 0x1);
    spec.className = L"LookingFloat";
    spec.numRefs = 1;
    auto* looking = static_cast<Control*>(host::CreateConfigurable(spec));
    looking->ReplaceReference(0, item);
    outside->SetVisController(looking);
  }

  VantorelHelper* helper_ = nullptr;
  INode* node_ = nullptr;
  RefNode* refNode_ = nullptr;
};

TEST_P(HeldItemLocationDependenceTest, OnlyAUserOutsideTheReferenceMakesTheHeldItemLocationDependent) {
  const HeldItemCase& c = GetParam();
  ReferenceTarget* item = c.item == Item::Material ? static_cast<ReferenceTarget*>(node_->GetMtl()) : node_;
  ASSERT_NE(helper_->GetRefMaterial(0), nullptr);
  ASSERT_EQ(helper_->GetRefMaterial(0)->GetMaterial(), node_->GetMtl());
  if (c.outsideUser) AddOutsideUser(item);
  // A record of the item, kept by the node's RefNode.
  auto* record = new RefAnim;
  refNode_->AppendRefAnim(record);
  record->ReplaceReference(0, item);

  {
    OperationPhaseScope presave(VT_PHASE_PRESAVE);
    record->Collect(nullptr);
  }

  EXPECT_EQ(record->TestFlag(REFANIM_LOCDEP) != FALSE, c.outsideUser);
  EXPECT_EQ(record->IsRealDependency(item) != FALSE, c.outsideUser);
  // The holders are untouched by the question.
  EXPECT_EQ(refNode_->GetNode(), node_);
  EXPECT_EQ(helper_->GetRefMaterial(0)->GetMaterial(), node_->GetMtl());
  EXPECT_EQ(GetRefNodeFromAnim(node_), refNode_);
}

INSTANTIATE_TEST_SUITE_P(Items, HeldItemLocationDependenceTest,
                         ::testing::Values(HeldItemCase{"NodeHeldByItsRefNode", Item::Node, false},
                                           HeldItemCase{"NodeAlsoUsedOutside", Item::Node, true},
                                           HeldItemCase{"MaterialHeldByItsRefMaterial", Item::Material, false},
                                           HeldItemCase{"MaterialAlsoUsedOutside", Item::Material, true}),
                         [](const ::testing::TestParamInfo<HeldItemCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
