/*
 * Marks an editable-object record Modified on the first change message the object at reference 0
 * sends outside operations and undo. Reference 0's class decides whether topology messages (part
 * 1) count. Each later message is ignored, because the record is already Modified.
 */
#include "refanim_kinds/RefAnimPointObj.h"

#include "core/OperationState.h"
#include "core/StringLoader.h"

namespace {
constexpr ULONG kSpecialClassPartA = 0x76A11646;
constexpr PartID kTopologyPart = 1;
}  // namespace

void RefAnimPointObj::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Recomputed on each non-null set of reference 0; setting null keeps the previous value.
  if (i == 0 && rtarg) specialClass_ = rtarg->ClassID().PartA() == kSpecialClassPartA ? 1 : 0;
}

RefResult RefAnimPointObj::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  // Once Modified, further messages change nothing, so the mark is set at most once until it is
  // cleared.
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing() || TestFlag(REFANIM_MODIFIED)) return REF_STOP;
  if (message != REFMSG_CHANGE || !hTarget || hTarget != GetAnim()) return REF_STOP;
  if (IsIgnoredChange(partID)) return REF_STOP;
  if (specialClass_ && partID == kTopologyPart) return REF_STOP;
  // The third argument makes the mark undoable, so undoing the user's edit also takes back the
  // Modified state.
  SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

RefTargetHandle RefAnimPointObj::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPointObj;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimPointObj::TypeNameOf(int stringId, const MCHAR* fallback) {
  const MCHAR* text = GetString(stringId);
  // A missing string resource falls back to the given class name.
  return text ? WStr(text) : WStr(fallback);
}

WStr RefAnimPointObj::GetTypeName() { return TypeNameOf(44, L"RefAnimPointObj"); }

void* CreateRefAnimPointObjObject(BOOL) { return static_cast<Animatable*>(new RefAnimPointObj); }
