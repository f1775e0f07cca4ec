// Parameter blocks of the older form: values by index, the parameter named
// while a change is announced, controllers and sub-anim numbering, undo.
#include <gtest/gtest.h>

#include "../objects/MessageListener.h"
#include "CreateInstance.h"
#include "HostFixture.h"
#include "ParamBlock.h"
#include "RemapDir.h"

using objtest::MessageListener;
using objtest::Undoable;

namespace {

// 0 float (animatable), 1 int, 2 colour (animatable), 3 point, 4 bool (animatable).
const ParamBlockDescID kDesc[] = {
    {TYPE_FLOAT, nullptr, TRUE, 0},   {TYPE_INT, nullptr, FALSE, 1}, {TYPE_RGBA, nullptr, TRUE, 2},
    {TYPE_POINT3, nullptr, FALSE, 3}, {TYPE_BOOL, nullptr, TRUE, 4},
};

class ParamBlockTest : public HostFixture {
 protected:
  // Five entries from kDesc at version 2. The clone test checks that the copy keeps this version.
  IParamBlock* NewBlock() { return loose(CreateParameterBlock(kDesc, 5, 2)); }
  objtest::Loose loose;
};

TEST_F(ParamBlockTest, ValuesByIndexAndType) {
  IParamBlock* pb = NewBlock();
  EXPECT_EQ(pb->SuperClassID(), PARAMETER_BLOCK_CLASS_ID);
  EXPECT_EQ(pb->NumParams(), 5);
  EXPECT_EQ(pb->GetParameterType(2), TYPE_RGBA);
  // Index 5 is one past the last parameter, so the type reads -1.
  EXPECT_EQ(pb->GetParameterType(5), -1);
  EXPECT_TRUE(pb->SetValue(0, 0, 1.5f));
  EXPECT_TRUE(pb->SetValue(1, 0, 7));
  EXPECT_TRUE(pb->SetValue(2, 0, Color{0.5f, 0.25f, 1.0f}));
  EXPECT_TRUE(pb->SetValue(3, 0, Point3(1, 2, 3)));
  EXPECT_TRUE(pb->SetValue(4, 0, FALSE));
  // A float written into the point slot is refused, and the slot keeps (1,2,3), as the read below
  // shows.
  EXPECT_FALSE(pb->SetValue(3, 0, 1.0f));
  EXPECT_EQ(pb->GetFloat(0), 1.5f);
  EXPECT_EQ(pb->GetInt(1), 7);
  EXPECT_EQ(pb->GetColor(2).g, 0.25f);
  EXPECT_EQ(pb->GetPoint3(3), Point3(1, 2, 3));
  // The bool parameter is read through GetInt, so FALSE reads 0.
  EXPECT_EQ(pb->GetInt(4), 0);
}

TEST_F(ParamBlockTest, TheChangedParameterIsNamedWhileItIsAnnounced) {
  IParamBlock* pb = NewBlock();
  MessageListener listener;
  listener.Watch(pb);
  std::vector<int> seen;
  // The number is read inside the handler, while the announcement is under way; the two sets give
  // 3, then 1.
  listener.onHeard = [&](const MessageListener::Heard&) { seen.push_back(pb->LastNotifyParamNum()); };
  pb->SetValue(3, 0, Point3(1, 1, 1));
  pb->SetValue(1, 0, 2);
  EXPECT_EQ(seen, (std::vector<int>{3, 1}));
  // Once the announcement is over, the block no longer names a parameter and reads -1.
  EXPECT_EQ(pb->LastNotifyParamNum(), -1);
}

TEST_F(ParamBlockTest, AnimatableParametersAreTheSubAnims) {
  IParamBlock* pb = NewBlock();
  // Only parameters 0, 2 and 4 are animatable, so sub-anims 0, 1 and 2 map to them, and the int at
  // index 1 has no sub-anim number.
  EXPECT_EQ(pb->NumSubs(), 3);
  EXPECT_EQ(pb->AnimNumToParamNum(1), 2);
  EXPECT_EQ(pb->AnimNumToParamNum(2), 4);
  EXPECT_EQ(pb->GetAnimNum(4), 2);
  EXPECT_EQ(pb->GetAnimNum(1), -1);
  // Naming parameter 2 renames sub-anim 1, the slot it maps to.
  pb->SetParamName(2, L"Colour");
  EXPECT_EQ(pb->SubAnimName(1), WStr(L"Colour"));
}

TEST_F(ParamBlockTest, ControllerTakesTheValueOnlyWhenAskedAndAnnouncesItsChanges) {
  IParamBlock* pb = NewBlock();
  pb->SetValue(0, 0, 4.0f);
  auto* kept = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  // TRUE makes the controller take the block's current value, so 4.0 still reads back.
  pb->SetController(0, kept, TRUE);
  EXPECT_EQ(pb->GetController(0), kept);
  EXPECT_EQ(pb->SubAnim(0), kept);
  EXPECT_EQ(pb->GetFloat(0), 4.0f);

  auto* fresh = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  // With FALSE the new controller keeps its own value, which reads 0.0 in place of 4.0.
  pb->SetController(0, fresh, FALSE);
  EXPECT_EQ(pb->GetFloat(0), 0.0f);

  MessageListener listener;
  listener.Watch(pb);
  // -2 is neither -1 nor a parameter number, so a missing announcement shows up as a failure.
  int named = -2;
  listener.onHeard = [&](const MessageListener::Heard&) { named = pb->LastNotifyParamNum(); };
  float v = 6;
  // The value is set on the controller, not the block, yet the block still announces the change
  // and names parameter 0.
  fresh->SetValue(0, &v);
  EXPECT_EQ(named, 0);
  EXPECT_EQ(pb->GetFloat(0), 6.0f);

  // The block keeps the controller's last value, 6, after the controller is removed.
  pb->RemoveController(0);
  EXPECT_EQ(pb->GetController(0), nullptr);
  EXPECT_EQ(pb->GetFloat(0), 6.0f);
  // Parameters that cannot be animated take no controller.
  pb->SetController(1, loose(static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID))));
  EXPECT_EQ(pb->GetController(1), nullptr);
}

TEST_F(ParamBlockTest, UndoAndRedoOfAValue) {
  IParamBlock* pb = NewBlock();
  pb->SetValue(1, 0, 1);
  // The change from 1 to 5 is made through Undoable, so one Undo reads 1 again and one Redo reads
  // 5.
  Undoable([&] { pb->SetValue(1, 0, 5); });
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(pb->GetInt(1), 1);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(pb->GetInt(1), 5);
}

TEST_F(ParamBlockTest, CloneKeepsTypesValuesAndCopiesControllers) {
  IParamBlock* pb = NewBlock();
  pb->SetValue(3, 0, Point3(4, 5, 6));
  auto* c = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
  pb->SetController(4, c);
  // CloneRefHierarchy clones the block together with the controller on parameter 4.
  auto* copy = loose(static_cast<IParamBlock*>(CloneRefHierarchy(pb)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetVersion(), 2u);
  EXPECT_EQ(copy->GetPoint3(3), Point3(4, 5, 6));
  ASSERT_NE(copy->GetController(4), nullptr);
  // The copy holds its own controller, not the original's.
  EXPECT_NE(copy->GetController(4), c);
}

}  // namespace
