/*
 * Watches a Boolean compound object or Boolean shape for user edits to its operands. When
 * reference 0 gets an object, SetReference records each operand's sub-anim, name and on/off state
 * plus the solo index. Collect compares operand count and names against that record, and
 * NotifyRefChanged compares on/off states and the solo index on a change message, and operand
 * identities when operands are replaced. A difference calls MarkUserModified. State is read
 * through the object's published interface, with the object form tried before the shape form.
 */
#include "refanim_kinds/RefAnimBoolean.h"

#include <string>

#include "FunctionPublishing.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/SubAnimPaths.h"

namespace {

constexpr int kTypeNameString = 69;
constexpr Class_ID kBooleanObjectClassID(0x7bc209af, 0x01bbac5f);
constexpr Interface_ID kObjectInterface(0x0404345e, 0x43c0523d);
constexpr Interface_ID kShapeInterface(0x6c414844, 0x46866190);
constexpr FunctionID kObjectSoloFn = 11;
constexpr FunctionID kObjectOperandOffFn = 12;
constexpr FunctionID kShapeSoloFn = 15;
constexpr FunctionID kShapeOperandOffFn = 16;
// The compound's operands replaced by other objects.
constexpr RefMessage kOperandsReplaced = 261;
constexpr int kObjectFirstOperand = 1;
constexpr int kShapeFirstOperand = 3;

long long HandleOf(Animatable* anim) { return anim ? static_cast<long long>(anim->GetHandle()) : 0; }

}  // namespace

// Releases every reference the record holds when it is destroyed.
RefAnimBoolean::~RefAnimBoolean() { DeleteAllRefsFromMe(); }

FPInterface* RefAnimBoolean::FindInterface() {
  ReferenceTarget* obj = GetAnim();
  if (!obj) return nullptr;
  // The object interface is tried first, so an object exposing both is treated as the compound
  // object.
  if (FPInterface* fi = obj->GetInterface(kObjectInterface)) return fi;
  return obj->GetInterface(kShapeInterface);
}

int RefAnimBoolean::FirstOperandSub() {
  ReferenceTarget* obj = GetAnim();
  // Only the class ID's part A is compared; any other class, or no object, uses the shape layout
  // starting at sub-anim 3.
  return obj && obj->ClassID().PartA() == kBooleanObjectClassID.PartA() ? kObjectFirstOperand : kShapeFirstOperand;
}

int RefAnimBoolean::GetOperandCount() {
  ReferenceTarget* obj = GetAnim();
  if (!obj) return 0;
  // Truncated toward zero as the layout is defined; an object with fewer
  // sub-anims than its fixed ones has no operands rather than a negative
  // count.
  const int count = static_cast<int>((obj->NumSubs() - FirstOperandSub()) * 0.5);
  return count > 0 ? count : 0;
}

int RefAnimBoolean::GetOperandActive(int i) {
  FPInterface* fi = FindInterface();
  if (!fi) return 0;
  const bool object = fi->GetID() == kObjectInterface;
  BOOL off = FALSE;
  FPParams params;
  FPValue index;
  index.LoadInt(TYPE_INDEX, i);
  params.params.append(index);
  FPValue out;
  // The function writes its result through this pointer; if it writes nothing, off stays FALSE and
  // the operand is reported as on.
  out.type = TYPE_BOOL | TYPE_BY_REF;
  out.v = &off;
  params.params.append(out);
  // Object and shape interfaces expose the same query under different function ids.
  fi->Invoke(object ? kObjectOperandOffFn : kShapeOperandOffFn, &params);
  return off ? 0 : 1;
}

int RefAnimBoolean::GetSoloIndex() {
  FPInterface* fi = FindInterface();
  if (!fi) return -1;
  const bool object = fi->GetID() == kObjectInterface;
  // Stays -1 when the invoked function does not write it.
  int solo = -1;
  FPParams params;
  FPValue out;
  out.type = TYPE_INDEX | TYPE_BY_REF;
  out.v = &solo;
  params.params.append(out);
  fi->Invoke(object ? kObjectSoloFn : kShapeSoloFn, &params);
  return solo;
}

void RefAnimBoolean::RecordOperands() {
  if (!FindInterface()) return;
  ReferenceTarget* obj = GetAnim();
  const int count = GetOperandCount();
  const int first = FirstOperandSub();
  // Sized to the count first so the loop can write each slot by index; without an interface the
  // early return keeps the previous record.
  operands_.assign(static_cast<size_t>(count), nullptr);
  names_.assign(static_cast<size_t>(count), WStr());
  active_.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    operands_[i] = obj->SubAnim(first + 2 * i);
    // The name is written into names_[i], using the same sub-anim layout that Collect compares
    // against.
    GetSubAnimName(names_[i], obj, first + 2 * i);
    active_[i] = GetOperandActive(i);
  }
  solo_ = GetSoloIndex();
}

void RefAnimBoolean::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Operands are captured only once the base has bound the object; setting reference 0 to null
  // keeps the old record.
  if (i <= 0 && GetAnim()) RecordOperands();
}

void RefAnimBoolean::Collect(Animatable* root) {
  RefAnim::Collect(root);
  ReferenceTarget* obj = GetAnim();
  if (!obj) return;
  const int count = GetOperandCount();
  // A changed operand count marks the object as the user's without comparing names.
  if (count != static_cast<int>(names_.size())) {
    MarkUserModified();
    return;
  }
  const int first = FirstOperandSub();
  for (int i = 0; i < count; ++i) {
    WStr name;
    // Names are compared in order, so swapped operands also count as a change.
    if (GetSubAnimName(name, obj, first + 2 * i) != names_[i]) {
      MarkUserModified();
      return;
    }
  }
}

RefResult RefAnimBoolean::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  ReferenceTarget* obj = GetAnim();
  // Only messages sent by the recorded object itself are examined.
  if (!obj || hTarget != obj) return REF_STOP;
  if (message == REFMSG_CHANGE) {
    if (!FindInterface()) return REF_STOP;
    const int count = GetOperandCount();
    if (count != static_cast<int>(active_.size())) {
      MarkUserModified();
    } else {
      for (int i = 0; i < count; ++i) {
        // Values are compared as on/off, so any nonzero state equals 1.
        if ((active_[i] != 0) != (GetOperandActive(i) != 0)) {
          MarkUserModified();
          break;
        }
      }
    }
    // The solo index is compared separately from the on/off states.
    if (FindInterface() && GetSoloIndex() != solo_) MarkUserModified();
  } else if (message == kOperandsReplaced) {
    const int count = GetOperandCount();
    bool differs = count != static_cast<int>(operands_.size());
    const int first = FirstOperandSub();
    // Operands are compared by pointer identity with the sub-anims recorded at binding.
    for (int i = 0; !differs && i < count; ++i) differs = obj->SubAnim(first + 2 * i) != operands_[i];
    if (differs) MarkUserModified();
  }
  return REF_STOP;
}

RefTargetHandle RefAnimBoolean::Clone(RemapDir& remap) {
  auto* copy = new RefAnimBoolean;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimBoolean::GetDataString() {
  // Operand names come from the referenced file: appended as data, never
  // used as a format. An operand is identified by its handle.
  std::wstring text = RefAnim::GetDataString().data();
  text += L"\nOperands: ";
  for (size_t i = 0; i < names_.size(); ++i)
    text += std::wstring(names_[i].data()) + L" (" + std::to_wstring(HandleOf(operands_[i])) + L"), ";
  text += L"\nActive States: ";
  for (int state : active_) text += std::to_wstring(state) + L", ";
  text += L"\nSolo Index: " + std::to_wstring(solo_);
  return WStr(text.c_str());
}

WStr RefAnimBoolean::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  // The literal name is the fallback when the string table has no entry.
  return text ? WStr(text) : WStr(L"RefAnimBoolean");
}

void* CreateRefAnimBooleanObject(BOOL) { return static_cast<Animatable*>(new RefAnimBoolean); }
