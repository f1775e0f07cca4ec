// The modifier stacks a write of a reference's nodes to its proxy file
// writes. The records describe the main file: a modifier the user added is
// their addition, put back on the node at each load of either file. Were
// it written into the proxy too, a load of the proxy would hold it twice
// (the file's and the record's). The proxy, a lighter copy of the main
// file, is written as the records see the main file: without the user's
// added modifiers, which stay the records' additions and come back on the
// nodes as soon as the write ends.
#pragma once

#include <memory>
#include <vector>

#include "Animatable.h"
#include "Modifier.h"
#include "core/KeepAlive.h"

class HelperWatch;

class ProxyFileStacks {
 public:
  // When on, takes each modifier the watched helper's records hold as the
  // user's addition off its node's stack, outside the undo history and
  // without being recorded as the user's deletion.
  ProxyFileStacks(const HelperWatch& watch, bool on);
  // Puts each modifier taken back where it was, into the same stack when
  // that stack is still there.
  ~ProxyFileStacks();
  ProxyFileStacks(const ProxyFileStacks&) = delete;
  ProxyFileStacks& operator=(const ProxyFileStacks&) = delete;

 private:
  struct Taken {
    // The stack (a derived object) and the modifier's place in it.
    AnimHandle stack;
    int index;
    // Keeps the modifier while no stack holds it.
    std::unique_ptr<KeepAlive> modifier;
    // Its application's context (the local data cloned with it).
    ModContext context;
  };
  // Takes mod off the node's stacks (world space, then object space top
  // down) where one holds it.
  void Take(INode* node, Modifier* mod);
  // Puts the taken modifiers back, the last taken first, each looked up
  // again by handle: an insertion notifies, and what it calls may delete
  // the next.
  void PutBack();

  std::vector<Taken> taken_;
};
