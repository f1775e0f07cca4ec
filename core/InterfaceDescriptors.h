// The static function-publishing descriptions of the plug-in's mixin
// interfaces: their ids, names, function ids, result and argument types,
// argument names and keyword defaults. Each is bound to its class's one
// descriptor; the class's interface answers a call by dispatching on the
// function ids below and answers FPS_NO_SUCH_FUNCTION (-1) for any other.
#pragma once

#include "FunctionPublishing.h"

constexpr Interface_ID REFANIM_INTERFACE_ID(0x9663dfa6, 0x4f273894);
constexpr Interface_ID REFBASE_INTERFACE_ID(0x9663dfa6, 0x4f273883);
constexpr Interface_ID REFNODE_INTERFACE_ID(0x9663dfa6, 0x4f273884);
// The same numbers as RefHolder's class id.
constexpr Interface_ID REFHOLDER_INTERFACE_ID(0x8663dfa5, 0x3f273890);
constexpr Interface_ID VANTORELHELPER_INTERFACE_ID(0x9663dfa5, 0x4f273879);

namespace RefAnimFn {
enum : FunctionID {
  GetPathSize = 0,
  SetPathSize = 1,
  GetPathItem = 2,
  SetPathItem = 3,
  GetPathByNumberItem = 4,
  SetPathByNumberItem = 5,
};
}  // namespace RefAnimFn

namespace RefBaseFn {
enum : FunctionID {
  NumRefAnims = 0,
  GetRefAnim = 1,  // a plain int "index", passed on unchanged
};
}  // namespace RefBaseFn

namespace RefNodeFn {
enum : FunctionID {
  NumRefAnims = 0,
  GetRefAnim = 1,  // an index "Index", 1-based in scripts
  GetName = 2,
  SetName = 3,
};
}  // namespace RefNodeFn

namespace RefHolderFn {
enum : FunctionID {
  SetNumRefs = 0,
};
}  // namespace RefHolderFn

namespace VantorelHelperFn {
enum : FunctionID {
  Reload = 0,
  Unload = 1,
  Merge = 2,
  Dismiss = 3,
  Reset = 4,
  PrintData = 5,
  Action = 6,
  NumRefNodes = 7,
  GetRefNode = 8,
  NumRefMaterials = 9,
  GetRefMaterial = 10,
  GetNodes = 11,
  ShowDupNames = 12,
  Overwrite = 13,
  SaveAs = 14,
};
}  // namespace VantorelHelperFn

// The one description object of each interface. All five are built when the
// module loads, right after the class descriptors they are bound to, and
// destroyed before them.
FPInterfaceDesc* GetRefAnimInterfaceDesc();
FPInterfaceDesc* GetRefBaseInterfaceDesc();
FPInterfaceDesc* GetRefNodeInterfaceDesc();
FPInterfaceDesc* GetRefHolderInterfaceDesc();
FPInterfaceDesc* GetVantorelHelperInterfaceDesc();

// Builds all five; the class descriptors' source calls it once at load.
void BuildInterfaceDescriptors();
