// Reaction controllers: a value that reacts to a driver. The driver is a
// float controller; the reactions are entries (driver state -> value) of
// the controller's reaction items. The value is the entry of the first
// item whose state lies nearest to the driver's current value.
//
// Five classes share this model, one per value type: float, point3,
// position, rotation (the entry's three numbers are XYZ Euler angles) and
// scale. Entry values are kept as three numbers (a float reaction uses the
// first).
//
// References: 0 the driver link (ReactionDriverLink: its reference 0 is the
// driver), 1 the reaction set (ReactionSet: the items, and a type code:
// kSingleReaction, or kMultipleReactions when one driver change is answered
// by every item in turn). No sub-anims.
//
// A driver change reaches the dependents as echoes of the reaction: one
// REFMSG_CHANGE for a single-reaction set; for a multiple-reaction set one
// REFMSG_CHANGE and then one REFMSG_REACTION_UPDATE per entry of the first
// item and one more. Editing a reaction (SetEntryValue, AddEntry) is the
// reaction's own change: undoable, REFMSG_CHANGE.
#pragma once

#include <vector>

#include "Control.h"

constexpr Class_ID FLOAT_REACTION_CLASS_ID(0x717D7D1F, 0x124C173B);
constexpr Class_ID POINT3_REACTION_CLASS_ID(0x19080908, 0x3B617839);
constexpr Class_ID POSITION_REACTION_CLASS_ID(0x7AC5CAE4, 0x904A56B3);
constexpr Class_ID ROTATION_REACTION_CLASS_ID(0x2A8734EB, 0x57F47DA6);
constexpr Class_ID SCALE_REACTION_CLASS_ID(0x13C4451C, 0x2CCB3388);

// The further change message a multiple-reaction set sends.
constexpr RefMessage REFMSG_REACTION_UPDATE = 0x23000;

// Holds the driver (reference 0) and passes its changes on.
class HOST_API ReactionDriverLink : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override;
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Reaction Driver"; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? driver_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  Control* GetDriver() { return driver_; }

 private:
  Control* driver_ = nullptr;
};

// The reaction items of one reaction controller.
class HOST_API ReactionSet : public ReferenceTarget {
 public:
  static constexpr int kSingleReaction = 0;
  static constexpr int kMultipleReactions = 0xFF9FF;
  static constexpr int kMaxEntries = 4096;

  struct Entry {
    float state = 0;
    Point3 value;
  };

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override;
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Reactions"; }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  // More than kMaxEntries entries in an item: IO_ERROR.
  IOResult Load(ILoad* iload) override;

  int GetTypeCode() const { return typeCode_; }
  void SetTypeCode(int code) { typeCode_ = code; }
  // Whether the set reports items at all.
  bool HasItems() const { return !items_.empty(); }
  int NumItems() const { return static_cast<int>(items_.size()); }
  // The entry count of the first item; 0 without items.
  int FirstItemEntryCount() const { return items_.empty() ? 0 : static_cast<int>(items_[0].size()); }
  const std::vector<std::vector<Entry>>& Items() const { return items_; }
  // Appends an entry to item (a new item when item is the item count).
  // FALSE for another item index or a full item. Undoable.
  BOOL AddEntry(int item, float state, const Point3& value);
  // FALSE for an index outside the item's entries. Undoable.
  BOOL SetEntryValue(int item, int entry, const Point3& value);

 private:
  void Apply(const std::vector<std::vector<Entry>>& items);
  int typeCode_ = kSingleReaction;
  std::vector<std::vector<Entry>> items_;
};

class HOST_API ReactionControl : public Control {
 public:
  // cid is one of the five classes above. Not loading: a driver link and
  // an empty single-reaction set.
  ReactionControl(Class_ID cid, bool loading);

  SClass_ID SuperClassID() override;
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool localized = true) const override;
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // The reaction's value is its entries'; setting it changes the entry in
  // force.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Turns a driver change into the echoes above.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  ReactionDriverLink* GetDriverLink() { return link_; }
  ReactionSet* GetReactions() { return set_; }
  // Points the driver link at driver (a float controller).
  BOOL SetDriver(Control* driver);

 private:
  // The entry in force for the driver's current value, or -1.
  int EntryInForce(TimeValue t);
  Class_ID cid_;
  ReactionDriverLink* link_ = nullptr;
  ReactionSet* set_ = nullptr;
};

namespace host {
// Registers the five classes and the two parts (once; also done when the
// host library loads).
HOST_API void RegisterReactionClasses();
}  // namespace host
