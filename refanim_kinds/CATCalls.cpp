/*
 * Wraps function-publishing invocations on CAT interfaces. The private Call counts only FPS_OK as
 * success. Each typed getter then checks the result's tab flag and base type before reading the
 * matching FPValue member, and answers 0, an empty text or null otherwise. Setters pack one
 * argument into FPParams and drop the outcome.
 */
#include "refanim_kinds/CATCalls.h"

#include "Animatable.h"
#include "INode.h"

namespace cat {

namespace {

// Accepts the integer, both boolean, index, DWORD and enum base types as answers CallInt reads
// through r.i; a tab of any of them is refused.
bool IsIntLike(int type) {
  switch (FPBaseType(type)) {
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_INDEX:
    case TYPE_bool:
    case TYPE_DWORD:
    case TYPE_ENUM:
      return !FPIsTab(type);
    default:
      return false;
  }
}

// A null interface counts as a failed call, not an error.
bool Call(FPInterface* fpi, FunctionID fid, FPValue& result) {
  if (!fpi) return false;
  return fpi->Invoke(fid, result) == FPS_OK;
}

// The call's status is dropped, and a null interface makes this do nothing.
void CallWith(FPInterface* fpi, FunctionID fid, FPParams& p) {
  if (fpi) fpi->Invoke(fid, &p);
}

}  // namespace

FPInterface* GetInterface(Animatable* anim, Interface_ID id) { return anim ? anim->GetInterface(id) : nullptr; }
bool Has(Animatable* anim, Interface_ID id) { return GetInterface(anim, id) != nullptr; }

// ok is written on both outcomes, so a caller can tell a real 0 from a failure; a float answer,
// for example, gives 0 with ok false.
int CallInt(FPInterface* fpi, FunctionID fid, bool* ok) {
  FPValue r;
  bool good = Call(fpi, fid, r) && IsIntLike(r.type);
  if (ok) *ok = good;
  return good ? r.i : 0;
}

float CallFloat(FPInterface* fpi, FunctionID fid, bool* ok) {
  FPValue r;
  bool good = Call(fpi, fid, r) && !FPIsTab(r.type) && FPBaseType(r.type) == TYPE_FLOAT;
  if (ok) *ok = good;
  return good ? r.f : 0.0f;
}

// Both TSTR and STRING results are read through GetText into the returned WStr.
WStr CallText(FPInterface* fpi, FunctionID fid, bool* ok) {
  FPValue r;
  bool good =
      Call(fpi, fid, r) && !FPIsTab(r.type) && (FPBaseType(r.type) == TYPE_TSTR || FPBaseType(r.type) == TYPE_STRING);
  if (ok) *ok = good;
  return good ? r.GetText() : WStr();
}

INode* CallNode(FPInterface* fpi, FunctionID fid) {
  FPValue r;
  if (!Call(fpi, fid, r) || FPIsTab(r.type) || FPBaseType(r.type) != TYPE_INODE) return nullptr;
  return r.n;
}

// Material and texture map results also come back through r.r as reference targets; a node comes
// back through r.n.
ReferenceTarget* CallTarget(FPInterface* fpi, FunctionID fid) {
  FPValue r;
  if (!Call(fpi, fid, r) || FPIsTab(r.type)) return nullptr;
  const int base = FPBaseType(r.type);
  if (base == TYPE_REFTARG || base == TYPE_MTL || base == TYPE_TEXMAP) return r.r;
  if (base == TYPE_INODE) return r.n;
  return nullptr;
}

// Any failure or a null tab pointer gives an empty table; otherwise the nodes are copied out.
INodeTab CallNodeTab(FPInterface* fpi, FunctionID fid) {
  FPValue r;
  INodeTab nodes;
  if (Call(fpi, fid, r) && FPIsTab(r.type) && FPBaseType(r.type) == TYPE_INODE && r.n_tab) nodes = *r.n_tab;
  return nodes;
}

// Only the by-value colour type is accepted; out is left untouched on failure.
bool CallColour(FPInterface* fpi, FunctionID fid, Color& out) {
  FPValue r;
  if (!Call(fpi, fid, r) || r.type != TYPE_COLOR_BV || !r.clr) return false;
  out = *r.clr;
  return true;
}

bool CallMatrix(FPInterface* fpi, FunctionID fid, Matrix3& out) {
  FPValue r;
  if (!Call(fpi, fid, r) || r.type != TYPE_MATRIX3_BV || !r.m) return false;
  out = *r.m;
  return true;
}

// Passes time 0 and no parameters, and ignores the result.
void CallAtTimeZero(FPInterface* fpi, FunctionID fid) {
  if (fpi) fpi->Invoke(fid, 0, nullptr);
}

void SetIndex(FPInterface* fpi, FunctionID fid, int value) {
  FPParams p(1, TYPE_INDEX, value);
  CallWith(fpi, fid, p);
}

void SetInt(FPInterface* fpi, FunctionID fid, int value) {
  FPParams p(1, TYPE_INT, value);
  CallWith(fpi, fid, p);
}

void SetBool(FPInterface* fpi, FunctionID fid, bool value) {
  // The bool travels as 1 or 0 under TYPE_BOOL.
  FPParams p(1, TYPE_BOOL, value ? 1 : 0);
  CallWith(fpi, fid, p);
}

void SetFloat(FPInterface* fpi, FunctionID fid, float value) {
  FPParams p(1, TYPE_FLOAT, static_cast<double>(value));
  CallWith(fpi, fid, p);
}

void SetText(FPInterface* fpi, FunctionID fid, const WStr& text) {
  // Only the text's character pointer is passed, so text has to outlive the call, which it does
  // here.
  FPParams p(1, TYPE_TSTR, text.data());
  CallWith(fpi, fid, p);
}

void SetColour(FPInterface* fpi, FunctionID fid, const Color& c) {
  // Colour and matrix go by address under the by-value types, the same types CallColour and
  // CallMatrix read back.
  FPParams p(1, TYPE_COLOR_BV, &c);
  CallWith(fpi, fid, p);
}

void SetMatrix(FPInterface* fpi, FunctionID fid, const Matrix3& m) {
  FPParams p(1, TYPE_MATRIX3_BV, &m);
  CallWith(fpi, fid, p);
}

}  // namespace cat
