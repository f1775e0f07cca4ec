// A link of the reference graph: "maker holds target in one or more
// slots". It sits in the target's dependents list and in the maker's list
// of targets (see RefGraph.h, inside the host). Its layout is seen by the
// dependents iterator, which walks a target's list in place.
#pragma once

class ReferenceMaker;
class ReferenceTarget;

namespace host {

// One link per (maker, target) pair, whatever the number of slots: every
// reference in the scene has one, so the counters share one word with the
// flag.
struct DepLink {
  ReferenceMaker* maker = nullptr;
  ReferenceTarget* target = nullptr;
  DepLink* prevDep = nullptr;
  DepLink* nextDep = nullptr;
  DepLink* prevOut = nullptr;
  DepLink* nextOut = nullptr;
  int slots = 0;  // slots of maker holding target

  // Whether the link is still in its lists.
  bool Alive() const { return (pins_ & kAliveBit) != 0; }
  void SetDead() { pins_ &= ~kAliveBit; }
  // Snapshots of a delivery that still hold the link (nested deliveries).
  unsigned Snapshots() const { return pins_ & ~kAliveBit; }
  void Pin() { ++pins_; }
  // Drops one snapshot's hold; true when the link is then out of its lists
  // and held by nothing, so its memory can go.
  bool UnpinIsLast() { return --pins_ == 0; }

 private:
  // The flag and the count share a word, the flag on top: a pin is one add
  // (a walk pins every link it passes), and "dead and unheld" is the word
  // reaching zero.
  static constexpr unsigned kAliveBit = 1u << 31;
  unsigned pins_ = kAliveBit;
};

}  // namespace host
