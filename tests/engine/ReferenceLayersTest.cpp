// The layers of a reference: what a load makes of the merged layers, the
// user's renames, renames of the helper, pruning and deletion.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ReferenceLayers.h"
#include "tests/model/ModelTestScene.h"

namespace {

// Each test starts with a helper named House whose name prefix is on, so a file layer Walls is
// expected as House_Walls. The MergedLayer records made by Merged are owned by merged_ and freed
// in TearDown.
class ReferenceLayersTest : public modeltest::SceneFixture {
 protected:
  // The prefix switch is written into the parameter block with the accessor off, then the accessor
  // is switched back on before any test step runs.
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    manager_ = GetCOREInterface()->GetLayerManager();
    helper_ = MakeHelper(L"House");
    helper_->SetAccessorEnabled(FALSE);
    helper_->GetPBlock()->SetValue(VH_USE_NAME_PREFIX, 0, TRUE);
    helper_->SetAccessorEnabled(TRUE);
  }
  void TearDown() override {
    // Frees only the records still listed in merged_; a test that frees its records earlier must
    // also zero the count, as LayerRenameTest does.
    for (MergedLayer* record : merged_) delete record;
    modeltest::SceneFixture::TearDown();
  }
  // A merged layer record; its nodes are new referenced boxes on layer,
  // put there before their records are made, as the merge brings them.
  MergedLayer* Merged(ILayer* layer, const MCHAR* name, int existedBefore, int numNodes) {
    // existedBefore is 0 for a layer the merge created and 1 for one the scene already had; the
    // tests below use both cases.
    auto* record = new MergedLayer;
    record->layer = layer;
    record->name = name;
    record->existedBefore = existedBefore;
    for (int i = 0; i < numNodes; ++i) {
      INode* node = MakeBoxNode();
      layer->AddToLayer(node);
      helper_->CreateRefNode(node);
      record->nodes.Append(node);
    }
    merged_.Append(record);
    return record;
  }
  // Answers nullptr when the scene has no layer of that name, which the tests use to check that a
  // layer went.
  ILayer* Layer(const MCHAR* name) { return manager_->GetLayer(WStr(name)); }
  // Each entry reads as the file's layer name, "=", then the scene layer's current name, or "-"
  // when the entry has no layer: "Walls=House_Walls", or "Walls=-" after the layer was deleted by
  // hand.
  std::vector<WStr> RefLayerNames() {
    std::vector<WStr> names;
    for (RefLayer* entry : helper_->RefLayers())
      names.push_back(entry->name + L"=" + (entry->layer ? entry->layer->GetName() : WStr(L"-")));
    return names;
  }

  ILayerManager* manager_ = nullptr;
  VantorelHelper* helper_ = nullptr;
  MergedLayerTab merged_;
};

// A layer the merge created is renamed in place: Walls becomes House_Walls, and the record's layer
// pointer is that same layer.
TEST_F(ReferenceLayersTest, MergedLayerTakesThePrefixAndTheRecordKeepsItsFileName) {
  MergedLayer* walls = Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 2);
  MonitorLayers(helper_, merged_);
  EXPECT_EQ(Layer(L"Walls"), nullptr);
  ASSERT_NE(Layer(L"House_Walls"), nullptr);
  EXPECT_EQ(walls->layer, Layer(L"House_Walls"));
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{L"Walls=House_Walls"}));
}

// A layer the scene already had keeps its name and the nodes move to a new House_Walls.
TEST_F(ReferenceLayersTest, SceneLayerKeepsItsNameAndTheNodesMoveToAPrefixedOne) {
  ILayer* sceneWalls = manager_->CreateLayer(WStr(L"Walls"));
  MergedLayer* walls = Merged(sceneWalls, L"Walls", 1, 2);
  MonitorLayers(helper_, merged_);
  ASSERT_EQ(Layer(L"Walls"), sceneWalls);
  ILayer* prefixed = Layer(L"House_Walls");
  ASSERT_NE(prefixed, nullptr);
  for (INode* node : walls->nodes) EXPECT_EQ(node->GetLayer(), prefixed);
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{L"Walls=House_Walls"}));
}

// With the prefix off, Empty (merge-made, no nodes) is deleted, while KeptEmpty (the scene's own)
// stays but gets no entry. Only Walls and Props are listed.
TEST_F(ReferenceLayersTest, WithoutPrefixLayersKeepTheirNamesAndEmptyMergedOnesGo) {
  helper_->SetAccessorEnabled(FALSE);
  helper_->GetPBlock()->SetValue(VH_USE_NAME_PREFIX, 0, FALSE);
  Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 1);
  Merged(manager_->CreateLayer(WStr(L"Props")), L"Props", 1, 1);
  Merged(manager_->CreateLayer(WStr(L"Empty")), L"Empty", 0, 0);
  Merged(manager_->CreateLayer(WStr(L"KeptEmpty")), L"KeptEmpty", 1, 0);
  MonitorLayers(helper_, merged_);
  EXPECT_EQ(Layer(L"Empty"), nullptr);
  // The scene's own layer stays, but none of the reference's nodes lie on
  // it (the user deleted them): it is not the reference's layer.
  EXPECT_NE(Layer(L"KeptEmpty"), nullptr);
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{L"Walls=Walls", L"Props=Props"}));
}

// House_Walls already exists, so the nodes join it and the merge-made Walls, left empty, is
// deleted.
TEST_F(ReferenceLayersTest, MergedLayerWhoseWantedNameExistsHandsItsNodesOverAndGoes) {
  ILayer* existing = manager_->CreateLayer(WStr(L"House_Walls"));
  MergedLayer* walls = Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 2);
  MonitorLayers(helper_, merged_);
  EXPECT_EQ(Layer(L"Walls"), nullptr);
  for (INode* node : walls->nodes) EXPECT_EQ(node->GetLayer(), existing);
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{L"Walls=House_Walls"}));
}

TEST_F(ReferenceLayersTest, ParentLinksOfTheFileAreKept) {
  ILayer* outer = manager_->CreateLayer(WStr(L"Outer"));
  ILayer* inner = manager_->CreateLayer(WStr(L"Inner"));
  inner->SetParentLayer(outer);
  Merged(outer, L"Outer", 0, 1);
  Merged(inner, L"Inner", 0, 1);
  MonitorLayers(helper_, merged_);
  ASSERT_NE(Layer(L"House_Inner"), nullptr);
  EXPECT_EQ(Layer(L"House_Inner")->GetParentLayer(), Layer(L"House_Outer"));
}

// userName is what the user renames House_Walls to; newName and full are what the rename record
// must hold; nextLoadName is the layer the following load must use.
struct RenameCase {
  const char* what;
  const MCHAR* userName;
  const MCHAR* newName;
  int full;
  const MCHAR* nextLoadName;
};

class LayerRenameTest : public ReferenceLayersTest, public ::testing::WithParamInterface<RenameCase> {};

// The second half stands in for a reload. Deleting the nodes and the renamed layer, then pruning,
// leaves no entries. The records are freed and the count zeroed so TearDown does not free them
// again, and a fresh Walls merge must take the remembered name.
TEST_P(LayerRenameTest, UsersRenameIsNotedAndTheNextLoadUsesIt) {
  Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 1);
  MonitorLayers(helper_, merged_);
  ASSERT_TRUE(Layer(L"House_Walls")->SetName(WStr(GetParam().userName)));
  ApplyLayerPrefix(helper_, helper_->GetNamePrefix());
  ASSERT_EQ(helper_->RenamedLayers().Count(), 1);
  RenamedLayer* renamed = helper_->RenamedLayers()[0];
  EXPECT_EQ(renamed->oldName, WStr(L"Walls"));
  EXPECT_EQ(renamed->newName, WStr(GetParam().newName));
  EXPECT_EQ(renamed->full, GetParam().full);

  // A reload: the content goes, the file's layer comes in again.
  INodeTab nodes = merged_[0]->nodes;
  GetCOREInterface()->DeleteNodes(nodes);
  manager_->DeleteLayer(WStr(GetParam().userName));
  PruneRefLayers(helper_);
  EXPECT_EQ(helper_->RefLayers().Count(), 0);
  for (MergedLayer* record : merged_) delete record;
  merged_.ZeroCount();
  Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 1);
  MonitorLayers(helper_, merged_);
  EXPECT_NE(Layer(GetParam().nextLoadName), nullptr);
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{WStr(L"Walls=") + GetParam().nextLoadName}));
}

// With the prefix, House_Facade is stored as Facade with full 0, and the next load adds House_
// again. A name without the prefix is stored as given with full 1 and comes back as Facade.
INSTANTIATE_TEST_SUITE_P(Cases, LayerRenameTest,
                         ::testing::Values(RenameCase{"with_prefix", L"House_Facade", L"Facade", 0, L"House_Facade"},
                                           RenameCase{"without_prefix", L"Facade", L"Facade", 1, L"Facade"}),
                         [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.what); });

// After the helper node is renamed from House to Villa, Walls is renamed to Villa_Walls. The
// wanted Villa_Roof already exists, so the Roof entry and its node move there, leaving House_Roof
// empty.
TEST_F(ReferenceLayersTest, HelperRenameRenamesItsLayersOrMovesToAnExistingOne) {
  Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 1);
  Merged(manager_->CreateLayer(WStr(L"Roof")), L"Roof", 0, 1);
  MonitorLayers(helper_, merged_);
  ILayer* villaRoof = manager_->CreateLayer(WStr(L"Villa_Roof"));
  helperNode_->SetName(L"Villa");
  ApplyHelperRename(helper_, L"Villa", L"House");
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{L"Walls=Villa_Walls", L"Roof=Villa_Roof"}));
  EXPECT_EQ(helper_->RefLayers()[1]->layer, villaRoof);
  EXPECT_EQ(merged_[1]->nodes[0]->GetLayer(), villaRoof);
  // The old layer was left empty and went.
  EXPECT_EQ(Layer(L"House_Roof"), nullptr);
}

// The cache holds the old state (on) while the block says off. After ApplyNamePrefixChange the
// layer has its file name again and the cache reads 0.
TEST_F(ReferenceLayersTest, SwitchingThePrefixOffGivesTheFileNamesBack) {
  Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 1);
  MonitorLayers(helper_, merged_);
  helper_->SetCachedUseNamePrefix(TRUE);
  helper_->SetAccessorEnabled(FALSE);
  helper_->GetPBlock()->SetValue(VH_USE_NAME_PREFIX, 0, FALSE);
  ApplyNamePrefixChange(helper_);
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{L"Walls=Walls"}));
  EXPECT_EQ(helper_->GetCachedUseNamePrefix(), 0);
}

// The nodes go first so the layer can be deleted. Its entry stays with no layer until
// PruneRefLayers drops it, after which the helper's last reference is House_Roof's layer.
TEST_F(ReferenceLayersTest, LayerDeletedByHandIsDroppedAtTheNextPrune) {
  Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 1);
  Merged(manager_->CreateLayer(WStr(L"Roof")), L"Roof", 0, 1);
  MonitorLayers(helper_, merged_);
  INodeTab nodes = merged_[0]->nodes;
  GetCOREInterface()->DeleteNodes(nodes);
  ASSERT_TRUE(manager_->DeleteLayer(WStr(L"House_Walls")));
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{L"Walls=-", L"Roof=House_Roof"}));
  PruneRefLayers(helper_);
  EXPECT_EQ(RefLayerNames(), (std::vector<WStr>{L"Roof=House_Roof"}));
  EXPECT_EQ(helper_->GetReference(helper_->NumRefs() - 1), Layer(L"House_Roof"));
}

// House_Roof has a child layer and is the current layer. After all nodes are deleted,
// DeleteRefLayers removes both prefixed layers and the child, and the current layer becomes "0".
TEST_F(ReferenceLayersTest, DismissDeletesTheLayersThatCanGoAndMovesTheCurrentOne) {
  Merged(manager_->CreateLayer(WStr(L"Walls")), L"Walls", 0, 1);
  Merged(manager_->CreateLayer(WStr(L"Roof")), L"Roof", 0, 1);
  MonitorLayers(helper_, merged_);
  ILayer* child = manager_->CreateLayer(WStr(L"Child"));
  child->SetParentLayer(Layer(L"House_Roof"));
  manager_->SetCurrentLayer(WStr(L"House_Roof"));
  for (MergedLayer* record : merged_) {
    INodeTab nodes = record->nodes;
    GetCOREInterface()->DeleteNodes(nodes);
  }
  DeleteRefLayers(helper_);
  EXPECT_EQ(Layer(L"House_Walls"), nullptr);
  EXPECT_EQ(Layer(L"House_Roof"), nullptr);
  EXPECT_EQ(Layer(L"Child"), nullptr);
  EXPECT_EQ(manager_->GetCurrentLayer()->GetName(), WStr(L"0"));
}

// The message is built as the title, then a line naming the record's layer, existedBefore and its
// node count (0 for this empty record), then the step's text ("New Layer Name"), a blank line and
// the cause's message.
TEST_F(ReferenceLayersTest, FailureNamesTheLayerAndTheStep) {
  MergedLayer record;
  record.name = L"Walls";
  record.existedBefore = 1;
  MAXException cause(WStr(L"no layer manager"), 0);
  try {
    ThrowLayerError(L"Error Monitoring Layers", &record, VT_STEP_LAYERS_NEW_NAME, &cause);
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, WStr(L"Error Monitoring Layers\nLayer Crashed: Walls (0), existed: 1, numNodes: 0"
                              L"\nLastOperation: New Layer Name\n\nno layer manager"))
        << e.message.ToUTF8();
  }
}

}  // namespace
