// The names a write of a reference's nodes to its proxy file gives them.
// The records find their nodes and materials by the main file's names, and
// the proxy, a lighter copy of the main file, stands for the same nodes:
// shown in the viewports, it is paired with the records as the main file
// is. The user's edits written into the proxy keep those names there, the
// user's names staying the records' overrides. A node written under the
// user's name would find no record at the next load of the proxy, get a
// new one, and what only its record keeps (the user's own nodes parented
// below it) would be lost while the proxy is shown.
#pragma once

#include <vector>

#include "Animatable.h"
#include "WStr.h"

class HelperWatch;

class ProxyFileNames {
 public:
  // When on, each of the watched helper's nodes and materials takes the
  // name its record knows it by, outside the undo history and without
  // being recorded as the user's rename.
  ProxyFileNames(const HelperWatch& watch, bool on);
  // Gives the names taken away back to the nodes and materials still
  // there and still under the file's name.
  ~ProxyFileNames();
  ProxyFileNames(const ProxyFileNames&) = delete;
  ProxyFileNames& operator=(const ProxyFileNames&) = delete;

 private:
  struct Renamed {
    AnimHandle anim;
    // The name the entry leaves, and the one it gives.
    WStr from;
    WStr name;
  };
  // Renames each entry's node or material, looked up again by handle: a
  // rename calls out to the user's callbacks, which may delete the next.
  // One whose name is no longer the entry's from keeps it: a callback
  // renamed it since (during the write too), and that rename is the
  // user's latest.
  static void Apply(const std::vector<Renamed>& names);

  // The names to give during the write, then those to give back.
  std::vector<Renamed> back_;
};
