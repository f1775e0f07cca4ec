// Each description is a function-local static so that it is built exactly
// when BuildInterfaceDescriptors first runs (after the class descriptors
// exist) and destroyed in reverse order, before them.
#include "core/InterfaceDescriptors.h"

#include "core/ClassDescriptors.h"

// After the interface's id, name, a zero and the bound class descriptor, each function gives its
// id, script name, a zero, result type, zero flags and argument count. Each argument then gives
// its name, a zero and its type, and p_end closes the list.
FPInterfaceDesc* GetRefAnimInterfaceDesc() {
  static FPInterfaceDesc desc(REFANIM_INTERFACE_ID, L"RefAnim", 0, GetRefAnimDesc(), 0,
      RefAnimFn::GetPathSize, L"GetPathSize", 0, TYPE_INT, 0, 0,
      RefAnimFn::SetPathSize, L"SetPathSize", 0, TYPE_VOID, 0, 1,
        L"Size", 0, TYPE_INT,
      RefAnimFn::GetPathItem, L"GetPathItem", 0, TYPE_STRING, 0, 1,
        L"Index", 0, TYPE_INDEX,
      RefAnimFn::SetPathItem, L"SetPathItem", 0, TYPE_VOID, 0, 2,
        L"Index", 0, TYPE_INDEX,
        L"PathItem", 0, TYPE_STRING,
      RefAnimFn::GetPathByNumberItem, L"GetPathByNumberItem", 0, TYPE_INT, 0, 1,
        L"Index", 0, TYPE_INDEX,
      RefAnimFn::SetPathByNumberItem, L"SetPathByNumberItem", 0, TYPE_VOID, 0, 2,
        L"Index", 0, TYPE_INDEX,
        L"PathItem", 0, TYPE_INT,
      p_end);
  // Every call answers the one static object, built on the first call.
  return &desc;
}

// The same two functions as RefNode's first two, but the index here is declared TYPE_INT, not
// TYPE_INDEX.
FPInterfaceDesc* GetRefBaseInterfaceDesc() {
  static FPInterfaceDesc desc(REFBASE_INTERFACE_ID, L"RefBase", 0, GetRefBaseDesc(), 0,
      RefBaseFn::NumRefAnims, L"NumRefAnims", 0, TYPE_INT, 0, 0,
      RefBaseFn::GetRefAnim, L"GetRefAnim", 0, TYPE_REFTARG, 0, 1,
        L"index", 0, TYPE_INT,
      p_end);
  return &desc;
}

// GetName takes no argument and answers a string; SetName takes one string and answers nothing.
FPInterfaceDesc* GetRefNodeInterfaceDesc() {
  static FPInterfaceDesc desc(REFNODE_INTERFACE_ID, L"RefNode", 0, GetRefNodeDesc(), 0,
      RefNodeFn::NumRefAnims, L"NumRefAnims", 0, TYPE_INT, 0, 0,
      RefNodeFn::GetRefAnim, L"GetRefAnim", 0, TYPE_REFTARG, 0, 1,
        L"Index", 0, TYPE_INDEX,
      RefNodeFn::GetName, L"GetName", 0, TYPE_STRING, 0, 0,
      RefNodeFn::SetName, L"SetName", 0, TYPE_VOID, 0, 1,
        L"Name", 0, TYPE_STRING,
      p_end);
  return &desc;
}

// One function with one int argument and no result.
FPInterfaceDesc* GetRefHolderInterfaceDesc() {
  static FPInterfaceDesc desc(REFHOLDER_INTERFACE_ID, L"RefHolder", 0, GetRefHolderDesc(), 0,
      RefHolderFn::SetNumRefs, L"SetNumRefs", 0, TYPE_VOID, 0, 1,
        L"NumRefs", 0, TYPE_INT,
      p_end);
  return &desc;
}

// Declared in table order; the ids do not follow it.
FPInterfaceDesc* GetVantorelHelperInterfaceDesc() {
  // Two functions carry keyword defaults, so scripts may leave those arguments out: PrintData's
  // mode defaults to 0 and Action's ref to a null target. SaveAs is the only function taking a
  // file name.
  static FPInterfaceDesc desc(VANTORELHELPER_INTERFACE_ID, L"VantorelHelper", 0, GetVantorelHelperDesc(), 0,
      VantorelHelperFn::Reload, L"Reload", 0, TYPE_INT, 0, 0,
      VantorelHelperFn::Unload, L"Unload", 0, TYPE_INT, 0, 0,
      VantorelHelperFn::Merge, L"Merge", 0, TYPE_INT, 0, 0,
      VantorelHelperFn::Dismiss, L"Dismiss", 0, TYPE_INT, 0, 0,
      VantorelHelperFn::Reset, L"Reset", 0, TYPE_INT, 0, 0,
      VantorelHelperFn::Overwrite, L"Overwrite", 0, TYPE_INT, 0, 0,
      VantorelHelperFn::SaveAs, L"SaveAs", 0, TYPE_INT, 0, 1,
        L"fileName", 0, TYPE_STRING,
      VantorelHelperFn::PrintData, L"PrintData", 0, TYPE_VOID, 0, 1,
        L"mode", 0, TYPE_INDEX, f_keyArgDefault, 0,
      VantorelHelperFn::Action, L"Action", 0, TYPE_INT, 0, 2,
        L"index", 0, TYPE_INT,
        L"ref", 0, TYPE_REFTARG, f_keyArgDefault, static_cast<ReferenceTarget*>(nullptr),
      VantorelHelperFn::NumRefNodes, L"NumRefNodes", 0, TYPE_INT, 0, 0,
      VantorelHelperFn::GetRefNode, L"GetRefNode", 0, TYPE_REFTARG, 0, 1,
        L"index", 0, TYPE_INDEX,
      VantorelHelperFn::NumRefMaterials, L"NumRefMaterials", 0, TYPE_INT, 0, 0,
      VantorelHelperFn::GetRefMaterial, L"GetRefMaterial", 0, TYPE_REFTARG, 0, 1,
        L"index", 0, TYPE_INDEX,
      VantorelHelperFn::GetNodes, L"GetNodes", 0, TYPE_INODE_TAB, 0, 0,
      VantorelHelperFn::ShowDupNames, L"ShowDupNames", 0, TYPE_VOID, 0, 0,
      p_end);
  return &desc;
}

// Calls each getter once so that all five statics are built now, in this order; later calls answer
// the same objects.
void BuildInterfaceDescriptors() {
  GetRefAnimInterfaceDesc();
  GetRefBaseInterfaceDesc();
  GetRefNodeInterfaceDesc();
  GetRefHolderInterfaceDesc();
  GetVantorelHelperInterfaceDesc();
}
