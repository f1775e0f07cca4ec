/*
 * Records a transform controller placed directly below a node. During an unload, after the base
 * collect, it swaps that controller on the node for a new EmptyController.
 */
#include "refanim/RefAnimLinkTM.h"

#include "INode.h"
#include "core/EmptyController.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"

namespace {
constexpr int kTypeNameString = 163;
}  // namespace

void RefAnimLinkTM::Collect(Animatable* root) {
  RefAnim::Collect(root);
  // Every other phase, a missing root and any non-node root do nothing beyond the base collect.
  if (GetOperationPhase() != VT_PHASE_UNLOAD || !root || root->SuperClassID() != BASENODE_CLASS_ID) return;
  auto* node = static_cast<INode*>(static_cast<ReferenceTarget*>(root));
  // The swap happens only while the node still uses the recorded controller. A controller the user
  // set in its place stays.
  if (!GetAnim() || node->GetTMController() != GetAnim()) return;
  node->SetTMController(new EmptyController(Matrix3()));
}

RefTargetHandle RefAnimLinkTM::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLinkTM;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimLinkTM::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimLinkTM");
}

void* CreateRefAnimLinkTMObject(BOOL) { return static_cast<Animatable*>(new RefAnimLinkTM); }
