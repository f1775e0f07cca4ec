// Named selection sets: named, ordered node lists of the scene, reached
// through the core interface NAMEDSELSETMANAGER_INTERFACE. A set holds its
// nodes as plain links; a node deleted from the scene leaves every set.
// Each edit broadcasts NOTIFY_NAMED_SEL_SET_CREATED, _DELETED or _CHANGED
// with a NamedSelSetChange (NotifyCodes.h). Set names are unique (exact
// comparison). Edits are not undoable.
#pragma once

#include <vector>

#include "FunctionPublishing.h"
#include "INodeTab.h"

constexpr Interface_ID NAMEDSELSETMANAGER_INTERFACE(0x42a42b3, 0x1cf1cc5);

class HOST_API INamedSelectionSetManager : public FPStaticInterface {
 public:
  // The host's manager (also GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE)).
  static INamedSelectionSetManager* GetInstance();

  int GetNumNamedSelSets();
  // "" outside the sets.
  MSTR GetNamedSelSetName(int setNum);
  // The index of the set of that name, or -1.
  int GetNamedSelSetIndex(const MSTR& name);
  int GetNamedSelSetItemCount(int setNum);
  INode* GetNamedSelSetItem(int setNum, int item);  // null outside
  // Fills nodes (emptied first); FALSE for an unknown set.
  BOOL GetNamedSelSetList(INodeTab& nodes, int setNum);

  // A new set with the nodes (null entries and repeats left out); FALSE
  // when the name is empty or taken.
  BOOL AddNewNamedSelSet(INodeTab& nodes, const MSTR& name);
  BOOL RemoveNamedSelSet(int setNum);
  BOOL RemoveNamedSelSet(const MSTR& name);
  // Replaces the set's nodes (null entries and repeats left out).
  BOOL ReplaceNamedSelSet(INodeTab& nodes, int setNum);
  // FALSE when the name is empty or another set has it.
  BOOL SetNamedSelSetName(int setNum, const MSTR& name);

  // Host internals: every set dropped, no broadcast (scene reset);
  // a node leaves every set, no broadcast (node deletion).
  void ClearAll();
  void ForgetNode(INode* node);
  // A set brought by a scene file, no broadcast; FALSE when the name is
  // empty or taken.
  BOOL AddNamedSelSetRaw(INodeTab& nodes, const MSTR& name);

  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

 private:
  INamedSelectionSetManager();
  struct Set {
    MSTR name;
    std::vector<INode*> nodes;
  };
  static std::vector<INode*> Clean(INodeTab& nodes);
  std::vector<Set> sets_;
};
