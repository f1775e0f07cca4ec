// An item a write of a reference's nodes takes out of its container for the
// time of the write, and puts back when the write ends. The records describe
// the reference's main file: what they add to it at each load (a modifier,
// an attribute the user added) is left out of a proxy file written for the
// same nodes, or a load of the proxy would hold it twice.
#pragma once

class TakenItem {
 public:
  TakenItem() = default;
  virtual ~TakenItem() = default;
  TakenItem(const TakenItem&) = delete;
  TakenItem& operator=(const TakenItem&) = delete;

  // Puts the item back at its place, when its container is still there and
  // does not hold it already. Looks both up again by handle: the write, and
  // the putting back of the items before, call out to the user's code.
  virtual void PutBack() = 0;
};
