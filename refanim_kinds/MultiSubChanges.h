// What a Multi/Sub-Object material record keeps of the user's slot edits:
// the slot count the user set (-1 while unchanged) and, per kind of edit,
// one entry per edited slot, in the order the slots were first edited.
#pragma once

#include <vector>

#include "WStr.h"

class Mtl;

struct MultiSubChangedMtl {
  Mtl* mtl = nullptr;  // also the record's reference 2 + position
  int index = 0;
};

struct MultiSubChangedID {
  int id = 0;
  int index = 0;
};

struct MultiSubChangedName {
  WStr name;
  int index = 0;
};

struct MultiSubChangedState {
  int state = 0;
  int index = 0;
};

struct MultiSubChanges {
  int numMtls = -1;
  std::vector<MultiSubChangedMtl> mtls;
  std::vector<MultiSubChangedID> ids;
  std::vector<MultiSubChangedName> names;
  std::vector<MultiSubChangedState> states;

  void Clear() {
    numMtls = -1;
    mtls.clear();
    ids.clear();
    names.clear();
    states.clear();
  }
};
