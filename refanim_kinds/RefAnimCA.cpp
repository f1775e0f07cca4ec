#include "refanim_kinds/RefAnimCA.h"

#include "CustAttrib.h"
#include "DependentIterator.h"
#include "RefMessages.h"
#include "core/KeepAlive.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/SubAnimPaths.h"

namespace {

constexpr int kTypeNameString = 19;

ReferenceTarget* AsTarget(Animatable* a) { return a ? dynamic_cast<ReferenceTarget*>(a) : nullptr; }

// The position of attribute in container, -1 when it is not there.
int IndexIn(ICustAttribContainer* container, CustAttrib* attribute) {
  for (int i = 0; i < container->GetNumCustAttribs(); ++i)
    if (container->GetCustAttrib(i) == attribute) return i;
  return -1;
}

// An attribute taken off its container for a write.
class TakenAttribute : public TakenItem {
 public:
  TakenAttribute(ICustAttribContainer* container, int index, CustAttrib* attribute)
      : container_(Animatable::GetHandleByAnim(container)), index_(index), attribute_(attribute) {}

  void PutBack() override {
    auto* container = dynamic_cast<ICustAttribContainer*>(Animatable::GetAnimByHandle(container_));
    auto* attribute = dynamic_cast<CustAttrib*>(attribute_.GetReference(0));
    if (container && attribute && IndexIn(container, attribute) < 0) container->InsertCustAttrib(index_, attribute);
  }

 private:
  AnimHandle container_;
  int index_;
  // Keeps the attribute while no container holds it.
  KeepAlive attribute_;
};

// The container that holds attribute (one of its dependents), or null.
ICustAttribContainer* ContainerOf(CustAttrib* attribute) {
  DependentIterator dependents(attribute);
  while (ReferenceMaker* maker = dependents.Next())
    if (auto* container = dynamic_cast<ICustAttribContainer*>(maker))
      if (IndexIn(container, attribute) >= 0) return container;
  return nullptr;
}

}  // namespace

RefTargetHandle RefAnimCA::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCA;
  BaseClone(this, copy, remap);
  return copy;
}

BOOL RefAnimCA::IsRealDependency(ReferenceTarget*) {
  if (KeepsModifiedAnim()) return TRUE;
  return TestFlag(REFANIM_REPLACED | REFANIM_LOCDEP | REFANIM_ADDED);
}

RefResult RefAnimCA::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
  if (message != REFMSG_CUSTATTRIB_CHANGED) return REF_STOP;
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

void RefAnimCA::SetAnim(ReferenceTarget* anim) {
  if (!anim || anim->SuperClassID() != CUST_ATTRIB_CLASS_ID) return;
  RefAnim::SetAnim(anim);
}

BOOL RefAnimCA::TracksSubAnim(int) {
  if (KeepsModifiedAnim() || TestFlag(REFANIM_REPLACED | REFANIM_ADDED)) return FALSE;
  return TRUE;
}

bool RefAnimCA::NoteWrittenEdits(std::vector<AnimHandle>& written) {
  // The file written lacks the attribute removed: nothing to note but that.
  if (TestFlag(REFANIM_REMOVED)) return true;
  if (!TestFlag(REFANIM_ADDED) || !GetAnim()) return false;
  written.push_back(Animatable::GetHandleByAnim(GetAnim()));
  return true;
}

void RefAnimCA::FollowWrittenFile(const std::vector<AnimHandle>& written) {
  // Removed now, the record was Removed when the write was noted: a record
  // is made Removed, never turned into one later.
  if (TestFlag(REFANIM_REMOVED)) {
    SetFlag(REFANIM_REMOVED, FALSE, FALSE);
    return;
  }
  if (!TestFlag(REFANIM_ADDED) || !GetAnim()) return;
  const AnimHandle mine = Animatable::GetHandleByAnim(GetAnim());
  for (AnimHandle handle : written)
    if (handle == mine) {
      SetFlag(REFANIM_ADDED, FALSE, FALSE);
      return;
    }
}

void RefAnimCA::TakeAdditionsOff(std::vector<std::unique_ptr<TakenItem>>& taken) {
  auto* mine = TestFlag(REFANIM_ADDED) ? dynamic_cast<CustAttrib*>(GetAnim()) : nullptr;
  ICustAttribContainer* container = mine ? ContainerOf(mine) : nullptr;
  if (!container) return;
  const int index = IndexIn(container, mine);
  taken.push_back(std::make_unique<TakenAttribute>(container, index, mine));
  container->RemoveCustAttrib(index);
}

WStr RefAnimCA::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimCA");
}

void RefAnimCA::ResolveAttributePath(Animatable* root, AttributePath& out) {
  out = AttributePath();
  Tab<WStr*> path = GetPath();
  Tab<int> numbers = GetPathByNumber();
  const int n = path.Count();
  out.found.SetCount(n);
  for (int i = 0; i < n; ++i) out.found[i] = -1;
  if (n == 0 || numbers.Count() != n) return;

  Animatable* anim = root;
  Animatable* parent = nullptr;
  int paramIndex = -1;
  for (int i = 0; i < n && anim; ++i) {
    // The container level belongs to the animatable it is reached from (for
    // a path of two levels, the root itself).
    if (i == n - 2) out.owner = anim;
    Animatable* child = nullptr;
    const WStr* item = path[i];
    int index = FindPathSub(&child, anim, parent, numbers[i], item ? *item : WStr(), paramIndex);
    if (index < 0) return;
    out.found[i] = index;
    if (i == n - 2) {
      out.containerNumber = numbers[i];
      if (child && child->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID)
        out.container = dynamic_cast<ICustAttribContainer*>(child);
    }
    if (i == n - 1) {
      out.attributeNumber = numbers[i];
      if (child && child->SuperClassID() == CUST_ATTRIB_CLASS_ID) out.attribute = child;
    }
    parent = anim;
    if (child && child == anim) {
      // A table parameter: its items are the next level. The index found is
      // the parameter's place in the new file, so a parameter that moved
      // still leads to its own items.
      paramIndex = index - 1;
    } else {
      if (i < n - 1) paramIndex = -1;
      anim = child;
    }
  }
}

void RefAnimCA::Override(Animatable* root) {
  AttributePath at;
  ResolveAttributePath(root, at);
  const int n = at.found.Count();

  if (TestFlag(REFANIM_REMOVED)) {
    // Removed again from the reloaded container, unless another record of
    // the owner claims the attribute found there.
    if (!at.container || !at.attribute || IsDuplicatePath(at.attribute, at.found)) return;
    int index = at.found[n - 1] - 1;
    if (at.container->GetCustAttrib(index) != at.attribute) return;
    at.container->RemoveCustAttrib(index);
    FinishOverride(at.found);
    return;
  }

  if (TestFlag(REFANIM_ADDED)) {
    auto* mine = dynamic_cast<CustAttrib*>(GetAnim());
    if (!mine) return;
    ICustAttribContainer* container = at.container;
    if (!container) {
      // The reloaded item has no attributes at all: it gets a container.
      if (!at.owner || at.containerNumber != 0) return;
      at.owner->AllocCustAttribContainer();
      container = at.owner->GetCustAttribContainer();
      if (!container) return;
      at.found[n - 2] = 0;
    }
    // An attribute already in the container is not added a second time.
    int index = IndexIn(container, mine);
    if (index < 0) {
      container->AppendCustAttrib(mine);
      index = IndexIn(container, mine);
      if (index < 0) return;
    }
    at.found[n - 1] = index + 1;
    FinishOverride(at.found);
    return;
  }

  if (!TestFlag(REFANIM_MODIFIED)) {
    // The record follows the file: it re-binds to the attribute found.
    if (!at.attribute) return;
    SetAnim(AsTarget(at.attribute));
    FinishOverride(at.found);
    return;
  }

  // Modified: the user's attribute takes the place of the merged one.
  ReferenceTarget* recorded = GetAnim();
  ReferenceTarget* found = AsTarget(at.attribute);
  if (!recorded || !found || IsDuplicatePath(found, at.found)) return;
  if (found != recorded) ReplaceAnim(found, recorded);
  FinishOverride(at.found);
}

void* CreateRefAnimCAObject(BOOL) { return static_cast<Animatable*>(new RefAnimCA); }
