// The node record around the engine's big steps: moving onto the node a
// reload merged and re-applying the user's changes, undoing what a save or
// duplicate changed, the advanced reset of chosen kinds of changes, the
// name prefix, the weak-link rule and the error report.
#include <vector>

#include "DependentIterator.h"
#include "DerivedObject.h"
#include "Hold.h"
#include "Interface.h"
#include "SuperClassIds.h"
#include "core/AnimPropertyUtils.h"
#include "core/ErrorReport.h"
#include "core/ExactTypeCast.h"
#include "core/FlagRestore.h"
#include "core/OperationState.h"
#include "core/OwnNodeDeletion.h"
#include "core/ReferenceTransfer.h"
#include "core/StringLoader.h"
#include "model/ChangedRefAnims.h"
#include "model/RefModifier.h"
#include "model/RefNode.h"
#include "model/SpareRefAnims.h"
#include "model/VantorelRefMessages.h"
#include "refanim/RefAnim.h"

namespace {

constexpr int kStepPreTransfer = 125;
constexpr int kStepPostTransfer = 126;
constexpr int kStepTransfer = 127;
constexpr int kStepCleaned = 128;
constexpr int kStepOverrideRef = 129;

IDerivedObject* DerivedOf(Object* obj) {
  return obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID ? dynamic_cast<IDerivedObject*>(obj) : nullptr;
}

// A slot of one of the old node's dependents that the transfer moves onto
// the fresh node, found again by handle.
struct MovedSlot {
  AnimHandle maker;
  int index;
};

std::vector<MovedSlot> MovableSlots(INode* old) {
  std::vector<MovedSlot> slots;
  DependentIterator dependents(old);
  while (ReferenceMaker* dep = dependents.Next())
    for (int i = 0; i < dep->NumRefs(); ++i)
      if (dep->GetReference(i) == old && CanTransferRefSlot(old, dep, i))
        slots.push_back({Animatable::GetHandleByAnim(dep), i});
  return slots;
}

// Points the moved slots that still hold the fresh node back at the old one.
void GiveBackSlots(const std::vector<MovedSlot>& slots, INode* fresh, INode* old) {
  for (const MovedSlot& slot : slots) {
    auto* maker = dynamic_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(slot.maker));
    if (maker && slot.index < maker->NumRefs() && maker->GetReference(slot.index) == fresh)
      maker->ReplaceReference(slot.index, old, FALSE);
  }
}

// The locked pipeline taken from the old node: its lowest derived object
// is put back onto the base object it had, which stays alive until the
// old node is gone.
class PipelineMove {
 public:
  PipelineMove() = default;
  PipelineMove(const PipelineMove&) = delete;
  PipelineMove& operator=(const PipelineMove&) = delete;
  ~PipelineMove() { Release(); }

  void Move(IDerivedObject* top, IDerivedObject* lowest, INode* fresh) {
    Object* base = fresh->GetObjectRef();
    while (IDerivedObject* d = DerivedOf(base)) base = d->GetObjRef();
    lowest_ = lowest;
    previous_ = lowest->GetObjRef();
    if (previous_) previous_->SetAFlag(A_LOCK_TARGET);
    lowest->ReferenceObject(base);
    fresh->SetObjectRef(top);
  }
  void Undo() {
    if (lowest_ && previous_) lowest_->ReferenceObject(previous_);
    Release();
  }
  void Release() {
    if (previous_) {
      previous_->ClearAFlag(A_LOCK_TARGET);
      previous_->MaybeAutoDelete();
    }
    lowest_ = nullptr;
    previous_ = nullptr;
  }

 private:
  IDerivedObject* lowest_ = nullptr;
  Object* previous_ = nullptr;
};

}  // namespace

void RefNode::Update(ReferenceTarget* newTarget) {
  auto* fresh = ExactTypeCast<INode>(newTarget);
  if (!fresh) return;
  BusyScope busy(this);
  int step = -1;
  const BOOL wasLoaded = Loaded;
  bool oldKept = false;
  PipelineMove pipeline;
  try {
    Loaded = 1;
    INode* old = GetNode();
    // An old node the scene no longer holds lives only as long as something
    // references it: the transfer below can take its last dependent away.
    const AnimHandle oldHandle = Animatable::GetHandleByAnim(old);
    std::vector<MovedSlot> moved;
    if (old) {
      if (IsOverridden(REFNODE_MODS_LOCKED)) {
        if (IDerivedObject* top = DerivedOf(old->GetObjectRef())) {
          // The old pipeline goes onto the new node's base object.
          IDerivedObject* lowest = top;
          while (IDerivedObject* below = DerivedOf(lowest->GetObjRef())) lowest = below;
          pipeline.Move(top, lowest, fresh);
        }
      }
      moved = MovableSlots(old);
      // The lights noted at the unload that still list the node the unload
      // left (its shell) take the fresh node with the transfer below. One
      // whose list lost it since lost it by the user's hand while the
      // content was out: the override must not put it back.
      if (ExclLights.Count() > 0) ForgetLightsWithout(old);
      step = kStepPreTransfer;
      TransferDependentRefs(old, fresh, TRUE);
      step = kStepPostTransfer;
      fresh->NotifyDependents(FOREVER, 0, REFMSG_VT_NODE_TRANSFERRED);
      step = kStepTransfer;
    } else {
      ReplaceReference(0, fresh);
    }
    for (int k = Children.Count() - 1; k >= 0; --k)
      if (!Children[k]) Children.Delete(k, 1);
    if (CanUpdateRecordsInPlace(fresh)) {
      // Every record lacks an override and holds nothing: dropping them and
      // taking each back as the walk meets it would leave them where they
      // are. They stay in their entries while the user's changes are put
      // back, and follow the new node in place.
      const int recorded = RefAnims.Count();
      step = kStepCleaned;
      ApplyNodeOverrides(recorded);
      Busy = 1;
      step = kStepOverrideRef;
      // Records that hold nothing hear no message, so the user's changes
      // cannot have touched them; only records they appended would be new.
      if (RefAnims.Count() != recorded || !RepointRefAnims(true)) {
        // A node of another shape than the one recorded: the way below,
        // from the records as the failed walk left them. Each one it reached
        // lets go of the new animatables as it is set aside (its table was
        // its only holder), and the walk of the new node points it at them
        // again where it takes it, as it would have taken it untouched: the
        // table and every animatable's holders come out as that way leaves
        // them.
        SpareRefAnims spares;
        SetAsideUnusedRefAnims(spares);
        CreateRefAnims(spares);
      }
    } else if (ChangedRefAnims changed; CanUpdateAroundChangedRecords(fresh, changed)) {
      // The way below, but the records without an override stay in their
      // entries, as the in-place way above leaves them: each lets go of
      // what it still holds where the set-aside would (it holds nothing
      // then, so nothing can reach it while the user's changes are put
      // back), the changed records alone are re-applied, and the walk over
      // the recorded tree leaves each record where the walk below would
      // take it, then puts the changed ones first, as the set-aside left
      // them. The changed records' Override keeps out of the table, so the
      // walk below would meet exactly what this one meets.
      const int recorded = RefAnims.Count();
      ReleaseUnchangedRefAnims(changed);
      step = kStepCleaned;
      try {
        ApplyNodeOverrides(recorded, &changed);
      } catch (...) {
        // A failed re-apply leaves the table as the set-aside's drop would.
        RemoveUnusedRefAnims();
        throw;
      }
      Busy = 1;
      step = kStepOverrideRef;
      if (RefAnims.Count() != recorded || !RepointAroundChangedRefAnims(changed, recorded)) {
        // As for the in-place way above: each record the walk reached holds
        // the new animatable, which it lets go of as it is set aside (this
        // table is its only holder), and the changed records are where
        // they were, so the way below ends as it would have from the start.
        SpareRefAnims spares;
        SetAsideUnusedRefAnims(spares);
        CreateRefAnims(spares);
      }
    } else {
      // The records without an override leave the table before the user's
      // changes are put back, as if dropped; the walk of the new node then
      // gives each the place its new record would take, pointed at the new
      // node's animatable, so what the user left alone follows the file.
      // What the walk does not take goes before the old node does.
      SpareRefAnims spares;
      SetAsideUnusedRefAnims(spares);
      step = kStepCleaned;
      ApplyOverrides();
      Busy = 1;
      step = kStepOverrideRef;
      CreateRefAnims(spares);
    }
    // A node lightened in place by the unload is still paired with a node
    // outside the reference that aims at it, or that it aims at: that node
    // stays. When the host keeps the old node, it takes back this record
    // and what else moved, so it is never left in the scene untracked under
    // the fresh node's name; the fresh node, left without a record, goes
    // with the failed load.
    if (old && Animatable::GetAnimByHandle(oldHandle) == old) {
      INodeTab replaced;
      replaced.Append(old);
      try {
        DeleteOwnNodes(replaced, true, true);
      } catch (...) {
        if (Animatable::GetAnimByHandle(oldHandle) == old && old->GetParentNode()) {
          GiveBackSlots(moved, fresh, old);
          pipeline.Undo();
          oldKept = true;
        }
        throw;
      }
    }
  } catch (const MAXException& e) {
    if (oldKept) ReportKeptNode(fresh, wasLoaded, step, &e);
    ReportError(fresh, WStr(L"Error Updating RefNode"), step, &e);
  } catch (...) {
    if (oldKept) ReportKeptNode(fresh, wasLoaded, step, nullptr);
    ReportError(fresh, WStr(L"Unknown Error Updating RefNode"), step, nullptr);
  }
}

bool RefNode::CanUpdateRecordsInPlace(INode* fresh) {
  // The records first: an edit of the node's own animatables fails there.
  if (!HasOnlySpareRefAnims()) return false;
  return HasNoModifierRecords() && HasNoStack(fresh);
}

bool RefNode::CanUpdateAroundChangedRecords(INode* fresh, ChangedRefAnims& changed) {
  if (theHold.Holding()) return false;
  if (!HasNoModifierRecords() || !HasNoStack(fresh)) return false;
  return CollectChangedRefAnims(changed);
}

void RefNode::ReportKeptNode(INode* fresh, BOOL wasLoaded, int step, const MAXException* exception) {
  Loaded = wasLoaded;
  ThrowErrorText(ErrorText(fresh, WStr(L"Error Updating RefNode"), step), exception);
}

void RefNode::RestoreAfterSave() {
  Loaded = LoadedCopy;
  OutForSaveOrCopy = 0;
  INode* node = GetNode();
  if (!node) return;
  if (ReplacedNode) {
    INode* placeholder = node;
    TransferDependentRefs(placeholder, ReplacedNode, FALSE);
    ReplacedNode = nullptr;
    GetCOREInterface()->DeleteNode(placeholder);
  }
  if (Loaded) {
    ReReferenceModifiers();
    if (IsOverridden(REFNODE_OVR_SELECTION_SETS)) {
      SelectionSets.ZeroCount();
      SetOverridden(REFNODE_OVR_SELECTION_SETS, FALSE, TRUE);
    }
  }
}

bool RefNode::RestoreAfterSaveCallsOut() {
  if (!GetNode()) return false;
  if (ReplacedNode) return true;
  if (!LoadedCopy) return false;
  return WSRefMods.Count() > 0 || OSRefMods.Count() > 0 || IsOverridden(REFNODE_OVR_SELECTION_SETS);
}

void RefNode::ResetOverrides(int resetFlags) {
  if (!(resetFlags & REFNODE_RESET_SKIP_KIND)) {
    if (Loaded) ComputeNodeKind();
    if (!(GetNodeKindCategory() & resetFlags)) return;
  }
  const BOOL fullOS = IsOverridden(REFNODE_FULL_OS);
  if ((resetFlags & REFNODE_RESET_OBJECT) && fullOS) ClearFullOSEntry();
  if (resetFlags & REFNODE_RESET_MODIFIERS) {
    ResetModifierRecords();
    INode* node = GetNode();
    if (!fullOS && node) {
      ReferenceMaker* previous = node;
      for (Object* obj = node->GetObjectRef(); obj;) {
        // An object shared by several records is reset once per operation.
        if (!VisitModsResetFlag(obj)) break;
        Tab<RefNode*> sharing;
        CollectRefNodesOfObject(obj, previous, sharing);
        for (RefNode* other : sharing)
          if (other != this && other->IsOverridden(REFNODE_OVR_MODIFIERS) && other->GetOwner() == Owner)
            other->ResetModifierRecords();
        previous = obj;
        IDerivedObject* derived = DerivedOf(obj);
        obj = derived ? derived->GetObjRef() : nullptr;
      }
    }
  }
  if (resetFlags & REFNODE_RESET_TRANSFORM) {
    SetOverridden(REFNODE_OVR_OBJECT_OFFSET_TM, FALSE, TRUE);
    SetOverridden(REFNODE_OVR_SKIN_POSE, FALSE, TRUE);
    SetOverridden(REFNODE_OVR_TM_LOCKS, FALSE, TRUE);
    // These are found by comparing the node with the stored values when the
    // reload collects. The node still shows the user's values, which would
    // then read as a fresh edit and set the bits again: they become the
    // stored values, so only an edit made after the reset counts.
    if (Loaded) {
      CaptureObjectOffset();
      CaptureSkinPose();
      CaptureTMLocks();
    }
  }
  if (resetFlags & REFNODE_RESET_MATERIAL) {
    if (IsOverridden(REFNODE_OVR_MATERIAL) && Material) DeleteReference(MaterialRefIndex());
    SetOverridden(REFNODE_OVR_MATERIAL, FALSE, TRUE);
    INode* node = GetNode();
    Material = node ? node->GetMtl() : nullptr;
  }
  if (resetFlags & REFNODE_RESET_PROPERTIES) {
    for (std::uint32_t bit : {REFNODE_OVR_PROPS_DISPLAY, REFNODE_OVR_PROPS_RENDER, REFNODE_OVR_PROPS_USER,
                              REFNODE_OVR_PROPS_BONE, REFNODE_OVR_WIRE_COLOR, REFNODE_OVR_FROZEN, REFNODE_OVR_HIDDEN})
      SetOverridden(bit, FALSE, TRUE);
  }
  if (resetFlags & REFNODE_RESET_HIERARCHY) {
    SetOverridden(REFNODE_OVR_PARENT, FALSE, TRUE);
    if (Parent) DeleteReference(ParentRefIndex());
    SetOverridden(REFNODE_OVR_CHILDREN, FALSE, TRUE);
    for (int k = Children.Count() - 1; k >= 0; --k) {
      if (Children[k]) DeleteReference(ChildRefIndex(k));
      Children.Delete(k, 1);
    }
    SetOverridden(REFNODE_OVR_GROUPING, FALSE, TRUE);
  }
  if (resetFlags & REFNODE_RESET_NAME) {
    SetOverridden(REFNODE_OVR_NAME, FALSE, TRUE);
    // The note that the user's name lacked the prefix goes with the name:
    // kept, it would keep the prefix off the file's name for good and
    // store a later prefixed rename with the prefix in it.
    SetOverridden(REFNODE_NAME_UNPREFIXED, FALSE, TRUE);
  }
  if (resetFlags & REFNODE_RESET_LAYER) {
    SetOverridden(REFNODE_OVR_LAYER, FALSE, TRUE);
    if (Layer) DeleteReference(LayerRefIndex());
  }
  RefBase::ResetOverrides(resetFlags);
}

void RefNode::ApplyNamePrefix(WStr prefix) {
  INode* node = GetNode();
  if (!node || IsOverridden(REFNODE_NAME_UNPREFIXED)) return;
  WStr name = IsOverridden(REFNODE_OVR_NAME) ? OverrideNodeName : Name;
  node->SetName(prefix.isNull() ? name : prefix + L"_" + name);
}

// A kept reference (PersistRef) holds everything for real. Outside a save
// that is asked last: reading the helper's parameter costs more than the
// checks of the target, and only a target they would leave out needs it. A
// save asks about every slot and reads the helper's answer once per save, so
// there it goes first and settles every slot of a kept reference. Neither
// question changes what the other answers. Flattened, and the slot test
// called directly (no class derives from RefNode), so that it stays inline.
[[gnu::flatten]] BOOL RefNode::IsRealDependency(ReferenceTarget* rtarg) {
  const int phase = GetOperationPhase();
  if ((phase == VT_PHASE_PRESAVE || phase == VT_PHASE_SAVING) && IsPersistRef()) return TRUE;
  return RefNode::HoldsForUse(rtarg) || IsPersistRef() ? TRUE : FALSE;
}

BOOL RefNode::HoldsForUse(ReferenceTarget* rtarg) {
  const int phase = GetOperationPhase();
  if (phase != VT_PHASE_UNLOAD && phase != VT_PHASE_PRESAVE && phase != VT_PHASE_SAVING && phase != VT_PHASE_DUPLICATE)
    return TRUE;
  if (!rtarg) return TRUE;
  if (rtarg == Target) return FALSE;
  if ((rtarg == Material && IsOverridden(REFNODE_OVR_MATERIAL)) || rtarg == Parent || rtarg == Layer) return TRUE;
  const SClass_ID sc = rtarg->SuperClassID();
  if (sc == BASENODE_CLASS_ID) return TRUE;
  // Only records answer the records' superclass.
  if (sc == REFANIM_SUPERCLASS_ID) return (static_cast<RefAnim*>(rtarg)->GetFlags() & REFANIM_OVERRIDE_FLAGS) != 0 ? TRUE : FALSE;
  if (sc == WSM_CLASS_ID)
    for (RefModifier* entry : WSRefMods)
      if (entry && entry->Modifier == rtarg) return entry->State == REFMOD_STATE_USER ? TRUE : FALSE;
  if (sc == OSM_CLASS_ID)
    for (RefModifier* entry : OSRefMods)
      if (entry && entry->Modifier == rtarg)
        return entry->State == REFMOD_STATE_USER || entry->State == REFMOD_STATE_FULL_OS ? TRUE : FALSE;
  if (sc == LIGHT_CLASS_ID) return FALSE;
  if (rtarg == ObjLocDepObject) return TRUE;
  for (ReferenceTarget* object : ExclListMiscObjects)
    if (object == rtarg) return FALSE;
  return TRUE;
}

WStr RefNode::ErrorText(INode* item, const WStr& message, int step) {
  WStr text = message + L"\n";
  try {
    text += GetDescription();
  } catch (...) {
    text += item ? WStr(item->GetName()) : WStr(L"Unknown Name");
  }
  if (step >= 0) {
    const MCHAR* stepText = GetString(step);
    text += WStr(L"\nLastOperation: ") + (stepText ? WStr(stepText) : WStr());
  }
  return text;
}

void RefNode::ReportError(INode* item, const WStr& message, int step, const MAXException* exception) {
  const WStr text = ErrorText(item, message, step);
  Busy = 0;
  Loaded = 0;
  LoadedCopy = 0;
  OutForSaveOrCopy = 0;
  if (Target) DeleteReference(0);
  ThrowErrorText(text, exception);
}
