// The Container helper as other code sees it: its loaded state, changed
// through the container interface, announced to its dependents, undoable,
// and kept by scene files.
#include <gtest/gtest.h>

#include "../objects/MessageListener.h"
#include "ContainerHelper.h"
#include "CreateInstance.h"
#include "Hold.h"
#include "HostFixture.h"
#include "Interface.h"
#include "RemapDir.h"
#include "SceneFile.h"

namespace {

using objtest::MessageListener;

class ContainerHelperTest : public HostFixture {
 protected:
  INode* NewContainerNode(const MCHAR* name) {
    auto* container = static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, CONTAINER_CLASS_ID));
    return GetCOREInterface()->CreateObjectNode(container, name);
  }
  static IContainerObject* InterfaceOf(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    return obj ? dynamic_cast<IContainerObject*>(obj->GetInterface(IID_CONTAINER)) : nullptr;
  }
};

TEST_F(ContainerHelperTest, UnloadAndLoadChangeTheStateOnceAndTellTheDependents) {
  INode* node = NewContainerNode(L"Container01");
  IContainerObject* container = InterfaceOf(node);
  ASSERT_NE(container, nullptr);
  MessageListener listener;
  listener.Watch(node->GetObjectRef());
  EXPECT_FALSE(container->IsUnloaded());

  EXPECT_TRUE(container->UnloadContainer());
  EXPECT_TRUE(container->IsUnloaded());
  EXPECT_FALSE(container->UnloadContainer());
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);

  EXPECT_TRUE(container->LoadContainer());
  EXPECT_FALSE(container->IsUnloaded());
  EXPECT_FALSE(container->LoadContainer());
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 2);
}

TEST_F(ContainerHelperTest, PublishedFunctionsReachTheSameState) {
  INode* node = NewContainerNode(L"Container01");
  FPInterface* fpi = node->GetObjectRef()->GetInterface(IID_CONTAINER);
  ASSERT_NE(fpi, nullptr);
  EXPECT_EQ(fpi->GetID(), IID_CONTAINER);
  FunctionID unload = fpi->FindFn(L"UnloadContainer");
  FunctionID unloaded = fpi->FindFn(L"IsUnloaded");
  ASSERT_NE(unload, FP_NO_FUNCTION);
  ASSERT_NE(unloaded, FP_NO_FUNCTION);
  FPValue result;
  EXPECT_EQ(fpi->Invoke(unload, result), FPS_OK);
  EXPECT_EQ(result.i, TRUE);
  EXPECT_EQ(fpi->Invoke(unloaded, result), FPS_OK);
  EXPECT_EQ(result.i, TRUE);
  EXPECT_EQ(fpi->Invoke(FunctionID(99), result), FPS_NO_SUCH_FUNCTION);
}

TEST_F(ContainerHelperTest, UndoAndRedoOfAnUnloadRestoreTheStateAndAnnounceIt) {
  INode* node = NewContainerNode(L"Container01");
  IContainerObject* container = InterfaceOf(node);
  MessageListener listener;
  listener.Watch(node->GetObjectRef());
  theHold.Begin();
  container->UnloadContainer();
  theHold.Accept(L"Unload Container");
  listener.Clear();

  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(container->IsUnloaded());
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(container->IsUnloaded());
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 2);
}

TEST_F(ContainerHelperTest, UnloadedStateComesBackFromTheSceneFileAndWithAClone) {
  InterfaceOf(NewContainerNode(L"Unloaded"))->UnloadContainer();
  NewContainerNode(L"Loaded");
  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/containers.max");
  host::SaveScene(path);
  host::OpenScene(path);

  IContainerObject* unloaded = InterfaceOf(GetCOREInterface()->GetINodeByName(L"Unloaded"));
  IContainerObject* loaded = InterfaceOf(GetCOREInterface()->GetINodeByName(L"Loaded"));
  ASSERT_NE(unloaded, nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(unloaded->IsUnloaded());
  EXPECT_FALSE(loaded->IsUnloaded());

  Object* original = GetCOREInterface()->GetINodeByName(L"Unloaded")->GetObjectRef();
  auto* copy = static_cast<ContainerObject*>(CloneRefHierarchy(original));
  EXPECT_TRUE(copy->IsUnloaded());
  copy->MaybeAutoDelete();
}

}  // namespace
