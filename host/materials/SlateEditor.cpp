/*
 * Exposes a node-graph editor to scripts as three function-publishing levels: the editor holds
 * views, each view holds nodes, and each node references one target. Each level's _dispatch_fn
 * maps a function id onto the matching C++ method and loads the result. The editor owns its views
 * and each view owns its nodes, deleting them on DeleteView, DeleteSelection, DeleteAllNodes and
 * destruction. A single SlateEditor is created lazily and kept for the process. Opening registers
 * it as a core interface, while closing (also run by the host-reset hook) deletes all views and
 * unregisters it.
 */
#include "SlateEditor.h"

#include <algorithm>

#include "HostReset.h"
#include "ReferenceTarget.h"

namespace {

// clang-format off
FPInterfaceDesc& NodeDesc() {
  // Functions are listed first, then properties. position and selected have a getter and a setter,
  // while reference is read-only through FP_NO_FUNCTION.
  static auto* desc = new FPInterfaceDesc(SLATE_NODE_FP_INTERFACE_ID, L"SlateNode", 0, nullptr, 0,
      SlateNodeFn::GetPosition, L"GetPosition", 0, TYPE_POINT2_BV, 0, 0,
      SlateNodeFn::SetPosition, L"SetPosition", 0, TYPE_VOID, 0, 1, L"position", 0, TYPE_POINT2_BV,
      SlateNodeFn::IsSelected, L"IsSelected", 0, TYPE_bool, 0, 0,
      SlateNodeFn::SetSelected, L"SetSelected", 0, TYPE_VOID, 0, 1, L"selected", 0, TYPE_bool,
      SlateNodeFn::GetReference, L"GetReference", 0, TYPE_REFTARG, 0, 0,
      properties,
      SlateNodeFn::GetPosition, SlateNodeFn::SetPosition, L"position", 0, TYPE_POINT2_BV,
      SlateNodeFn::IsSelected, SlateNodeFn::SetSelected, L"selected", 0, TYPE_bool,
      SlateNodeFn::GetReference, FP_NO_FUNCTION, L"reference", 0, TYPE_REFTARG,
      p_end);
  return *desc;
}

FPInterfaceDesc& ViewDesc() {
  // CreateNode takes its position by reference, and name is a read-only property.
  static auto* desc = new FPInterfaceDesc(SLATE_VIEW_FP_INTERFACE_ID, L"SlateView", 0, nullptr, 0,
      SlateViewFn::GetName, L"GetName", 0, TYPE_TSTR_BV, 0, 0,
      SlateViewFn::NumNodes, L"GetNumNodes", 0, TYPE_INT, 0, 0,
      SlateViewFn::GetNode, L"GetNode", 0, TYPE_INTERFACE, 0, 1, L"index", 0, TYPE_INDEX,
      SlateViewFn::FindNode, L"GetNodeByRef", 0, TYPE_INTERFACE, 0, 1, L"reference", 0, TYPE_REFTARG,
      SlateViewFn::CreateNode, L"CreateNode", 0, TYPE_INTERFACE, 0, 2, L"reference", 0, TYPE_REFTARG,
          L"position", 0, TYPE_POINT2 | TYPE_BY_REF,
      SlateViewFn::DeleteSelection, L"DeleteSelection", 0, TYPE_VOID, 0, 0,
      SlateViewFn::SelectNone, L"SelectNone", 0, TYPE_VOID, 0, 0,
      properties,
      SlateViewFn::GetName, FP_NO_FUNCTION, L"name", 0, TYPE_TSTR_BV,
      p_end);
  return *desc;
}
// clang-format on

// The position argument: a Point2 by value or by reference; (0, 0) when
// it is neither.
Point2 PointArg(const FPValue& v) {
  // A table, another type or a null pointer gives the origin. For example, an integer passed as
  // the position places the node at (0, 0).
  if (FPBaseType(v.type) == TYPE_POINT2 && !FPIsTab(v.type) && v.p2) return *v.p2;
  return Point2(0, 0);
}

SlateEditor*& EditorInstance() {
  // Open, Close and DeleteSlateViews share this one pointer, which stays null until the first
  // open.
  static SlateEditor* editor = nullptr;
  return editor;
}
// Records whether the editor is registered as a core interface, separately from whether the object
// exists.
bool editorOpen = false;

// Running at static initialization ties every host reset to CloseSlateEditor, which drops all
// views and their nodes.
const int kResetHook = host::AddResetHook([] { host::CloseSlateEditor(); });

}  // namespace

// ---------------------------------------------------------------- SlateNode

SlateNode::SlateNode(SlateView* view, ReferenceTarget* target, const Point2& position)
    : view_(view), position_(position) {
  // A node may be created without a target, in which case no reference is made.
  if (target) ReplaceReference(0, target);
}

SlateNode::~SlateNode() { DeleteAllRefsFromMe(); }

FPInterfaceDesc* SlateNode::GetDesc() { return &NodeDesc(); }

FPStatus SlateNode::_dispatch_fn(FunctionID fid, TimeValue /*t*/, FPValue& result, FPParams* p) {
  switch (fid) {
    case SlateNodeFn::GetPosition:
      result.LoadPoint2(position_);
      return FPS_OK;
    case SlateNodeFn::SetPosition:
      // A position of the wrong type moves the node to (0, 0) rather than failing.
      position_ = PointArg(p->params[0]);
      return FPS_OK;
    case SlateNodeFn::IsSelected:
      // The flag is returned as 1 or 0 in a TYPE_bool value.
      result.LoadInt(TYPE_bool, selected_ ? 1 : 0);
      return FPS_OK;
    case SlateNodeFn::SetSelected:
      // Any nonzero argument selects the node.
      selected_ = p->params[0].i != 0;
      return FPS_OK;
    case SlateNodeFn::GetReference:
      result.LoadRefTarg(TYPE_REFTARG, target_);
      return FPS_OK;
    default:
      // Unknown ids report FPS_NO_SUCH_FUNCTION, and result is left untouched.
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ---------------------------------------------------------------- SlateView

SlateView::~SlateView() { DeleteAllNodes(); }

FPInterfaceDesc* SlateView::GetDesc() { return &ViewDesc(); }

SlateNode* SlateView::GetNode(int i) const {
  // An index out of range gives null, which a script receives as an empty interface.
  return i >= 0 && i < NumNodes() ? nodes_[static_cast<size_t>(i)] : nullptr;
}

SlateNode* SlateView::FindNode(ReferenceTarget* target) const {
  // A null target finds nothing, even when some nodes have no target. Otherwise the first node in
  // list order wins.
  if (!target) return nullptr;
  for (SlateNode* node : nodes_)
    if (node->GetTarget() == target) return node;
  return nullptr;
}

SlateNode* SlateView::CreateNode(ReferenceTarget* target, const Point2& position) {
  // Targets are not checked for duplicates, so one target can get several nodes, and FindNode then
  // returns the earliest of them.
  auto* node = new SlateNode(this, target, position);
  nodes_.push_back(node);
  return node;
}

void SlateView::SelectNone() {
  for (SlateNode* node : nodes_) node->SetSelected(false);
}

void SlateView::DeleteSelection() {
  std::vector<SlateNode*> gone;
  std::vector<SlateNode*> kept;
  // The split keeps the order of the remaining nodes. nodes_ is replaced before any delete runs,
  // so the list never holds a deleted node.
  for (SlateNode* node : nodes_) (node->IsSelected() ? gone : kept).push_back(node);
  nodes_ = kept;
  for (SlateNode* node : gone) delete node;
}

void SlateView::DeleteAllNodes() {
  std::vector<SlateNode*> gone;
  // The swap empties nodes_ before the first node is deleted.
  gone.swap(nodes_);
  for (SlateNode* node : gone) delete node;
}

FPStatus SlateView::_dispatch_fn(FunctionID fid, TimeValue /*t*/, FPValue& result, FPParams* p) {
  switch (fid) {
    case SlateViewFn::GetName:
      result.LoadString(TYPE_TSTR_BV, name_);
      return FPS_OK;
    case SlateViewFn::NumNodes:
      result.LoadInt(TYPE_INT, NumNodes());
      return FPS_OK;
    case SlateViewFn::GetNode:
      result.LoadInterface(GetNode(p->params[0].i));
      return FPS_OK;
    case SlateViewFn::FindNode:
      result.LoadInterface(FindNode(p->params[0].r));
      return FPS_OK;
    case SlateViewFn::CreateNode:
      // A null reference still creates a node, one that has no target.
      result.LoadInterface(CreateNode(p->params[0].r, PointArg(p->params[1])));
      return FPS_OK;
    case SlateViewFn::DeleteSelection:
      DeleteSelection();
      return FPS_OK;
    case SlateViewFn::SelectNone:
      SelectNone();
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ---------------------------------------------------------------- SlateEditor

// clang-format off
SlateEditor::SlateEditor()
    : FPInterfaceDesc(SLATE_EDITOR_FP_INTERFACE_ID, L"sme", 0, nullptr, 0,
          SlateEditorFn::CreateView, L"CreateView", 0, TYPE_INTERFACE, 0, 1, L"name", 0, TYPE_STRING,
          SlateEditorFn::DeleteView, L"DeleteView", 0, TYPE_VOID, 0, 1, L"index", 0, TYPE_INDEX,
          SlateEditorFn::NumViews, L"GetNumViews", 0, TYPE_INT, 0, 0,
          SlateEditorFn::GetView, L"GetView", 0, TYPE_INTERFACE, 0, 1, L"index", 0, TYPE_INDEX,
          p_end) {}
// clang-format on

SlateView* SlateEditor::GetView(int i) const {
  // An index out of range answers null.
  return i >= 0 && i < NumViews() ? views_[static_cast<size_t>(i)] : nullptr;
}

SlateView* SlateEditor::CreateView(const WStr& name) {
  auto* view = new SlateView(name);
  views_.push_back(view);
  return view;
}

void SlateEditor::DeleteView(int i) {
  // An invalid index is ignored. The view is erased from the list before it is deleted.
  if (i < 0 || i >= NumViews()) return;
  SlateView* view = views_[static_cast<size_t>(i)];
  views_.erase(views_.begin() + i);
  delete view;
}

void SlateEditor::DeleteAllViews() {
  while (!views_.empty()) DeleteView(NumViews() - 1);
}

FPStatus SlateEditor::_dispatch_fn(FunctionID fid, TimeValue /*t*/, FPValue& result, FPParams* p) {
  switch (fid) {
    case SlateEditorFn::CreateView:
      // The new view takes the string argument as its name.
      result.LoadInterface(CreateView(p->params[0].GetText()));
      return FPS_OK;
    case SlateEditorFn::DeleteView:
      DeleteView(p->params[0].i);
      return FPS_OK;
    case SlateEditorFn::NumViews:
      result.LoadInt(TYPE_INT, NumViews());
      return FPS_OK;
    case SlateEditorFn::GetView:
      result.LoadInterface(GetView(p->params[0].i));
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

namespace host {

SlateEditor* OpenSlateEditor() {
  // One object for the life of the process: interfaces handed out earlier
  // stay valid however often the editor is closed and opened.
  SlateEditor*& editor = EditorInstance();
  if (!editor) editor = new SlateEditor();
  // Registration is retried on each open until RegisterCOREInterface succeeds, and editorOpen
  // becomes true only then.
  if (!editorOpen) editorOpen = RegisterCOREInterface(editor) != FALSE;
  return editor;
}

void CloseSlateEditor() {
  SlateEditor* editor = EditorInstance();
  if (!editor) return;
  // The editor object stays alive, but its views and their nodes are deleted on every close.
  // Unregistering happens only if the editor was registered.
  editor->DeleteAllViews();
  if (editorOpen) UnregisterCOREInterface(editor);
  editorOpen = false;
}

bool IsSlateEditorOpen() { return editorOpen; }

void DeleteSlateViews() {
  // Deletes the views without unregistering, and does nothing before the first open.
  if (SlateEditor* editor = EditorInstance()) editor->DeleteAllViews();
}

}  // namespace host
