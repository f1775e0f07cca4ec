// The record a RefAnim belongs to, as the RefAnims see it: the RefBase of a
// referenced node or material (model/RefBase.h) implements it. The RefAnims
// reach their owner's item, its other records and its reference's services
// through it, without depending on the model.
//
// The owner is also the marker it puts into its item's property list
// (APROP_REFBASE), so that any animatable of the item leads back to it.
#pragma once

#include "AnimProperty.h"
#include "ReferenceTarget.h"
#include "Tab.h"
#include "refanim/RefPath.h"

class RefAnim;
class RefBase;
class ReferenceServices;

// The id of the record-lookup marker in an item's property list.
constexpr DWORD APROP_REFBASE = 0x8663dfa6;

class RefAnimOwner : public AnimProperty {
 public:
  // The owner itself, as the model's record and as a reference target.
  virtual RefBase* AsRefBase() = 0;
  virtual ReferenceTarget* AsRefTarget() = 0;
  // The referenced node or material.
  virtual ReferenceTarget* GetTarget() = 0;
  // The reference the owner belongs to; null without one.
  virtual ReferenceServices* GetOwner() = 0;
  // The reference's "Persist in scene" switch; FALSE without a reference.
  virtual BOOL IsPersistRef() = 0;
  // Whether the owner holds target for a use of its own: its
  // IsRealDependency answer as if the reference were not kept in the scene.
  // A kept reference holds everything for real so that the scene file keeps
  // it, which tells nothing about whether anything uses the target.
  virtual BOOL HoldsForUse(ReferenceTarget* target) = 0;
  // A copy of the owner's table of records (the pointers, not the records).
  virtual Tab<RefAnim*> GetRefAnims() = 0;
  // Drops (leaving empty entries) every record other than except whose path
  // starts with names and numbers.
  virtual void RemoveRefAnimsUnderPath(const RefPathNames& names, const RefPathNumbers& numbers,
                                       RefAnim* except) = 0;
  // Records the animatable at that path anew, with the records below it.
  virtual void ReplaceRefAnimsAt(Animatable* anim, const RefPathNames& names, const RefPathNumbers& numbers) = 0;
};

// The owner whose marker the animatable carries, or null.
RefAnimOwner* GetRefAnimOwnerFromAnim(Animatable* anim);
