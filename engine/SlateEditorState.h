// The Slate material editor's views around an operation. Before the
// operation replaces referenced materials, maps and controllers, every view
// node that shows such an item is recorded (view, position, the scene
// objects that reference the item) and taken out of its view; a holder
// node keeps the items and those dependents alive, so the reload moves the
// holder's references to the new items. After the operation each item is
// shown again at its old position and its dependents are wired to it
// again.
//
// The editor is reached only through its published functions; a call
// whose result has another type than expected counts as missing. A view is
// known again by the handle of the animatable its interface belongs to,
// not by its place: a user's code run by the operation may delete views,
// and the later ones then move up. The
// views' selection is the means of taking nodes out; the user's selection
// is given back afterwards, on the nodes that stayed and on the nodes put
// back.
#pragma once

#include "FunctionPublishing.h"
#include "Geometry.h"
#include "INode.h"

constexpr Interface_ID SLATE_VIEW_INTERFACE_ID(0x2e3728c, 0x76591a85);

// Published function ids of the editor, its views and their nodes.
namespace SlateFn {
enum : FunctionID {
  EditorViewCount = 3,
  EditorView = 6,
  ViewNodeCount = 2,
  ViewNode = 3,
  ViewFindNode = 4,
  ViewCreateNode = 5,
  ViewRemoveSelected = 6,
  ViewClearSelection = 7,
  NodePosition = 2,
  NodeMove = 3,
  NodeIsSelected = 4,
  NodeSelect = 5,
  NodeTarget = 7,
};
}  // namespace SlateFn

// Accessors: 0 or null when the result has another type.
int GetSlateViewCount(FPInterface* editor);
FPInterface* GetSlateView(FPInterface* editor, int index);
int GetSlateViewNodeCount(FPInterface* view);
FPInterface* GetSlateViewNode(FPInterface* view, int index);
FPInterface* FindSlateViewNodeByRef(FPInterface* view, ReferenceTarget* target);
// The view arguments are not used; the node answers.
ReferenceTarget* GetSlateNodeReference(FPInterface* view, int viewIndex, FPInterface* node);
void SelectSlateNode(FPInterface* node);
// FALSE when the node answers no boolean.
bool IsSlateNodeSelected(FPInterface* node);
void SetSlateNodePosition(FPInterface* node, const Point2& position);
// (0, 0) when the node answers no Point2.
Point2 GetSlateNodePosition(FPInterface* node);

// A material, texture map or controller-like item counts as used; a
// parameter block as its owner does; anything else when a dependent that
// is a target is used.
BOOL IsUsedInScene(ReferenceTarget* target);

// Both return at once without the editor. A record made while an earlier
// one was not restored deletes the earlier holder node first.
void RecordSlateEditorState();
void RestoreSlateEditorState();
// The holder node recorded last and not yet restored, or null.
INode* GetSlateHolderNode();
// The scene went (pre-open, reset, new): the records and the holder node
// are forgotten, and nodes kept out for a save are dropped.
void ForgetSlateEditorState();

// Around a whole-scene save. The host writes the views with the items they
// show; an item of a reference whose content stays out of the file would
// be written as a copy that, after an open, the views show in place of
// the items the reference loads again. Its nodes therefore leave the views
// for the save (the items kept alive outside the scene) and come back
// after it at their places, with their selection. A second take-out
// before a put-back puts the earlier nodes back first.
// The take-out also keeps, with the helper of each such item, the node's
// view (by place), position and selection and the item as the helper's
// records name it; the helper writes that with its chunks.
void TakeSlateNodesOutForSave();
void PutSlateNodesBackAfterSave();

class VantorelHelper;
// On an open, before the helper loads its reference again: the kept
// nodes' views, which are the opened file's in their saved order, are
// noted by identity.
void NoteViewsOfSlateNodesBeforeOpenLoad(VantorelHelper* helper);
// After the helper loaded its reference again on an open: each item a
// node was kept for is shown in its view at its place, selected when it
// was. An item the reference no longer has, or a view the scene no longer
// has, is passed over.
void ShowSlateNodesAfterOpen(VantorelHelper* helper);
