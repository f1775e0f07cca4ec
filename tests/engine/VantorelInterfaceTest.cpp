// The global script interface "Vantorel", driven from scripts as the
// manager window and users drive it.
#include <gtest/gtest.h>

#include "FunctionPublishing.h"
#include "MaxScript.h"
#include "UIRecorder.h"
#include "core/OperationState.h"
#include "core/Settings.h"
#include "engine/OperationBracket.h"
#include "engine/VantorelInterface.h"
#include "script/ScriptBuiltins.h"
#include "tests/model/ModelTestScene.h"

namespace {

class VantorelInterfaceTest : public modeltest::SceneFixture {
 protected:
  // Both flags are cleared before each test so that a bracket or removal left open by an earlier
  // test cannot change the serial counts or flag checks below.
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetRemovingHelpers(FALSE);
  }
  // The script must succeed; on failure the report carries the script and the listener's text, and
  // the caller still gets the default FPValue.
  static FPValue Run(const MCHAR* script) {
    FPValue result;
    EXPECT_TRUE(ExecuteMAXScriptScript(script, MAXScript::ScriptSource::NonEmbedded, FALSE, &result, FALSE))
        << WStr(script).ToUTF8() << "\n"
        << host::ListenerText().ToUTF8();
    return result;
  }
  // Names come in the order GetAllReferenceHelperNodes gives, so tests that compare these vectors
  // check the order as well as the set.
  static std::vector<WStr> HelperNames() {
    std::vector<WStr> names;
    for (INode* node : GetAllReferenceHelperNodes()) names.push_back(WStr(node->GetName()));
    return names;
  }
};

TEST_F(VantorelInterfaceTest, IsPublishedWithItsIdsNamesAndProperties) {
  FPInterface* fpi = GetCOREInterface(VANTOREL_INTERFACE_ID);
  ASSERT_EQ(fpi, GetVantorelInterface());
  FPInterfaceDesc* desc = fpi->GetDesc();
  EXPECT_EQ(desc->internal_name, WStr(L"Vantorel"));
  // The property count is checked first so that indexing props[1] below stays in range.
  ASSERT_EQ(desc->props.Count(), 2);
  EXPECT_EQ(desc->props[0]->internal_name, WStr(L"ShowDuplicatedNamesWarning"));
  EXPECT_EQ(desc->props[0]->getter_ID, 23);
  EXPECT_EQ(desc->props[1]->setter_ID, 26);
  struct Fn {
    FunctionID id;
    const MCHAR* name;
  };
  // IDs 15 and 16 and 23 to 26 are not in the function table; 23 and 26 appear above as property
  // accessors.
  const Fn fns[] = {{0, L"AddVantorel"},
                    {1, L"AddVantorelDialog"},
                    {2, L"NumVantorel"},
                    {3, L"GetVantorel"},
                    {4, L"GetAllVantorel"},
                    {5, L"RemoveAllVantorel"},
                    {6, L"ReloadVantorel"},
                    {7, L"RemoveVantorel"},
                    {8, L"ResetVantorel"},
                    {9, L"DuplicateVantorel"},
                    {10, L"MergeVantorel"},
                    {11, L"OpenManager"},
                    {12, L"CloseManager"},
                    {13, L"IsManagerOpen"},
                    {14, L"About"},
                    {17, L"PrintTimes"},
                    {18, L"Action"},
                    {19, L"MergeForNetworkRender"},
                    {20, L"SetMergeForNetworkRender"},
                    {21, L"SaveRefsAsMerged"},
                    {22, L"SetSaveRefsAsMerged"},
                    {27, L"AdvancedReset"}};
  // Comparing the count first means an extra published function fails here rather than passing
  // unseen.
  ASSERT_EQ(desc->functions.Count(), static_cast<int>(std::size(fns)));
  for (size_t i = 0; i < std::size(fns); ++i) {
    EXPECT_EQ(desc->functions[static_cast<int>(i)]->ID, fns[i].id);
    EXPECT_EQ(desc->functions[static_cast<int>(i)]->internal_name, WStr(fns[i].name));
  }
  FPValue result;
  // ID 15 lies inside the published range but has no function, so Invoke answers the error code
  // instead of throwing.
  EXPECT_EQ(fpi->Invoke(15, result), FPS_NO_SUCH_FUNCTION);
}

TEST_F(VantorelInterfaceTest, EmptySceneHasNoReferences) {
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_EQ(Run(L"(Vantorel.GetAllVantorel()).count").i, 0);
  // An index out of range answers undefined, so the comparison gives TRUE as an integer.
  EXPECT_EQ(Run(L"Vantorel.GetVantorel 1 == undefined").i, TRUE);
}

TEST_F(VantorelInterfaceTest, AddedHelpersAreNamedAfterTheirFilesFrozenAndCountedDepthFirst) {
  Run(L"Vantorel.AddVantorel \"/scenes/tree.old.max\" load:false active:false");
  Run(L"Vantorel.AddVantorel \"/other/tree.max\" proxyFileName:\"/other/tree_proxy.max\" load:false");
  // A helper takes the file name up to its first dot, so "tree.old.max" gives "tree"; the second
  // "tree" is already taken and becomes "tree001".
  EXPECT_EQ(HelperNames(), (std::vector<WStr>{L"tree", L"tree001"}));
  INode* first = GetAllReferenceHelperNodes()[0];
  EXPECT_TRUE(first->IsFrozen());
  VantorelHelper* helper = GetHelperOfNode(first);
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->GetParamString(VH_FILE_NAME), WStr(L"/scenes/tree.old.max"));
  EXPECT_EQ(helper->GetParamInt(VH_ACTIVE), FALSE);
  EXPECT_FALSE(helper->IsLoaded());
  // The helper was added with load:false, yet its accessor is still enabled.
  EXPECT_TRUE(helper->IsAccessorEnabled());
  EXPECT_EQ(GetHelperOfNode(GetAllReferenceHelperNodes()[1])->GetParamString(VH_PROXY_FILE_NAME),
            WStr(L"/other/tree_proxy.max"));

  // A helper node below another node comes before the root's later children.
  INode* parent = MakeBoxNode(L"Parent");
  // MakeHelper leaves the new node in the fixture's helperNode_, which is then moved under Parent.
  MakeHelper(L"Nested");
  parent->AttachChild(helperNode_);
  EXPECT_EQ(HelperNames(), (std::vector<WStr>{L"tree", L"tree001", L"Nested"}));
  // GetVantorel counts from 1 in the same depth-first order, so 3 is Nested and both 0 and 4 are
  // out of range.
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 3);
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 3).name").GetText(), WStr(L"Nested"));
  EXPECT_EQ(Run(L"Vantorel.GetVantorel 4 == undefined").i, TRUE);
  EXPECT_EQ(Run(L"Vantorel.GetVantorel 0 == undefined").i, TRUE);
}

// The manager window is a script outside the plug-in; the test plays it
// with a script global that counts its refreshes.
TEST_F(VantorelInterfaceTest, AddingRefreshesTheManagerWindow) {
  int refreshes = 0;
  auto manager = std::make_shared<host::ScriptStructObject>(L"<ManagerStub>");
  // The lambda holds a reference to the local counter, so the global must be cleared before the
  // test returns.
  manager->Method(L"RefreshManager", [&refreshes](host::ScriptCall&) {
    ++refreshes;
    return host::ScriptValue::Ok();
  });
  host::SetScriptGlobal(L"Vantorel_Manager_global", host::ScriptValue::Object(manager));
  Run(L"Vantorel.AddVantorel \"/scenes/a.max\" load:false");
  EXPECT_EQ(refreshes, 1);
  // Clearing the global stops later tests from calling a stub whose counter no longer exists.
  host::SetScriptGlobal(L"Vantorel_Manager_global", host::ScriptValue::Undefined());
}

TEST_F(VantorelInterfaceTest, ReloadInsideAnOpenBracketOpensNoSecondOne) {
  Run(L"Vantorel.AddVantorel \"/scenes/a.max\" load:false");
  const int serial = GetOperationSerial();
  Run(L"Vantorel.ReloadVantorel #(1)");
  // Outside any bracket, one reload opens exactly one operation.
  EXPECT_EQ(GetOperationSerial(), serial + 1);
  // PreProcess opens the bracket and raises the serial itself; the reload inside it adds nothing,
  // so the total is serial + 2.
  PreProcess();
  // Indices 7 and -2 are out of range and must not make the script fail.
  Run(L"Vantorel.ReloadVantorel #(1, 7, -2)");
  EXPECT_EQ(GetOperationSerial(), serial + 2);
  EXPECT_TRUE(IsInOperation());
  PostProcess();
  // An empty list reloads nothing and opens no bracket.
  Run(L"Vantorel.ReloadVantorel #()");
  EXPECT_EQ(GetOperationSerial(), serial + 2);
}

TEST_F(VantorelInterfaceTest, RemovingTakesEachNodeOnceAndAlwaysLowersTheFlag) {
  Run(L"Vantorel.AddVantorel \"/scenes/a.max\" load:false");
  Run(L"Vantorel.AddVantorel \"/scenes/b.max\" load:false");
  Run(L"Vantorel.AddVantorel \"/scenes/c.max\" load:false");
  // Index 2 given twice removes b only once, and 9 names no helper, which leaves a and c.
  Run(L"Vantorel.RemoveVantorel #(2, 2, 9)");
  EXPECT_EQ(HelperNames(), (std::vector<WStr>{L"a", L"c"}));
  // The flag must be down after every removal, including an empty list and a scene with nothing
  // left to remove.
  EXPECT_FALSE(IsRemovingHelpers());
  Run(L"Vantorel.RemoveVantorel #()");
  EXPECT_FALSE(IsRemovingHelpers());
  Run(L"Vantorel.RemoveAllVantorel()");
  EXPECT_TRUE(HelperNames().empty());
  EXPECT_FALSE(IsRemovingHelpers());
  Run(L"Vantorel.RemoveAllVantorel()");
  EXPECT_FALSE(IsRemovingHelpers());
}

TEST_F(VantorelInterfaceTest, SettingsReadAndWriteTheSameFlags) {
  // The property and the getter and setter functions read and write one flag, so a change through
  // either is seen by the other.
  Run(L"Vantorel.SaveVantorelAsMerged = true");
  EXPECT_EQ(Run(L"Vantorel.SaveRefsAsMerged()").i, TRUE);
  Run(L"Vantorel.SetSaveRefsAsMerged false");
  EXPECT_EQ(Run(L"Vantorel.SaveVantorelAsMerged").i, FALSE);
  Run(L"Vantorel.ShowDuplicatedNamesWarning = false");
  // The script property writes the same setting that the C++ getter reads.
  EXPECT_FALSE(GetShowDuplicatedNamesWarning());
  EXPECT_EQ(Run(L"Vantorel.ShowDuplicatedNamesWarning").i, FALSE);
  Run(L"Vantorel.SetMergeForNetworkRender true");
  EXPECT_EQ(Run(L"Vantorel.MergeForNetworkRender()").i, TRUE);
}

TEST_F(VantorelInterfaceTest, ManagerCountsAsOpenOnlyWhenItsScriptSaysSo) {
  EXPECT_EQ(Run(L"Vantorel.IsManagerOpen()").i, FALSE);
  using host::ScriptValue;
  // An integer, even a nonzero one, does not count as open; only a boolean true does.
  ScriptValue open = ScriptValue::Integer(7);
  auto window = std::make_shared<host::ScriptStructObject>(L"<ManagerWindow>");
  // The getter captures `open` by reference, so reassigning it below changes what the script sees
  // without setting the global again.
  window->Property(L"open", [&open] { return open; });
  host::SetScriptGlobal(L"Vantorel_Manager", ScriptValue::Object(window));
  EXPECT_EQ(Run(L"Vantorel.IsManagerOpen()").i, FALSE);
  open = ScriptValue::Bool(true);
  EXPECT_EQ(Run(L"Vantorel.IsManagerOpen()").i, TRUE);
  host::SetScriptGlobal(L"Vantorel_Manager", ScriptValue::Undefined());
}

TEST_F(VantorelInterfaceTest, AboutShowsTheVersionOverTheMainWindow) {
  // Clearing the recorder first leaves About's message box as the only recorded event.
  host::ClearUIRecorder();
  Run(L"Vantorel.About()");
  const auto& events = host::RecordedUIEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, 122);
  EXPECT_EQ(events[0].title, WStr(L"About"));
  EXPECT_EQ(events[0].owner, GetCOREInterface()->GetMAXHWnd());
  const std::string text = events[0].text.ToUTF8();
  // Newlines on both sides make the version match only as a whole line of the text.
  EXPECT_NE(text.find("\n1.11.03\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n2026"), std::string::npos) << text;
}

TEST_F(VantorelInterfaceTest, TooFewArgumentsRaiseTheArrayError) {
  FPValue result;
  FPParams none;
  try {
    // No parameters are passed, so reading the index argument goes past the end of the argument
    // array; the resulting MAXException reaches the caller.
    GetVantorelInterface()->Invoke(VantorelFn::GetVantorel, result, &none);
    ADD_FAILURE() << "no error";
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, WStr(L"Argument index out of bounds, passed into a MaxSDK::Array::operator[]"));
  }
}

}  // namespace
