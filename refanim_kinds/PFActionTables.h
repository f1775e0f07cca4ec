// The tables a Particle Flow record keeps about one action list: actions
// of the file the user switched (toggled), actions the user inserted
// (added), and the mirror of the live list (monitored), whose entries link
// the added or toggled entry at their position. Also the events the user
// unwired from a source (deleted connections).
#pragma once

#include <memory>
#include <vector>

#include "Animatable.h"
#include "WStr.h"

class INode;

struct ToggledAction {
  WStr name;  // the action's name in the referenced file
  int index = 0;
  int active = 0;
};

struct AddedAction {
  int index = 0;
  int active = 0;
  INode* action = nullptr;  // the record's reference 2 + position in the table
  AnimHandle handle = 0;    // tells a node freed since a copy was taken
};

struct MonitoredAction {
  INode* action = nullptr;  // not a reference: the node at this position
  int active = 0;
  AddedAction* added = nullptr;
  ToggledAction* toggled = nullptr;
};

struct DeletedConnection {
  WStr name;
  int index = 0;
};

struct PFActionTables {
  std::vector<std::unique_ptr<ToggledAction>> toggled;
  std::vector<std::unique_ptr<AddedAction>> added;
  std::vector<std::unique_ptr<MonitoredAction>> monitored;

  // A deep copy; each copied monitored entry links the copies of its
  // added and toggled entries (found by their positions).
  PFActionTables Copy() const;
  int PositionOf(const AddedAction* a) const;
  int PositionOf(const ToggledAction* t) const;
  int Entries() const { return static_cast<int>(toggled.size() + added.size() + 2 * monitored.size()); }
};

using DeletedConnections = std::vector<std::unique_ptr<DeletedConnection>>;
DeletedConnections CopyDeletedConnections(const DeletedConnections& from);
