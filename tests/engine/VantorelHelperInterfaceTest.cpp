// The per-helper script interface and the helper's parameters, driven from
// scripts as the manager window and users drive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaxScript.h"
#include "SceneFile.h"
#include "core/InterfaceDescriptors.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "engine/VantorelInterface.h"
#include "model/RefMaterial.h"
#include "tests/model/ModelTestScene.h"

namespace {

// Fixture on the model test scene for driving a helper through its script interface; each test
// starts outside any operation, and most build a saved master file that a reference then loads,
// reached in scripts through the global ref.
class VantorelHelperInterfaceTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    // Resetting the in-operation flag and phase gives the serial and IsInOperation checks below a
    // known idle start, whatever an earlier test left behind.
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  // The master: Box01 (layer Walls) with child Box02, and Lamp. Saved,
  // scene emptied.
  WStr SaveMaster() {
    Interface* ip = GetCOREInterface();
    INode* box1 = MakeBoxNode(L"Box01");
    INode* box2 = MakeBoxNode(L"Box02");
    // Box02 as a child of Box01, plus Lamp below, makes three nodes in the master, which is why
    // the reference later reports three RefNodes.
    box1->AttachChild(box2);
    // Putting Box01 on Walls gives the reference exactly one layer record, printed as Num
    // RefLayers:1 and RefLayer: Walls.
    ip->GetLayerManager()->CreateLayer(WStr(L"Walls"))->AddToLayer(box1);
    ip->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), L"Lamp");
    WStr path = FilePath("master.max");
    host::SaveScene(path);
    // The scene is emptied after saving, so any Box01, Box02 or Lamp found afterwards can only
    // have come in through the reference.
    host::ResetScene(false);
    UnregisterEngineNotifications();
    return path;
  }
  // A reference to the master on node "master" (the global ref in scripts).
  VantorelHelper* AddReference(const WStr& extra = WStr()) {
    WStr path = SaveMaster();
    // extra is appended after the quoted path, so a caller can add keyword arguments to
    // AddVantorel; a result that is not a node yields nullptr, and each caller asserts against
    // that.
    FPValue node = Run(WStr(L"ref = Vantorel.AddVantorel \"") + path + L"\"" + extra);
    EXPECT_EQ(node.type, TYPE_INODE);
    return node.type == TYPE_INODE ? GetHelperOfNode(node.n) : nullptr;
  }
  // Counts exact name matches over the whole node tree, so the tests can check that an unload
  // removes every copy and a reload brings back exactly one.
  static int CountNamed(const MCHAR* name) {
    int n = 0;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      n += WStr(node->GetName()) == WStr(name) ? 1 : 0;
    return n;
  }
};

TEST_F(VantorelHelperInterfaceTest, IsPublishedWithItsIdsNamesAndArguments) {
  FPInterfaceDesc* desc = GetVantorelHelperInterfaceDesc();
  EXPECT_EQ(desc->internal_name, WStr(L"VantorelHelper"));
  struct Fn {
    FunctionID id;
    const MCHAR* name;
    int result;
    int args;
  };
  // Entries are compared by position against the descriptor's function list, not by id, so this
  // table must keep the descriptor's order (Overwrite 13 and SaveAs 14 sit before PrintData 5).
  const Fn fns[] = {{0, L"Reload", TYPE_INT, 0},
                    {1, L"Unload", TYPE_INT, 0},
                    {2, L"Merge", TYPE_INT, 0},
                    {3, L"Dismiss", TYPE_INT, 0},
                    {4, L"Reset", TYPE_INT, 0},
                    {13, L"Overwrite", TYPE_INT, 0},
                    {14, L"SaveAs", TYPE_INT, 1},
                    {5, L"PrintData", TYPE_VOID, 1},
                    {6, L"Action", TYPE_INT, 2},
                    {7, L"NumRefNodes", TYPE_INT, 0},
                    {8, L"GetRefNode", TYPE_REFTARG, 1},
                    {9, L"NumRefMaterials", TYPE_INT, 0},
                    {10, L"GetRefMaterial", TYPE_REFTARG, 1},
                    {11, L"GetNodes", TYPE_INODE_TAB, 0},
                    {12, L"ShowDupNames", TYPE_VOID, 0}};
  ASSERT_EQ(desc->functions.Count(), static_cast<int>(std::size(fns)));
  for (size_t i = 0; i < std::size(fns); ++i) {
    FPFunctionDef* fn = desc->functions[static_cast<int>(i)];
    EXPECT_EQ(fn->ID, fns[i].id);
    EXPECT_EQ(fn->internal_name, WStr(fns[i].name));
    EXPECT_EQ(fn->result_type, fns[i].result) << fns[i].id;
    EXPECT_EQ(fn->params.Count(), fns[i].args) << fns[i].id;
  }
  // A helper answers an unknown id with -1, and too few arguments with the
  // host's array error.
  VantorelHelper* helper = MakeHelper();
  FPValue result;
  // Ids 0 to 14 are published, so 15 is the first unknown one and gets FPS_NO_SUCH_FUNCTION
  // instead of an exception.
  EXPECT_EQ(helper->Invoke(15, result), FPS_NO_SUCH_FUNCTION);
  FPParams none;
  // Each of these functions declares at least one argument, so invoking it with an empty FPParams
  // reads past the array and throws instead of returning a status.
  for (FunctionID fid : {VantorelHelperFn::GetRefNode, VantorelHelperFn::SaveAs, VantorelHelperFn::PrintData,
                         VantorelHelperFn::Action}) {
    try {
      helper->Invoke(fid, result, &none);
      ADD_FAILURE() << "no error for " << fid;
    } catch (const MAXException& e) {
      EXPECT_EQ(e.message, WStr(L"Argument index out of bounds, passed into a MaxSDK::Array::operator[]"));
    }
  }
}

TEST_F(VantorelHelperInterfaceTest, PrintDataOfAHelperWithoutRecords) {
  MakeHelper(L"Empty");
  host::ClearListener();
  Run(L"$Empty.PrintData()");
  EXPECT_EQ(host::ListenerText(),
            WStr(L"\nNum RefNodes: 0\nNum RefMaterials:0\nNum RefLayers:0\nNum NodesToDelete:0\n\n"
                 L"\nNodesToDelete:\nNone\n\nRenamedLayers:\nNone\n\n"));
}

TEST_F(VantorelHelperInterfaceTest, RecordsAndNodesAreReadFromScripts) {
  VantorelHelper* helper = AddReference();
  ASSERT_NE(helper, nullptr);
  // Three records for Box01, Box02 and Lamp; script indices are 1-based, so GetRefNode 1 is
  // GetRefNode(0) and GetRefMaterial 2 is GetRefMaterial(1).
  EXPECT_EQ(Run(L"ref.NumRefNodes()").i, 3);
  EXPECT_EQ(Run(L"ref.NumRefMaterials()").i, 2);
  FPValue first = Run(L"ref.GetRefNode 1");
  ASSERT_EQ(first.type, TYPE_REFTARG);
  EXPECT_EQ(first.r, helper->GetRefNode(0));
  EXPECT_EQ(Run(L"ref.GetRefMaterial 2").r, helper->GetRefMaterial(1));
  // Both ends are checked: index 0 and count+1 (4 for nodes, 3 for materials) answer undefined
  // rather than failing.
  for (const MCHAR* outside : {L"ref.GetRefNode 0 == undefined", L"ref.GetRefNode 4 == undefined",
                               L"ref.GetRefMaterial 0 == undefined", L"ref.GetRefMaterial 3 == undefined"})
    EXPECT_EQ(Run(outside).i, TRUE) << WStr(outside).ToUTF8();
  EXPECT_EQ(Run(L"(ref.GetNodes()).count").i, 3);

  // A deleted node empties its entry: counted, printed as NULL, not listed.
  Run(L"delete $Lamp");
  int lampIndex = -1;
  // The position of Lamp's record is not assumed; the emptied entry is found as the one whose
  // record is now null.
  for (int i = 0; i < helper->NumRefNodes(); ++i)
    if (!helper->GetRefNode(i)) lampIndex = i;
  ASSERT_GE(lampIndex, 0);
  EXPECT_EQ(Run(L"ref.NumRefNodes()").i, 3);
  WStr emptied;
  // Adding 1 turns the C++ index into the 1-based script index.
  emptied.printf(L"ref.GetRefNode %d == undefined", lampIndex + 1);
  EXPECT_EQ(Run(emptied).i, TRUE);
  // The emptied entry still counts in NumRefNodes (3) but GetNodes skips it, giving 2.
  EXPECT_EQ(Run(L"(ref.GetNodes()).count").i, 2);
  INodeTab* nodes = helper->GetNodes();
  ASSERT_EQ(nodes->Count(), 2);
  for (INode* node : *nodes) EXPECT_NE(WStr(node->GetName()), WStr(L"Lamp"));
  // GetNodes hands back a new table that the caller deletes.
  delete nodes;

  host::ClearListener();
  Run(L"ref.PrintData()");
  std::string text = host::ListenerText().ToUTF8();
  // After the delete, Lamp's name is remembered in NodesToDelete, so its count is 1 and its entry
  // prints as NULL.
  EXPECT_NE(text.find("\nNum RefNodes: 3\nNum RefMaterials:2\nNum RefLayers:1\nNum NodesToDelete:1\n\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nNodesToDelete:\nLamp,\n"), std::string::npos);
  EXPECT_NE(text.find("\nRefNode: NULL\n\n"), std::string::npos);
  EXPECT_NE(text.find("\nRefLayer: Walls\n\n"), std::string::npos);

  // A deleted layer prints as NULL.
  ILayer* walls = helper->RefLayers()[0]->layer;
  ASSERT_NE(walls, nullptr);
  ILayerManager* layers = GetCOREInterface()->GetLayerManager();
  // Every node of Walls is moved to layer 0 first, so the layer holds no nodes when DeleteLayer is
  // asked to remove it.
  for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
    if (node->GetLayer() == walls) layers->GetLayer(0)->AddToLayer(node);
  ASSERT_TRUE(layers->DeleteLayer(walls->GetName()));
  // The layer record stays in the table after its layer is gone; only its printed name turns to
  // NULL.
  ASSERT_EQ(helper->RefLayers().Count(), 1);
  host::ClearListener();
  // PrintData also accepts its argument in keyword form.
  Run(L"ref.PrintData mode:1");
  EXPECT_NE(host::ListenerText().ToUTF8().find("\nRefLayer: NULL\n\n"), std::string::npos);
}

TEST_F(VantorelHelperInterfaceTest, ReloadAndUnloadFromAScript) {
  VantorelHelper* helper = AddReference();
  ASSERT_NE(helper, nullptr);
  // Box01 is renamed before the unload, so the count of 3 shows the unload follows the records
  // rather than the names.
  Run(L"$Box01.name = \"Crate\"");
  EXPECT_EQ(Run(L"ref.Unload()").i, 3);
  EXPECT_FALSE(helper->IsLoaded());
  EXPECT_EQ(CountNamed(L"Crate") + CountNamed(L"Box02") + CountNamed(L"Lamp"), 0);

  // Each operation bracket raises the serial by one, so the reload opening and closing its own
  // bracket shows as serial + 1.
  const int serial = GetOperationSerial();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(CountNamed(L"Box02"), 1);
  EXPECT_EQ(CountNamed(L"Lamp"), 1);
  EXPECT_EQ(GetCOREInterface()->GetPromptText(), WStr(L"Reload Successful"));
  EXPECT_EQ(GetCOREInterface()->GetTempPromptMilliseconds(), 2000);
  // The reload ran in a bracket of its own, closed again.
  EXPECT_EQ(GetOperationSerial(), serial + 1);
  EXPECT_FALSE(IsInOperation());

  // Inside a running operation it opens none.
  PreProcess();
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(GetOperationSerial(), serial + 2);
  EXPECT_TRUE(IsInOperation());
  PostProcess();
  // Reloading inside the operation still leaves a single Box02, with no duplicate after the
  // bracket closes.
  EXPECT_EQ(CountNamed(L"Box02"), 1);
}

TEST_F(VantorelHelperInterfaceTest, SwitchingActiveUnloadsAndLoads) {
  VantorelHelper* helper = AddReference();
  ASSERT_NE(helper, nullptr);
  const int redraws = GetCOREInterface()->NumRedraws();
  // Setting Active to false unloads the content and forces at least one redraw; setting it back to
  // true loads it again.
  Run(L"ref.Active = false");
  EXPECT_FALSE(helper->IsLoaded());
  EXPECT_EQ(CountNamed(L"Box01"), 0);
  EXPECT_GT(GetCOREInterface()->NumRedraws(), redraws);
  Run(L"ref.Active = true");
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(CountNamed(L"Box01"), 1);
  // The accessor that reacts to these parameter sets must be enabled again once each set has
  // finished.
  EXPECT_TRUE(helper->IsAccessorEnabled());
}

TEST_F(VantorelHelperInterfaceTest, ProxyFileReloadsOnlyWhenTheViewportUsesIt) {
  VantorelHelper* helper = AddReference();
  ASSERT_NE(helper, nullptr);
  const WStr proxy = FilePath("proxy.max");
  host::SaveScene(proxy);  // the scene as it is: the reference and its content
  const int serial = GetOperationSerial();
  // Naming a proxy while the viewport still uses the main file loads nothing, so the serial does
  // not change.
  Run(WStr(L"ref.ProxyFileName = \"") + proxy + L"\"");
  EXPECT_EQ(GetOperationSerial(), serial);
  EXPECT_TRUE(helper->IsLoaded());
  // With the proxy in the viewport the proxy file is what loads.
  Run(L"ref.UseProxyInViewport = true");
  EXPECT_EQ(GetOperationSerial(), serial + 1);
  EXPECT_EQ(helper->GetHelperFilePath(), proxy);
  Run(WStr(L"ref.ProxyFileName = \"") + FilePath("master.max") + L"\"");
  EXPECT_EQ(GetOperationSerial(), serial + 2);
  EXPECT_TRUE(helper->IsAccessorEnabled());
}

TEST_F(VantorelHelperInterfaceTest, ReloadIfChangedAndReloadTypeFollowEachOther) {
  VantorelHelper* helper = MakeHelper();
  struct Case {
    const MCHAR* script;
    int reloadIfChanged;
    int reloadType;
  };
  // The cases run in order on one helper. ReloadIfChanged true sets type 1 and false sets 0; type
  // 1 sets ReloadIfChanged to TRUE, while types 0 and 2 set it to FALSE and keep their own value.
  const Case cases[] = {{L"$Ref.ReloadIfChanged = true", TRUE, 1}, {L"$Ref.ReloadIfChanged = false", FALSE, 0},
                        {L"$Ref.PersistReloadType = 1", TRUE, 1},  {L"$Ref.PersistReloadType = 2", FALSE, 2},
                        {L"$Ref.ReloadIfChanged = true", TRUE, 1}, {L"$Ref.PersistReloadType = 0", FALSE, 0}};
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(helper->GetParamInt(VH_RELOAD_IF_CHANGED), c.reloadIfChanged) << WStr(c.script).ToUTF8();
    EXPECT_EQ(helper->GetParamInt(VH_PERSIST_RELOAD_TYPE), c.reloadType) << WStr(c.script).ToUTF8();
    EXPECT_TRUE(helper->IsAccessorEnabled());
  }
}

TEST_F(VantorelHelperInterfaceTest, AccessorLeavesAHelperWithTheFlagClearAlone) {
  VantorelHelper* helper = AddReference();
  ASSERT_NE(helper, nullptr);
  // With the accessor disabled, Active=false neither unloads nor redraws, and ReloadIfChanged=true
  // leaves the reload type at Always; enabling it again does not replay those sets.
  helper->SetAccessorEnabled(FALSE);
  Run(L"ref.Active = false");
  Run(L"ref.ReloadIfChanged = true");
  helper->SetAccessorEnabled(TRUE);
  EXPECT_TRUE(helper->IsLoaded());
  EXPECT_EQ(helper->GetParamInt(VH_PERSIST_RELOAD_TYPE), VH_RELOAD_TYPE_ALWAYS);
}

}  // namespace
