/*
 * Decides, slot by slot, whether a reference may move from an old target to a new one, and moves
 * it. CanTransferRefSlot checks the maker's superclass and class id against fixed lists. Parameter
 * blocks go to ParamBlockRule, which asks about the block's owner before the parameter behind the
 * slot. Any other maker falls back to its own CanTransferReference. TransferDependentRefs applies
 * this to each dependent of the old target and reports a failure together with the makers visited
 * so far.
 */
#include "core/ReferenceTransfer.h"

#include "DependentIterator.h"
#include "ParamBlock2.h"
#include "ParticleFlow.h"
#include "core/ErrorReport.h"

namespace {

constexpr SClass_ID kRefBaseSuperClassID = 0x8663dfa6;
constexpr SClass_ID kRefAnimSuperClassID = 0x8663dfa8;
constexpr Interface_ID kPFActionListInterfaceID(0x74f93d00, 0x1eb34500);

// Parameter-type bits of parameters that never hand over a slot, and the
// parameter flag that forbids it.
constexpr int kSkippedTypeBits = 0x100 | 0x200;
constexpr int kNoTransferFlag = 0x8000;

// Both parts of the id must match; some rules below compare only PartA, so any PartB matches
// there.
bool Is(const Class_ID& cid, ULONG a, ULONG b) { return cid == Class_ID(a, b); }

// Leaves decided true when the owner's class matches a rule, making TRUE or FALSE final. It sets
// decided to false when no rule matches, so the caller then judges by the parameter.
BOOL OwnerRule(ReferenceMaker* owner, bool& decided) {
  decided = true;
  SClass_ID sc = owner->SuperClassID();
  Class_ID cid = owner->ClassID();
  switch (sc) {
    case GEOMOBJECT_CLASS_ID:
      if (Is(cid, 0x50320c9a, 0)) return TRUE;
      break;
    case HELPER_CLASS_ID: {
      if (Is(cid, 0x74f93b03, 0x1eb34300)) return TRUE;
      if (Is(cid, 0x74f93b07, 0x1eb34300) || Is(cid, 0x74f93b04, 0x1eb34300)) return FALSE;
      auto* obj = dynamic_cast<Object*>(owner);
      Object* pf = obj ? GetPFObject(obj) : nullptr;
      // A helper whose particle object offers the action-list interface lets its block's slots
      // move.
      if (pf && pf->GetInterface(kPFActionListInterfaceID)) return TRUE;
      break;
    }
    case OSM_CLASS_ID:
      if (Is(cid, 0x000c4d33, 0)) return TRUE;
      break;
    case CTRL_MATRIX3_CLASS_ID:
      if (cid.PartA() == 0x873fe764 || cid.PartA() == 0x21c71167 || cid.PartA() == 0x78724378) return TRUE;
      break;
    case CTRL_POSITION_CLASS_ID:
      if (cid.PartA() == 0x2011 || cid.PartA() == 0x2019 || cid.PartA() == 0x79697d2a) return TRUE;
      break;
    case CTRL_ROTATION_CLASS_ID:
      if (cid.PartA() == 0x2020 || cid.PartA() == 0x2021) return TRUE;
      break;
    default:
      break;
  }
  decided = false;
  return FALSE;
}

// The index of the parameter whose element owns reference slot i, or -1.
int ParamOfSlot(IParamBlock2* pblock, int i) {
  for (int p = 0; p < pblock->NumParams(); ++p) {
    ParamID id = pblock->IndextoID(p);
    const ParamDef& def = pblock->GetParamDef(id);
    // Parameters with either skipped type bit are never matched, so their slots belong to no
    // parameter and are refused.
    if (def.type & kSkippedTypeBits) continue;
    // A table parameter owns one slot per element, so each element's reference number is checked;
    // a plain parameter owns at most one slot.
    if (def.type & TYPE_TAB) {
      int count = pblock->Count(id);
      for (int e = 0; e < count; ++e)
        if (pblock->GetRefNum(p, e) == i) return p;
    } else if (pblock->GetRefNum(p, 0) == i) {
      return p;
    }
  }
  return -1;
}

BOOL ParamBlockRule(IParamBlock2* pblock, int i) {
  ReferenceMaker* owner = pblock->GetOwner();
  if (!owner) return FALSE;
  // The owner is recorded before any rule runs, so it is set even when the slot is then refused.
  SetLatestPblockOwner(owner->SuperClassID(), owner->ClassID());
  bool decided = false;
  BOOL answer = OwnerRule(owner, decided);
  if (decided) return answer;

  int p = ParamOfSlot(pblock, i);
  if (p < 0) return FALSE;
  ParamID id = pblock->IndextoID(p);
  if (id < 0) return FALSE;
  const ParamDef& def = pblock->GetParamDef(id);
  // A parameter flagged against transfer, or one whose int_name is missing or empty, keeps its
  // slot.
  if ((def.flags & kNoTransferFlag) || !def.int_name || !*def.int_name) return FALSE;
  return pblock->CanTransferReference(i);
}

}  // namespace

BOOL CanTransferRefSlot(ReferenceTarget* /*old*/, ReferenceMaker* maker, int i) {
  SClass_ID sc = maker->SuperClassID();
  Class_ID cid = maker->ClassID();
  switch (sc) {
    // Makers of these two superclasses hand over every slot without asking the maker.
    case kRefBaseSuperClassID:
    case kRefAnimSuperClassID:
      return TRUE;
    case CTRL_MATRIX3_CLASS_ID:
      if (Is(cid, 0x78724378, 0x008a4fd9) || Is(cid, 0x21c71167, 0x692d0dd7)) return FALSE;
      break;
    case GEOMOBJECT_CLASS_ID:
      if (Is(cid, 0x74f93b02, 0x1eb34300)) return FALSE;
      break;
    case HELPER_CLASS_ID:
      if (Is(cid, 0x74f93b01, 0x1eb34300) || Is(cid, 0x74f93b07, 0x1eb34300)) return FALSE;
      break;
    case REF_MAKER_CLASS_ID:
      if (Is(cid, 0, 0) || Is(cid, 0x125a4394, 0x78fa5578)) return FALSE;
      break;
    case REF_TARGET_CLASS_ID:
      if (Is(cid, 0, 0)) return FALSE;
      break;
    case PARAMETER_BLOCK2_CLASS_ID: {
      auto* pblock = dynamic_cast<IParamBlock2*>(maker);
      return pblock ? ParamBlockRule(pblock, i) : FALSE;
    }
    default:
      break;
  }
  return maker->CanTransferReference(i);
}

void TransferDependentRefs(ReferenceTarget* old, ReferenceTarget* newTarget, BOOL notify) {
  Tab<ReferenceMaker*> visited;
  try {
    // The dependents as they are now: each replacement below takes one of
    // them out of old's list, which must not change what is visited.
    DependentIterator dependents(old);
    // Only slots still pointing at old move; every slot is checked because one maker may hold old
    // in several.
    while (ReferenceMaker* dep = dependents.Next()) {
      // Each dependent is recorded before its slots change, so a report also names the maker that
      // failed.
      visited.Append(dep);
      int count = dep->NumRefs();
      for (int i = 0; i < count; ++i) {
        if (dep->GetReference(i) == old && CanTransferRefSlot(old, dep, i)) dep->ReplaceReference(i, newTarget);
      }
    }
    if (notify && newTarget) {
      newTarget->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED, NOTIFY_ALL, TRUE);
      newTarget->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
    }
  } catch (const MAXException& e) {
    // Any exception, known or not, ends the transfer; the report gets the visited makers and the
    // host exception when there is one.
    ReportTransferError(visited, &e);
  } catch (...) {
    ReportTransferError(visited, nullptr);
  }
}

void ReplaceReferenceQuietly(ReferenceMaker* maker, int i, ReferenceTarget* target) {
  RefMsgsDisabledScope quiet;
  maker->ReplaceReference(i, target);
}

BOOL CanReplaceTarget(Animatable* oldAnim, Animatable* newAnim, Animatable* owner) {
  // Replacement requires the same class on both sides and a new object that is both target and
  // maker; a different class id gives FALSE at once.
  if (!oldAnim || !newAnim || oldAnim->ClassID() != newAnim->ClassID()) return FALSE;
  if (!newAnim->IsRefTarget() || !newAnim->IsRefMaker()) return FALSE;
  if (oldAnim->CanCopyAnim()) return TRUE;
  SClass_ID sc = oldAnim->SuperClassID();
  Class_ID cid = oldAnim->ClassID();
  // These three controller classes may be replaced only as a parameter of a block whose owner has
  // one fixed class id; any other class passes.
  bool insideOnly = (sc == CTRL_FLOAT_CLASS_ID && Is(cid, 0x72930021, 0x06951211)) ||
                    (sc == CTRL_POINT3_CLASS_ID && Is(cid, 0x69f672c0, 0x27927afa)) ||
                    (sc == CTRL_ROTATION_CLASS_ID && Is(cid, 0x19357028, 0x428c5294));
  if (!insideOnly) return TRUE;
  if (!owner || owner->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) return FALSE;
  auto* pblock = dynamic_cast<IParamBlock2*>(owner);
  ReferenceMaker* blockOwner = pblock ? pblock->GetOwner() : nullptr;
  return blockOwner && Is(blockOwner->ClassID(), 0x848361cb, 0x913cc083) ? TRUE : FALSE;
}
