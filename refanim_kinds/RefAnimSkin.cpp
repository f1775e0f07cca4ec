/*
 * Detects the user's Skin edits by comparing against a snapshot. Begin-edit from the modify panel
 * on a from-file Skin arms watching and takes the first and only snapshot. Each collect compares
 * the modifier with that snapshot. A difference marks the record Modified, and every later collect
 * keeps the modifier. When nothing differs and the edit has ended, watching stops until the next
 * begin-edit.
 */
#include "refanim_kinds/RefAnimSkin.h"

#include <algorithm>

#include "CommandPanelEdit.h"
#include "INode.h"
#include "ISkin.h"
#include "Interface.h"
#include "core/OperationState.h"
#include "model/RefNode.h"

namespace {

constexpr int kStateFromFile = 0;

ISkin* SkinOf(ReferenceTarget* mod) { return mod ? static_cast<ISkin*>(mod->GetInterface(I_SKIN)) : nullptr; }

}  // namespace

RefResult RefAnimSkin::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  if (!hTarget || hTarget != GetAnim()) return REF_STOP;
  // True only while the modify panel's current edit object is this very modifier.
  const bool panelEditsIt =
      GetCOREInterface()->GetCurEditObject() == static_cast<BaseObject*>(dynamic_cast<Modifier*>(hTarget));
  if (message == REFMSG_BEGIN_EDIT) {
    if (TestFlag(REFANIM_MODIFIED) || !panelEditsIt) return REF_STOP;
    RefNode* owner = GetRefNode();
    auto* mod = dynamic_cast<Modifier*>(hTarget);
    // Only a modifier whose owner mod state is kStateFromFile starts watching; others are not
    // followed.
    if (!owner || !mod || owner->GetRefModState(mod) != kStateFromFile) return REF_STOP;
    editing_ = 1;
    watching_ = 1;
    // capturePending_ starts at 1 and is cleared after the first capture, so later edits compare
    // with that first snapshot.
    if (capturePending_) {
      CaptureSkinData();
      capturePending_ = 0;
    }
  } else if (message == REFMSG_END_EDIT) {
    // Ending the edit clears only editing_; watching_ stays set so the next collect still
    // compares.
    if (!TestFlag(REFANIM_MODIFIED) && panelEditsIt) editing_ = 0;
  }
  return REF_STOP;
}

void RefAnimSkin::CaptureSkinData() {
  INode* node = GetOwnerNode();
  ISkin* skin = SkinOf(GetAnim());
  if (!node || !skin) return;
  bones_.clear();
  for (int i = 0; i < skin->GetNumBones(); ++i) bones_.push_back(skin->GetBone(i));
  ISkinContextData* data = skin->GetContextInterface(node);
  // Without context data for the node, the bones are refreshed but weights_ keeps its previous
  // contents.
  if (!data) return;
  // A negative point count is clamped to zero points.
  weights_.assign(static_cast<size_t>(std::max(data->GetNumPoints(), 0)), {});
  for (size_t i = 0; i < weights_.size(); ++i) {
    const int v = static_cast<int>(i);
    for (int j = 0; j < data->GetNumAssignedBones(v); ++j)
      weights_[i].push_back(VertexWeight{data->GetAssignedBone(v, j), data->GetBoneWeight(v, j)});
  }
}

bool RefAnimSkin::DiffersFromSnapshot() {
  INode* node = GetOwnerNode();
  ISkin* skin = SkinOf(GetAnim());
  ISkinContextData* data = node && skin ? skin->GetContextInterface(node) : nullptr;
  if (!data) return false;
  // Checks run cheapest first, returning on the first mismatch; for example, 3 bones captured and
  // 4 now returns true at once.
  if (skin->GetNumBones() != static_cast<int>(bones_.size())) return true;
  for (size_t i = 0; i < bones_.size(); ++i)
    if (skin->GetBone(static_cast<int>(i)) != bones_[i]) return true;
  if (data->GetNumPoints() != static_cast<int>(weights_.size())) return true;
  for (size_t i = 0; i < weights_.size(); ++i) {
    const int v = static_cast<int>(i);
    if (data->GetNumAssignedBones(v) != static_cast<int>(weights_[i].size())) return true;
    for (size_t j = 0; j < weights_[i].size(); ++j) {
      const int k = static_cast<int>(j);
      // Exact float comparison; a NaN on either side counts as different.
      if (data->GetAssignedBone(v, k) != weights_[i][j].bone || !(data->GetBoneWeight(v, k) == weights_[i][j].weight))
        return true;
    }
  }
  return false;
}

void RefAnimSkin::Collect(Animatable* root) {
  RefAnim::Collect(root);
  if (TestFlag(REFANIM_MODIFIED)) {
    KeepModifier(root);
    return;
  }
  if (!watching_) return;
  if (!GetOwnerNode() || !SkinOf(GetAnim())) return;
  // A difference becomes an undoable Modified mark; the modifier is kept in the same collect.
  if (DiffersFromSnapshot()) {
    SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
    KeepModifier(root);
  } else if (!editing_) {
    // An unchanged modifier whose edit has ended is no longer compared until a later begin-edit
    // sets watching_ again.
    watching_ = 0;
  }
}

RefTargetHandle RefAnimSkin::Clone(RemapDir& remap) {
  auto* copy = new RefAnimSkin;
  BaseClone(this, copy, remap);
  return copy;
}

void* CreateRefAnimSkinObject(BOOL) { return static_cast<Animatable*>(new RefAnimSkin); }
