// An invisible geometric object that only holds references: a node made
// with it keeps materials, nodes and controllers alive and attached to the
// scene while the plug-in has taken them out of their usual place. Slot i of
// its table is its reference i; the count is set by the plug-in or a script.
#pragma once

#include "Object.h"
#include "RemapDir.h"
#include "core/RefHolderInterface.h"

constexpr Class_ID REFHOLDER_CLASS_ID(0x8663dfa5, 0x3f273890);

class RefHolder : public GeomObject, public RefHolderInterface {
 public:
  // Most slots a holder takes: far more than any scene parks, few enough
  // that a bad count from a file or a script cannot exhaust memory.
  static constexpr int kMaxRefs = 1 << 20;

  RefHolder() = default;
  // Made with count empty slots.
  explicit RefHolder(int count);
  ~RefHolder() override;

  // The table takes count slots: slots below the old count keep their
  // targets, new ones start empty, and slots beyond a lowered count drop
  // their references first. Answers FALSE and changes nothing for a count
  // below 0 or above kMaxRefs.
  BOOL SetNumRefs(int count) override;

  FPInterface* GetInterface(Interface_ID id) override;
  using GeomObject::GetInterface;

  Class_ID ClassID() override { return REFHOLDER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;

  int NumRefs() override { return refs_.Count(); }
  // Null, and ignored, for an index outside the table.
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;

  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return REF_SUCCEED;
  }
  RefTargetHandle Clone(RemapDir& remap) override;

  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  BOOL HasUVW() override { return TRUE; }
  int IsRenderable() override { return FALSE; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

 private:
  Tab<ReferenceTarget*> refs_;
};

// The registry's creator of the class.
void* CreateRefHolderObject(BOOL loading);
