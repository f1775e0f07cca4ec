// Putting a block's reset parameters back to their defaults: a parameter a
// controller drives must read its default afterwards, whatever its kind.
#include <gtest/gtest.h>

#include "../objects/MessageListener.h"
#include "Control.h"
#include "CreateInstance.h"
#include "HostFixture.h"
#include "ParamBlock2.h"

namespace {

// Each id picks one entry of the descriptor below, and each test case names the id it changes and
// checks.
enum ResetParams : ParamID { r_float = 1, r_point3 = 2, r_point4 = 3, r_point2 = 4 };

// The descriptor is built on the first call and shared by every case. Each parameter carries
// P_RESET_DEFAULT, and only uv lacks P_ANIMATABLE, so uv is tested only with its value stored in
// the block.
ParamBlockDesc2& ResetDesc() {
  // clang-format off
  static ParamBlockDesc2 desc(7, L"ResetParams", 0, nullptr, 0,
      r_float, L"amount", TYPE_FLOAT, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, 2.5, p_end,
      r_point3, L"offset", TYPE_POINT3, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, Point3(1, 2, 3), p_end,
      r_point4, L"tint", TYPE_FRGBA, P_ANIMATABLE | P_RESET_DEFAULT, 0, p_default, Point4{0.1f, 0.2f, 0.3f, 1.0f},
          p_end,
      r_point2, L"uv", TYPE_POINT2, P_RESET_DEFAULT, 0, p_default, Point2(4, 5), p_end,
      p_end);
  // clang-format on
  return desc;
}

// One row per instantiated test: the parameter, the controller to attach, a change that moves the
// value off its default, and a check that it is back on the default.
struct ResetCase {
  const char* name;
  ParamID id;
  SClass_ID controllerSuper;  // 0: no controller
  Class_ID controllerClass;
  // Must leave the parameter off its default, or the check made before the reset fails the test.
  void (*change)(IParamBlock2* pb);
  bool (*isDefault)(IParamBlock2* pb);
};

const ResetCase kCases[] = {
    {"FloatDriven", r_float, CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID,
     [](IParamBlock2* pb) { pb->SetValue(r_float, 0, 9.0f); },
     [](IParamBlock2* pb) { return pb->GetFloat(r_float) == 2.5f; }},
    {"Point3Driven", r_point3, CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID,
     [](IParamBlock2* pb) { pb->SetValue(r_point3, 0, Point3(7, 7, 7)); },
     [](IParamBlock2* pb) { return pb->GetPoint3(r_point3) == Point3(1, 2, 3); }},
    {"Point4Driven", r_point4, CTRL_POINT4_CLASS_ID, POINT4_CONTROL_CLASS_ID,
     [](IParamBlock2* pb) { pb->SetValue(r_point4, 0, Point4{0.9f, 0.9f, 0.9f, 0.5f}); },
     [](IParamBlock2* pb) {
       // Exact comparison: the default was given as these same float literals.
       Point4 v = pb->GetPoint4(r_point4);
       return v.x == 0.1f && v.y == 0.2f && v.z == 0.3f && v.w == 1.0f;
     }},
    {"Point4Stored", r_point4, 0, Class_ID(),
     [](IParamBlock2* pb) { pb->SetValue(r_point4, 0, Point4{0.9f, 0.9f, 0.9f, 0.5f}); },
     [](IParamBlock2* pb) { return pb->GetPoint4(r_point4).w == 1.0f; }},
    {"Point2Stored", r_point2, 0, Class_ID(),
     [](IParamBlock2* pb) { pb->SetValue(r_point2, 0, Point2(8, 8)); },
     [](IParamBlock2* pb) {
       Point2 v = pb->GetPoint2(r_point2);
       return v.x == 4 && v.y == 5;
     }},
};

// Each case from kCases runs through this fixture and gets a fresh block.
class ParamBlockReset : public HostFixture, public ::testing::WithParamInterface<ResetCase> {
 protected:
  objtest::Loose loose;
};

TEST_P(ParamBlockReset, ResetAllPutsTheDefaultBackAlsoThroughAController) {
  const ResetCase& c = GetParam();
  // The first call to ResetDesc() builds the descriptor, so its loadError can only be read after
  // this line, and any error text is printed with the failure.
  IParamBlock2* pb = loose(CreateParameterBlock2(&ResetDesc(), nullptr));
  ASSERT_TRUE(ResetDesc().loadError.isNull()) << ResetDesc().loadError.ToUTF8();
  // Stored cases skip this and keep the value in the block itself, so ResetAll is tested both with
  // and without a controller in the way.
  if (c.controllerSuper) {
    auto* ctrl = static_cast<Control*>(CreateInstance(c.controllerSuper, c.controllerClass));
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(pb->SetController(c.id, 0, ctrl));
  }
  c.change(pb);
  // Without this check, a change that left the default in place would let the final expectation
  // pass without proving anything.
  ASSERT_FALSE(c.isDefault(pb));
  pb->ResetAll();
  EXPECT_TRUE(c.isDefault(pb));
}

// The name field of each case becomes the test's name suffix, for example FloatDriven.
INSTANTIATE_TEST_SUITE_P(Kinds, ParamBlockReset, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResetCase>& p) { return std::string(p.param.name); });

}  // namespace
