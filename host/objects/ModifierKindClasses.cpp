// Registers the editable object and the modifiers of this folder that the
// host's class list holds from the start, when the host library loads.
#include "BevelProfileModifier.h"
#include "BlockModifiers.h"
#include "ClothModifier.h"
#include "EditablePoly.h"
#include "MorpherModifier.h"
#include "SkinModifier.h"
#include "VertexEditModifier.h"

namespace {
const bool g_registered = [] {
  host::RegisterVertexEditModifierClasses();
  host::RegisterEditablePolyClass();
  host::RegisterClothModifierClasses();
  host::RegisterBlockModifierClasses();
  host::RegisterSkinClasses();
  host::RegisterMorpherClass();
  host::RegisterBevelProfileClasses();
  return true;
}();
}  // namespace
