/*
 * Clones an operator as a new PFActionObject that BaseClone fills from this one.
 */
#include "PFAction.h"

RefTargetHandle PFActionObject::Clone(RemapDir& remap) {
  auto* copy = new PFActionObject;
  BaseClone(this, copy, remap);
  return copy;
}
