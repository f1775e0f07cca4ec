// The Particle Flow interfaces that plug-ins reach through GetPFObject:
// the action list of a source or an event (its actions, each on or off),
// the set of events wired to a source, and the test interface (the event a
// test sends its particles to). A particle system is made of scene nodes:
// the source, its events, and action nodes that the lists hold.
//
// The objects tell their dependents what changed, one change per message:
//   REFMSG_PF_ACTION_ACTIVE   an action of the list was switched on or off
//   REFMSG_PF_ACTIONS_CHANGED an action was inserted into or removed from
//                             an event's list
//   REFMSG_PF_LIST_CHANGED    the same for a source's own list (a source's
//                             wiring is checked again after it)
//   REFMSG_SUBANIM_STRUCTURE_CHANGED  an event was wired to or unwired from
//                             a source
//   REFMSG_PF_TEST_WIRING     sent by a test's node when the test was wired
//                             to another event or unwired
#pragma once

#include "FunctionPublishing.h"
#include "RefMessages.h"

class INode;
class Object;

constexpr Interface_ID PFACTIONLIST_INTERFACE(0x74f93d04, 0x1eb34500);
constexpr Interface_ID PFACTIONLISTSET_INTERFACE(0x07216b6f, 0x634253c5);
constexpr Interface_ID PFTEST_INTERFACE(0x74f93d02, 0x1eb34500);

constexpr RefMessage REFMSG_PF_ACTION_ACTIVE = 0x11347;
constexpr RefMessage REFMSG_PF_ACTIONS_CHANGED = 0x11332;
constexpr RefMessage REFMSG_PF_LIST_CHANGED = 0x232;  // 562
constexpr RefMessage REFMSG_PF_TEST_WIRING = 0x11311;

// The ordered actions of a source or an event. Indices are 0-based; an
// index out of range reads as nothing and changes nothing.
class HOST_API IPFActionList : public FPMixinInterface {
 public:
  Interface_ID GetID() override { return PFACTIONLIST_INTERFACE; }
  FPInterfaceDesc* GetDesc() override;
  virtual int NumActions() = 0;
  virtual INode* GetAction(int index) = 0;
  virtual bool AppendAction(INode* action) = 0;
  virtual bool InsertAction(INode* action, int index) = 0;
  virtual bool RemoveAction(int index) = 0;
  virtual int IsActionActive(int index) = 0;
  virtual void ActivateAction(int index, int active) = 0;
  // How the list shows in Particle View: collapsed or expanded. Setting
  // the state it already has draws the list again.
  virtual bool IsCollapsed() = 0;
  virtual void Collapse() = 0;
  virtual void Expand() = 0;

  // Whether the node's object is an action (an operator or a test) or a
  // test of a particle system.
  static bool IsAction(INode* node);
  static bool IsTest(INode* node);
};

// The events wired to a source, in order; an entry may be empty (its event
// node was deleted).
class HOST_API IPFActionListSet : public FPMixinInterface {
 public:
  Interface_ID GetID() override { return PFACTIONLISTSET_INTERFACE; }
  FPInterfaceDesc* GetDesc() override;
  virtual int NumActionLists() = 0;
  virtual INode* GetActionList(int index) = 0;
  virtual bool AppendActionList(INode* event) = 0;
  virtual bool InsertActionList(INode* event, int index) = 0;
  virtual bool RemoveActionList(int index) = 0;
};

// A test: where its particles go next. The test node is passed in because
// one test object may serve several nodes.
class HOST_API IPFTest : public FPMixinInterface {
 public:
  Interface_ID GetID() override { return PFTEST_INTERFACE; }
  FPInterfaceDesc* GetDesc() override;
  virtual INode* GetNextActionList(INode* testNode) = 0;
  // Wires the test to an event node (an object that is a Particle Flow
  // event); false for anything else.
  virtual bool SetNextActionList(INode* event, INode* testNode) = 0;
  virtual bool ClearNextActionList(INode* testNode) = 0;
  // The object that draws the test's outgoing wire; it lives in a node of
  // its own.
  virtual Object* GetLinkObject() = 0;
};
