/*
 * Copies the record through BaseClone, re-binds it on reload to whatever stands at its path, and
 * names its type from the string table.
 */
#include "refanim/RefAnimLocDep.h"

#include "core/StringLoader.h"

namespace {
constexpr int kTypeNameString = 29;
}  // namespace

RefTargetHandle RefAnimLocDep::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLocDep;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnimLocDep::Override(Animatable* root) {
  if (!GetAnim()) return;
  Animatable* found = nullptr;
  Tab<int> numbers;
  // A path that no longer resolves, or resolves to something that is not a reference target,
  // leaves the record bound as before.
  if (!GetAnimByPath(root, &found, nullptr, nullptr, nullptr, &numbers) || !found) return;
  auto* target = dynamic_cast<ReferenceTarget*>(found);
  if (!target) return;
  SetAnim(target);
  SetPathByNumber(numbers, FALSE);
}

WStr RefAnimLocDep::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  // When the string table gives nothing, the class name stands in.
  return text ? WStr(text) : WStr(L"RefAnimLocDep");
}

void* CreateRefAnimLocDepObject(BOOL) { return static_cast<Animatable*>(new RefAnimLocDep); }
