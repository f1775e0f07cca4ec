// Controllers as a script sees them: a node's transform controller and its
// parts, the list controller's items through its interface and its
// "available" slot, and a constraint's targets.
#include <gtest/gtest.h>

#include "ConstraintControl.h"
#include "EulerXYZControl.h"
#include "Interface.h"
#include "ListControl.h"
#include "ScriptFixture.h"

namespace {

using scripttest::Exec;

using ControllerScript = ScriptFixture;

TEST_F(ControllerScript, TransformPartsAreReachedAndAssignedByName) {
  Run(L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()");
  INode* node = GetCOREInterface()->GetINodeByName(L"Box01");
  ASSERT_NE(node, nullptr);
  EXPECT_NE(dynamic_cast<EulerXYZControl*>(node->GetTMController()->GetRotationController()), nullptr);
  EXPECT_EQ(Show(L"$Box01.controller.rotation.x_rotation"), WStr(L"<Float>"));
  // Only a controller of the part's kind fits.
  EXPECT_FALSE(Exec(L"$Box01.controller.position = float_list()").ok);
  EXPECT_FALSE(Exec(L"$Box01.controller = 3").ok);
}

TEST_F(ControllerScript, ListItemsThroughTheListInterfaceAndTheAvailableSlot) {
  Run(L"l = float_list()\nl.available = bezier_float()\nl.available = bezier_float()\n"
      L"l.setName 2 \"Walk\"\nl.setActive 3");
  EXPECT_EQ(Show(L"l.getCount()"), WStr(L"3"));
  EXPECT_EQ(Show(L"l.getName 2"), WStr(L"Walk"));
  EXPECT_EQ(Show(L"l.getActive()"), WStr(L"3"));
  Run(L"l.deleteItem 1");
  EXPECT_EQ(Show(L"l.getCount()"), WStr(L"2"));
  EXPECT_EQ(Show(L"l.getName 1"), WStr(L"Walk"));
  // An item must be of the list's kind.
  EXPECT_FALSE(Exec(L"l.available = euler_xyz()").ok);
}

TEST_F(ControllerScript, ConstraintTargetsAreAppendedByScript) {
  Run(L"b = box name:\"Box01\"\nt = dummy name:\"T1\" pos:[10,0,0]\n"
      L"c = position_constraint()\nb.controller.position = c\nc.appendTarget t 50.0");
  EXPECT_EQ(Show(L"c.getNumTargets()"), WStr(L"1"));
  EXPECT_EQ(Show(L"b.pos"), WStr(L"[10,0,0]"));
}

}  // namespace
