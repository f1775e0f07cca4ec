// How a RefBase follows changes of its item's sub-anim structure: the user
// assigns another controller, adds or deletes a custom attribute, changes
// the item count of a parameter block. The recorded tree is compared with
// the live item; the difference becomes records (Replaced, Added, Removed)
// and renumbered paths, then the tree is recorded again. Changes that
// arrive while the plug-in runs one of its operations (a load above all)
// are its own: the tree is only recorded again once the whole operation has
// ended.
#include "CustAttrib.h"
#include "INode.h"
#include "core/ClassTests.h"
#include "core/OperationState.h"
#include "core/VantorelNotifyCodes.h"
#include "model/RefBase.h"
#include "model/VantorelRefMessages.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnim.h"
#include "refanim/SubAnimPaths.h"

namespace {

Animatable* RecordedAnim(RefSubAnim* node, int i) {
  if (!node || i < 0 || i >= node->Children.Count()) return nullptr;
  RefSubAnim* child = node->Children[i];
  return child ? child->Anim : nullptr;
}

// The last name of record's path; empty when it has none.
WStr LastPathName(RefAnim* record) {
  const Tab<WStr*>& names = record->PathItems();
  const int n = names.Count();
  return n > 0 && names[n - 1] ? *names[n - 1] : WStr();
}

}  // namespace

// ------------------------------------------------------------ change handler

RefResult RefBase::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                    RefMessage message, BOOL propagate) {
  const bool fromTarget = hTarget && hTarget == Target;
  const int phase = GetOperationPhase();
  if (phase != VT_PHASE_NONE) {
    // Whatever the operation, a structure change it makes is its own: the
    // tree is recorded again once the operation has ended, so the user's
    // next change is compared with the item as the operation left it.
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && fromTarget && !OperationEndArmed && !Busy) ArmOperationEnd();
    return REF_STOP;
  }
  if (IsUndoOrRedoing()) {
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && fromTarget) {
      RebuildSubAnimTree();
      RecollectPending = 1;
    }
    return REF_STOP;
  }
  const bool structureMessage = message == REFMSG_CONTROLREF_CHANGE || message == REFMSG_SUBANIM_STRUCTURE_CHANGED ||
                                message == REFMSG_VT_SUBANIM_STRUCTURE_CHANGED;
  if (structureMessage && fromTarget) {
    if (partID == VT_PART_IGNORE_STRUCTURE) return REF_STOP;
    if (partID == VT_PART_STRUCTURE_CHANGING) {
      RecollectPending = 1;
      return REF_STOP;
    }
    Recollect();
  } else if (message == REFMSG_VT_GET_TARGET && !fromTarget) {
    // The part id carries the address of the asker's target pointer.
    if (partID) *reinterpret_cast<ReferenceTarget**>(partID) = Target;
  }
  return REF_STOP;
}

void RefBase::ArmOperationEnd() {
  OperationEndArmed = 1;
  RegisterNotification(&RefBase::OnOperationEnd, this, NOTIFY_VT_OPERATION_END);
}

void RefBase::OnOperationEnd(void* param, NotifyInfo* /*info*/) {
  auto* self = static_cast<RefBase*>(param);
  if (!self) return;
  UnRegisterNotification(&RefBase::OnOperationEnd, self, NOTIFY_VT_OPERATION_END);
  self->OperationEndArmed = 0;
  self->RebuildSubAnimTree();
}

// ------------------------------------------------------------ re-collect

void RefBase::Recollect() {
  // Phase 9 keeps the records' own change handlers from taking the records
  // made and renumbered here for user edits. Both the phase and Busy come
  // back however the comparison ends, so one failure cannot leave every
  // later user edit ignored.
  BusyScope busy(this);
  OperationPhaseScope phase(VT_PHASE_RECOLLECT);
  RecollectPending = 0;
  if (RecordedTree && RecordedTree->Anim && RecordedTree->Anim == GetSubAnimRoot())
    CompareSubAnimTree(RecordedTree, nullptr, RefPathNames(), RefPathNumbers(), -1);
  RebuildSubAnimTree();
}

void RefBase::CompareSubAnimTree(RefSubAnim* node, Animatable* parent, const RefPathNames& names,
                                 const RefPathNumbers& numbers, int subIndex) {
  // Only a node whose animatable is known to be live reaches here: the
  // root is checked against the item, every other node against the live
  // child it stands for.
  if (!node || !node->Anim) return;
  if (names.Count() >= REFPATH_MAX_DEPTH) return;
  Animatable* anim = node->Anim;
  int kind = GetRefAnimKind(anim, parent);
  if (!(kind == 0 || (kind & REFANIM_KIND_F_DESCEND) || kind == REFANIM_KIND_NODE)) return;
  const int n = node->Children.Count();
  const int m = GetNumPathSubs(anim, parent, subIndex);
  const bool isContainer = IsCustAttribContainer(anim) != FALSE;
  // An undo or redo may tell of an attribute table while a slot it
  // restores is still empty, and fill the slot after: a picture taken then
  // shows the slot empty. The attribute now there is the pictured one when
  // a record of this item names it at that place (the undo or redo brought
  // the record back with the attribute).
  auto pictured = [&](int i, Animatable* live) {
    Animatable* recordedAnim = RecordedAnim(node, i);
    if (recordedAnim || !live || !isContainer) return recordedAnim;
    return FindRefAnim(live, ExtendRefPath(numbers, i)) ? live : nullptr;
  };

  if (m == n) {
    for (int i = 0; i < n; ++i) {
      WStr name;
      Animatable* live = GetPathSub(anim, parent, i, name, subIndex);
      RefSubAnim* recorded = node->Children[i];
      Animatable* recordedAnim = pictured(i, live);
      ScopedRefPathNames childNames(ExtendRefPath(names, name));
      RefPathNumbers childNumbers = ExtendRefPath(numbers, i);
      if (live == anim && (!recorded || recordedAnim == anim)) {
        CompareSubAnimTree(recorded, anim, childNames.tab, childNumbers, i - 1);
      } else if (live == recordedAnim) {
        CompareSubAnimTree(recorded, anim, childNames.tab, childNumbers, -1);
      } else if (i == 0 && live && !recordedAnim && IsCustAttribContainer(live)) {
        // A custom-attribute container appeared with its first attribute.
        auto* container = dynamic_cast<ICustAttribContainer*>(live);
        CustAttrib* attribute = container && container->GetNumCustAttribs() > 0 ? container->GetCustAttrib(0) : nullptr;
        if (attribute && IsRecordableSubItem(attribute)) {
          const MCHAR* itemName = GetItemName(attribute);
          ScopedRefPathNames attributeNames(ExtendRefPath(childNames.tab, WStr(itemName ? itemName : L"")));
          AppendRefAnim(CreateRefAnim(REFANIM_KIND_CA, attribute, attributeNames.tab,
                                      ExtendRefPath(ExtendRefPath(numbers, 0), 1), REFANIM_ADDED));
        }
      } else {
        CreateRefAnimsForSubTree(live, anim, childNames.tab, childNumbers, TRUE, TRUE);
      }
    }
    return;
  }

  if (isContainer) {
    // The first position whose live child is neither the container itself
    // nor the child recorded there.
    auto firstDifference = [&](int limit) {
      for (int j = 0; j < limit; ++j) {
        WStr ignored;
        Animatable* live = GetPathSub(anim, parent, j, ignored, subIndex);
        if (live != anim && live != pictured(j, live)) return j;
      }
      return limit;
    };
    const int depth = numbers.Count();
    auto renumber = [&](int from, int to) {
      RefPathNumbers prefix = ExtendRefPath(numbers, from);
      for (RefAnim* record : RefAnims) {
        if (!record || record->TestFlag(REFANIM_REMOVED)) continue;
        Tab<int> path = record->GetPathByNumber();
        if (!RefPathStartsWith(path, prefix)) continue;
        path[depth] = to;
        record->SetPathByNumber(path, TRUE);
      }
    };
    if (m == n + 1) {
      int i = firstDifference(n);
      WStr name;
      Animatable* live = GetPathSub(anim, parent, i, name, subIndex);
      // Records behind the insertion move up by one, the highest first.
      for (int f = m - 1; f >= i + 1; --f) renumber(f - 1, f);
      auto* attribute = dynamic_cast<CustAttrib*>(live);
      if (attribute && IsRecordableSubItem(attribute)) {
        ScopedRefPathNames attributeNames(ExtendRefPath(names, name));
        AppendRefAnim(
            CreateRefAnim(REFANIM_KIND_CA, attribute, attributeNames.tab, ExtendRefPath(numbers, i), REFANIM_ADDED));
      }
    } else if (n == m + 1) {
      int i = firstDifference(m);
      if (i >= node->Names.Count()) return;
      WStr recordedName = node->Names[i] ? *node->Names[i] : WStr();
      RefPathNumbers removedAt = ExtendRefPath(numbers, i);
      for (int j = 0; j < RefAnims.Count(); ++j) {
        RefAnim* record = RefAnims[j];
        if (!record || record->TestFlag(REFANIM_REMOVED)) continue;
        Tab<int> path = record->GetPathByNumber();
        if (!SameRefPath(path, removedAt)) continue;
        // A slot pictured empty has no name of its own: the record there
        // kept the attribute's.
        if (!RecordedAnim(node, i) && recordedName.isNull()) recordedName = LastPathName(record);
        DeleteReference(j + 1);
        break;
      }
      ScopedRefPathNames removedNames(ExtendRefPath(names, recordedName));
      AppendRefAnim(CreateRefAnim(REFANIM_KIND_CA, nullptr, removedNames.tab, removedAt, REFANIM_REMOVED));
      // Records behind the removal move down by one, the lowest first.
      for (int h = i; h <= m - 1; ++h) renumber(h + 1, h);
    }
    return;
  }

  if (HasItemizedSubAnims(anim, dynamic_cast<INode*>(parent))) {
    for (int j = 1; j < m; ++j) {
      WStr name;
      Animatable* live = GetPathSub(anim, parent, j, name, subIndex);
      ScopedRefPathNames childNames(ExtendRefPath(names, name));
      CreateRefAnimsForSubTree(live, anim, childNames.tab, ExtendRefPath(numbers, j), TRUE, FALSE);
    }
    for (int j = m; j < n; ++j) {
      WStr name;
      GetPathSub(anim, parent, j, name, subIndex);
      // A position past the live count may have no name any more: the
      // records under it are then found by their numbers alone.
      if (name.isNull()) {
        RemoveRefAnimsUnderPath(names, ExtendRefPath(numbers, j), nullptr);
      } else {
        ScopedRefPathNames childNames(ExtendRefPath(names, name));
        RemoveRefAnimsUnderPath(childNames.tab, ExtendRefPath(numbers, j), nullptr);
      }
    }
  }
}

// ------------------------------------------------------------ re-recording

namespace {

// Drops the recorded tree and starts a new one at root, with room for the
// root's children; answers how many there are.
int StartRecordedTree(RefSubAnim*& tree, Animatable* root, const PathClass& rootClass) {
  FreeRefSubAnim(tree);
  tree = nullptr;
  const int count = GetNumPathSubs(root, rootClass, nullptr, -1);
  tree = RefSubAnim::Make(root, count);
  return count;
}

}  // namespace

void RefBase::RestartRecordedTree(const std::function<void(Animatable*, Animatable*, const WStr&, int)>& visit) {
  Animatable* root = GetSubAnimRoot();
  // Without a root the old picture stays.
  if (!root) return;
  const PathClass rootClass = GetPathClass(root);
  const int count = StartRecordedTree(RecordedTree, root, rootClass);
  for (int i = 0; i < count; ++i) {
    WStr name;
    Animatable* child = GetPathSub(root, rootClass, nullptr, i, name, -1);
    visit(root, child, name, i);
  }
}

void RefBase::RebuildSubAnimTree() {
  BusyScope busy(this);
  // The same walk as RestartRecordedTree, without handing each child's name
  // through a callback: the root level keeps no names.
  Animatable* root = GetSubAnimRoot();
  if (!root) return;
  const PathClass rootClass = GetPathClass(root);
  const int count = StartRecordedTree(RecordedTree, root, rootClass);
  for (int i = 0; i < count; ++i) {
    Animatable* child = GetPathChild(root, rootClass, nullptr, i, -1);
    RecordSubAnimLevel(child, root, RecordedTree, -1, 1);
  }
}

void RefBase::RecordSubAnimLevel(Animatable* anim, Animatable* parent, RefSubAnim* parentNode, int subIndex,
                                 int depth) {
  if (depth > REFPATH_MAX_DEPTH) return;
  if (!anim) {
    parentNode->Children.Append(nullptr);
    return;
  }
  const PathClass cls = GetPathClass(anim);
  int kind = GetRefAnimKind(anim, cls, parent);
  if (kind != 0 && !(kind & REFANIM_KIND_F_DESCEND)) {
    parentNode->Children.Append(RefSubAnim::Make(anim));
    return;
  }
  bool keepsNames = cls.classId == CUSTATTRIB_CONTAINER_CLASS_ID || cls.listController;
  int count = GetNumPathSubs(anim, cls, parent, subIndex);
  // Made once its number of children is known: they share its block.
  RefSubAnim* node = RefSubAnim::Make(anim, count);
  parentNode->Children.Append(node);
  if (keepsNames) node->Names.Reserve(count);
  // Only a level that keeps its children's names needs their text.
  WStr name;
  for (int i = 0; i < count; ++i) {
    Animatable* child =
        keepsNames ? GetPathSub(anim, cls, parent, i, name, subIndex) : GetPathChild(anim, cls, parent, i, subIndex);
    RecordSubAnimLevel(child, anim, node, child == anim ? i - 1 : -1, depth + 1);
    if (keepsNames) node->Names.Append(new WStr(name));
  }
}
