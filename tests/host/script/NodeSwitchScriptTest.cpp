// Node display, render and bone properties and the user-defined property
// text from scripts: each reads the node's own value and writes it through
// the node, with the node's message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CaseNames.h"
#include "Interface.h"
#include "ScriptFixture.h"

namespace {

using scripttest::Exec;

using NodeSwitchScript = ScriptFixture;

// One node property as a script sees it: the text assigned to it, which reading the property must
// show again, and a check that asks the node itself, through its own interface, whether the value
// reached it.
struct SwitchCase {
  const wchar_t* property;
  const wchar_t* value;
  std::function<bool(INode*)> check;
};

class NodeSwitchScriptCase : public NodeSwitchScript, public ::testing::WithParamInterface<SwitchCase> {};

// The node pointer is fetched before the write, so the check looks at the same node the script
// wrote through. A write that only changed a script-side value would pass the read-back but fail
// the check on the node.
TEST_P(NodeSwitchScriptCase, PropertyWritesTheNodeAndReadsBack) {
  Run(L"box name:\"Box01\"");
  INode* box = GetCOREInterface()->GetINodeByName(L"Box01");
  ASSERT_NE(box, nullptr);
  Run(WStr(L"$Box01.") + GetParam().property + L" = " + GetParam().value);
  EXPECT_TRUE(GetParam().check(box)) << WStr(GetParam().property).ToUTF8();
  EXPECT_EQ(Show(WStr(L"$Box01.") + GetParam().property), WStr(GetParam().value));
}

// Cases are named by property and value. For visibility, exact float equality holds because 0.5 is
// exactly representable, so 0.5 written by the script compares equal to 0.5f.
INSTANTIATE_TEST_SUITE_P(
    Properties, NodeSwitchScriptCase,
    ::testing::Values(
        SwitchCase{L"renderable", L"false", [](INode* n) { return !n->Renderable(); }},
        SwitchCase{L"castShadows", L"false", [](INode* n) { return !n->GetRenderSwitch(NODE_RND_CAST_SHADOWS); }},
        SwitchCase{L"receiveShadows", L"false", [](INode* n) { return !n->GetRenderSwitch(NODE_RND_RECEIVE_SHADOWS); }},
        SwitchCase{L"primaryVisibility", L"false",
                   [](INode* n) { return !n->GetRenderSwitch(NODE_RND_PRIMARY_VISIBILITY); }},
        SwitchCase{L"motionBlurOn", L"false", [](INode* n) { return !n->GetMotBlurOnOff(0); }},
        SwitchCase{L"boxMode", L"true", [](INode* n) { return n->GetDisplaySwitch(NODE_DISP_BOX_MODE) != FALSE; }},
        SwitchCase{L"xray", L"true", [](INode* n) { return n->GetDisplaySwitch(NODE_DISP_SEE_THROUGH) != FALSE; }},
        SwitchCase{L"showLinks", L"true",
                   [](INode* n) {
                     // Show-links is not a display switch. It is read through the
                     // display-properties interface the node hands out.
                     return dynamic_cast<INodeDisplayProperties*>(n->GetInterface(NODEDISPLAYPROPERTIES_INTERFACE))
                                ->GetShowLinks() != FALSE;
                   }},
        SwitchCase{L"displayByLayer", L"true",
                   [](INode* n) {
                     // Display-by-layer is read the same way, through the node's layer-properties
                     // interface.
                     return dynamic_cast<INodeLayerProperties*>(n->GetInterface(NODELAYERPROPERTIES_INTERFACE))
                                ->GetDisplayByLayer() != FALSE;
                   }},
        SwitchCase{L"boneEnable", L"true", [](INode* n) { return n->GetBoneNodeOnOff() != FALSE; }},
        SwitchCase{L"gbufferChannel", L"7", [](INode* n) { return n->GetRenderInt(NODE_RND_GBUFFER_ID) == 7; }},
        SwitchCase{L"visibility", L"0.5", [](INode* n) { return n->GetVisibility(0) == 0.5f; }}),
    testsupport::CaseNamesBy([](const SwitchCase& c) { return testsupport::CaseName(c.property, c.value); }));

// Each assignment gives a value of the wrong kind and fails as a script error. The final read
// shows castShadows still true, so the failed write of 3 left the value the box was made with.
TEST_F(NodeSwitchScript, WrongKindOfValueIsAScriptError) {
  Run(L"box name:\"Box01\"");
  EXPECT_FALSE(Exec(L"$Box01.castShadows = 3").ok);
  EXPECT_FALSE(Exec(L"$Box01.gbufferChannel = true").ok);
  EXPECT_FALSE(Exec(L"$Box01.visibility = \"x\"").ok);
  EXPECT_EQ(Show(L"$Box01.castShadows"), WStr(L"true"));
}

// The user-defined property text goes through the node: undoable, and
// undo gives the text from before the edit back.
TEST_F(NodeSwitchScript, UserPropertyTextIsReadWrittenAndUndone) {
  Run(L"box name:\"Box01\"\nsetUserPropBuffer $Box01 \"weight=2\"");
  MSTR buffer;
  GetCOREInterface()->GetINodeByName(L"Box01")->GetUserPropBuffer(buffer);
  EXPECT_EQ(buffer, WStr(L"weight=2"));
  // Under undo on, the write leaves an undo entry, so the undo action run next puts weight=2 back.
  Run(L"undo on (setUserPropBuffer $Box01 \"weight=5\")");
  EXPECT_EQ(Show(L"getUserPropBuffer $Box01"), WStr(L"weight=5"));
  Run(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(Show(L"getUserPropBuffer $Box01"), WStr(L"weight=2"));
  // A number is neither text nor a node, so both calls fail as script errors rather than
  // converting.
  EXPECT_FALSE(Exec(L"setUserPropBuffer $Box01 3").ok);
  EXPECT_FALSE(Exec(L"getUserPropBuffer 3").ok);
}

}  // namespace
