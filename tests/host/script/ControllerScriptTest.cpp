// Controllers as a script sees them: a node's transform controller and its
// parts, the list controller's items through its interface and its
// "available" slot, a constraint's targets, and the node a look-at
// controller aims at.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ConstraintControl.h"
#include "EulerXYZControl.h"
#include "Hold.h"
#include "HostReset.h"
#include "Interface.h"
#include "ListControl.h"
#include "ReactionControl.h"
#include "ScriptFixture.h"
#include "../objects/MessageListener.h"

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

// A choice of the active item undone or redone after items went outside
// the undo history points at an item the list still has.
TEST_F(ControllerScript, AnActiveItemPutBackStaysWithinTheList) {
  Run(L"l = float_list()\nfor i = 1 to 3 do l.available = bezier_float()\nundo on (l.setActive 4)");
  ASSERT_TRUE(theHold.Undo());
  Run(L"undo off (l.deleteItem 4; l.deleteItem 3)");
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"l.getCount()"), WStr(L"2"));
  EXPECT_EQ(Show(L"l.getActive()"), WStr(L"2"));
}

// A sub-anim's controller is replaced from a script through its owner: a
// list item takes the new controller in its place (named after its class),
// undo and redo move it back and forth, and what does not fit is refused
// with the slot unchanged. Controllers compare by identity.
TEST_F(ControllerScript, AListItemsControllerIsReplacedThroughItsSubAnim) {
  Run(L"l = float_list()\nl.available = bezier_float()\nl.available = bezier_float()\nl.setName 2 \"Walk\"\n"
      L"old = l[2].controller\nnew = bezier_float()");
  EXPECT_EQ(Show(L"l[2].controller == old"), WStr(L"true"));
  EXPECT_EQ(Show(L"l[2].controller == l[1].controller"), WStr(L"false"));
  Run(L"undo on (l[2].controller = new)");
  EXPECT_EQ(Show(L"l[2].controller == new"), WStr(L"true"));
  EXPECT_EQ(Show(L"l.getCount()"), WStr(L"3"));
  EXPECT_EQ(Show(L"l.getName 2"), WStr(L"Float"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"l[2].controller == old"), WStr(L"true"));
  EXPECT_EQ(Show(L"l.getName 2"), WStr(L"Walk"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"l[2].controller == new"), WStr(L"true"));
  // Only a controller of the list's kind fits an item.
  EXPECT_FALSE(Exec(L"l[2].controller = euler_xyz()").ok);
  EXPECT_FALSE(Exec(L"l[2].controller = 3").ok);
  EXPECT_EQ(Show(L"l[2].controller == new"), WStr(L"true"));
  // The list's "Available" sub-anim appends, as its `.available` does.
  Run(L"l[4].controller = bezier_float()");
  EXPECT_EQ(Show(L"l.getCount()"), WStr(L"4"));
}

// Whoever hears a replaced item's structure change, when it is made, undone
// or redone, finds the item whole: its controller and its name belong
// together.
TEST_F(ControllerScript, AReplacedItemIsToldOnceItStandsWhole) {
  Run(L"l = float_list()\nl.available = bezier_float()\nl.setName 2 \"Walk\"\nold = l[2].controller\n"
      L"new = bezier_float()");
  auto* list = dynamic_cast<ListControl*>(scripttest::Exec(L"l").result.r);
  auto* oldCtrl = dynamic_cast<Control*>(scripttest::Exec(L"old").result.r);
  auto* newCtrl = dynamic_cast<Control*>(scripttest::Exec(L"new").result.r);
  ASSERT_TRUE(list && oldCtrl && newCtrl);
  objtest::MessageListener listener;
  listener.Watch(list);
  std::vector<std::pair<Control*, std::wstring>> seen;
  listener.onHeard = [&](const objtest::MessageListener::Heard& h) {
    if (h.msg == REFMSG_SUBANIM_STRUCTURE_CHANGED) seen.emplace_back(list->GetSubCtrl(1), list->GetName(1).data());
  };
  Run(L"undo on (l[2].controller = new)");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Redo());
  const std::vector<std::pair<Control*, std::wstring>> expected = {
      {newCtrl, L"Float"}, {oldCtrl, L"Walk"}, {newCtrl, L"Float"}};
  EXPECT_EQ(seen, expected);
}

// A float controller's value at the current time is read and set by
// script; setting it is undoable.
TEST_F(ControllerScript, AFloatControllersValueIsReadAndSet) {
  Run(L"c = bezier_float()\nc.value = 2.5");
  EXPECT_EQ(Show(L"c.value"), WStr(L"2.5"));
  Run(L"undo on (c.value = 4)");
  EXPECT_EQ(Show(L"c.value"), WStr(L"4.0"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"c.value"), WStr(L"2.5"));
  EXPECT_FALSE(Exec(L"c.value = \"high\"").ok);
  // Only float controllers have a value here.
  EXPECT_FALSE(Exec(L"euler_xyz().value").ok);
}

TEST_F(ControllerScript, ConstraintTargetsAreAppendedByScript) {
  Run(L"b = box name:\"Box01\"\nt = dummy name:\"T1\" pos:[10,0,0]\n"
      L"c = position_constraint()\nb.controller.position = c\nc.appendTarget t 50.0");
  EXPECT_EQ(Show(L"c.getNumTargets()"), WStr(L"1"));
  EXPECT_EQ(Show(L"b.pos"), WStr(L"[10,0,0]"));
}

// A look-at controller's aim is set, cleared and undone from a script; it
// survives a save and open, and the deletion of the node aimed at unaims
// the controller.
TEST_F(ControllerScript, ALookAtControllersTargetIsSetByScript) {
  Run(L"box name:\"T1\" pos:[40,0,0]\nbox name:\"T2\" pos:[0,40,0]\nm = box name:\"MBox\"\n"
      L"m.controller = lookat()");
  EXPECT_EQ(Show(L"$MBox.controller.target"), WStr(L"undefined"));
  Run(L"$MBox.controller.target = $T1");
  EXPECT_EQ(Show(L"$MBox.controller.target.name"), WStr(L"T1"));
  Run(L"undo on ($MBox.controller.target = $T2)");
  EXPECT_EQ(Show(L"$MBox.controller.target.name"), WStr(L"T2"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"$MBox.controller.target.name"), WStr(L"T1"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"$MBox.controller.target.name"), WStr(L"T2"));
  const WStr path = WStr::FromUTF8(host::TestTempFolder() + "/aimed.max");
  Run(L"saveMaxFile @\"" + path + L"\"\nresetMaxFile #noPrompt\nloadMaxFile @\"" + path + L"\"");
  EXPECT_EQ(Show(L"$MBox.controller.target.name"), WStr(L"T2"));
  Run(L"$MBox.controller.target = undefined");
  EXPECT_EQ(Show(L"$MBox.controller.target"), WStr(L"undefined"));
  Run(L"$MBox.controller.target = $T1\ndelete $T1");
  EXPECT_EQ(Show(L"$MBox.controller.target"), WStr(L"undefined"));
  // Only a node can be aimed at.
  EXPECT_FALSE(Exec(L"$MBox.controller.target = 3").ok);
}

// A node aimed at itself, or two nodes aimed at each other, would make the
// references run in a loop: the aim is refused and the former one stays.
TEST_F(ControllerScript, ALookAtControllerCannotAimAtANodeThatDependsOnIt) {
  Run(L"a = box name:\"A\"\nb = box name:\"B\" pos:[0,40,0]\na.controller = lookat()\n"
      L"b.controller = lookat()\na.controller.target = b");
  EXPECT_FALSE(Exec(L"a.controller.target = a").ok);
  EXPECT_FALSE(Exec(L"b.controller.target = a").ok);
  EXPECT_EQ(Show(L"a.controller.target.name"), WStr(L"B"));
  EXPECT_EQ(Show(L"b.controller.target"), WStr(L"undefined"));
}

// An Euler controller's axis order is read and set by script as 1..6 in
// the controller's own sequence; setting it is undoable and tells the
// controller's dependents that its tracks mean something else. A wrong
// order is a script error that leaves the order alone.
TEST_F(ControllerScript, AnEulerControllersAxisOrderIsReadAndSet) {
  Run(L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()");
  EXPECT_EQ(Show(L"$Box01.controller.rotation.axisOrder"), WStr(L"1"));
  auto* euler = dynamic_cast<EulerXYZControl*>(scripttest::Exec(L"$Box01.controller.rotation").result.r);
  ASSERT_NE(euler, nullptr);
  objtest::MessageListener listener;
  listener.Watch(euler);
  Run(L"undo on ($Box01.controller.rotation.axisOrder = 4)");
  EXPECT_EQ(euler->GetOrder(), RotationValue::kYXZ);
  EXPECT_EQ(Show(L"$Box01.controller.rotation.axisOrder"), WStr(L"4"));
  EXPECT_EQ(listener.Messages(), (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"$Box01.controller.rotation.axisOrder"), WStr(L"1"));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(L"$Box01.controller.rotation.axisOrder"), WStr(L"4"));
  Run(L"$Box01.controller.rotation.axisOrder = 6");
  EXPECT_EQ(euler->GetOrder(), RotationValue::kZYX);
  for (const wchar_t* wrong : {L"0", L"7", L"9", L"-1", L"2.0", L"\"XYZ\"", L"undefined"}) {
    SCOPED_TRACE(WStr(wrong).ToUTF8());
    EXPECT_FALSE(Exec(WStr(L"$Box01.controller.rotation.axisOrder = ") + wrong).ok);
    EXPECT_EQ(euler->GetOrder(), RotationValue::kZYX);
  }
  // Only an Euler controller has an axis order.
  EXPECT_FALSE(Exec(L"bezier_float().axisOrder").ok);
  EXPECT_FALSE(Exec(L"c = bezier_float()\nc.axisOrder = 2").ok);
}

// A node's inheritance is read and set by script as the parts it inherits
// (bits 1..9: x/y/z position, rotation, scale), the inverse of the flags
// its transform controller keeps; setting it is undoable and changes the
// controller. A wrong argument is a script error that changes nothing.
TEST_F(ControllerScript, ANodesInheritanceIsReadAndSet) {
  Run(L"b = box name:\"Box01\"");
  EXPECT_EQ(Show(L"getInheritanceFlags $Box01"), WStr(L"#(1, 2, 3, 4, 5, 6, 7, 8, 9)"));
  Control* tm = GetCOREInterface()->GetINodeByName(L"Box01")->GetTMController();
  objtest::MessageListener listener;
  listener.Watch(tm);
  Run(L"undo on (setInheritanceFlags $Box01 #(2, 3, 4, 5, 7, 8, 9))");
  EXPECT_EQ(tm->GetInheritanceFlags(), INHERIT_POS_X | INHERIT_ROT_Z);
  EXPECT_EQ(Show(L"getInheritanceFlags $Box01"), WStr(L"#(2, 3, 4, 5, 7, 8, 9)"));
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(tm->GetInheritanceFlags(), 0u);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(tm->GetInheritanceFlags(), INHERIT_POS_X | INHERIT_ROT_Z);
  Run(L"setInheritanceFlags $Box01 #()");
  EXPECT_EQ(tm->GetInheritanceFlags(), INHERIT_ALL);
  for (const wchar_t* wrong : {L"$Box01 #(0)", L"$Box01 #(10)", L"$Box01 #(1, \"2\")", L"$Box01 3", L"$Box01",
                               L"undefined #(1)", L"$Box01 #(1.0)"}) {
    SCOPED_TRACE(WStr(wrong).ToUTF8());
    EXPECT_FALSE(Exec(WStr(L"setInheritanceFlags ") + wrong).ok);
    EXPECT_EQ(tm->GetInheritanceFlags(), INHERIT_ALL);
  }
  // A controller that keeps no inheritance refuses.
  Run(L"m = box name:\"MBox\"\nm.controller = lookat()");
  EXPECT_FALSE(Exec(L"setInheritanceFlags $MBox #(1)").ok);
}

// A reactor's reactions are made and edited by script: each new reaction
// takes the driver's current value as its state, the reactor's value is the
// reaction nearest the driver, and an edit of a reaction's value is
// undoable. A wrong index or value is a script error that changes nothing.
TEST_F(ControllerScript, AReactorsReactionsAreMadeAndEditedByScript) {
  Run(L"d = bezier_float()\nr = float_reaction()\nreactTo r d\ncreateReaction r\nd.value = 10\n"
      L"createReaction r\nsetReactionValue r 1 0.25\nsetReactionValue r 2 0.75");
  EXPECT_EQ(Show(L"getReactionCount r"), WStr(L"2"));
  EXPECT_EQ(Show(L"r.value"), WStr(L"0.75"));
  Run(L"d.value = 1");
  EXPECT_EQ(Show(L"r.value"), WStr(L"0.25"));
  auto* reactor = dynamic_cast<ReactionControl*>(scripttest::Exec(L"r").result.r);
  ASSERT_NE(reactor, nullptr);
  EXPECT_EQ(reactor->GetReactions()->Items()[0][1].state, 10.0f);
  Run(L"undo on (setReactionValue r 1 0.5)");
  EXPECT_EQ(Show(L"getReactionValue r 1"), WStr(L"0.5"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"getReactionValue r 1"), WStr(L"0.25"));
  for (const wchar_t* wrong : {L"setReactionValue r 0 1.0", L"setReactionValue r 3 1.0", L"setReactionValue r 1 [1,2,3]",
                               L"setReactionValue r 1 \"high\"", L"setReactionValue d 1 1.0", L"reactTo r (euler_xyz())", L"reactTo r r",
                               L"l = float_list()\nl.available = r\nreactTo r l",
                               L"getReactionValue r 3", L"createReaction d"}) {
    SCOPED_TRACE(WStr(wrong).ToUTF8());
    EXPECT_FALSE(Exec(wrong).ok);
    EXPECT_EQ(Show(L"getReactionCount r"), WStr(L"2"));
    EXPECT_EQ(Show(L"getReactionValue r 1"), WStr(L"0.25"));
    EXPECT_EQ(Show(L"getReactionValue r 2"), WStr(L"0.75"));
  }
  // The other reactors take points.
  Run(L"p = position_reaction()\nreactTo p d\ncreateReaction p\nsetReactionValue p 1 [1,2,3]");
  EXPECT_EQ(Show(L"getReactionValue p 1"), WStr(L"[1,2,3]"));
  EXPECT_FALSE(Exec(L"setReactionValue p 1 4.0").ok);
}

}  // namespace
