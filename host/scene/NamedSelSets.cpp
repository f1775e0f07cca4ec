/*
 * Holds named selection sets as a vector of name and node-list pairs in a process-wide singleton
 * that is also published as a core function-publishing interface. Public edits check the index and
 * the name's uniqueness, strip nulls and repeats from the given nodes, then broadcast a
 * NamedSelSetChange. ClearAll, ForgetNode and AddNamedSelSetRaw change the same vector without
 * broadcasting. A set's index is its position, so removing a set moves every later set down by
 * one.
 */
#include "NamedSelSets.h"

#include <algorithm>

#include "INode.h"
#include "NotifyCodes.h"

namespace {

// These IDs must match the entries in the constructor's descriptor and the cases of _dispatch_fn.
enum NssFunction : FunctionID {
  kGetNumSets = 0,
  kGetSetName,
  kGetSetItemCount,
  kGetSetItem,
  kAddNewSet,
  kRemoveSet,
};

// Receivers get the set's index and both names; creation, deletion and node replacement pass the
// same name twice.
void Announce(int code, int index, const MSTR& name, const MSTR& oldName) {
  NamedSelSetChange change{index, name.data(), oldName.data()};
  BroadcastNotification(code, &change);
}

}  // namespace

// Created on first call and never deleted.
INamedSelectionSetManager* INamedSelectionSetManager::GetInstance() {
  static INamedSelectionSetManager* instance = new INamedSelectionSetManager();  // registered for the process
  return instance;
}

INamedSelectionSetManager::INamedSelectionSetManager() {
  // Each entry gives its ID, script name, return type, parameter count and parameters;
  // _dispatch_fn reads the parameters by position in this order.
  LoadDescriptor(NAMEDSELSETMANAGER_INTERFACE, L"NamedSelectionSetManager", 0, nullptr, FP_CORE,
                 kGetNumSets, L"GetNumNamedSelSets", 0, TYPE_INT, 0, 0,
                 kGetSetName, L"GetNamedSelSetName", 0, TYPE_TSTR_BV, 0, 1,
                   L"setNum", 0, TYPE_INDEX,
                 kGetSetItemCount, L"GetNamedSelSetItemCount", 0, TYPE_INT, 0, 1,
                   L"setNum", 0, TYPE_INDEX,
                 kGetSetItem, L"GetNamedSelSetItem", 0, TYPE_INODE, 0, 2,
                   L"setNum", 0, TYPE_INDEX,
                   L"itemNum", 0, TYPE_INDEX,
                 kAddNewSet, L"AddNewNamedSelSet", 0, TYPE_bool, 0, 2,
                   L"nodes", 0, TYPE_INODE_TAB_BV,
                   L"name", 0, TYPE_STRING,
                 kRemoveSet, L"RemoveNamedSelSet", 0, TYPE_bool, 0, 1,
                   L"setNum", 0, TYPE_INDEX,
                 p_end);
}

int INamedSelectionSetManager::GetNumNamedSelSets() { return static_cast<int>(sets_.size()); }

MSTR INamedSelectionSetManager::GetNamedSelSetName(int setNum) {
  // An index outside the sets gives an empty MSTR.
  return setNum >= 0 && setNum < GetNumNamedSelSets() ? sets_[static_cast<size_t>(setNum)].name : MSTR();
}

// Exact comparison; since names are kept unique, at most one set matches.
int INamedSelectionSetManager::GetNamedSelSetIndex(const MSTR& name) {
  for (size_t i = 0; i < sets_.size(); ++i)
    if (sets_[i].name == name) return static_cast<int>(i);
  return -1;
}

int INamedSelectionSetManager::GetNamedSelSetItemCount(int setNum) {
  return setNum >= 0 && setNum < GetNumNamedSelSets()
             ? static_cast<int>(sets_[static_cast<size_t>(setNum)].nodes.size())
             : 0;
}

INode* INamedSelectionSetManager::GetNamedSelSetItem(int setNum, int item) {
  // An invalid setNum has an item count of 0, so this check also keeps sets_ from being indexed
  // for an unknown set.
  if (item < 0 || item >= GetNamedSelSetItemCount(setNum)) return nullptr;
  return sets_[static_cast<size_t>(setNum)].nodes[static_cast<size_t>(item)];
}

// nodes is emptied even when the set is unknown.
BOOL INamedSelectionSetManager::GetNamedSelSetList(INodeTab& nodes, int setNum) {
  nodes.ZeroCount();
  if (setNum < 0 || setNum >= GetNumNamedSelSets()) return FALSE;
  for (INode* n : sets_[static_cast<size_t>(setNum)].nodes) nodes.Append(n);
  return TRUE;
}

// Keeps the first occurrence of each non-null node in the given order, for example [A, null, B, A]
// becomes [A, B]; each check scans the result, so the cost is quadratic in the input size.
std::vector<INode*> INamedSelectionSetManager::Clean(INodeTab& nodes) {
  std::vector<INode*> out;
  for (INode* n : nodes)
    if (n && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  return out;
}

// The announced index is the new last one, as new sets are always appended.
BOOL INamedSelectionSetManager::AddNewNamedSelSet(INodeTab& nodes, const MSTR& name) {
  if (name.isNull() || GetNamedSelSetIndex(name) >= 0) return FALSE;
  sets_.push_back(Set{name, Clean(nodes)});
  Announce(NOTIFY_NAMED_SEL_SET_CREATED, GetNumNamedSelSets() - 1, name, name);
  return TRUE;
}

BOOL INamedSelectionSetManager::RemoveNamedSelSet(int setNum) {
  if (setNum < 0 || setNum >= GetNumNamedSelSets()) return FALSE;
  // The name is copied before the erase destroys the element, so the broadcast can still carry it.
  MSTR name = sets_[static_cast<size_t>(setNum)].name;
  sets_.erase(sets_.begin() + setNum);
  Announce(NOTIFY_NAMED_SEL_SET_DELETED, setNum, name, name);
  return TRUE;
}

BOOL INamedSelectionSetManager::RemoveNamedSelSet(const MSTR& name) {
  // An unknown name gives -1, which the index check turns into FALSE.
  return RemoveNamedSelSet(GetNamedSelSetIndex(name));
}

BOOL INamedSelectionSetManager::ReplaceNamedSelSet(INodeTab& nodes, int setNum) {
  if (setNum < 0 || setNum >= GetNumNamedSelSets()) return FALSE;
  Set& s = sets_[static_cast<size_t>(setNum)];
  s.nodes = Clean(nodes);
  MSTR name = s.name;
  Announce(NOTIFY_NAMED_SEL_SET_CHANGED, setNum, name, name);
  return TRUE;
}

// Renaming a set to its own name passes the uniqueness check and still broadcasts.
BOOL INamedSelectionSetManager::SetNamedSelSetName(int setNum, const MSTR& name) {
  if (setNum < 0 || setNum >= GetNumNamedSelSets() || name.isNull()) return FALSE;
  int other = GetNamedSelSetIndex(name);
  if (other >= 0 && other != setNum) return FALSE;
  // The old name is kept so that the change carries both the new name and the old one.
  MSTR old = sets_[static_cast<size_t>(setNum)].name;
  sets_[static_cast<size_t>(setNum)].name = name;
  Announce(NOTIFY_NAMED_SEL_SET_CHANGED, setNum, name, old);
  return TRUE;
}

void INamedSelectionSetManager::ClearAll() { sets_.clear(); }

BOOL INamedSelectionSetManager::AddNamedSelSetRaw(INodeTab& nodes, const MSTR& name) {
  if (name.isNull() || GetNamedSelSetIndex(name) >= 0) return FALSE;
  sets_.push_back(Set{name, Clean(nodes)});
  return TRUE;
}

void INamedSelectionSetManager::ForgetNode(INode* node) {
  // Every occurrence of node leaves each set; a set that becomes empty stays.
  for (Set& s : sets_) s.nodes.erase(std::remove(s.nodes.begin(), s.nodes.end(), node), s.nodes.end());
}

// intArg reads a parameter's integer field by position; bool results go out as the ints 1 and 0.
FPStatus INamedSelectionSetManager::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  auto intArg = [p](int i) { return p->params[i].i; };
  switch (fid) {
    case kGetNumSets:
      result.LoadInt(TYPE_INT, GetNumNamedSelSets());
      return FPS_OK;
    case kGetSetName:
      result.LoadString(TYPE_TSTR_BV, GetNamedSelSetName(intArg(0)));
      return FPS_OK;
    case kGetSetItemCount:
      result.LoadInt(TYPE_INT, GetNamedSelSetItemCount(intArg(0)));
      return FPS_OK;
    case kGetSetItem:
      result.LoadNode(GetNamedSelSetItem(intArg(0), intArg(1)));
      return FPS_OK;
    case kAddNewSet: {
      INodeTab nodes;
      // A null node table adds a set with no nodes.
      if (Tab<INode*>* tab = p->params[0].n_tab)
        for (INode* n : *tab) nodes.Append(n);
      result.LoadInt(TYPE_bool, AddNewNamedSelSet(nodes, p->params[1].GetText()) ? 1 : 0);
      return FPS_OK;
    }
    case kRemoveSet:
      result.LoadInt(TYPE_bool, RemoveNamedSelSet(intArg(0)) ? 1 : 0);
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}
