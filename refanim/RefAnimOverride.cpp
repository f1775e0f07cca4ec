// The life of a record over a reference: marking the user's changes as
// they happen, collecting what a record needs before the reference is
// unloaded, saved or duplicated, re-applying the user's change after the
// file was merged again, and describing the record.
//
// A record keeps either the referenced state (no flags: after a reload it
// records the new animatable at its path) or the user's state (Modified or
// Replaced: it puts the user's animatable, kept alive as a real dependency,
// back in place of the merged one, or copies its values into it).
#include <exception>
#include <typeinfo>

#include "Control.h"
#include "CustAttrib.h"
#include "DependentIterator.h"
#include "DerivedObject.h"
#include "FunctionPublishing.h"
#include "INode.h"
#include "MaxScript.h"
#include "ParamBlock.h"
#include "ParamBlock2.h"
#include "core/AnimCasts.h"
#include "core/AnimPropertyUtils.h"
#include "core/ClassTests.h"
#include "core/EmptyBaseObject.h"
#include "core/ErrorReport.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/KindClassifier.h"
#include "refanim/LocDepFlag.h"
#include "refanim/LocDepPass.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimOwner.h"
#include "refanim/ReferenceServices.h"
#include "refanim/ReplacementPrimitives.h"
#include "refanim/SubAnimPaths.h"

namespace {

constexpr Class_ID kRefNodeClassID(0x8663dfa6, 0x3f273884);
constexpr Class_ID kIKControllerClassID(0x0E6F5815, 0x717F99A4);
// A host maker class (known only by its id) whose hold makes a target of
// one of the listed classes location dependent; on other targets it counts
// like any other maker.
constexpr Class_ID kListedTargetsDependentClass(0x2222, 0);
constexpr Class_ID kListedTargetClasses[] = {Class_ID(0xC80, 0), Class_ID(0xEE448B23, 0),
                                             Class_ID(0x8D73B8AA, 0x90F2EE71), Class_ID(0x17356912, 0)};
// A host maker class (known only by its id) that never makes its targets
// location dependent.
constexpr Class_ID kSkippedDependentClass(0x55293BB4, 0x4AD13DAD);
constexpr PartID kIgnoredPartAll = 0x80003FFF;
constexpr PartID kIgnoredPartBits = 0x70;

ReferenceTarget* AsTarget(Animatable* a) { return AsRefTarget(a); }
ReferenceMaker* AsMaker(Animatable* a) { return AsRefMaker(a); }

Control* AsControl(Animatable* a) {
  if (!a || !HasInterface1010(a)) return nullptr;
  return static_cast<Control*>(a->GetInterface(I_CONTROL));
}

bool HasRefNode(Animatable* node) {
  RefAnimOwner* record = GetRefAnimOwnerFromAnim(node);
  return record && record->AsRefTarget()->ClassID() == kRefNodeClassID;
}

// Whether a record holds target for a reason of its own: the location
// dependence it carries is what is being decided, so it cannot count.
BOOL HoldsBeyondLocDep(RefAnim* record, ReferenceTarget* target) {
  int saved = record->FlagBits();
  if (!(saved & REFANIM_LOCDEP)) return record->IsRealDependency(target);
  record->SetFlags(saved & ~REFANIM_LOCDEP);
  BOOL holds = FALSE;
  try {
    holds = record->IsRealDependency(target);
  } catch (...) {
    record->SetFlags(saved);
    throw;
  }
  record->SetFlags(saved);
  return holds;
}

// What an override step leads to: step E, the fallback copy, or nothing.
enum class Outcome { Finish, Fallback, Stop };

// Renames entry index of a list controller through its published
// interface.
void SetListEntryName(Animatable* list, int index, const WStr& name) {
  FPInterface* fpi = list->GetInterface(LIST_CONTROLLER_INTERFACE_ID);
  if (!fpi) return;
  FunctionID fid = fpi->FindFn(L"SetName");
  if (fid == FP_NO_FUNCTION) return;
  FPParams args(2, TYPE_INDEX, index, TYPE_STRING, name.data());
  fpi->Invoke(fid, &args);
}

}  // namespace

// ---- marking the user's changes ----

RefResult RefAnim::NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message, BOOL) {
  if (message != REFMSG_CHANGE) return REF_STOP;
  if (TestFlag(REFANIM_MODIFIED) || TestFlag(REFANIM_REPLACED)) return REF_STOP;
  if (IsOperationWorkingOnOwner() || IsUndoOrRedoing()) return REF_STOP;
  if (IsIgnoredChange(partID)) return REF_STOP;
  SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

BOOL RefAnim::IsIgnoredChange(PartID partID) {
  if (IsIgnoringAnimChanges()) return TRUE;
  if (partID == 0) return FALSE;
  if (partID == kIgnoredPartAll) return TRUE;
  return (partID & ~kIgnoredPartBits) == 0 ? TRUE : FALSE;
}

void RefAnim::MarkUserModified() {
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  if (RefAnimOwner* owner = GetOwnerRecord()) owner->RemoveRefAnimsUnderPath(PathItems(), PathNumbers(), this);
}

void RefAnim::PropagateModified() {
  Tab<RefAnim*> records;
  GetRefAnimsOfAnim(anim_, records);
  bool self = false;
  for (int i = 0; i < records.Count(); ++i) self = self || records[i] == this;
  if (!self) records.Append(this);
  for (int i = 0; i < records.Count(); ++i)
    if (!records[i]->TestFlag(REFANIM_MODIFIED)) records[i]->SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

// ---- collect and location dependence ----

int RefAnim::GetCollectGeneration() {
  // The helper read in place (no kind answers it otherwise): each question
  // of the location-dependence test reads the generation.
  ReferenceServices* helper = owner_ ? owner_->GetOwner() : nullptr;
  return helper ? helper->GetCollectGeneration() : 0;
}

namespace {

// One question of the location-dependence test and the questions it leads
// to: the record asking, the collect pass that runs (null outside one) and
// the collect generation, read once for the question and kept for the
// dependents it asks about in turn.
struct LocDepQuery {
  RefAnim* asking;
  LocDepAnswers* pass;
  int generation;
};

BOOL ScanDependents(const LocDepQuery& query, Animatable* anim);
BOOL ScanDependents(const LocDepQuery& query, ReferenceTarget* target);
BOOL AnswerByMark(const LocDepQuery& query, Animatable* anim);

// The answer for anim: the one kept in the question's generation, else a
// scan whose result is kept. Most questions of a pass find their answer
// kept (each recorded animatable is asked about again by its children's
// scans): that look stays inline, in the scan too. A question about a
// target (a record's own animatable) scans it as one, without asking again
// what it is.
template <class Anim>
inline BOOL AnswerLocDep(const LocDepQuery& query, Anim* anim) {
  if (!anim) return FALSE;
  // Within a collect pass the answer is kept beside the animatable, with
  // the same rules as a mark on it.
  if (query.pass) {
    if (const AnimHandle handle = Animatable::GetHandleByAnim(anim)) {
      LocDepAnswers::Answer& answer = query.pass->At(handle);
      if (answer.generation == query.generation) return answer.result;
      answer.generation = query.generation;
      answer.result = ScanDependents(query, anim);
      return answer.result;
    }
  }
  return AnswerByMark(query, anim);
}

// The scan of IsLocationDependent: whether a dependent of anim decides for
// it (the answer is stored by the caller). A query for anim that comes back
// round a cycle of dependents during the scan answers the result stored
// before it.
//
// The superclasses are told apart in the order they come most often: each
// recorded animatable has its records among its dependents, then the
// nodes, then the makers of the generic superclass (only those are told
// apart by class). Each superclass has one rule, so the order decides
// nothing.
BOOL ScanDependents(const LocDepQuery& query, Animatable* anim) {
  ReferenceTarget* target = AsTarget(anim);
  return target ? ScanDependents(query, target) : FALSE;
}

BOOL ScanDependents(const LocDepQuery& query, ReferenceTarget* target) {
  DependentIterator it(target);
  while (ReferenceMaker* dep = it.Next()) {
    const SClass_ID sc = dep->SuperClassID();
    if (sc == REFANIM_SUPERCLASS_ID) {
      if (HoldsBeyondLocDep(static_cast<RefAnim*>(dep), target)) return TRUE;
      continue;
    }
    if (sc == BASENODE_CLASS_ID) {
      if (!HasRefNode(dep)) return TRUE;
      continue;
    }
    if (sc == REFBASE_SUPER_CLASS_ID) {
      // A RefBase, RefNode or RefMaterial: no record flags to set aside,
      // its own answer counts, the one it gives for a reference not kept
      // in the scene: a kept reference's records hold all they reference
      // for real, its own modifiers and material too, and such a
      // reference's next load would otherwise keep an entry for each
      // (and the master's deletions with them) as if something outside
      // used it.
      auto* owner = dynamic_cast<RefAnimOwner*>(dep);
      if ((owner ? owner->HoldsForUse(target) : dep->IsRealDependency(target)) != FALSE) return TRUE;
      continue;
    }
    if (sc == REF_MAKER_CLASS_ID) {
      const Class_ID cid = dep->ClassID();
      if (cid == CUSTATTRIB_CONTAINER_CLASS_ID) {
        Animatable* owner = static_cast<ICustAttribContainer*>(dep)->GetOwner();
        if (owner && owner->IsRefMaker() && AnswerLocDep(query, owner)) return TRUE;
        continue;
      }
      if (cid == kSkippedDependentClass) continue;
      if (cid == kListedTargetsDependentClass)
        for (const Class_ID& listed : kListedTargetClasses)
          if (target->ClassID() == listed) return TRUE;
    }
    if (dep->IsRefMaker() && AnswerLocDep(query, dep)) return TRUE;
  }
  return FALSE;
}

// The answer outside a pass (or for an animatable without a handle): the
// mark on the animatable, made or rescanned as needed.
BOOL AnswerByMark(const LocDepQuery& query, Animatable* anim) {
  LocDepFlag* mark = query.asking->GetLocDepFlag(anim);
  if (mark && mark->generation == query.generation) return mark->result;
  if (mark) {
    mark->generation = query.generation;
  } else {
    mark = new LocDepFlag(FALSE, query.generation);
    query.asking->AttachLocDepFlag(anim, mark);
  }
  mark->result = ScanDependents(query, anim);
  return mark->result;
}

}  // namespace

LocDepFlag* RefAnim::GetLocDepFlag(Animatable* anim) {
  if (!anim) return nullptr;
  return static_cast<LocDepFlag*>(GetAnimProperty(anim, LOCDEP_FLAG_PROPERTY_ID));
}

void RefAnim::AttachLocDepFlag(Animatable* anim, LocDepFlag* flag) {
  if (anim && flag) AddAnimProperty(anim, flag);
}

BOOL RefAnim::IsLocationDependent(Animatable* anim) {
  if (!anim) return FALSE;
  const LocDepQuery query{this, LocDepAnswers::OfCurrentPass(), RefAnim::GetCollectGeneration()};
  // The record's own animatable (every collect asks about it) is a target.
  if (anim == anim_) return AnswerLocDep(query, anim_);
  return AnswerLocDep(query, anim);
}

void RefAnim::Collect(Animatable*) {
  // The flag is read in place, before the kind's own (pure) answer: every
  // record of every reference is collected on each save and reload.
  // A kind keeps its modified animatable only with the Modified flag: the
  // records the user left alone need not ask.
  if (!anim_ || (flags_ & REFANIM_REPLACED) || ((flags_ & REFANIM_MODIFIED) && KeepsModifiedAnim())) return;
  // A save's collect mostly finds the flag as the last one left it: the
  // flag is set only where it changes (without undo, so nothing else
  // differs).
  // The test asked here, about the record's own animatable (a target), as
  // IsLocationDependent asks it (no kind answers it otherwise): every record
  // asks it on each collect.
  const LocDepQuery query{this, LocDepAnswers::OfCurrentPass(), RefAnim::GetCollectGeneration()};
  const bool dependent = AnswerLocDep(query, anim_) != FALSE;
  if (dependent != ((flags_ & REFANIM_LOCDEP) != 0)) SetFlag(REFANIM_LOCDEP, dependent ? TRUE : FALSE, FALSE);
}

// ---- re-applying after a reload ----

void RefAnim::Override(Animatable* root) {
  BOOL modified = TestFlag(REFANIM_MODIFIED);
  BOOL replaced = TestFlag(REFANIM_REPLACED);
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  FoundPathNumbers numbers;
  if (!LookUpOwnPath(root, &found, &owner, &subNum, &paramIndex, numbers)) return;
  ReferenceTarget* recorded = anim_;
  if (found == recorded) {
    KeepFoundNumbers(numbers);
    return;
  }
  ReferenceTarget* foundTarget = AsTarget(found);
  if (!modified && !replaced) {
    SetAnim(foundTarget);
    FinishOverride(numbers);
    return;
  }
  SetReplacingAnim(0);
  if (!owner) return;

  Control* foundCtrl = AsControl(found);
  bool refuses = foundCtrl && !foundCtrl->IsReplaceable() && GetReplaceAlways() == 0;
  bool sameClass = found && recorded && found->ClassID() == recorded->ClassID();
  Outcome outcome = Outcome::Stop;
  SClass_ID ownerSc = owner->SuperClassID();

  if (ownerSc == PARAMETER_BLOCK_CLASS_ID) {
    lastOperation_ = REFANIM_OP_PBLOCK1_PREOVERRIDE;
    auto* pb = dynamic_cast<IParamBlock*>(owner);
    int sub = subNum - 1;
    if (!pb || refuses || sub < 0 || sub >= owner->NumSubs()) {
      outcome = Outcome::Fallback;
    } else {
      int p = pb->AnimNumToParamNum(sub);
      int type = pb->GetParameterType(p);
      if (!recorded) {
        if (pb->GetController(p)) pb->RemoveController(p);
        outcome = Outcome::Finish;
      } else if (!replaced) {
        if (!found) {
          if (recorded->SuperClassID() == CTRL_FLOAT_CLASS_ID && IsScalarParamType(type))
            pb->SetController(p, AsControl(recorded), FALSE);
          outcome = Outcome::Finish;
        } else if (sameClass) {
          ReplaceAnim(foundTarget, recorded);
          outcome = Outcome::Finish;
        } else {
          outcome = Outcome::Fallback;
        }
      } else {
        SClass_ID required = 0;
        if (type == TYPE_FLOAT || type == TYPE_INT || type == TYPE_BOOL) required = CTRL_FLOAT_CLASS_ID;
        if (type == TYPE_RGBA || type == TYPE_POINT3) required = CTRL_POINT3_CLASS_ID;
        if (required && recorded->SuperClassID() == required) {
          pb->SetController(p, AsControl(recorded), FALSE);
          outcome = Outcome::Finish;
        }
      }
    }
  } else if (ownerSc == PARAMETER_BLOCK2_CLASS_ID) {
    lastOperation_ = REFANIM_OP_PBLOCK2_PREOVERRIDE;
    auto* pb = dynamic_cast<IParamBlock2*>(owner);
    int index = -1;
    int tab = 0;
    ParamID id = -1;
    bool valid = pb && !refuses;
    if (valid && paramIndex < 0) {
      index = subNum - 1;
      id = index >= 0 && index < pb->NumParams() ? pb->IndextoID(index) : -1;
      valid = id >= 0;
    } else if (valid) {
      index = paramIndex;
      tab = subNum;
      id = index >= 0 && index < pb->NumParams() ? pb->IndextoID(index) : -1;
      valid = id >= 0 && (pb->GetParameterType(id) & TYPE_TAB) && subNum >= 0 && subNum < pb->Count(id);
    }
    if (valid && (pb->GetParamDef(id).flags & (P_INVISIBLE | P_READ_ONLY)) && GetReplaceAlways() == 0) valid = false;
    if (!valid) {
      outcome = Outcome::Fallback;
    } else {
      int baseType = pb->GetParameterType(id) & ~TYPE_TAB;
      if (!replaced) {
        if (!recorded) {
          outcome = Outcome::Stop;
        } else if (found) {
          if (sameClass) {
            ReplaceAnim(foundTarget, recorded);
            outcome = Outcome::Finish;
          } else {
            outcome = Outcome::Fallback;
          }
        } else if (recorded->SuperClassID() == CTRL_FLOAT_CLASS_ID && IsScalarParamType(baseType)) {
          pb->SetControllerByIndex(index, tab, AsControl(recorded), FALSE);
          outcome = Outcome::Finish;
        }
      } else {
        SClass_ID required = 0;
        bool isValue = false;
        switch (baseType) {
          case 0:
          case 1:
          case 4:
          case 5:
          case 6:
          case 7:
          case 11:
          case 12:
          case 13:
          case 19:
            required = CTRL_FLOAT_CLASS_ID;
            break;
          case 2:
          case 3:
            required = CTRL_POINT3_CLASS_ID;
            break;
          case 20:
            required = CTRL_MATRIX3_CLASS_ID;
            break;
          case 22:
          case 23:
            required = CTRL_POINT4_CLASS_ID;
            break;
          case 14:
            required = MATERIAL_CLASS_ID;
            isValue = true;
            break;
          case 15:
            required = TEXMAP_CLASS_ID;
            isValue = true;
            break;
          case 17:
            required = BASENODE_CLASS_ID;
            isValue = true;
            break;
          default:
            break;
        }
        if (required && (!recorded || recorded->SuperClassID() == required)) {
          if (!isValue)
            pb->SetControllerByIndex(index, tab, AsControl(recorded), FALSE);
          else if (baseType == TYPE_INODE)
            pb->SetValue(id, 0, static_cast<INode*>(recorded), tab);
          else
            pb->SetValue(id, 0, recorded, tab);
          outcome = Outcome::Finish;
        }
      }
    }
  } else {
    lastOperation_ = REFANIM_OP_DEFAULT_OVERRIDE;
    int sub = subNum - 1;
    ReferenceMaker* ownerMaker = AsMaker(owner);
    bool stepN = false;
    if (sub < 0 || sub >= owner->NumSubs()) {
      outcome = Outcome::Fallback;
    } else if (!recorded) {
      if (found && replaced) {
        if (owner->CanDeleteSubAnim(sub)) {
          owner->DeleteSubAnim(sub);
          outcome = Outcome::Finish;
        }
      } else {
        outcome = Outcome::Finish;
      }
    } else if (sub == 3 && ownerSc == BASENODE_CLASS_ID) {
      auto* node = static_cast<INode*>(static_cast<ReferenceTarget*>(owner));
      if (replaced) {
        if (auto* obj = dynamic_cast<Object*>(recorded)) SetNodeBaseObject(node, obj);
      } else if (found && sameClass) {
        ReplaceAnim(foundTarget, recorded);
      }
      outcome = Outcome::Finish;
    } else {
      int ref = owner->SubNumToRefNum(sub);
      bool transferable = ref >= 0 && ownerMaker && ref < ownerMaker->NumRefs() &&
                          ownerMaker->GetReference(ref) == foundTarget && found &&
                          ownerMaker->CanTransferReference(ref) && owner->CanAssignController(sub);
      if (!replaced) {
        if ((transferable || GetReplaceAlways()) && found && sameClass) {
          if (!foundCtrl || foundCtrl->IsReplaceable() || GetReplaceAlways() == 1) {
            ReplaceAnim(foundTarget, recorded);
            stepN = true;
          } else {
            outcome = Outcome::Fallback;
          }
        } else {
          outcome = Outcome::Fallback;
        }
      } else {
        if (found && refuses && found->ClassID() != kIKControllerClassID) {
          outcome = Outcome::Stop;
        } else {
          if (ownerMaker && (transferable || (GetReplaceAlways() == 1 && ref >= 0)))
            ReplaceRefAndNotify(ownerMaker, recorded, ref);
          stepN = true;
        }
      }
    }
    if (stepN) {
      const Tab<WStr*>& path = PathItems();
      if (IsListController(owner) && path.Count() > 0 && path[path.Count() - 1])
        SetListEntryName(owner, sub, *path[path.Count() - 1]);
      outcome = Outcome::Finish;
    }
  }

  if (outcome == Outcome::Fallback) {
    if (!CanReplace(foundTarget, owner)) return;
    Control* target = AsControl(found);
    Control* source = AsControl(recorded);
    if (target && source) target->Copy(source);
    SetAnim(foundTarget);
    outcome = Outcome::Finish;
  }
  if (outcome == Outcome::Finish) FinishOverride(numbers);
}

// Modified, the path above looks up its own path (the duplicate check asks
// the found animatable's records, not the table), moves references between
// the found and the recorded animatable or copies values, and keeps its own
// path numbers. LocDep alone, it takes the found animatable, moving the old
// one's holders onto it (OverrideLocDep).
bool RefAnim::OverrideKeepsTable() {
  return typeid(*this) == typeid(RefAnim) && (HasOnlyFlag(REFANIM_MODIFIED) || HasOnlyFlag(REFANIM_LOCDEP));
}

BOOL RefAnim::CanReplace(ReferenceTarget* target, Animatable* parent) {
  if (!anim_ || !target || !HasInterface1010(target)) return FALSE;
  if (anim_->SuperClassID() != target->SuperClassID()) return FALSE;
  if (ClassID().PartA() != static_cast<ULONG>(REFANIM_KIND_PLAIN)) return FALSE;
  return GetRefAnimKind(target, parent) == REFANIM_KIND_PLAIN ? TRUE : FALSE;
}

void RefAnim::OverrideLocDep(ReferenceTarget* newAnim) {
  if (!anim_ || !TestFlag(REFANIM_LOCDEP) || !newAnim || newAnim == anim_) return;
  if (newAnim->ClassID() != anim_->ClassID()) return;
  {
    ReplacingAnimScope replacing;
    TransferAnim(anim_, newAnim);
  }
  lastOperation_ = REFANIM_OP_OVERRIDE_LOCDEP;
}

void RefAnim::ReanchorToParent() {
  if (PathItems().Count() < 2) return;
  RefAnimOwner* owner = GetOwnerRecord();
  if (!owner || !owner->GetTarget()) return;
  Animatable* found = nullptr;
  Animatable* ownerAnim = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  GetAnimByPath(owner->GetTarget(), &found, &ownerAnim, &subNum, &paramIndex, &numbers);
  if (!ownerAnim || found != anim_) return;
  const Tab<WStr*>& path = PathItems();
  const Tab<int>& pathNumbers = PathNumbers();
  RefPathNames names;
  for (int i = 0; i < path.Count() - 1; ++i) names.Append(new WStr(path[i] ? *path[i] : WStr()));
  RefPathNumbers shortNumbers;
  for (int i = 0; i < pathNumbers.Count() - 1 && i < path.Count() - 1; ++i) shortNumbers.Append(pathNumbers[i]);
  if (anim_) DeleteReference(0);
  // The owner may drop this record while it re-records the parent, so
  // nothing of the record is used after the call.
  try {
    owner->ReplaceRefAnimsAt(ownerAnim, names, shortNumbers);
  } catch (...) {
    ClearStringTab(names);
    throw;
  }
  ClearStringTab(names);
}

// ---- modifiers ----

ModContext* RefAnim::GetModContext(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers);
  if (!found || found != anim_ || !owner || owner->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  auto* derived = static_cast<IDerivedObject*>(static_cast<Object*>(owner->GetInterface(I_DERIVEDOBJECT)));
  if (!derived) return nullptr;
  int index = subNum - 1;
  FindModifierDerivedObject(derived, index);
  return derived ? derived->GetModContext(index) : nullptr;
}

namespace {

IDerivedObject* WrapOnPlaceholder(ReferenceTarget* anim, ModContext* mc) {
  auto* mod = dynamic_cast<Modifier*>(anim);
  if (!mod) return nullptr;
  // The modifier takes its copy of the context before the wrapper announces
  // anything: each change of the wrapper's stack reaches the user's
  // handlers, and one may delete the node the context belongs to.
  IDerivedObject* derived =
      anim->SuperClassID() == WSM_CLASS_ID ? CreateWSDerivedObject(nullptr) : CreateDerivedObject(nullptr);
  derived->AddModifier(mod, mc, 0);
  derived->ReferenceObject(new EmptyBaseObject);
  return derived;
}

}  // namespace

IDerivedObject* RefAnim::WrapModifierWithLocalData(Animatable* root, ModContext** mc) {
  if (mc) *mc = nullptr;
  if (!anim_) return nullptr;
  ModContext* context = GetModContext(root);
  if (mc) *mc = context;
  if (!context || !context->localData) return nullptr;
  return WrapOnPlaceholder(anim_, context);
}

IDerivedObject* RefAnim::WrapModifier(Animatable* root) {
  if (!anim_) return nullptr;
  return WrapOnPlaceholder(anim_, GetModContext(root));
}

void RefAnim::OverrideModifier(Animatable* root, IDerivedObject* derivObj, ModContext* mc) {
  if (!anim_) return;
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers)) return;
  if (!found || found->ClassID() != anim_->ClassID()) return;
  if (found == anim_) {
    AssignPath(PathItems(), numbers);
    return;
  }
  if (!owner || owner->SuperClassID() != GEN_DERIVOB_CLASS_ID) {
    Override(root);
    return;
  }
  if (!TestFlag(REFANIM_MODIFIED)) return;
  auto* derived = static_cast<IDerivedObject*>(static_cast<Object*>(owner->GetInterface(I_DERIVEDOBJECT)));
  int index = subNum - 1;
  if (derived) FindModifierDerivedObject(derived, index);
  if (!derived) return;
  ModContext* context = mc;
  if (derivObj)
    context = derivObj->NumModifiers() > 0 && derivObj->GetModifier(0) == anim_ ? derivObj->GetModContext(0) : nullptr;
  auto* recorded = dynamic_cast<Modifier*>(anim_);
  if (!recorded) return;
  ReplaceAnimAndSubs(AsTarget(found), anim_);
  // Adding announces a structure change: a user's handler may delete the
  // node, and with it the stack.
  const AnimHandle stack = Animatable::GetHandleByAnim(derived);
  derived->AddModifier(recorded, context, index);
  if (Animatable::GetAnimByHandle(stack) != derived) return;
  derived->DeleteModifier(index + 1);
  AssignPath(PathItems(), numbers);
}

// ---- the helper's bookkeeping ----

RefNode* RefAnim::AdoptNode(INode* node, WStr* name) {
  ReferenceServices* helper = GetHelper();
  return helper ? helper->AddNodeAsRefNode(node, name) : nullptr;
}

void RefAnim::UnmarkDeletedNode(WStr* name) {
  ReferenceServices* helper = GetHelper();
  if (helper && name) helper->ForgetDeletedNode(*name);
}

void RefAnim::QueuePostOverride() {
  if (ReferenceServices* helper = GetHelper()) helper->AddRefAnim(this);
}

// ---- reset and descriptions ----

int RefAnim::GetResetAction() {
  if (IsGenericKind()) {
    SetFlags(0);
    return 0;
  }
  return anim_ && IsLocationDependent(anim_) ? 2 : 1;
}

WStr RefAnim::GetDataString() {
  WStr text = L"\nType: ";
  text += GetTypeName();
  text += L"\nThe Anim Ref: ";
  text += DescribeTarget(anim_);
  int savedOperation = lastOperation_;
  try {
    Animatable* found = nullptr;
    Animatable* owner = nullptr;
    int subNum = -1;
    int paramIndex = -1;
    Tab<int> numbers;
    GetAnimByPath(GetOwnerTarget(), &found, &owner, &subNum, &paramIndex, &numbers);
    lastOperation_ = savedOperation;
    if (owner) {
      text += L"\nAnim Owner: ";
      text += DescribeTarget(AsMaker(owner));
    }
  } catch (...) {
    lastOperation_ = savedOperation;
    text += L"\nGetAnimByPath failed.";
  }
  // Path items come from scene files: they are appended as data, never used
  // as a format.
  text += L"\nPath: ";
  for (WStr* item : PathItems()) {
    if (item) text += *item;
    text += L",";
  }
  text += L"\nPathByN: ";
  for (int item : PathNumbers()) {
    WStr number;
    number.printf(L"%d,", item);
    text += number;
  }
  text += L"\nOverridden State: ";
  static const struct {
    BYTE flag;
    const MCHAR* text;
  } kFlagTexts[] = {{REFANIM_REPLACED, L"Replaced, "}, {REFANIM_MODIFIED, L"Modified, "},
                    {REFANIM_LOCDEP, L"LocDep, "},     {REFANIM_ADDED, L"Added, "},
                    {REFANIM_REMOVED, L"Removed, "},   {REFANIM_RENAMED, L"Renamed, "},
                    {REFANIM_TOGGLED, L"Toggled, "}};
  if (flags_ == 0) text += L"None.";
  for (const auto& entry : kFlagTexts)
    if (flags_ & entry.flag) text += entry.text;
  text += L"\nLast Operation: ";
  if (lastOperation_ >= 0) {
    const MCHAR* step = GetString(lastOperation_);
    if (step) text += step;
  }
  return text;
}

void RefAnim::PrintData() { ListenerPrint(WStr(L"\n") + GetDataString()); }
