// The names of the main scene's nodes (every node below the scene root;
// the root itself and XRef scenes are not in it), kept in step by INode as
// nodes are named, linked in and taken out, so that finding a node by name
// and making a name unique take hash look-ups, never a walk of the scene.
//
// For a name several nodes carry, First answers the one a depth-first walk
// from the root (children in order) meets first; the answer is kept until
// the hierarchy or the index changes.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "HostTypes.h"

class INode;

namespace host {

// Splits "Box012" into "Box", 12 and 3 digits ("Box": number -1, digits
// 0; ten digits or more: number -1).
void SplitNameNumber(const std::wstring& name, std::wstring& base, long& number, size_t& digits);

class SceneNameIndex {
 public:
  static SceneNameIndex& Get();

  // n enters / leaves the index under its present name.
  void Add(INode* n);
  void Remove(INode* n);
  // The order of the scene's nodes changed (a link within the scene).
  void OrderChanged() { ++epoch_; }

  INode* First(const std::wstring& name);
  bool Has(const std::wstring& name) const { return byName_.count(name) != 0; }
  // The highest number n > 0 with which a node's name is base followed by
  // the digits of n (leading zeros allowed); 0 when there is none.
  long HighestNumber(const std::wstring& base) const;

 private:
  struct Bucket {
    std::vector<INode*> nodes;
    INode* first = nullptr;  // depth-first first, valid while epoch matches
    unsigned long epoch = 0;
  };
  std::unordered_map<std::wstring, Bucket> byName_;
  std::unordered_map<std::wstring, std::map<long, int>> numbers_;  // base -> number -> count
  unsigned long epoch_ = 1;
};

}  // namespace host
