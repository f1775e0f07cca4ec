/*
 * Maps the first four viewports to a bit mask. One function finds the viewports that look through
 * a node, another clears those that already have some view, and a third sets the node into every
 * viewport in the mask. The kind picks camera or spotlight view throughout.
 */
#include "refanim_kinds/ViewportViews.h"

#include "Interface.h"
#include "ViewExp.h"

namespace {

constexpr int kViewportCount = 4;

INode* ViewOf(ViewExp& view, ViewKind kind) {
  return kind == ViewKind::kCamera ? view.GetViewCamera() : view.GetViewSpot();
}

}  // namespace

std::uint8_t ViewportsLookingThrough(INode* node, ViewKind kind) {
  std::uint8_t mask = 0;
  Interface* ip = GetCOREInterface();
  for (int i = 0; i < kViewportCount; ++i)
    if (node && ViewOf(ip->getViewExp(i), kind) == node) mask = static_cast<std::uint8_t>(mask | (1u << i));
  return mask;
}

std::uint8_t ClearViewportsWithAnyView(std::uint8_t mask, ViewKind kind) {
  Interface* ip = GetCOREInterface();
  for (int i = 0; i < kViewportCount; ++i)
    if (ViewOf(ip->getViewExp(i), kind)) mask = static_cast<std::uint8_t>(mask & ~(1u << i));
  return mask;
}

void LookThrough(INode* node, std::uint8_t mask, ViewKind kind) {
  Interface* ip = GetCOREInterface();
  for (int i = 0; i < kViewportCount; ++i) {
    if (!(mask & (1u << i))) continue;
    ViewExp& view = ip->getViewExp(i);
    if (kind == ViewKind::kCamera)
      view.SetViewCamera(node);
    else
      view.SetViewSpot(node);
  }
}
