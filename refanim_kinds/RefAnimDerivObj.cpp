/*
 * Reads the modifier names and enable toggles of a recorded derived object and of every derived
 * object nested below it, and compares them with the live chain when the object sends a change
 * message. SetReference refills the tables each time reference 0 becomes a derived object.
 * NotifyRefChanged picks the comparison by message type and marks the record Modified when it
 * finds a difference. After a reload, Override either moves the record onto the file's derived
 * object or writes the recorded one back into the owner's slot. A Boolean owner gets it in each
 * matching slot of its first parameter block.
 */
#include "refanim_kinds/RefAnimDerivObj.h"

#include <vector>

#include "DependentIterator.h"
#include "DerivedObject.h"
#include "INode.h"
#include "MaxScript.h"
#include "ParamBlock2.h"
#include "core/ClassTests.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "core/StringTabUtils.h"
#include "refanim/ReferenceServices.h"

namespace {

constexpr Class_ID kBooleanClassID(0x7BC209AF, 0x01BBAC5F);
constexpr int kTypeNameString = 71;

IDerivedObject* AsDerived(Animatable* anim) {
  if (!anim || anim->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  return static_cast<IDerivedObject*>(anim->GetInterface(I_DERIVEDOBJECT));
}

// The chain of derived objects from d down (each once).
std::vector<IDerivedObject*> Chain(IDerivedObject* d) {
  std::vector<IDerivedObject*> chain;
  // The walk ends at the first object that is not derived, or at a derived object already seen, so
  // a cycle of GetObjRef links still lists each object once.
  for (; d; d = AsDerived(d->GetObjRef())) {
    for (IDerivedObject* seen : chain)
      if (seen == d) return chain;
    chain.push_back(d);
  }
  return chain;
}

std::uint8_t ToggleOf(Modifier* mod) {
  if (!mod) return 0;
  // Packs the three states as bits: 1 for enabled, 2 for viewports, 4 for render. A modifier that
  // is enabled and rendered but hidden in viewports gives 1 + 4 = 5; a null modifier gives 0.
  return static_cast<std::uint8_t>((mod->IsEnabled() ? 1 : 0) + (mod->IsEnabledInViews() ? 2 : 0) +
                                   (mod->IsEnabledInRender() ? 4 : 0));
}

}  // namespace

void RefAnimDerivObj::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  if (i == 0 && AsDerived(rtarg)) CollectModifiers();
}

void RefAnimDerivObj::CollectModifiers() {
  // The tables follow the chain as it is now: nothing of an earlier read
  // stays in front of it.
  names_.clear();
  toggles_.clear();
  numMods_ = 0;
  // Starts at -1 so it ends as the count of derived objects below the recorded one. A chain of
  // three gives 2; an empty chain leaves -1.
  numNested_ = -1;
  for (IDerivedObject* d : Chain(AsDerived(GetAnim()))) {
    numMods_ += d->NumModifiers();
    for (int m = 0; m < d->NumModifiers(); ++m) {
      Modifier* mod = d->GetModifier(m);
      // A null modifier still takes a slot, with an empty name, so names_ and toggles_ stay
      // index-aligned with the flattened modifier order.
      names_.push_back(mod ? GetModifierName(mod) : WStr());
      toggles_.push_back(ToggleOf(mod));
    }
    ++numNested_;
  }
}

bool RefAnimDerivObj::TogglesDiffer() {
  size_t k = 0;
  for (IDerivedObject* d : Chain(AsDerived(GetAnim())))
    for (int m = 0; m < d->NumModifiers(); ++m, ++k)
      if (k >= toggles_.size() || toggles_[k] != ToggleOf(d->GetModifier(m))) return true;
  return false;
}

bool RefAnimDerivObj::NamesDiffer() {
  size_t k = 0;
  for (IDerivedObject* d : Chain(AsDerived(GetAnim())))
    for (int m = 0; m < d->NumModifiers(); ++m, ++k) {
      Modifier* mod = d->GetModifier(m);
      if (k >= names_.size() || !(names_[k] == (mod ? GetModifierName(mod) : WStr()))) return true;
    }
  return false;
}

bool RefAnimDerivObj::StackDiffers() {
  int mods = 0;
  int nested = -1;
  for (IDerivedObject* d : Chain(AsDerived(GetAnim()))) {
    mods += d->NumModifiers();
    ++nested;
  }
  // Both the modifier total and the nesting depth must match the tables.
  return mods != numMods_ || nested != numNested_;
}

RefResult RefAnimDerivObj::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  if (TestFlag(REFANIM_MODIFIED) || TestFlag(REFANIM_REPLACED)) return REF_STOP;
  if (!hTarget || hTarget != GetAnim() || IsUndoOrRedoing()) return REF_STOP;
  const int phase = GetOperationPhase();
  // Messages arriving in any operation phase other than none or load are not counted.
  if (phase != VT_PHASE_NONE && phase != VT_PHASE_LOAD) return REF_STOP;
  bool mark = false;
  // Toggles are checked on a change, names on a rename, and counts on a reference or structure
  // change; any other message never marks.
  switch (message) {
    case REFMSG_CHANGE:
      mark = TogglesDiffer();
      break;
    case REFMSG_NODE_NAMECHANGE:
      mark = NamesDiffer();
      break;
    case REFMSG_OBREF_CHANGE:
    case REFMSG_SUBANIM_STRUCTURE_CHANGED:
      mark = StackDiffers();
      break;
    default:
      break;
  }
  if (mark) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

void RefAnimDerivObj::Override(Animatable* root) {
  ReferenceTarget* recorded = GetAnim();
  if (!recorded) return;
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers);
  // Nothing happens unless something stands at the path and passes HasInterface1090.
  if (!found || !HasInterface1090(found)) return;
  if (found == recorded) {
    // The record already holds what the path finds, so only the path numbers are refreshed.
    SetPathByNumber(numbers, FALSE);
    return;
  }
  auto* foundTarget = dynamic_cast<ReferenceTarget*>(found);
  if (!TestFlag(REFANIM_MODIFIED) && !TestFlag(REFANIM_REPLACED)) {
    // A record that is neither Modified nor Replaced follows the file's derived object.
    SetAnim(foundTarget);
    FinishOverride(numbers);
    return;
  }
  ReferenceServices* helper = GetHelper();
  // True when any node depending on the target is not named in the helper's NodesToDelete list;
  // with no helper, every node counts as live.
  auto liveNodeUses = [helper](ReferenceTarget* target) {
    if (!target) return false;
    DependentIterator it(target);
    while (ReferenceMaker* dep = it.Next()) {
      if (dep->SuperClassID() != BASENODE_CLASS_ID) continue;
      auto* node = static_cast<INode*>(static_cast<ReferenceTarget*>(dep));
      if (!helper || FindStringInTab(helper->NodesToDelete(), WStr(node->GetName())) < 0) return true;
    }
    return false;
  };
  if (owner && owner->ClassID() == kBooleanClassID) {
    IDerivedObject* foundDerived = AsDerived(found);
    if (!foundDerived) return;
    // When a live node still uses the file's operand object, the user's object is not put back.
    if (liveNodeUses(foundDerived->GetObjRef())) {
      SetAnim(foundTarget);
      FinishOverride(numbers);
      return;
    }
    IParamBlock2* pb = owner->NumParamBlocks() > 0 ? owner->GetParamBlock(0) : nullptr;
    if (!pb) return;
    // Each replacement tells the dependents, whose handlers may change the
    // block or free the file's derived object once its last slot let go of
    // it: the slots are chosen first, and the block and the derived object
    // are looked up again by handle before each one.
    std::vector<int> slots;
    for (int r = 0; r < pb->NumRefs(); ++r)
      if (pb->GetReference(r) == foundTarget) slots.push_back(r);
    const AnimHandle blockHandle = Animatable::GetHandleByAnim(pb);
    const AnimHandle foundHandle = Animatable::GetHandleByAnim(foundTarget);
    for (int r : slots) {
      auto* block = dynamic_cast<IParamBlock2*>(Animatable::GetAnimByHandle(blockHandle));
      Animatable* stillFound = Animatable::GetAnimByHandle(foundHandle);
      ReferenceTarget* mine = GetAnim();
      // Stops once the record no longer holds an animatable, since there is nothing left to put
      // in.
      if (!mine) break;
      // A slot is skipped when the block or the file's derived object is gone, or when the slot no
      // longer holds it.
      if (!block || !stillFound || r >= block->NumRefs() || block->GetReference(r) != stillFound) continue;
      ReplaceRefAndNotify(block, mine, r);
    }
    FinishOverride(numbers);
    return;
  }
  if (liveNodeUses(foundTarget)) {
    SetAnim(foundTarget);
    FinishOverride(numbers);
    return;
  }
  // Parameter-block owners other than the Boolean case are left as they are.
  if (!owner || owner->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID) return;
  // subNum is 1-based: subNum 3 gives sub-anim 2, which is then mapped to its reference number.
  const int sub = subNum - 1;
  if (sub < 0 || sub >= owner->NumSubs()) return;
  const int ref = owner->SubNumToRefNum(sub);
  auto* ownerMaker = dynamic_cast<ReferenceMaker*>(owner);
  if (!ownerMaker || ref < 0 || ref >= ownerMaker->NumRefs()) return;
  // The replacement happens only while the slot still holds the file's object and the owner allows
  // the transfer.
  if (ownerMaker->GetReference(ref) != foundTarget || !ownerMaker->CanTransferReference(ref)) return;
  ReplaceRefAndNotify(ownerMaker, recorded, ref);
  FinishOverride(numbers);
}

WStr RefAnimDerivObj::GetDataString() {
  WStr text = RefAnim::GetDataString();
  WStr counts;
  counts.printf(L"\nNumMods: %d\nNumNestedDerivObj: %d", numMods_, numNested_);
  text += counts;
  text += L"\nModNames: ";
  // Each name and each toggle is followed by ", ", including the last one.
  for (const WStr& name : names_) {
    text += name;
    text += L", ";
  }
  text += L"\nModToggles: ";
  for (std::uint8_t toggle : toggles_) {
    WStr number;
    number.printf(L"%d, ", static_cast<int>(toggle));
    text += number;
  }
  return text;
}

void RefAnimDerivObj::PrintData() { ListenerPrint(WStr(L"\n") + GetDataString()); }

RefTargetHandle RefAnimDerivObj::Clone(RemapDir& remap) {
  auto* copy = new RefAnimDerivObj;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimDerivObj::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimDerivObj");
}

void* CreateRefAnimDerivObjObject(BOOL) { return static_cast<Animatable*>(new RefAnimDerivObj); }
