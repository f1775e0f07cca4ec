/*
 * Keeps a bucket of nodes for each exact name and, for each base name, a count of nodes per
 * trailing number. Each node stores its bucket position in nameSlot_ (-1 when not indexed), so
 * Remove swaps the last node into the gap without a search. Remove looks the node up under its
 * present name, so it must run before a rename. Every change bumps epoch_, which makes First
 * recompute a bucket's first node.
 */
#include "SceneNameIndex.h"

#include <cwctype>

#include "INode.h"

namespace host {

namespace {

// The nodes from the root down to n.
std::vector<INode*> PathFromRoot(INode* n) {
  std::vector<INode*> path;
  for (; n; n = n->GetParentNode()) path.push_back(n);
  return std::vector<INode*>(path.rbegin(), path.rend());
}

// TRUE when a depth-first walk meets a before b.
bool MetBefore(INode* a, INode* b) {
  std::vector<INode*> pa = PathFromRoot(a);
  std::vector<INode*> pb = PathFromRoot(b);
  size_t i = 0;
  while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
  // A shared prefix means one node is an ancestor of the other, and a comes first only when its
  // path is shorter; equal paths (a == b) give false.
  if (i == pa.size() || i == pb.size()) return pa.size() < pb.size();  // an ancestor comes first
  if (i == 0) return false;                                          // different trees: keep the first found
  INode* parent = pa[i - 1];
  // Otherwise the walk order is decided by the two branches' positions under their deepest shared
  // ancestor.
  return parent->ChildIndex(pa[i]) < parent->ChildIndex(pb[i]);
}

}  // namespace

void SplitNameNumber(const std::wstring& name, std::wstring& base, long& number, size_t& digits) {
  size_t end = name.size();
  size_t start = end;
  while (start > 0 && std::iswdigit(static_cast<wint_t>(name[start - 1]))) --start;
  base = name.substr(0, start);
  digits = end - start;
  // For "Box012", start stops at 3, so digits is 3 and stol("012") gives 12; nine digits or fewer
  // always fit a 32-bit long, so stol cannot overflow.
  number = digits > 0 && digits < 10 ? std::stol(name.substr(start)) : -1;
}

SceneNameIndex& SceneNameIndex::Get() {
  static auto* index = new SceneNameIndex();  // lives as long as the scene root
  return *index;
}

void SceneNameIndex::Add(INode* n) {
  if (!n || n->IsRootNode() || n->nameSlot_ >= 0) return;
  const std::wstring& name = n->name_.str();
  Bucket& b = byName_[name];
  n->nameSlot_ = static_cast<int>(b.nodes.size());
  b.nodes.push_back(n);
  std::wstring base;
  long number = -1;
  size_t digits = 0;
  SplitNameNumber(name, base, number, digits);
  if (number > 0) ++numbers_[base][number];
  ++epoch_;
}

void SceneNameIndex::Remove(INode* n) {
  if (!n || n->nameSlot_ < 0) return;
  const std::wstring& name = n->name_.str();
  auto it = byName_.find(name);
  if (it != byName_.end()) {
    std::vector<INode*>& nodes = it->second.nodes;
    size_t at = static_cast<size_t>(n->nameSlot_);
    if (at < nodes.size() && nodes[at] == n) {
      // Moves the last node into the gap and updates its slot; when n is itself the last node,
      // this writes n over n before the pop.
      nodes[at] = nodes.back();
      nodes[at]->nameSlot_ = static_cast<int>(at);
      nodes.pop_back();
    }
    if (nodes.empty()) byName_.erase(it);
  }
  n->nameSlot_ = -1;
  std::wstring base;
  long number = -1;
  size_t digits = 0;
  SplitNameNumber(name, base, number, digits);
  if (number > 0) {
    auto nt = numbers_.find(base);
    if (nt != numbers_.end()) {
      auto ct = nt->second.find(number);
      // A count that reaches zero is erased, so rbegin in HighestNumber only finds numbers that
      // some node still carries.
      if (ct != nt->second.end() && --ct->second == 0) nt->second.erase(ct);
      if (nt->second.empty()) numbers_.erase(nt);
    }
  }
  ++epoch_;
}

INode* SceneNameIndex::First(const std::wstring& name) {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  Bucket& b = it->second;
  if (b.nodes.size() == 1) return b.nodes.front();
  if (b.epoch != epoch_) {
    INode* first = b.nodes.front();
    for (size_t i = 1; i < b.nodes.size(); ++i)
      if (MetBefore(b.nodes[i], first)) first = b.nodes[i];
    b.first = first;
    b.epoch = epoch_;
  }
  return b.first;
}

long SceneNameIndex::HighestNumber(const std::wstring& base) const {
  auto it = numbers_.find(base);
  return it == numbers_.end() || it->second.empty() ? 0 : it->second.rbegin()->first;
}

}  // namespace host
