// The host's node-based material editor ("Slate"): named views, each
// showing items (materials, texture maps, controllers and other targets)
// as nodes at positions in the view. A view node references the item it
// shows, so an item shown in the editor stays alive. Plug-ins reach the
// editor only through function publishing: the editor is the core
// interface "sme" while it is open, a view and a node answer interfaces of
// their own, and every call is a function id with typed arguments and
// results.
//
// Choices of this host: the editor is closed at start-up and after a test
// reset (no core interface then; opening it registers the interface,
// always the same object), and a closed editor has no views. The views
// belong to the scene: a whole-scene save writes them with the items they
// show, an open puts the file's views in place of the editor's (when the
// editor is open), and a reset or new scene clears them; a merge leaves
// them alone. A node whose item was deleted shows nothing. A view's
// selection is its own: selecting a node adds it to the view's selection.
// Scripts open and close the editor (MatEditor) and reach it ("sme"), its
// views and their nodes. Views and nodes are animatables outside the
// scene, so a script's value of one holds it by handle: once it is deleted
// (its view or the editor went) the value is a deleted interface, never a
// freed pointer.
#pragma once

#include <vector>

#include "FunctionPublishing.h"
#include "Geometry.h"
#include "ReferenceMaker.h"

constexpr Interface_ID SLATE_EDITOR_FP_INTERFACE_ID(0x36a243ee, 0x39b331d6);
constexpr Interface_ID SLATE_VIEW_FP_INTERFACE_ID(0x2e3728c, 0x76591a85);
constexpr Interface_ID SLATE_NODE_FP_INTERFACE_ID(0x2e3728d, 0x76591a86);

// Function ids. Editor: CreateView (name) -> view; NumViews -> int;
// GetView (index) -> view, null outside the views.
namespace SlateEditorFn {
enum : FunctionID { CreateView = 1, DeleteView = 2, NumViews = 3, GetView = 6 };
}
// View: NumNodes -> int; GetNode (index) -> node; FindNode (target) ->
// the first node showing it, or null; CreateNode (target, Point2 by
// reference) -> a new node at that position; DeleteSelection removes the
// selected nodes; SelectNone clears the selection.
namespace SlateViewFn {
enum : FunctionID { GetName = 1, NumNodes = 2, GetNode = 3, FindNode = 4, CreateNode = 5, DeleteSelection = 6,
                    SelectNone = 7 };
}
// Node: GetPosition -> Point2 by value; SetPosition (Point2 by value);
// IsSelected -> bool; SetSelected (bool); GetReference -> the item or null.
// Scripts have them as the properties position, selected and reference
// (read only) too.
namespace SlateNodeFn {
enum : FunctionID { GetPosition = 2, SetPosition = 3, IsSelected = 4, SetSelected = 5, GetReference = 7 };
}

class SlateView;

class HOST_API SlateNode : public ReferenceMaker, public FPMixinInterface {
 public:
  SlateNode(SlateView* view, ReferenceTarget* target, const Point2& position);
  ~SlateNode() override;

  FPInterfaceDesc* GetDesc() override;
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
  using ReferenceMaker::GetInterface;

  void GetClassName(WStr& s, bool localized = true) const override { s = WStr(L"SlateNode"); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) target_ = rtarg;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }

  ReferenceTarget* GetTarget() const { return target_; }
  const Point2& GetPosition() const { return position_; }
  void SetPosition(const Point2& p) { position_ = p; }
  bool IsSelected() const { return selected_; }
  void SetSelected(bool on) { selected_ = on; }
  SlateView* GetView() const { return view_; }

 private:
  SlateView* view_;
  ReferenceTarget* target_ = nullptr;
  Point2 position_;
  bool selected_ = false;
};

// A reference maker without slots: what it shows, its nodes reference.
class HOST_API SlateView : public ReferenceMaker, public FPMixinInterface {
 public:
  explicit SlateView(const WStr& name) : name_(name) {}
  ~SlateView() override;
  SlateView(const SlateView&) = delete;
  SlateView& operator=(const SlateView&) = delete;

  FPInterfaceDesc* GetDesc() override;
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
  using ReferenceMaker::GetInterface;

  void GetClassName(WStr& s, bool localized = true) const override { s = WStr(L"SlateView"); }

  const WStr& GetName() const { return name_; }
  int NumNodes() const { return static_cast<int>(nodes_.size()); }
  SlateNode* GetNode(int i) const;
  SlateNode* FindNode(ReferenceTarget* target) const;
  SlateNode* CreateNode(ReferenceTarget* target, const Point2& position);
  void SelectNone();
  // Removes the selected nodes (each drops its reference).
  void DeleteSelection();
  void DeleteAllNodes();

 private:
  WStr name_;
  std::vector<SlateNode*> nodes_;
};

class HOST_API SlateEditor : public FPInterfaceDesc {
 public:
  SlateEditor();
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

  int NumViews() const { return static_cast<int>(views_.size()); }
  SlateView* GetView(int i) const;
  SlateView* CreateView(const WStr& name);
  void DeleteView(int i);
  // Every view goes (the nodes drop their references).
  void DeleteAllViews();

 private:
  std::vector<SlateView*> views_;
};

namespace host {
// The editor, opened (registered as a core interface) when it is not.
HOST_API SlateEditor* OpenSlateEditor();
// Closes it: every view goes and the core interface is unregistered.
HOST_API void CloseSlateEditor();
// TRUE while it is open.
HOST_API bool IsSlateEditorOpen();
// Every view goes; the editor stays open or closed as it is (the scene
// went).
HOST_API void DeleteSlateViews();
}  // namespace host
