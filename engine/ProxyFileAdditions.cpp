#include "engine/ProxyFileAdditions.h"

#include <algorithm>

#include "DerivedObject.h"
#include "Hold.h"
#include "INode.h"
#include "Mtl.h"
#include "core/KeepAlive.h"
#include "core/OperationState.h"
#include "engine/HelperWatch.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefModifier.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"

namespace {

// The edits of the containers are the write's own: with its phase set no
// record takes them for the user's, and none goes into the undo history.
class OwnEdits {
 public:
  OwnEdits() : phase_(VT_PHASE_SAVEAS) {}
  OwnEdits(const OwnEdits&) = delete;
  OwnEdits& operator=(const OwnEdits&) = delete;

 private:
  const OperationPhaseScope phase_;
  const host::HoldSuspendScope off_;
};

// A modifier taken off a stack (a derived object) of its node.
class TakenModifier : public TakenItem {
 public:
  TakenModifier(IDerivedObject* stack, int index, Modifier* mod, const ModContext* context)
      : stack_(Animatable::GetHandleByAnim(stack)),
        index_(index),
        modifier_(mod),
        context_(context ? ModContext(*context) : ModContext()) {}

  void PutBack() override {
    auto* stack = dynamic_cast<IDerivedObject*>(Animatable::GetAnimByHandle(stack_));
    auto* mod = dynamic_cast<Modifier*>(modifier_.GetReference(0));
    if (stack && mod && stack->GetModifierIndex(mod) < 0) stack->AddModifier(mod, &context_, index_);
  }

 private:
  AnimHandle stack_;
  int index_;
  // Keeps the modifier while no stack holds it.
  KeepAlive modifier_;
  // Its application's context (the local data cloned with it).
  ModContext context_;
};

// Takes mod off the stack of node that holds it (world space, then object
// space top down), if one does; noted in taken before the stack is edited.
void TakeModifier(INode* node, Modifier* mod, std::vector<std::unique_ptr<TakenItem>>& taken) {
  std::vector<IDerivedObject*> stacks;
  if (IDerivedObject* ws = node->GetWSMDerivedObject()) stacks.push_back(ws);
  for (IDerivedObject* d = AsDerivedObject(node->GetObjectRef()); d; d = AsDerivedObject(d->GetObjRef())) {
    if (std::find(stacks.begin(), stacks.end(), d) != stacks.end()) break;  // a damaged, looping chain
    stacks.push_back(d);
  }
  for (IDerivedObject* stack : stacks) {
    const int index = stack->GetModifierIndex(mod);
    if (index < 0) continue;
    taken.push_back(std::make_unique<TakenModifier>(stack, index, mod, stack->GetModContext(index)));
    stack->DeleteModifier(index);
    return;
  }
}

}  // namespace

ProxyFileAdditions::ProxyFileAdditions(const HelperWatch& watch, bool on, bool& tookAny) {
  VantorelHelper* helper = on ? watch.Get() : nullptr;
  if (!helper) return;
  // Noted first, by handle: taking an item off notifies, and what that
  // calls may delete other records, nodes or items.
  struct Added {
    AnimHandle node;
    AnimHandle modifier;
  };
  std::vector<Added> modifiers;
  std::vector<AnimHandle> records;
  auto noteRecords = [&records](RefBase* owner) {
    const Tab<RefAnim*> anims = owner->GetRefAnims();
    for (int i = 0; i < anims.Count(); ++i)
      // A record without a flag follows the file: it adds nothing.
      if (anims[i] && anims[i]->FlagBits() != 0) records.push_back(Animatable::GetHandleByAnim(anims[i]));
  };
  Tab<Modifier*> mods;
  for (RefNode* record : helper->RefNodes()) {
    INode* node = record ? record->GetNode() : nullptr;
    if (!node) continue;
    mods.SetCount(0);
    record->GetUserAddedModifiers(mods);
    for (int i = 0; i < mods.Count(); ++i)
      modifiers.push_back({Animatable::GetHandleByAnim(node), Animatable::GetHandleByAnim(mods[i])});
    noteRecords(record);
  }
  for (RefMaterial* record : helper->RefMaterials())
    if (record && record->GetMaterial()) noteRecords(record);
  if (modifiers.empty() && records.empty()) return;
  const OwnEdits own;
  try {
    for (const Added& entry : modifiers) {
      auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(entry.node));
      auto* mod = dynamic_cast<Modifier*>(Animatable::GetAnimByHandle(entry.modifier));
      if (!node || !mod) continue;
      TakeModifier(node, mod, taken_);
    }
    for (AnimHandle handle : records)
      if (auto* record = dynamic_cast<RefAnim*>(Animatable::GetAnimByHandle(handle))) record->TakeAdditionsOff(taken_);
    tookAny = tookAny || !taken_.empty();
  } catch (...) {
    tookAny = tookAny || !taken_.empty();
    // No destructor runs for a constructor that throws: the items taken
    // so far go back here.
    try {
      PutBack();
    } catch (...) {
    }
    throw;
  }
}

ProxyFileAdditions::~ProxyFileAdditions() {
  if (taken_.empty()) return;
  try {
    const OwnEdits own;
    PutBack();
  } catch (...) {
  }
}

void ProxyFileAdditions::PutBack() {
  while (!taken_.empty()) {
    std::unique_ptr<TakenItem> item = std::move(taken_.back());
    taken_.pop_back();
    // One that cannot go back (a callback refusing it) keeps none of the
    // others from going back; its record adds it again at the next load.
    try {
      if (item) item->PutBack();
    } catch (...) {
    }
  }
}
