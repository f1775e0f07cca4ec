// Searches among a target's dependents, in the host's dependent order.
#pragma once

#include "DependentIterator.h"
#include "INode.h"
#include "Tab.h"

// Appends every maker the host's dependent enumeration shows it, in the
// order shown, and lets the enumeration go on.
class DepsEnumProc : public DependentEnumProc {
 public:
  explicit DepsEnumProc(Tab<ReferenceMaker*>& out) : out_(out) {}
  int proc(ReferenceMaker* rmaker) override;

 private:
  Tab<ReferenceMaker*>& out_;
};

// The target itself first, then its dependents transitively, as the host
// enumerates them.
void CollectDependents(ReferenceTarget* target, Tab<ReferenceMaker*>& dependents);
// The first dependent that is a node; derived objects and modifier
// applications (superclass 2, 12, 13) among the dependents are searched the
// same way, and a node found above them is the answer. Null when none.
INode* FindDependentNode(ReferenceTarget* target);
// The first node among the dependents of the first look-at controller that
// depends on target; null when there is none.
INode* FindLookAtNode(ReferenceTarget* target);
// TRUE when maker is among the direct dependents of target.
BOOL IsDependentOf(ReferenceMaker* maker, ReferenceTarget* target);
// TRUE when a direct dependent is a node in the scene (one with a parent).
BOOL HasNodeDependent(ReferenceTarget* target);
// TRUE when the host's layer manager depends on the layer directly.
BOOL IsLayerInScene(ReferenceTarget* layer);
