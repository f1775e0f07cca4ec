// The item tables a list controller record keeps: items of the file's list
// the user renamed or deleted, controllers the user inserted, and one
// monitored entry per item of the list as it stands.
#pragma once

#include <vector>

#include "ReferenceTarget.h"
#include "WStr.h"

struct RenamedCtrl {
  WStr name;      // the item's name in the file's list
  int index = 0;  // its index in the file's list
  WStr newName;   // the name the user gave it
};

struct DeletedCtrl {
  WStr name;
  int index = 0;
};

struct AddedCtrl {
  WStr name;
  // Index of the file item the controller stands before, counted in the
  // file's list with the deleted items already taken out; -1 at the end.
  int index = -1;
  ReferenceTarget* ctrl = nullptr;  // the record's reference 2 + position
};

struct MonitoredCtrl {
  WStr name;
  int index = 0;
  ReferenceTarget* ctrl = nullptr;  // not a reference
  int addedIndex = -1;
  int renamedIndex = -1;
};

// The four tables, as one value an undo record can copy whole.
struct ListCtrlTables {
  std::vector<RenamedCtrl> renamed;
  std::vector<DeletedCtrl> deleted;
  std::vector<AddedCtrl> added;
  std::vector<MonitoredCtrl> monitored;
};
