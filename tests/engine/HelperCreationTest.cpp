// Creating a reference helper with the mouse in a viewport, as a user does
// from the create panel: the first click places it and gives its node the
// creation colour, the second click ends the creation where the mouse is;
// a right click aborts it.
#include <gtest/gtest.h>

#include "CreateMouseCallBack.h"
#include "Interface.h"
#include "UIColors.h"
#include "core/ClassDescriptors.h"
#include "engine/VantorelInterface.h"
#include "tests/model/ModelTestScene.h"

namespace {

class HelperCreationTest : public modeltest::SceneFixture {};

DWORD CreationWireColor() {
  Point3 c = GetUIColor(COLOR_CREATION);
  auto channel = [](float v) { return static_cast<DWORD>(v * 255.0f); };
  return channel(c.x) | (channel(c.y) << 8) | (channel(c.z) << 16);
}

TEST_F(HelperCreationTest, TwoClicksPlaceTheHelperWithTheCreationColour) {
  using host::MouseEvent;
  INode* node = host::CreateWithMouse(
      GetVantorelHelperDesc(),
      {MouseEvent{MOUSE_MOVE, {3, 4}}, MouseEvent{MOUSE_POINT, {10, 20}}, MouseEvent{MOUSE_MOVE, {15, 25}},
       MouseEvent{MOUSE_POINT, {30, 40}}, MouseEvent{MOUSE_MOVE, {99, 99}}});
  ASSERT_NE(node, nullptr);
  ASSERT_NE(GetHelperOfNode(node), nullptr);
  EXPECT_EQ(node->GetWireColor(), CreationWireColor());
  // The second click's place; the move after it comes too late.
  EXPECT_EQ(node->GetNodeTM(0).GetTrans(), Point3(30, 40, 0));
  EXPECT_EQ(GetAllReferenceHelperNodes().Count(), 1);
}

TEST_F(HelperCreationTest, RightClickAbortsTheCreation) {
  using host::MouseEvent;
  INode* node = host::CreateWithMouse(GetVantorelHelperDesc(),
                                      {MouseEvent{MOUSE_POINT, {10, 20}}, MouseEvent{MOUSE_ABORT, {10, 20}}});
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(GetAllReferenceHelperNodes().Count(), 0);
}

}  // namespace
