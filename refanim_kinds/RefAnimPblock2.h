// The record of a parameter block 2 below a referenced item. It records
// the user's edits of the block one by one instead of keeping the user's
// whole block: changed values (one Pblock2Param per parameter and table
// element set by hand; values a controller drives are that controller's
// record's business), changed table sizes (one TabParam per table, for the
// variant that keeps sizes), and reference parameters pointed at another
// object (the owning RefBase records the new object's sub-tree at the
// parameter's path, so it survives reloads like any replaced animatable).
// After a reload it writes table sizes, then values, into the freshly
// merged block.
//
// To tell a reference parameter's change from a value change, and a table
// resize from an element change, the record keeps the table sizes and the
// reference targets of the block as they were at the last refresh. They
// are not saved: they are read again whenever reference 0 is set.
//
// References: 0 the block (weak), 1 the block's owner, held only while the
// record is location dependent.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ParamBlock2.h"
#include "refanim/RefAnim.h"
#include "refanim_kinds/Pblock2Param.h"

constexpr Class_ID REFANIM_PBLOCK2_CLASS_ID(0x30004, 0);

// Chunks of the record (beside the wrapped base chunks).
constexpr USHORT REFANIM_PBLOCK2_CHUNK_PARAMS = 42;
constexpr USHORT REFANIM_PBLOCK2_CHUNK_TAB_PARAMS = 43;
constexpr USHORT REFANIM_PBLOCK2_CHUNK_TAB_RESIZE = 44;
constexpr USHORT REFANIM_PBLOCK2_CHUNK_HOLD = 45;
// Sub-chunks of a saved record table.
constexpr USHORT REFANIM_PBLOCK2_TABLE_COUNT = 0;
constexpr USHORT REFANIM_PBLOCK2_TABLE_TYPE = 1;
constexpr USHORT REFANIM_PBLOCK2_TABLE_RECORD = 2;

// What a change of a table's size does.
constexpr std::uint8_t PBLOCK2_TAB_RESIZE_REANCHOR = 0;  // the record gives way to its parent's
constexpr std::uint8_t PBLOCK2_TAB_RESIZE_RECORD = 1;    // the size and every element are recorded
constexpr std::uint8_t PBLOCK2_TAB_RESIZE_ELEMENT = 2;   // only the changed element counts

class RefAnimPblock2 : public RefAnim {
 public:
  using ParamTable = std::vector<Pblock2Param*>;

  explicit RefAnimPblock2(int tabResizeOverride = PBLOCK2_TAB_RESIZE_REANCHOR);
  ~RefAnimPblock2() override;

  Class_ID ClassID() override { return REFANIM_PBLOCK2_CLASS_ID; }
  BOOL CanTransferReference(int) override { return FALSE; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // FALSE for the block; the owner only while LocDep is set.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  bool OverrideKeepsTable() override;
  // Moves the references of other makers from the recorded block to
  // newAnim while the record is location dependent.
  void OverrideLocDep(ReferenceTarget* newAnim) override;
  // Only while no parameter is recorded.
  BOOL RepointAsNew(ReferenceTarget* anim, int kind) override;
  bool HoldsNoReference() override;
  int GetKind() override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  void PrintData() override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  // The table sizes and reference targets of block, read anew.
  void RefreshParamSnapshots(IParamBlock2* block);
  void RefreshParamSnapshot(IParamBlock2* block, ParamID id, int index);
  void RecordParamValue(ParamID id, int tabIndex);
  // tabIndex -1: a parameter that is not a table.
  void RecordRefParamChange(ParamID id, int tabIndex);
  // Non-zero when the change is fully handled.
  int HandleTabResize(IParamBlock2* block, ParamID id, int index, int baseType);
  Pblock2Param* CreateParamRecord(ParamID id, int tabIndex);
  static IOResult SaveParamTable(ISave* isave, const ParamTable& table);
  // Reads into the params (tabs false) or the table sizes (tabs true); only
  // records of type code onlyType (when >= 0) are accepted. A table the file
  // gives no records leaves the rare block unmade.
  IOResult LoadParamTable(ILoad* iload, bool tabs, int onlyType = -1);
  static bool IsRefParamType(int type);

  // State readers.
  const ParamTable& GetParams() const;
  const ParamTable& GetTabParams() const;
  std::uint8_t GetTabResizeOverride() const { return tabResizeOverride_; }
  int GetHoldOverride() const;
  void SetHoldOverride(int on) { SetHoldValue(on ? 1 : 0); }
  int GetWatchOwnerRefs() const;
  const std::vector<int>& GetTabSizes() const { return tabSizes_; }
  // The snapshot of parameter index (null for one that is not a reference
  // parameter, or when the block has none).
  const std::vector<ReferenceTarget*>* GetRefSnapshot(int index) const;

  // Undo: replaces a live table with a copy (the records stay owned by
  // whichever table or undo record holds them).
  void RestoreTable(ParamTable* live, const ParamTable& contents);
  ParamTable* LiveTable(bool tabs);
  // Takes a record of the tables the value its parameter holds now.
  void CaptureAgain(Pblock2Param* record);

 private:
  IParamBlock2* Block();
  // The record with this id and tab index (first recorded wins), or null.
  Pblock2Param* FindParam(ParamID id, int tabIndex);
  TabParam* FindTabParam(ParamID id);
  void Append(ParamTable& table, Pblock2Param* record);
  void MarkModified();
  void ClearSnapshots();
  // The record's own lines of the data string.
  WStr OwnDataLines();
  static void DeleteTable(ParamTable& table);
  // What most blocks never have (recorded values, reference parameters, a
  // location dependent owner): kept in a block of its own, made on first
  // need, so the record of an unedited block stays small.
  struct Rare;
  Rare& MakeRare();
  // The snapshot of parameter index (null when there is none).
  std::vector<ReferenceTarget*>* SnapshotAt(std::size_t index) const;
  std::size_t SnapshotCount() const;
  ReferenceTarget* OwnerRef() const;
  void SetHoldValue(int value);

  // The one-byte members first: they share the base record's last word.
  // The hold setting is 0 or 1 here; any other value a file brings is kept
  // in the rare block (kHoldInRare).
  std::uint8_t hold_ = 0;
  std::uint8_t tabResizeOverride_ = PBLOCK2_TAB_RESIZE_REANCHOR;
  std::vector<int> tabSizes_;
  std::unique_ptr<Rare> rare_;
};

// The registry's creator of the class.
void* CreateRefAnimPblock2Object(BOOL loading);
