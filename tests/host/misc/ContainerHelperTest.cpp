// The Container helper as other code sees it: its loaded state, changed
// through the container interface, announced to its dependents, undoable,
// and kept by scene files; and its content, the nodes linked below its
// node, changed from C++ and from scripts.
#include <gtest/gtest.h>

#include "../objects/MessageListener.h"
#include "ContainerHelper.h"
#include "CreateInstance.h"
#include "Hold.h"
#include "HostFixture.h"
#include "Interface.h"
#include "RemapDir.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "ScriptTestSupport.h"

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

// Each real change of the loaded state answers TRUE and sends one REFMSG_CHANGE to the watched
// object, so the count below rises by one per state change.
TEST_F(ContainerHelperTest, UnloadAndLoadChangeTheStateOnceAndTellTheDependents) {
  INode* node = NewContainerNode(L"Container01");
  IContainerObject* container = InterfaceOf(node);
  ASSERT_NE(container, nullptr);
  MessageListener listener;
  listener.Watch(node->GetObjectRef());
  EXPECT_FALSE(container->IsUnloaded());

  EXPECT_TRUE(container->UnloadContainer());
  EXPECT_TRUE(container->IsUnloaded());
  // A second unload of an unloaded container answers FALSE and sends nothing, so the change count
  // stays at 1.
  EXPECT_FALSE(container->UnloadContainer());
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);

  EXPECT_TRUE(container->LoadContainer());
  EXPECT_FALSE(container->IsUnloaded());
  EXPECT_FALSE(container->LoadContainer());
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 2);
}

// Reaches the same state through the function-publishing interface, by looking functions up by
// name and invoking them, as a script would.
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
  // The BOOL answer of the invoked function comes back in result.i, so TRUE here means the unload
  // took place.
  EXPECT_EQ(result.i, TRUE);
  EXPECT_EQ(fpi->Invoke(unloaded, result), FPS_OK);
  EXPECT_EQ(result.i, TRUE);
  // An ID that FindFn never returned is refused with FPS_NO_SUCH_FUNCTION.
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
  // Drops the message from the unload itself, so the counts below come only from undo and redo,
  // each adding one.
  listener.Clear();

  ASSERT_TRUE(theHold.Undo());
  EXPECT_FALSE(container->IsUnloaded());
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(container->IsUnloaded());
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 2);
}

// One container is unloaded and one left loaded, so the reopened file must keep each state apart
// rather than one value for all.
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
  // The clone belongs to no node, so it is checked directly and then handed back through
  // MaybeAutoDelete once nothing refers to it.
  auto* copy = static_cast<ContainerObject*>(CloneRefHierarchy(original));
  EXPECT_TRUE(copy->IsUnloaded());
  copy->MaybeAutoDelete();
}

// ---- content

class ContainerContentTest : public ContainerHelperTest {
 protected:
  // Makes a dummy helper node at the scene root, with no parent other than the root.
  static INode* NewDummy(const MCHAR* name) {
    return GetCOREInterface()->CreateObjectNode(static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)),
                                                name);
  }
  // Names come back in the order GetContentNodes fills the table, so the comparisons check order
  // as well as membership.
  static std::vector<WStr> Content(IContainerObject* container, bool recursive) {
    Tab<INode*> nodes;
    container->GetContentNodes(recursive, nodes);
    std::vector<WStr> names;
    for (int i = 0; i < nodes.Count(); ++i) names.emplace_back(nodes[i]->GetName());
    return names;
  }
};

// C sits at x = 10 and A at y = 5 in world space; after linking, A must still be at (0, 5, 0), so
// linking keeps the world place instead of the local offset.
TEST_F(ContainerContentTest, AddingLinksBelowTheContainerKeepingThePlaceAndRemovingUnlinks) {
  INode* node = NewContainerNode(L"C");
  Matrix3 at;
  at.SetTrans(Point3(10, 0, 0));
  node->SetNodeTM(0, at);
  INode* a = NewDummy(L"A");
  at.SetTrans(Point3(0, 5, 0));
  a->SetNodeTM(0, at);
  INode* b = NewDummy(L"B");
  IContainerObject* container = InterfaceOf(node);
  MessageListener listener;
  listener.Watch(node->GetObjectRef());
  int links = 0;
  // A captureless lambda converts to the plain callback pointer RegisterNotification takes; the
  // counter reaches it through the param pointer, &links.
  auto counter = [](void* param, NotifyInfo*) { ++*static_cast<int*>(param); };
  RegisterNotification(counter, &links, NOTIFY_NODE_LINKED);

  EXPECT_TRUE(container->AddNodeToContent(a));
  EXPECT_TRUE(container->AddNodeToContent(b));
  EXPECT_EQ(a->GetParentNode(), node);
  EXPECT_EQ(a->GetNodeTM(0).GetTrans(), Point3(0, 5, 0));
  // One NOTIFY_NODE_LINKED per added node: two adds give 2.
  EXPECT_EQ(links, 2);
  EXPECT_EQ(Content(container, false), (std::vector<WStr>{L"A", L"B"}));

  // Content at any depth counts; the direct children alone without recursion.
  INode* deep = NewDummy(L"Deep");
  a->AttachChild(deep);
  EXPECT_EQ(Content(container, false), (std::vector<WStr>{L"A", L"B"}));
  // Recursion lists depth first, so Deep comes straight after its parent A and before B.
  EXPECT_EQ(Content(container, true), (std::vector<WStr>{L"A", L"Deep", L"B"}));
  EXPECT_TRUE(container->RemoveNodeFromContent(deep));
  // Removed content goes to the scene root, not back to the content node A it hung from.
  EXPECT_EQ(deep->GetParentNode(), GetCOREInterface()->GetRootNode());

  EXPECT_TRUE(container->RemoveNodeFromContent(a));
  EXPECT_EQ(a->GetParentNode(), GetCOREInterface()->GetRootNode());
  EXPECT_EQ(a->GetNodeTM(0).GetTrans(), Point3(0, 5, 0));
  EXPECT_EQ(Content(container, true), (std::vector<WStr>{L"B"}));
  // The helper itself does not change: membership lives in the links.
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 0);
  // links lives on this test's stack, so the callback must be unregistered before the test
  // returns.
  UnRegisterNotification(counter, &links, NOTIFY_NODE_LINKED);
}

// Each refusal alone: nothing is linked and FALSE is answered.
struct RefusedCase {
  // Becomes the name of the generated test case through the name generator below.
  const char* label;
  bool add;  // AddNodeToContent, else RemoveNodeFromContent
  // Looked up by name in the scene built by the test; nullptr passes a null node.
  const MCHAR* node;
};

// The scene for every case is Top above C, In below C, Deeper below In, and Out at the root.
const RefusedCase kRefused[] = {
    {"AddTheContainersOwnNode", true, L"C"},
    {"AddANodeAboveTheContainer", true, L"Top"},
    {"AddContentAgain", true, L"In"},
    {"AddContentBelowContentAgain", true, L"Deeper"},
    {"AddANullNode", true, nullptr},
    {"RemoveANodeThatIsNoContent", false, L"Out"},
    {"RemoveTheContainersOwnNode", false, L"C"},
};

class RefusedContentTest : public ContainerContentTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedContentTest, ChangesNothing) {
  INode* top = NewDummy(L"Top");
  INode* node = NewContainerNode(L"C");
  top->AttachChild(node);
  INode* in = NewDummy(L"In");
  node->AttachChild(in);
  in->AttachChild(NewDummy(L"Deeper"));
  NewDummy(L"Out");
  IContainerObject* container = InterfaceOf(node);
  INode* given = GetParam().node ? GetCOREInterface()->GetINodeByName(GetParam().node) : nullptr;
  // Kept so that a refused call can be checked not to have moved the given node.
  INode* parentBefore = given ? given->GetParentNode() : nullptr;

  EXPECT_FALSE(GetParam().add ? container->AddNodeToContent(given) : container->RemoveNodeFromContent(given));
  if (given) {
    EXPECT_EQ(given->GetParentNode(), parentBefore);
  }
  // The content is exactly as built, In and then Deeper, whatever the refused call was.
  EXPECT_EQ(Content(container, true), (std::vector<WStr>{L"In", L"Deeper"}));
}

// Names each instance after its label, so a failure shows which refusal broke.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedContentTest, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.label); });

TEST_F(ContainerContentTest, HelperOnNoNodeHasNoContentAndTakesNone) {
  // Created without CreateObjectNode, so no node holds this helper and it has nothing to link
  // content below.
  auto* loose = static_cast<ContainerObject*>(CreateInstance(HELPER_CLASS_ID, CONTAINER_CLASS_ID));
  INode* a = NewDummy(L"A");
  EXPECT_FALSE(loose->AddNodeToContent(a));
  EXPECT_EQ(Content(loose, true), std::vector<WStr>{});
  loose->MaybeAutoDelete();
}

TEST_F(ContainerContentTest, ScriptsChangeTheContentUndoablyAndAFileKeepsIt) {
  // Runs a script, fails the test with the script's error text, and returns the result as text, or
  // a marker that matches no expected value.
  auto run = [](const WStr& text) {
    auto o = scripttest::Exec(text);
    EXPECT_TRUE(o.ok) << o.error.ToUTF8();
    return o.ok ? o.result.GetText() : WStr(L"<error>");
  };
  // The globals c, a and b set here stay defined for the later scripts in this test.
  run(L"c = container name:\"C\"\na = dummy name:\"A\"\nb = dummy name:\"B\"");
  // Each change is made inside undo on, so it lands on the undo stack that the actions executed
  // below work on.
  EXPECT_EQ(run(L"(undo on (c.AddNodeToContent a)) as string"), WStr(L"true"));
  EXPECT_EQ(run(L"(undo on (c.AddNodeToContent b)) as string"), WStr(L"true"));
  EXPECT_EQ(run(L"(undo on (c.RemoveNodeFromContent a)) as string"), WStr(L"true"));
  // After adding A and B and removing A, only B is content.
  EXPECT_EQ(run(L"(c.GetContentNodes true) as string"), WStr(L"#($B)"));
  run(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(run(L"(c.GetContentNodes true) as string"), WStr(L"#($A, $B)"));
  run(L"actionMan.executeAction 0 \"40015\"");
  // Without recursion only the container's direct children are listed.
  EXPECT_EQ(run(L"(c.GetContentNodes false) as string"), WStr(L"#($A)"));
  run(L"actionMan.executeAction 0 \"40016\"");
  EXPECT_EQ(run(L"(c.GetContentNodes false) as string"), WStr(L"#($A, $B)"));

  const WStr path = WStr::FromUTF8(host::TestTempFolder() + "/content.max");
  // The container is then found again by name, since c still refers to the node of the scene
  // before the reset.
  run(L"saveMaxFile @\"" + path + L"\"\nresetMaxFile #noPrompt\nloadMaxFile @\"" + path + L"\"");
  EXPECT_EQ(run(L"($C.GetContentNodes true) as string"), WStr(L"#($A, $B)"));
}

}  // namespace
