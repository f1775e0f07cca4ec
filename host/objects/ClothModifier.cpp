/*
 * Clones and registers the two cloth modifier classes. Both are the one ClothModifier type, told
 * apart only by the class id it is built with.
 */
#include "ClothModifier.h"

#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

RefTargetHandle ClothModifier::Clone(RemapDir& remap) {
  // The clone is built with its source's class id, so it keeps the same class.
  auto* m = new ClothModifier(cid_);
  remap.AddEntry(this, m);
  CopyModifierState(m);
  BaseClone(this, m, remap);
  return m;
}

namespace host {

void RegisterClothModifierClasses() {
  static StdClassDesc cloth(OSM_CLASS_ID, CLOTH_MOD_CLASS_ID, L"Cloth", L"Modifiers",
                            [](BOOL) -> void* { return new ClothModifier(CLOTH_MOD_CLASS_ID); });
  static StdClassDesc garment(OSM_CLASS_ID, GARMENT_MOD_CLASS_ID, L"Garment Maker", L"Modifiers",
                              [](BOOL) -> void* { return new ClothModifier(GARMENT_MOD_CLASS_ID); });
  RegisterHostClass(&cloth);
  RegisterHostClass(&garment);
}

}  // namespace host
