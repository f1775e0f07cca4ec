#include "engine/CopyRepoint.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Animatable.h"
#include "INode.h"
#include "ReferenceMaker.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"

namespace {

using MakerSet = std::unordered_set<ReferenceMaker*>;

// Every reference maker reachable from the starts through references,
// without going into nodes (a node is another part of the content).
MakerSet Reachable(const std::vector<ReferenceMaker*>& starts) {
  MakerSet seen;
  std::vector<ReferenceMaker*> pending;
  for (ReferenceMaker* start : starts)
    if (start && seen.insert(start).second) pending.push_back(start);
  while (!pending.empty()) {
    ReferenceMaker* maker = pending.back();
    pending.pop_back();
    for (int i = 0; i < maker->NumRefs(); ++i) {
      ReferenceTarget* target = maker->GetReference(i);
      if (!target || dynamic_cast<INode*>(target)) continue;
      if (seen.insert(target).second) pending.push_back(target);
    }
  }
  return seen;
}

// What a helper's content starts from: its nodes' objects and transform
// controllers, and its node records with their records.
std::vector<ReferenceMaker*> ContentStarts(VantorelHelper* helper) {
  std::vector<ReferenceMaker*> starts;
  ForEachRecord(helper->RefNodes(), [&](RefNode* record) {
    starts.push_back(record);
    for (RefAnim* anim : record->GetRefAnims()) starts.push_back(anim);
    if (INode* node = record->GetNode()) {
      starts.push_back(node->GetObjectRef());
      starts.push_back(node->GetTMController());
    }
  });
  return starts;
}

}  // namespace

void RepointCopyAtItsOwnNodes(VantorelHelper* original, VantorelHelper* copy) {
  if (!original || !copy || original == copy) return;
  // The copy's nodes by record name, in table order: records of the same
  // name pair up in turn.
  std::unordered_map<std::wstring, std::vector<INode*>> copyNodes;
  ForEachRecord(copy->RefNodes(), [&](RefNode* record) {
    if (INode* node = record->GetNode()) copyNodes[record->GetNameRef().data()].push_back(node);
  });
  std::unordered_map<INode*, INode*> standIns;
  std::unordered_map<std::wstring, size_t> used;
  ForEachRecord(original->RefNodes(), [&](RefNode* record) {
    INode* node = record->GetNode();
    if (!node) return;
    auto it = copyNodes.find(record->GetNameRef().data());
    if (it == copyNodes.end()) return;
    size_t& next = used[it->first];
    if (next < it->second.size()) standIns.emplace(node, it->second[next++]);
  });
  if (standIns.empty()) return;
  // What the original reaches itself stays as it is, even where the copy
  // shares it.
  const MakerSet originals = Reachable(ContentStarts(original));
  // A new reference tells the maker's dependents, whose handlers may
  // delete makers or nodes: each is found again by its handle.
  std::vector<std::pair<ReferenceMaker*, AnimHandle>> makers;
  for (ReferenceMaker* maker : Reachable(ContentStarts(copy)))
    if (!originals.count(maker)) makers.emplace_back(maker, Animatable::GetHandleByAnim(maker));
  // Keyed by the original node's handle: a replacement below notifies, and
  // a node a callback made meanwhile may take a deleted one's address.
  std::unordered_map<AnimHandle, std::pair<INode*, AnimHandle>> byHandle;
  for (const auto& [from, to] : standIns)
    byHandle.emplace(Animatable::GetHandleByAnim(from), std::make_pair(to, Animatable::GetHandleByAnim(to)));
  for (const auto& [maker, handle] : makers) {
    for (int i = 0;; ++i) {
      if (Animatable::GetAnimByHandle(handle) != maker || i >= maker->NumRefs()) break;
      auto* node = dynamic_cast<INode*>(maker->GetReference(i));
      auto found = node ? byHandle.find(Animatable::GetHandleByAnim(node)) : byHandle.end();
      if (found == byHandle.end()) continue;
      const auto& [to, toHandle] = found->second;
      if (Animatable::GetAnimByHandle(toHandle) == to) maker->ReplaceReference(i, to);
    }
  }
}
