#include "engine/SlateEditorState.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "CreateInstance.h"
#include "DependentIterator.h"
#include "Interface.h"
#include "ParamBlock2.h"
#include "ReferenceContainer.h"
#include "SuperClassIds.h"
#include "core/ClassTests.h"
#include "core/NodeCollections.h"
#include "core/NodePipeline.h"
#include "core/PlaceholderMakers.h"
#include "core/RefHolder.h"
#include "core/WindowUtils.h"
#include "engine/HelperWatch.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "refanim/SubAnimPaths.h"

namespace {

constexpr const MCHAR* kHolderNodeName = L"VTSMEHolder";
// Positions beyond this distance are taken as lost and tidied.
constexpr float kFarPosition = 1e6f;
constexpr float kTidyStep = 100.0f;

struct SMEDep {
  ReferenceMaker* dependent = nullptr;
  int refIndex = 0;
  int swapped = 0;
};

struct SMENodeInfo {
  int viewIndex = 0;
  // The view by identity: a user's code may delete views while the
  // operation runs, and the later views then move up a place.
  AnimHandle viewHandle = 0;
  Point2 position;
  // The user had the node selected: the node put back is selected again.
  bool selected = false;
  ReferenceTarget* target = nullptr;
  ReferenceTarget* substitute = nullptr;
  std::vector<SMEDep> dependents;
};

// Where a restored node goes. The node is found again by its view and item
// when it is moved: the host calls in between (rewiring, messages) can
// run a user's code, which may remove nodes or views.
struct SMENodePos {
  AnimHandle viewHandle;
  int viewIndex;
  ReferenceTarget* target;
  float x;
  float y;
  bool selected;
};

struct SlateState {
  std::vector<std::unique_ptr<SMENodeInfo>> records;
  // The holder node by handle: a node the user deleted meanwhile is then
  // simply not found.
  ULONG holderHandle = 0;
};

// A node taken out of its view for a save; its item is slot itemSlot of
// the save holder.
struct SavedSlateNode {
  AnimHandle viewHandle = 0;
  int viewIndex = 0;
  Point2 position;
  bool selected = false;
  int itemSlot = 0;
};

struct SlateSaveState {
  std::vector<SavedSlateNode> nodes;
  // A host reference container outside the scene, so the save does not
  // write it, kept by handle.
  AnimHandle holderHandle = 0;
};

SlateSaveState& SaveState() {
  static SlateSaveState state;
  return state;
}

SlateState& S() {
  static SlateState state;
  return state;
}

INode* HolderNode() {
  const ULONG handle = S().holderHandle;
  return handle ? GetCOREInterface()->GetINodeByHandle(handle) : nullptr;
}

FPStatus Call(FPInterface* fpi, FunctionID fid, FPValue& result, FPParams* params = nullptr) {
  return fpi ? fpi->Invoke(fid, result, params) : FPS_FAIL;
}

int IntResult(FPInterface* fpi, FunctionID fid, FPParams* params = nullptr) {
  FPValue result;
  if (Call(fpi, fid, result, params) != FPS_OK || result.type != TYPE_INT) return 0;
  return result.i;
}

FPInterface* InterfaceResult(FPInterface* fpi, FunctionID fid, FPParams* params) {
  FPValue result;
  if (Call(fpi, fid, result, params) != FPS_OK || result.type != TYPE_INTERFACE) return nullptr;
  return result.fpi;
}

void CallVoid(FPInterface* fpi, FunctionID fid, FPParams* params = nullptr) {
  FPValue ignored;
  Call(fpi, fid, ignored, params);
}

// The handle of the animatable a view interface belongs to, 0 when it
// belongs to none.
AnimHandle ViewHandle(FPInterface* view) {
  auto* anim = dynamic_cast<Animatable*>(view);
  return anim ? Animatable::GetHandleByAnim(anim) : 0;
}

// The editor's view with that handle now, or null when the view went. The
// views are searched rather than the handle resolved, so that only a view
// the editor still shows counts.
FPInterface* ViewByHandle(FPInterface* editor, AnimHandle handle) {
  if (!handle) return nullptr;
  const int viewCount = GetSlateViewCount(editor);
  for (int i = 0; i < viewCount; ++i)
    if (FPInterface* view = GetSlateView(editor, i); view && ViewHandle(view) == handle) return view;
  return nullptr;
}

// A record's view: by identity when the view has a handle, by place
// otherwise.
FPInterface* RecordedView(FPInterface* editor, AnimHandle handle, int index) {
  return handle ? ViewByHandle(editor, handle) : GetSlateView(editor, index);
}

// The view's selection is the tool that takes nodes out, so it is cleared
// on the way; the user's selection among the nodes that stay is noted
// first, by place among them, and given back once the others are out.
std::vector<int> SelectionAmongStaying(FPInterface* view, const std::function<bool(ReferenceTarget*)>& leaves) {
  std::vector<int> places;
  const int nodeCount = GetSlateViewNodeCount(view);
  int place = 0;
  for (int j = 0; j < nodeCount; ++j) {
    FPInterface* node = GetSlateViewNode(view, j);
    if (!node) continue;
    ReferenceTarget* target = GetSlateNodeReference(view, 0, node);
    if (target && leaves(target)) continue;
    if (IsSlateNodeSelected(node)) places.push_back(place);
    ++place;
  }
  return places;
}

void SelectAgain(FPInterface* view, const std::vector<int>& places) {
  for (int place : places)
    if (FPInterface* node = GetSlateViewNode(view, place)) SelectSlateNode(node);
}

void NotifyStructureAndChange(ReferenceTarget* target) {
  target->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED, NOTIFY_ALL, TRUE);
  target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
}

BOOL IsUsedInSceneFrom(ReferenceTarget* target, std::unordered_set<ReferenceTarget*>& seen) {
  if (!target || !seen.insert(target).second) return FALSE;
  const SClass_ID sc = target->SuperClassID();
  if (HasInterface1010(target) || sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID) return TRUE;
  if (sc == PARAMETER_BLOCK2_CLASS_ID) {
    auto* owner = dynamic_cast<ReferenceTarget*>(GetPBlockOwner(dynamic_cast<IParamBlock2*>(target)));
    return owner ? IsUsedInSceneFrom(owner, seen) : FALSE;
  }
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) {
    auto* dependent = dynamic_cast<ReferenceTarget*>(maker);
    if (dependent && maker->IsRefTarget() && IsUsedInSceneFrom(dependent, seen)) return TRUE;
  }
  return FALSE;
}

// The dependents of the record's target that the scene uses, and which of
// their slots point at it; controller-like items get a substitute for the
// dependents that are not referenced content themselves.
void CollectDependents(SMENodeInfo& record) {
  ReferenceTarget* target = record.target;
  const BOOL controllerLike = HasInterface1010(target);
  Tab<ReferenceMaker*> makers;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) makers.Append(maker);
  for (ReferenceMaker* maker : makers) {
    auto* dependent = dynamic_cast<ReferenceTarget*>(maker);
    if (!dependent || !maker->IsRefTarget() || !IsUsedInScene(dependent)) continue;
    int swapped = 0;
    if (controllerLike) {
      swapped = HasRefAnims(dependent) ? 0 : 1;
      if (swapped && !record.substitute)
        record.substitute = CreateDefaultController(target->SuperClassID(), target->ClassID());
    }
    for (int k = 0; k < maker->NumRefs(); ++k)
      if (maker->GetReference(k) == target && maker->CanTransferReference(k))
        record.dependents.push_back({maker, k, swapped});
  }
}

// Whether any view shows an item for which shown holds.
bool ShowsAny(FPInterface* editor, const std::function<bool(ReferenceTarget*)>& shown) {
  const int viewCount = GetSlateViewCount(editor);
  for (int i = 0; i < viewCount; ++i) {
    FPInterface* view = GetSlateView(editor, i);
    const int nodeCount = view ? GetSlateViewNodeCount(view) : 0;
    for (int j = 0; j < nodeCount; ++j) {
      FPInterface* node = GetSlateViewNode(view, j);
      ReferenceTarget* target = node ? GetSlateNodeReference(view, i, node) : nullptr;
      if (target && shown(target)) return true;
    }
  }
  return false;
}

void DeleteHolderNode() {
  if (INode* node = HolderNode()) GetCOREInterface()->DeleteNode(node, FALSE);
  S().holderHandle = 0;
}

// A substitute nothing holds any more goes; one something else took up
// stays with it.
void ReleaseSubstitutes() {
  for (auto& record : S().records) {
    ReferenceTarget* substitute = record->substitute;
    record->substitute = nullptr;
    if (substitute && substitute->NumDependents() == 0) substitute->DeleteMe();
  }
  S().records.clear();
}

}  // namespace

// ------------------------------------------------------------ accessors

int GetSlateViewCount(FPInterface* editor) { return IntResult(editor, SlateFn::EditorViewCount); }

FPInterface* GetSlateView(FPInterface* editor, int index) {
  FPParams params(1, TYPE_INDEX, index);
  return InterfaceResult(editor, SlateFn::EditorView, &params);
}

int GetSlateViewNodeCount(FPInterface* view) { return IntResult(view, SlateFn::ViewNodeCount); }

FPInterface* GetSlateViewNode(FPInterface* view, int index) {
  FPParams params(1, TYPE_INDEX, index);
  return InterfaceResult(view, SlateFn::ViewNode, &params);
}

FPInterface* FindSlateViewNodeByRef(FPInterface* view, ReferenceTarget* target) {
  FPParams params(1, TYPE_REFTARG, target);
  return InterfaceResult(view, SlateFn::ViewFindNode, &params);
}

ReferenceTarget* GetSlateNodeReference(FPInterface* /*view*/, int /*viewIndex*/, FPInterface* node) {
  FPValue result;
  if (Call(node, SlateFn::NodeTarget, result) != FPS_OK || result.type != TYPE_REFTARG) return nullptr;
  return result.r;
}

void SelectSlateNode(FPInterface* node) {
  FPParams params(1, TYPE_bool, TRUE);
  CallVoid(node, SlateFn::NodeSelect, &params);
}

void SetSlateNodePosition(FPInterface* node, const Point2& position) {
  Point2 p = position;
  FPParams params(1, TYPE_POINT2_BV, &p);
  CallVoid(node, SlateFn::NodeMove, &params);
}

bool IsSlateNodeSelected(FPInterface* node) {
  FPValue result;
  if (Call(node, SlateFn::NodeIsSelected, result) != FPS_OK) return false;
  if (result.type != TYPE_bool && result.type != TYPE_BOOL) return false;
  return result.i != 0;
}

Point2 GetSlateNodePosition(FPInterface* node) {
  FPValue result;
  if (Call(node, SlateFn::NodePosition, result) != FPS_OK || result.type != TYPE_POINT2_BV || !result.p2)
    return Point2(0, 0);
  return *result.p2;
}

BOOL IsUsedInScene(ReferenceTarget* target) {
  std::unordered_set<ReferenceTarget*> seen;
  return IsUsedInSceneFrom(target, seen);
}

INode* GetSlateHolderNode() { return HolderNode(); }

void ForgetSlateEditorState() {
  S().holderHandle = 0;
  S().records.clear();
  SlateSaveState& saved = SaveState();
  saved.nodes.clear();
  if (auto* holder = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(saved.holderHandle)))
    holder->DeleteMe();
  saved.holderHandle = 0;
}

// ------------------------------------------------------------ record

void RecordSlateEditorState() {
  FPInterface* editor = GetSlateEditorInterface();
  if (!editor) return;
  SlateState& s = S();
  // A record that was never restored: its holder node would stay in the
  // scene for good, keeping old items alive, so it goes now.
  DeleteHolderNode();
  ReleaseSubstitutes();

  const auto referenced = [](ReferenceTarget* target) { return HasRefAnims(target) != FALSE; };
  if (!ShowsAny(editor, referenced)) return;

  // The holder node comes first. Creating it tells the user's callbacks,
  // which may change the views or delete the node again: what is recorded
  // below is what the views show after them, and from there on nothing
  // runs a user's code until the recorded nodes are out of their views.
  auto* holder = new RefHolder(0);
  const AnimHandle holderObject = Animatable::GetHandleByAnim(holder);
  GetCOREInterface()->CreateObjectNode(holder, kHolderNodeName);
  INode* holderNode = Animatable::GetAnimByHandle(holderObject) == holder ? NodeOfObject(holder) : nullptr;
  if (!holderNode) return;
  s.holderHandle = holderNode->GetHandle();

  std::vector<std::vector<int>> keptSelections;
  std::vector<AnimHandle> viewHandles;
  const int viewCount = GetSlateViewCount(editor);
  for (int i = 0; i < viewCount; ++i) {
    FPInterface* view = GetSlateView(editor, i);
    keptSelections.emplace_back();
    viewHandles.push_back(ViewHandle(view));
    if (!view) continue;
    keptSelections.back() = SelectionAmongStaying(view, referenced);
    const int nodeCount = GetSlateViewNodeCount(view);
    std::vector<bool> wasSelected;
    for (int j = 0; j < nodeCount; ++j) {
      FPInterface* node = GetSlateViewNode(view, j);
      wasSelected.push_back(node && IsSlateNodeSelected(node));
    }
    CallVoid(view, SlateFn::ViewClearSelection);
    for (int j = 0; j < nodeCount; ++j) {
      FPInterface* node = GetSlateViewNode(view, j);
      ReferenceTarget* target = node ? GetSlateNodeReference(view, i, node) : nullptr;
      if (!target || !referenced(target)) continue;
      SelectSlateNode(node);
      auto record = std::make_unique<SMENodeInfo>();
      record->viewIndex = i;
      record->viewHandle = viewHandles.back();
      record->target = target;
      record->position = GetSlateNodePosition(node);
      record->selected = wasSelected[static_cast<size_t>(j)];
      CollectDependents(*record);
      s.records.push_back(std::move(record));
    }
  }

  holder->SetNumRefs(static_cast<int>(s.records.size()));
  for (size_t i = 0; i < s.records.size(); ++i) {
    auto* container = static_cast<ReferenceContainer*>(
        static_cast<ReferenceTarget*>(CreateInstance(REF_TARGET_CLASS_ID, REFERENCE_CONTAINER_CLASS_ID)));
    if (!container) continue;
    container->AppendRef(s.records[i]->target);
    for (const SMEDep& dep : s.records[i]->dependents)
      container->AppendRef(dynamic_cast<ReferenceTarget*>(dep.dependent));
    holder->ReplaceReference(static_cast<int>(i), container);
  }

  for (auto& record : s.records) {
    ReferenceTarget* substitute = record->substitute;
    if (!substitute) continue;
    for (const SMEDep& dep : record->dependents)
      if (dep.swapped) dep.dependent->ReplaceReference(dep.refIndex, substitute, FALSE);
    NotifyStructureAndChange(substitute);
  }

  // Every view's selection was cleared above, so what is selected now is
  // what was recorded.
  for (int i = 0; i < viewCount; ++i) {
    FPInterface* view = RecordedView(editor, viewHandles[static_cast<size_t>(i)], i);
    if (!view) continue;
    CallVoid(view, SlateFn::ViewRemoveSelected);
    SelectAgain(view, keptSelections[static_cast<size_t>(i)]);
  }
  // The user's callbacks took every recorded node away: there is nothing
  // to hold.
  if (s.records.empty()) DeleteHolderNode();
}

// ------------------------------------------------------------ restore

void RestoreSlateEditorState() {
  INode* holderNode = HolderNode();
  FPInterface* editor = GetSlateEditorInterface();
  if (!holderNode || !editor) return;
  Object* object = GetNodeBaseObject(holderNode);
  if (!object || object->ClassID() != REFHOLDER_CLASS_ID) return;
  SlateState& s = S();

  // The holder's containers hold what the operation made of each item.
  const int held = object->NumRefs();
  for (size_t i = 0; i < s.records.size(); ++i) {
    SMENodeInfo& record = *s.records[i];
    ReferenceTarget* container = static_cast<int>(i) < held ? object->GetReference(static_cast<int>(i)) : nullptr;
    if (!container || container->NumRefs() == 0) {
      record.target = nullptr;
      continue;
    }
    record.target = container->GetReference(0);
    for (size_t j = 0; j < record.dependents.size(); ++j) {
      const int slot = static_cast<int>(j) + 1;
      record.dependents[j].dependent = slot < container->NumRefs() ? container->GetReference(slot) : nullptr;
    }
  }

  std::vector<SMENodePos> positions;
  for (auto& entry : s.records) {
    SMENodeInfo& record = *entry;
    if (!record.target) continue;
    // A view deleted meanwhile takes its nodes with it; the others' nodes
    // go back to their own views, wherever those are now.
    FPInterface* view = RecordedView(editor, record.viewHandle, record.viewIndex);
    FPInterface* node = view ? FindSlateViewNodeByRef(view, record.target) : nullptr;
    if (view && !node) {
      Point2 origin(0, 0);
      FPParams params(2, TYPE_REFTARG, record.target, TYPE_POINT2 | TYPE_BY_REF, &origin);
      node = InterfaceResult(view, SlateFn::ViewCreateNode, &params);
    }
    if (node)
      positions.push_back(
          {record.viewHandle, record.viewIndex, record.target, record.position.x, record.position.y, record.selected});
    // The wiring is the scene's, not the view's: the user's dependents get
    // the item back (and lose the substitute) even when its view went.
    for (const SMEDep& dep : record.dependents) {
      ReferenceMaker* dependent = dep.dependent;
      if (!dependent || dep.refIndex >= dependent->NumRefs()) continue;
      // The substitute must outlive this loop (its view node is looked up
      // below); it is released at the end.
      const BOOL deleteOld = dependent->GetReference(dep.refIndex) != record.substitute;
      dependent->ReplaceReference(dep.refIndex, record.target, deleteOld);
      NotifyStructureAndChange(record.target);
    }
    if (record.substitute) {
      view = RecordedView(editor, record.viewHandle, record.viewIndex);
      if (FPInterface* shown = view ? FindSlateViewNodeByRef(view, record.substitute) : nullptr) {
        ReferenceTarget* substitute = record.substitute;
        const std::vector<int> kept =
            SelectionAmongStaying(view, [substitute](ReferenceTarget* target) { return target == substitute; });
        CallVoid(view, SlateFn::ViewClearSelection);
        SelectSlateNode(shown);
        CallVoid(view, SlateFn::ViewRemoveSelected);
        SelectAgain(view, kept);
      }
    }
  }
  for (const SMENodePos& p : positions) {
    FPInterface* view = RecordedView(editor, p.viewHandle, p.viewIndex);
    FPInterface* node = view ? FindSlateViewNodeByRef(view, p.target) : nullptr;
    if (!node) continue;
    SetSlateNodePosition(node, Point2(p.x, p.y));
    if (p.selected) SelectSlateNode(node);
  }

  DeleteHolderNode();
  ReleaseSubstitutes();

  // Nodes left far away (a position lost on the way) are lined up near the
  // origin.
  float next = 0.0f;
  const int viewCount = GetSlateViewCount(editor);
  for (int i = 0; i < viewCount; ++i) {
    FPInterface* view = GetSlateView(editor, i);
    if (!view) continue;
    const int nodeCount = GetSlateViewNodeCount(view);
    for (int j = 0; j < nodeCount; ++j) {
      FPInterface* node = GetSlateViewNode(view, j);
      ReferenceTarget* target = node ? GetSlateNodeReference(view, i, node) : nullptr;
      if (!target || !HasRefAnims(target)) continue;
      const Point2 p = GetSlateNodePosition(node);
      if (p.x >= -kFarPosition && p.x <= kFarPosition && p.y >= -kFarPosition && p.y <= kFarPosition) continue;
      SetSlateNodePosition(node, Point2(next, next));
      next += kTidyStep;
    }
  }
}

// ------------------------------------------------------------ around a save

namespace {

// An item whose content the save leaves out: it belongs to references, and
// none of them is persisted.
bool LeftOutOfTheSave(ReferenceTarget* target) {
  if (!target) return false;
  Tab<RefAnim*> records;
  GetRefAnimsOfAnim(target, records);
  bool owned = false;
  for (int i = 0; i < records.Count(); ++i) {
    auto* helper = records[i] ? dynamic_cast<VantorelHelper*>(records[i]->GetHelper()) : nullptr;
    if (!helper) continue;
    if (helper->GetParamInt(VH_PERSIST_REF)) return false;
    owned = true;
  }
  return owned;
}

// The non-persisted helper that owns one of the item's records, and the
// item named as that record names it; null when no such record is in one
// of the helper's tables.
VantorelHelper* DescribeItem(ReferenceTarget* target, SlateNodeOfItem& out) {
  Tab<RefAnim*> records;
  GetRefAnimsOfAnim(target, records);
  for (int i = 0; i < records.Count(); ++i) {
    RefAnim* record = records[i];
    auto* helper = record ? dynamic_cast<VantorelHelper*>(record->GetHelper()) : nullptr;
    RefBase* owner = record ? record->GetOwner() : nullptr;
    if (!helper || !owner || helper->GetParamInt(VH_PERSIST_REF)) continue;
    int table = -1;
    int index = -1;
    for (int n = 0; n < helper->NumRefNodes() && table < 0; ++n)
      if (helper->GetRefNode(n) && static_cast<RefBase*>(helper->GetRefNode(n)) == owner) table = 0, index = n;
    for (int m = 0; m < helper->NumRefMaterials() && table < 0; ++m)
      if (helper->GetRefMaterial(m) && static_cast<RefBase*>(helper->GetRefMaterial(m)) == owner) table = 1, index = m;
    if (table < 0) continue;
    out.ownerTable = table;
    out.ownerIndex = index;
    out.pathNames.clear();
    out.pathNumbers.clear();
    for (WStr* name : record->PathItems()) out.pathNames.push_back(name ? *name : WStr());
    for (int number : record->PathNumbers()) out.pathNumbers.push_back(number);
    return helper;
  }
  return nullptr;
}

// Whether root is item or holds it through its references, directly or
// further down.
bool HoldsItem(ReferenceTarget* root, ReferenceTarget* item) {
  if (root == item) return true;
  std::unordered_set<ReferenceMaker*> seen;
  std::vector<ReferenceMaker*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    ReferenceMaker* maker = pending.back();
    pending.pop_back();
    if (!seen.insert(maker).second) continue;
    for (int i = 0; i < maker->NumRefs(); ++i) {
      ReferenceTarget* target = maker->GetReference(i);
      if (!target) continue;
      if (target == item) return true;
      pending.push_back(target);
    }
  }
  return false;
}

// The item the helper's record of that name shows now, or null when the
// reference no longer has it.
ReferenceTarget* ResolveItem(VantorelHelper* helper, const SlateNodeOfItem& node) {
  RefBase* owner = nullptr;
  if (node.ownerTable == 0) owner = helper->GetRefNode(node.ownerIndex);
  if (node.ownerTable == 1) owner = helper->GetRefMaterial(node.ownerIndex);
  if (!owner) return nullptr;
  const Tab<RefAnim*> records = owner->GetRefAnims();
  for (RefAnim* record : records) {
    if (!record) continue;
    const Tab<WStr*>& names = record->PathItems();
    const Tab<int>& numbers = record->PathNumbers();
    if (static_cast<size_t>(names.Count()) != node.pathNames.size() ||
        static_cast<size_t>(numbers.Count()) != node.pathNumbers.size())
      continue;
    bool same = true;
    for (int k = 0; k < names.Count() && same; ++k)
      same = (names[k] ? *names[k] : WStr()) == node.pathNames[static_cast<size_t>(k)];
    for (int k = 0; k < numbers.Count() && same; ++k) same = numbers[k] == node.pathNumbers[static_cast<size_t>(k)];
    if (!same) continue;
    // A record can outlive its item in the reference (the master dropped
    // it, and the user's own content still holds the old one): only an
    // item one of the reference's nodes holds now counts.
    ReferenceTarget* item = record->GetAnim();
    if (!item) return nullptr;
    for (int n = 0; n < helper->NumRefNodes(); ++n)
      if (RefNode* refNode = helper->GetRefNode(n); refNode && HoldsItem(refNode->GetTarget(), item)) return item;
    return nullptr;
  }
  return nullptr;
}

// Forgets what an earlier save kept with the helpers. A helper that is not
// loaded shows no items, so what it brought from its file stays for its
// next save.
void ForgetSlateNodesOfLoadedHelpers() {
  for (VantorelHelper* helper : GetAllHelpers())
    if (helper && helper->IsLoaded()) helper->SlateNodesOfItems().clear();
}

}  // namespace

void TakeSlateNodesOutForSave() {
  PutSlateNodesBackAfterSave();
  ForgetSlateNodesOfLoadedHelpers();
  FPInterface* editor = GetSlateEditorInterface();
  if (!editor || !ShowsAny(editor, LeftOutOfTheSave)) return;
  auto* holder = static_cast<ReferenceContainer*>(
      static_cast<ReferenceTarget*>(CreateInstance(REF_TARGET_CLASS_ID, REFERENCE_CONTAINER_CLASS_ID)));
  if (!holder) return;
  SlateSaveState& saved = SaveState();
  saved.holderHandle = Animatable::GetHandleByAnim(holder);

  // Only the editor's own functions are called from here on: no user's
  // code runs until the nodes are out.
  const int viewCount = GetSlateViewCount(editor);
  for (int i = 0; i < viewCount; ++i) {
    FPInterface* view = GetSlateView(editor, i);
    if (!view) continue;
    const std::vector<int> kept = SelectionAmongStaying(view, LeftOutOfTheSave);
    const int nodeCount = GetSlateViewNodeCount(view);
    std::vector<SavedSlateNode> leaving;
    std::vector<FPInterface*> leavingNodes;
    for (int j = 0; j < nodeCount; ++j) {
      FPInterface* node = GetSlateViewNode(view, j);
      ReferenceTarget* target = node ? GetSlateNodeReference(view, i, node) : nullptr;
      if (!LeftOutOfTheSave(target)) continue;
      leaving.push_back({ViewHandle(view), i, GetSlateNodePosition(node), IsSlateNodeSelected(node),
                         holder->AppendRef(target)});
      leavingNodes.push_back(node);
      // The file keeps where the node was, for the open to show the item
      // the reference loads again there.
      SlateNodeOfItem kept;
      if (VantorelHelper* helper = DescribeItem(target, kept)) {
        kept.viewIndex = i;
        kept.x = leaving.back().position.x;
        kept.y = leaving.back().position.y;
        kept.selected = leaving.back().selected ? 1 : 0;
        helper->SlateNodesOfItems().push_back(std::move(kept));
      }
    }
    if (leaving.empty()) continue;
    CallVoid(view, SlateFn::ViewClearSelection);
    for (FPInterface* node : leavingNodes) SelectSlateNode(node);
    CallVoid(view, SlateFn::ViewRemoveSelected);
    SelectAgain(view, kept);
    saved.nodes.insert(saved.nodes.end(), leaving.begin(), leaving.end());
  }
}

void PutSlateNodesBackAfterSave() {
  // The file has them; the session shows the nodes themselves again.
  ForgetSlateNodesOfLoadedHelpers();
  SlateSaveState& saved = SaveState();
  std::vector<SavedSlateNode> nodes;
  nodes.swap(saved.nodes);
  const AnimHandle holderHandle = saved.holderHandle;
  saved.holderHandle = 0;
  auto* holder = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(holderHandle));
  if (!holder) return;
  FPInterface* editor = GetSlateEditorInterface();
  for (const SavedSlateNode& entry : nodes) {
    // The holder keeps the items; it is looked up again for each, as a
    // node's creation is a call out to the host.
    holder = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(holderHandle));
    if (!holder) return;
    ReferenceTarget* target = entry.itemSlot < holder->NumRefs() ? holder->GetReference(entry.itemSlot) : nullptr;
    FPInterface* view = editor ? RecordedView(editor, entry.viewHandle, entry.viewIndex) : nullptr;
    if (!target || !view) continue;
    Point2 position = entry.position;
    FPParams params(2, TYPE_REFTARG, target, TYPE_POINT2 | TYPE_BY_REF, &position);
    FPInterface* node = InterfaceResult(view, SlateFn::ViewCreateNode, &params);
    if (!node) continue;
    SetSlateNodePosition(node, entry.position);
    if (entry.selected) SelectSlateNode(node);
  }
  // The views hold what they show again; an item nothing else holds goes
  // with the holder.
  if (auto* left = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(holderHandle))) left->DeleteMe();
}

// ------------------------------------------------------------ after an open

void NoteViewsOfSlateNodesBeforeOpenLoad(VantorelHelper* helper) {
  if (!helper) return;
  FPInterface* editor = GetSlateEditorInterface();
  for (SlateNodeOfItem& node : helper->SlateNodesOfItems()) {
    FPInterface* view = editor && node.viewIndex >= 0 ? GetSlateView(editor, node.viewIndex) : nullptr;
    node.viewHandle = view ? ViewHandle(view) : 0;
  }
}

void ShowSlateNodesAfterOpen(VantorelHelper* helper) {
  if (!helper || helper->SlateNodesOfItems().empty()) return;
  std::vector<SlateNodeOfItem> kept;
  kept.swap(helper->SlateNodesOfItems());
  // Every item is named before any node is made: making one is a call out
  // to the host. From then on the items are known by handle only.
  struct Shown {
    AnimHandle item;
    AnimHandle view;
    Point2 position;
    bool selected;
  };
  std::vector<Shown> shown;
  for (const SlateNodeOfItem& node : kept)
    if (ReferenceTarget* item = node.viewHandle ? ResolveItem(helper, node) : nullptr)
      shown.push_back(
          {Animatable::GetHandleByAnim(item), node.viewHandle, Point2(node.x, node.y), node.selected != 0});
  // A view that went, or an item that went, is looked up again after each
  // call out and passed over.
  const auto viewNow = [](AnimHandle handle) { return ViewByHandle(GetSlateEditorInterface(), handle); };
  const auto itemNow = [](AnimHandle handle) {
    return dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle));
  };
  const auto nodeNow = [&](const Shown& entry) -> FPInterface* {
    FPInterface* view = viewNow(entry.view);
    ReferenceTarget* item = itemNow(entry.item);
    return view && item ? FindSlateViewNodeByRef(view, item) : nullptr;
  };
  for (const Shown& entry : shown) {
    FPInterface* view = viewNow(entry.view);
    ReferenceTarget* item = itemNow(entry.item);
    if (!view || !item) continue;
    if (!FindSlateViewNodeByRef(view, item)) {
      Point2 position = entry.position;
      FPParams params(2, TYPE_REFTARG, item, TYPE_POINT2 | TYPE_BY_REF, &position);
      CallVoid(view, SlateFn::ViewCreateNode, &params);
    }
    FPInterface* node = nodeNow(entry);
    if (!node) continue;
    SetSlateNodePosition(node, entry.position);
    if (!entry.selected) continue;
    if (FPInterface* again = nodeNow(entry)) SelectSlateNode(again);
  }
}
