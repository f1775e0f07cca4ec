#include "engine/HelperRenamesDuringOperation.h"

#include <vector>

#include "INode.h"
#include "core/DependencySearch.h"
#include "engine/ReferenceLayers.h"
#include "engine/VantorelHelper.h"

namespace {

struct WaitingRename {
  AnimHandle helper;
  // The name the helper's nodes and layers carry.
  WStr carried;
};

// Only renames a user's callback made during an operation: a short list,
// emptied when the outermost operation ends.
std::vector<WaitingRename> waiting;

// A callback that gives a helper yet another name at each rename of its
// nodes would start a pass again and again: past this many passes the
// notes left wait for the next operation's end, their nodes and layers
// still carrying one prefix.
constexpr int kMostPassesPerEnd = 64;

WaitingRename* Find(AnimHandle helper) {
  for (WaitingRename& entry : waiting)
    if (entry.helper == helper) return &entry;
  return nullptr;
}

}  // namespace

void NoteHelperRenameDuringOperation(VantorelHelper* helper, const WStr& oldName) {
  if (!helper) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(helper);
  if (!Find(handle)) waiting.push_back({handle, oldName});
}

const WStr* NameCarriedDuringOperation(VantorelHelper* helper) {
  if (waiting.empty() || !helper) return nullptr;
  const WaitingRename* entry = Find(Animatable::GetHandleByAnim(helper));
  return entry ? &entry->carried : nullptr;
}

void ApplyHelperRenamesAfterOperation() {
  // One at a time, each taken out before its renames: they are announced,
  // and a user's callback may rename a helper again (noted anew) or delete
  // one; the others keep their carried name meanwhile.
  for (int pass = 0; pass < kMostPassesPerEnd && !waiting.empty(); ++pass) {
    const WaitingRename entry = waiting.front();
    waiting.erase(waiting.begin());
    auto* helper = dynamic_cast<VantorelHelper*>(Animatable::GetAnimByHandle(entry.helper));
    INode* node = helper ? FindDependentNode(helper) : nullptr;
    if (!node || !node->IsInScene()) continue;
    const WStr name(node->GetName());
    if (name == entry.carried) continue;
    try {
      ApplyHelperRename(helper, name, entry.carried);
    } catch (...) {
      // The operation is over; what was renamed stays.
    }
  }
}
