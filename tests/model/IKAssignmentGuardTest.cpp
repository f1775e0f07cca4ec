// The user assigns an IK solver's transform controller to a referenced
// node: the node's records notice the new controller, the factory arms its
// guard through a script that re-selects the selection, and the scene's
// selection-changed event from that script takes the assignment back with
// a warning.
#include <gtest/gtest.h>

#include "Hold.h"
#include "MaxScript.h"
#include "ModelTestScene.h"
#include "SceneEvents.h"
#include "UIRecorder.h"
#include "refanim/RefAnimFactory.h"

namespace {

constexpr Class_ID kIKSolverControlClassID(0xBE380A31, 0x310DC9E4);

class IKAssignmentGuardTest : public modeltest::SceneFixture {
 protected:
  void TearDown() override {
    ResetIKGuard();
    SceneFixture::TearDown();
  }
  static Control* NewIKSolverControl() {
    host::ConfigurableClassSpec spec;
    spec.superClassID = CTRL_MATRIX3_CLASS_ID;
    spec.classID = kIKSolverControlClassID;
    spec.className = L"IKSolverControl";
    spec.canCopyAnim = FALSE;  // classified by its class alone
    return static_cast<Control*>(host::CreateConfigurable(spec));
  }
  static int MessageBoxes() {
    int n = 0;
    for (const host::UIEvent& e : host::RecordedUIEvents()) n += e.kind == host::UIEventKind::MessageBox ? 1 : 0;
    return n;
  }
};

TEST_F(IKAssignmentGuardTest, AssignedIKSolverIsTakenBackAtTheNextDeliveryPoint) {
  VantorelHelper* helper = MakeHelper();
  INode* node = MakeBoxNode(L"Arm");
  helper->CreateRefNode(node);
  Control* before = node->GetTMController();
  GetCOREInterface()->SelectNode(node);
  host::DeliverPendingNodeEvents();
  theHold.ClearBuffer();

  theHold.Begin();
  ASSERT_TRUE(node->SetTMController(NewIKSolverControl()));
  theHold.Accept(L"Assign Controller");
  ASSERT_EQ(GetIKGuardFlag(), 1);
  EXPECT_EQ(node->GetTMController()->ClassID(), kIKSolverControlClassID);

  host::DeliverPendingNodeEvents();

  EXPECT_EQ(GetIKGuardFlag(), 0);
  EXPECT_EQ(node->GetTMController(), before);
  ASSERT_EQ(MessageBoxes(), 1);
  EXPECT_EQ(host::RecordedUIEvents().back().text, L"An IK Solver can't be assigned to a refed node.");
  ASSERT_EQ(GetCOREInterface()->GetSelNodeCount(), 1);
  EXPECT_EQ(GetCOREInterface()->GetSelNode(0), node);
}

}  // namespace
