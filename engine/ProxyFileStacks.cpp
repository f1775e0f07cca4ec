#include "engine/ProxyFileStacks.h"

#include <algorithm>

#include "DerivedObject.h"
#include "Hold.h"
#include "INode.h"
#include "core/OperationState.h"
#include "engine/HelperWatch.h"
#include "engine/VantorelHelper.h"
#include "model/RefModifier.h"
#include "model/RefNode.h"

namespace {

// The edits of the stacks are the write's own: with its phase set no record
// takes them for the user's, and none goes into the undo history.
class OwnStackEdits {
 public:
  OwnStackEdits() : phase_(VT_PHASE_SAVEAS) {}
  OwnStackEdits(const OwnStackEdits&) = delete;
  OwnStackEdits& operator=(const OwnStackEdits&) = delete;

 private:
  const OperationPhaseScope phase_;
  const host::HoldSuspendScope off_;
};

}  // namespace

ProxyFileStacks::ProxyFileStacks(const HelperWatch& watch, bool on) {
  VantorelHelper* helper = on ? watch.Get() : nullptr;
  if (!helper) return;
  // Taken first, by handle: taking a modifier off notifies, and what that
  // calls may delete other records or nodes.
  struct Added {
    AnimHandle node;
    AnimHandle modifier;
  };
  std::vector<Added> added;
  Tab<Modifier*> mods;
  for (RefNode* record : helper->RefNodes()) {
    INode* node = record ? record->GetNode() : nullptr;
    if (!node) continue;
    mods.SetCount(0);
    record->GetUserAddedModifiers(mods);
    for (int i = 0; i < mods.Count(); ++i)
      added.push_back({Animatable::GetHandleByAnim(node), Animatable::GetHandleByAnim(mods[i])});
  }
  if (added.empty()) return;
  const OwnStackEdits own;
  try {
    for (const Added& entry : added) {
      auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(entry.node));
      auto* mod = dynamic_cast<Modifier*>(Animatable::GetAnimByHandle(entry.modifier));
      if (node && mod) Take(node, mod);
    }
  } catch (...) {
    // No destructor runs for a constructor that throws: the modifiers
    // taken so far go back here.
    try {
      PutBack();
    } catch (...) {
    }
    throw;
  }
}

ProxyFileStacks::~ProxyFileStacks() {
  if (taken_.empty()) return;
  try {
    const OwnStackEdits own;
    PutBack();
  } catch (...) {
  }
}

void ProxyFileStacks::Take(INode* node, Modifier* mod) {
  std::vector<IDerivedObject*> stacks;
  if (IDerivedObject* ws = node->GetWSMDerivedObject()) stacks.push_back(ws);
  for (IDerivedObject* d = AsDerivedObject(node->GetObjectRef()); d; d = AsDerivedObject(d->GetObjRef())) {
    if (std::find(stacks.begin(), stacks.end(), d) != stacks.end()) break;  // a damaged, looping chain
    stacks.push_back(d);
  }
  for (IDerivedObject* stack : stacks) {
    const int index = stack->GetModifierIndex(mod);
    if (index < 0) continue;
    ModContext* context = stack->GetModContext(index);
    Taken entry{Animatable::GetHandleByAnim(stack), index, std::make_unique<KeepAlive>(mod),
                context ? ModContext(*context) : ModContext()};
    taken_.push_back(std::move(entry));
    stack->DeleteModifier(index);
    return;
  }
}

void ProxyFileStacks::PutBack() {
  while (!taken_.empty()) {
    Taken entry = std::move(taken_.back());
    taken_.pop_back();
    auto* stack = dynamic_cast<IDerivedObject*>(Animatable::GetAnimByHandle(entry.stack));
    auto* mod = dynamic_cast<Modifier*>(entry.modifier->GetReference(0));
    if (stack && mod && stack->GetModifierIndex(mod) < 0) stack->AddModifier(mod, &entry.context, entry.index);
  }
}
