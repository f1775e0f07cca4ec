// A viewport of the host. The host has four (index 0 to 3); each may look
// through a camera node (its camera view) or through a spotlight node (its
// spotlight view), or through neither. Setting one view ends the other.
//
// A viewport holds its view node weakly: it keeps nothing alive, is never
// written to a scene file (this host's files carry no viewport layout), and
// a deleted node leaves the viewport without that view. View changes are
// not undoable (the host keeps view changes out of the scene's undo).
#pragma once

#include "ReferenceTarget.h"

class INode;

constexpr int NUM_VIEWPORTS = 4;

class HOST_API ViewExp : public ReferenceTarget {
 public:
  ViewExp();
  Class_ID ClassID() override { return Class_ID(0x7f3c0a51, 0x2b6e1d04); }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Viewport"; }

  // The camera node the viewport looks through, or null.
  INode* GetViewCamera();
  void SetViewCamera(INode* node);
  // The spotlight node the viewport looks through, or null.
  INode* GetViewSpot();
  void SetViewSpot(INode* node);
  // Back to a plain perspective view.
  void ClearView();

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? view_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }

 private:
  enum class ViewKind { kNone, kCamera, kSpot };
  void Look(INode* node, ViewKind kind);
  ReferenceTarget* view_ = nullptr;
  ViewKind kind_ = ViewKind::kNone;
};

namespace host {
// Viewport i (0 to NUM_VIEWPORTS - 1); an index outside throws the host's
// index exception.
HOST_API ViewExp& GetViewport(int i);
// Every viewport back to a plain view (scene reset, test reset).
HOST_API void ClearViewports();
}  // namespace host
