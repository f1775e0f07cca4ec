// What a write of a reference's nodes to its proxy file leaves out. The
// records describe the main file: a modifier or an attribute the user added
// is their addition, put back on the node or material at each load of
// either file. Were it written into the proxy too, a load of the proxy
// would hold it twice (the file's and the record's). The proxy, a lighter
// copy of the main file, is written as the records see the main file:
// without the user's additions, which stay the records' and are back on
// their nodes and materials as soon as the write ends.
#pragma once

#include <memory>
#include <vector>

#include "core/TakenItem.h"

class HelperWatch;

class ProxyFileAdditions {
 public:
  // When on, takes what the watched helper's records add off its
  // containers (each modifier the user added off its stack, what the
  // records of the nodes' and materials' animatables add off theirs),
  // outside the undo history and without being recorded as the user's
  // deletion. Sets tookAny once an item is taken off (set still when the
  // constructor, having put the items back, throws).
  ProxyFileAdditions(const HelperWatch& watch, bool on, bool& tookAny);
  // Puts each item taken back where it was, the last taken first.
  ~ProxyFileAdditions();
  ProxyFileAdditions(const ProxyFileAdditions&) = delete;
  ProxyFileAdditions& operator=(const ProxyFileAdditions&) = delete;

 private:
  void PutBack();

  std::vector<std::unique_ptr<TakenItem>> taken_;
};
