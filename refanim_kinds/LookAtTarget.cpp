/*
 * Finds the node a recorded object's owner node aims at, through the first reference of a look-at
 * transform controller. It keeps the record's stored target name in step with that node. A found
 * target is named, and is adopted when it is not yet referenced. A vanished target's name is
 * unmarked and dropped.
 */
#include "refanim_kinds/LookAtTarget.h"

#include "Control.h"
#include "INode.h"
#include "core/NodePipeline.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"

namespace {

constexpr Class_ID kLookAtControlClassID(0x2006, 0);

}  // namespace

INode* FindLookAtTarget(RefAnim* record, Animatable* obj) {
  if (!record || !obj || !record->GetRefNode()) return nullptr;
  INode* node = record->GetOwnerNode();
  // The owner node has to carry obj as its base object, so a record of another object finds
  // nothing.
  if (!node || GetNodeBaseObject(node) != obj) return nullptr;
  Control* tm = node->GetTMController();
  if (!tm || tm->ClassID() != kLookAtControlClassID || tm->NumRefs() < 1) return nullptr;
  // A first reference that is not a node gives null.
  return dynamic_cast<INode*>(tm->GetReference(0));
}

namespace {

WStr NameOf(INode* target) {
  if (RefNode* refNode = GetRefNodeFromAnim(target)) return refNode->GetName();
  return WStr(target->GetName());
}

}  // namespace

void RefreshTargetName(RefAnim* record, Animatable* obj, std::unique_ptr<WStr>& name) {
  name.reset();
  if (INode* target = FindLookAtTarget(record, obj)) name = std::make_unique<WStr>(NameOf(target));
}

bool TrackLookAtTarget(RefAnim* record, Animatable* obj, std::unique_ptr<WStr>& name) {
  INode* target = FindLookAtTarget(record, obj);
  if (target) {
    // A name already kept means this target was handled before; false makes the caller stop.
    if (name) return false;
    if (GetRefNodeFromAnim(target)) {
      name = std::make_unique<WStr>(NameOf(target));
    } else {
      name = std::make_unique<WStr>(WStr(target->GetName()));
      record->AdoptNode(target, nullptr);
      // Setting the transform to itself makes the new node's records hear
      // a change of their own.
      Matrix3 tm = target->GetNodeTM(0);
      target->SetNodeTM(0, tm);
    }
    return true;
  }
  if (!name) return false;
  // The target has gone: its name is taken off the nodes marked deleted, then dropped, and true
  // lets the caller go on.
  record->UnmarkDeletedNode(name.get());
  name.reset();
  return true;
}
