// The plug-in's global script interface "Vantorel": adding, listing,
// reloading, resetting, removing, duplicating and merging references,
// opening the manager window, and the plug-in's settings. It is a core
// interface: one static object, registered while the plug-in is loaded.
//
// "index" and "array of indices" arguments number the helper nodes of the
// scene in depth-first order from the root (1-based in scripts, 0-based
// here).
#pragma once

#include "FunctionPublishing.h"
#include "INodeTab.h"

class VantorelHelper;

constexpr Interface_ID VANTOREL_INTERFACE_ID(0x9663dfa5, 0x4f273881);

namespace VantorelFn {
enum : FunctionID {
  AddVantorel = 0,
  AddVantorelDialog = 1,
  NumVantorel = 2,
  GetVantorel = 3,
  GetAllVantorel = 4,
  RemoveAllVantorel = 5,
  ReloadVantorel = 6,
  RemoveVantorel = 7,
  ResetVantorel = 8,
  DuplicateVantorel = 9,
  MergeVantorel = 10,
  OpenManager = 11,
  CloseManager = 12,
  IsManagerOpen = 13,
  About = 14,
  PrintTimes = 17,
  Action = 18,
  MergeForNetworkRender = 19,
  SetMergeForNetworkRender = 20,
  SaveRefsAsMerged = 21,
  SetSaveRefsAsMerged = 22,
  GetShowDuplicatedNamesWarning = 23,
  SetShowDuplicatedNamesWarning = 24,
  GetSaveVantorelAsMerged = 25,
  SetSaveVantorelAsMerged = 26,
  AdvancedReset = 27,
};
}  // namespace VantorelFn

class VantorelInterface : public FPStaticInterface {
 public:
  VantorelInterface();
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

// The one instance (registered as a core interface).
VantorelInterface* GetVantorelInterface();

// A new helper node named after the file, frozen, on the current layer,
// with its parameters set; loaded when load is set.
INode* AddVantorel(const WStr& fileName, const WStr& proxyFileName, BOOL load, BOOL active, BOOL proxyViewport,
                   BOOL proxyRender);
void AddVantorelDialog();
// The scene's helper nodes in depth-first order from the root.
INodeTab GetAllReferenceHelperNodes();
void ReloadVantorel(const Tab<int>& indices);
void ResetVantorel(const Tab<int>& indices);
void RemoveVantorel(const Tab<int>& indices);
void RemoveAllVantorel();
// Merges each listed helper for good; a repeated index or a node already
// gone is passed over.
void MergeVantorel(const Tab<int>& indices);
// TRUE only when the manager script answered with TRUE.
BOOL IsManagerOpen();
// The helper that is the node's object, or null.
VantorelHelper* GetHelperOfNode(INode* node);
