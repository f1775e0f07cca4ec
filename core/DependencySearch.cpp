/*
 * Walks a target's dependents through the host's DependentIterator to find nodes, look-at users,
 * scene membership or one given maker, or collects them all through the dependent enumeration;
 * nothing is cached between calls.
 */
#include "core/DependencySearch.h"

#include "Control.h"
#include "DerivedObject.h"
#include "Interface.h"

namespace {

// A reference cycle through derived objects cannot make the search run
// away: past this depth nothing further is searched.
constexpr int kMaxNodeSearchDepth = 64;

// Depth-first: a node among target's direct dependents is returned at once, but a node found above
// an earlier derived object or modifier application wins over a node listed later.
INode* FindDependentNodeAt(ReferenceTarget* target, int depth) {
  DependentIterator it(target);
  while (ReferenceMaker* dep = it.Next()) {
    SClass_ID sc = dep->SuperClassID();
    if (sc == BASENODE_CLASS_ID) return static_cast<INode*>(dep);
    if ((sc == GEN_DERIVOB_CLASS_ID || sc == MODAPP_CLASS_ID || sc == WSMODAPP_CLASS_ID) && depth < kMaxNodeSearchDepth) {
      auto* above = dynamic_cast<ReferenceTarget*>(dep);
      // A dependent with that superclass that is not a ReferenceTarget has no dependents to
      // follow.
      if (!above) continue;
      if (INode* node = FindDependentNodeAt(above, depth + 1)) return node;
    }
  }
  return nullptr;
}

}  // namespace

int DepsEnumProc::proc(ReferenceMaker* rmaker) {
  out_.Append(rmaker);
  // Never stops the enumeration, so every maker it shows is appended.
  return DEP_ENUM_CONTINUE;
}

void CollectDependents(ReferenceTarget* target, Tab<ReferenceMaker*>& dependents) {
  DepsEnumProc proc(dependents);
  target->DoEnumDependents(&proc);
}

INode* FindDependentNode(ReferenceTarget* target) { return target ? FindDependentNodeAt(target, 0) : nullptr; }

INode* FindLookAtNode(ReferenceTarget* target) {
  if (!target) return nullptr;
  DependentIterator it(target);
  while (ReferenceMaker* dep = it.Next()) {
    // Only the first look-at controller among the dependents is examined; its answer stands even
    // when null.
    if (dep->ClassID() != LOOKAT_CONTROL_CLASS_ID) continue;
    auto* lookAt = dynamic_cast<ReferenceTarget*>(dep);
    if (!lookAt) return nullptr;
    DependentIterator up(lookAt);
    while (ReferenceMaker* user = up.Next())
      if (user->SuperClassID() == BASENODE_CLASS_ID) return static_cast<INode*>(user);
    return nullptr;
  }
  return nullptr;
}

BOOL HasNodeDependent(ReferenceTarget* target) {
  if (!target) return FALSE;
  DependentIterator it(target);
  // A node outside the scene tree (one a saved record carried into the
  // file along with a light's exclusion list) is nobody's scene content.
  while (ReferenceMaker* dep = it.Next())
    if (dep->SuperClassID() == BASENODE_CLASS_ID && static_cast<INode*>(dep)->GetParentNode()) return TRUE;
  return FALSE;
}

BOOL IsDependentOf(ReferenceMaker* maker, ReferenceTarget* target) {
  if (!maker || !target) return FALSE;
  DependentIterator it(target);
  while (ReferenceMaker* dependent = it.Next())
    if (dependent == maker) return TRUE;
  return FALSE;
}

BOOL IsLayerInScene(ReferenceTarget* layer) {
  return IsDependentOf(GetCOREInterface13()->GetLayerManager(), layer);
}
