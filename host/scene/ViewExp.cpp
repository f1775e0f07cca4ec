/*
 * Each viewport holds its view node as reference 0 and records separately whether it is a camera
 * or a spot view. Both getters check that kind, so a node set as the camera is not answered as the
 * spot. Viewports are made on first request and never freed, and a reset hook clears their views.
 */
#include "ViewExp.h"

#include <array>

#include "Hold.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "Tab.h"

ViewExp::ViewExp() { HoldInScene(); }

void ViewExp::SetReference(int i, RefTargetHandle rtarg) {
  if (i != 0) return;
  view_ = rtarg;
  // When the reference is dropped, for example because the node was deleted, the kind goes back to
  // none, so both getters answer null.
  if (!view_) kind_ = ViewKind::kNone;
}

INode* ViewExp::GetViewCamera() { return kind_ == ViewKind::kCamera ? dynamic_cast<INode*>(view_) : nullptr; }

INode* ViewExp::GetViewSpot() { return kind_ == ViewKind::kSpot ? dynamic_cast<INode*>(view_) : nullptr; }

void ViewExp::SetViewCamera(INode* node) { Look(node, ViewKind::kCamera); }

void ViewExp::SetViewSpot(INode* node) { Look(node, ViewKind::kSpot); }

void ViewExp::ClearView() { Look(nullptr, ViewKind::kNone); }

void ViewExp::Look(INode* node, ViewKind kind) {
  host::HoldSuspendScope noUndo;
  ReplaceReference(0, node);
  // A null node leaves the kind at none, whatever kind was asked for.
  kind_ = node ? kind : ViewKind::kNone;
}

namespace host {
namespace {

// Made on first use and kept until the process ends, as the host's
// viewports are (their dependents may be torn down in any order at exit).
std::array<ViewExp*, NUM_VIEWPORTS>& Viewports() {
  static std::array<ViewExp*, NUM_VIEWPORTS> views{};
  return views;
}

[[maybe_unused]] const int kResetHook = AddResetHook([] { ClearViewports(); });

}  // namespace

ViewExp& GetViewport(int i) {
  if (i < 0 || i >= NUM_VIEWPORTS) ThrowTabIndexError();
  auto& slot = Viewports()[static_cast<size_t>(i)];
  if (!slot) slot = new ViewExp();
  return *slot;
}

void ClearViewports() {
  for (auto& view : Viewports())
    if (view) view->ClearView();
}

}  // namespace host

ViewExp& Interface::getViewExp(int i) { return host::GetViewport(i); }
