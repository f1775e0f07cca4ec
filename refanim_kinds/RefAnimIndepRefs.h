// The record of an animatable recorded together with each of its
// references. It tells two kinds of user change apart: a change of the
// animatable's own values (Toggled: the user's animatable stays, but takes
// the new file's sub-anims, parameter blocks and shared references, which
// have records of their own) and a change of its reference set (Modified:
// the user's whole animatable is put back).
//
// References 1 to n watch the animatable's references, weakly and in the
// same order. A reference that lives on its own (one of the animatable's
// parameter blocks or sub-anims, or one another maker uses too) is
// independent: its change reaches the animatable too, and that echo is not
// taken for a change of the animatable's own values.
//
// A user's animatable that is put back whole may name nodes of the same
// reference (a look-at controller aimed at another referenced node). The
// reload deletes those nodes and brings new ones, so the record keeps the
// names of the nodes' records and points the animatable at the reloaded
// nodes of those names once every node is in place.
#pragma once

#include <memory>
#include <vector>

#include "Tab.h"
#include "WStr.h"
#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_INDEPREFS_CLASS_ID(0x30006, 0);

// Chunks of the kind, next to the wrapped base chunks.
constexpr USHORT REFANIM_INDEPREFS_CHUNK_COUNT = 42;
constexpr USHORT REFANIM_INDEPREFS_CHUNK_FLAG = 43;
// One per referenced node the kept animatable aims at: the reference slot
// (int32), then the node's record name.
constexpr USHORT REFANIM_INDEPREFS_CHUNK_AIMED_NODE = 44;

class RefAnimIndepRefs : public RefAnim {
 public:
  RefAnimIndepRefs() = default;
  ~RefAnimIndepRefs() override;

  Class_ID ClassID() override { return REFANIM_INDEPREFS_CLASS_ID; }
  int NumRefs() override { return 1 + watched_.Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // A count out of range or a damaged chunk is a load error; the partly
  // read tables are emptied first.
  IOResult Load(ILoad* iload) override;
  // Only the animatable, and only while the record keeps the user's state.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  // Also notes the referenced nodes a kept animatable aims at.
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  // Points the kept animatable's node references at the reloaded nodes of
  // the noted names.
  void PostOverride() override;
  void PrintData() override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  // Watches the animatable's references anew and decides for each whether
  // it lives on its own.
  void CollectRefs();
  // Marks Modified and answers TRUE when the animatable's references are no
  // longer the watched ones.
  BOOL RefsChanged();

  int GetIndependenceFlag(int i) const { return i >= 0 && i < flags_.Count() ? flags_[i] : 0; }
  int GetNumWatched() const { return watched_.Count(); }

  // A node of the same reference that one of the kept animatable's
  // references names, by its record's name.
  struct AimedNode {
    int slot;
    WStr name;
  };
  // Empty unless the record keeps the user's animatable.
  const std::vector<AimedNode>* GetAimedNodes() const { return aimed_.get(); }

 private:
  // Drops references 1 to n and empties both tables.
  void ClearWatched();
  // The lines of the watched references, after the base description.
  WStr WatchedText();
  // Notes the referenced nodes the kept animatable names now.
  void NoteAimedNodes();

  Tab<ReferenceTarget*> watched_;
  Tab<int> flags_;
  int changedByOther_ = 0;
  // Most records keep no animatable aimed at a node: no table for them.
  std::unique_ptr<std::vector<AimedNode>> aimed_;
};

// The registry's creator of the class.
void* CreateRefAnimIndepRefsObject(BOOL loading);
