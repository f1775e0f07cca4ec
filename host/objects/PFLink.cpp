/*
 * Clones a link as a new PFLinkObject that BaseClone fills from this one.
 */
#include "PFLink.h"

RefTargetHandle PFLinkObject::Clone(RemapDir& remap) {
  auto* copy = new PFLinkObject;
  BaseClone(this, copy, remap);
  return copy;
}
