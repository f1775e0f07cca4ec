// The record of one custom attribute: an item of the custom-attribute
// container of an animatable below the referenced item. Its path ends with
// the attribute's owner, the container ("CAC", number 0) and the attribute
// (its index in the container plus 1).
//
// Besides a change of the attribute as a whole (REFMSG_CUSTATTRIB_CHANGED:
// the user's attribute then replaces the merged one), the record remembers
// that the user added an attribute to a referenced item (Added: it holds the
// user's attribute and appends it to the reloaded item's container, making
// the container when the item has none) or removed one (Removed: it holds
// nothing and removes the attribute found at its path again). A record
// without state re-binds to the attribute at its path. Changes of the
// attribute's parameter values belong to the records of its parameter
// blocks, never to this one.
#pragma once

#include "Tab.h"
#include "refanim/RefAnim.h"

class ICustAttribContainer;

constexpr Class_ID REFANIM_CA_CLASS_ID(0x30007, 0);

// What a custom-attribute path leads to in a scene. Levels that were not
// reached keep -1 in found.
struct AttributePath {
  Animatable* attribute = nullptr;            // the last level, when it is a custom attribute
  ICustAttribContainer* container = nullptr;  // the second-last level, when it is a container
  Animatable* owner = nullptr;                // the animatable the container level belongs to
  int attributeNumber = -1;                   // the recorded number of the last level, once reached
  int containerNumber = -1;                   // the recorded number of the container level, once reached
  Tab<int> found;                             // the path numbers found, one per path item
};

class RefAnimCA : public RefAnim {
 public:
  RefAnimCA() = default;
  ~RefAnimCA() override = default;

  Class_ID ClassID() override { return REFANIM_CA_CLASS_ID; }
  RefTargetHandle Clone(RemapDir& remap) override;
  // The user's attribute is kept alive while the record keeps it: Modified,
  // Replaced, LocDep or Added.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  // Marks Modified on REFMSG_CUSTATTRIB_CHANGED from any sender while no
  // operation runs and the host is neither undoing nor redoing; always
  // REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // Takes only a custom attribute; any other target, null included, leaves
  // the record as it was.
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  // No records below an attribute that is wholly the user's (Modified,
  // Replaced or Added).
  BOOL TracksSubAnim(int subNum) override;
  // The attribute of an Added record; a Removed record notes that it is.
  bool NoteWrittenEdits(std::vector<AnimHandle>& written) override;
  // An Added record whose attribute was written is no longer Added: it
  // re-binds to the file's attribute at its path, as a record that came
  // with the file. A Removed record is no longer Removed: the file lacks
  // the attribute, and what it holds at that path now (another attribute
  // of that name the user added, say) is not removed by the next reload.
  void FollowWrittenFile(const std::vector<AnimHandle>& written) override;
  // An Added record's attribute comes off the container that holds it.
  void TakeAdditionsOff(std::vector<std::unique_ptr<TakenItem>>& taken) override;
  WStr GetTypeName() override;

  // Walks the record's path below root. Changes nothing.
  void ResolveAttributePath(Animatable* root, AttributePath& out);
};

// The registry's creator of the class.
void* CreateRefAnimCAObject(BOOL loading);
