#include "refanim_kinds/RefAnimForest.h"

#include "core/StringLoader.h"

namespace {

constexpr int kTypeNameString = 160;
// The part id with which the object tells that what it scatters changed.
constexpr PartID kScatterPart = 2;

}  // namespace

RefTargetHandle RefAnimForest::Clone(RemapDir& remap) {
  auto* copy = new RefAnimForest;
  BaseClone(this, copy, remap);
  return copy;
}

BOOL RefAnimForest::IsIgnoredChange(PartID partID) {
  if (partID != kScatterPart) return TRUE;
  return RefAnim::IsIgnoredChange(partID);
}

WStr RefAnimForest::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimForest");
}

void* CreateRefAnimForestObject(BOOL) { return static_cast<Animatable*>(new RefAnimForest); }
