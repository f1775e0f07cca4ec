// The operands of a Boolean compound: each operand is an object the
// compound references, with a name of its own and an on/off state; one
// operand may be shown alone (the solo index, -1 for none). The Boolean
// object and the Boolean shape keep their operands in this table and show
// operand i as their sub-anim first + 2i (the sub-anim after it is the
// operand's transform slot, which this host leaves empty).
//
// The operand objects live either in the owner's own references 0 .. n-1
// (the shape) or in a reference-target table of the owner's parameter
// block, the owner's reference 0 (the object: KeepObjectsInBlock); the
// names, states and solo index are the table's own.
//
// Every edit is undoable and tells the owner's dependents: an added
// operand REFMSG_SUBANIM_STRUCTURE_CHANGED then REFMSG_CHANGE; a renamed
// operand, a switched state or a new solo index REFMSG_CHANGE; an operand
// object put in place of another REFMSG_BOOLEAN_OPERAND_REPLACED.
#pragma once

#include <vector>

#include "FunctionPublishing.h"
#include "Object.h"
#include "ParamBlock2.h"
#include "RefMessages.h"
#include "SceneIO.h"

// An operand's object was replaced by another object.
constexpr RefMessage REFMSG_BOOLEAN_OPERAND_REPLACED = 0x105;  // 261

constexpr int kBooleanNoSolo = -1;

class HOST_API BooleanOperands {
 public:
  // owner holds the operand objects as its references 0 .. n-1; operand i
  // is its sub-anim firstSub + 2i.
  BooleanOperands(ReferenceTarget* owner, int firstSub) : owner_(owner), firstSub_(firstSub) {}

  // From now on the objects are the elements of the reference-target
  // table tabId of the owner's block, which is the owner's reference 0
  // and its sub-anim 0 (firstSub must leave room for it).
  void KeepObjectsInBlock(ParamID tabId) {
    inBlock_ = true;
    tabId_ = tabId;
  }
  IParamBlock2* Block() const { return block_; }

  int Count() const { return static_cast<int>(entries_.size()); }
  Object* GetOperand(int i) const;
  WStr GetName(int i) const;
  BOOL IsActive(int i) const;
  int GetSoloIndex() const { return solo_; }

  // Appends an operand; answers its index.
  int AddOperand(Object* obj, const WStr& name);
  // i outside the table: nothing (also for the setters below).
  void ReplaceOperand(int i, Object* obj);
  void SetName(int i, const WStr& name);
  void SetActive(int i, BOOL on);
  // -1 or an operand index; anything else is refused (nothing changes).
  void SetSoloIndex(int index);

  // ---- for the owner ----
  int NumRefs() const { return inBlock_ ? 1 : Count(); }
  RefTargetHandle GetReference(int i) const;
  void SetReference(int i, RefTargetHandle rtarg);
  int NumSubs() const { return firstSub_ + 2 * Count(); }
  Animatable* SubAnim(int i) const;
  WStr SubAnimName(int i) const;
  int SubNumToRefNum(int subNum) const;
  // The table's names, states and solo index (the objects are the owner's
  // references, saved by the host).
  IOResult Save(ISave* isave) const;
  // A count beyond what the file can hold, or a solo index outside the
  // table, is a load error.
  IOResult Load(ILoad* iload);
  // Copies names, states and solo index; the clone's owner clones the
  // objects (or the block that holds them) into its own references.
  void CopyTableTo(BooleanOperands& to) const;

 private:
  struct Entry {
    Object* obj = nullptr;
    WStr name;
    BOOL active = TRUE;
  };
  struct Table {
    std::vector<WStr> names;
    std::vector<BOOL> active;
    int solo = kBooleanNoSolo;
  };
  Table Snapshot() const;
  void Apply(const Table& table);
  void PutTableRestore(const Table& before);
  void Changed();

  // Puts obj in slot i of wherever the objects live (i == the number of
  // objects held: a new slot at the end).
  void PutObject(int i, Object* obj);

  ReferenceTarget* owner_;
  int firstSub_;
  bool inBlock_ = false;
  ParamID tabId_ = 0;
  IParamBlock2* block_ = nullptr;
  std::vector<Entry> entries_;
  int solo_ = kBooleanNoSolo;
};

// The published interface through which tools read the operand states:
// function activeFn (operand index, a BOOL by reference that receives TRUE
// when the operand is switched off) and soloFn (an int by reference that
// receives the solo index). The Boolean object and the Boolean shape
// publish it under their own ids and function numbers.
class HOST_API BooleanOperandInterface : public FPMixinInterface {
 public:
  BooleanOperandInterface(Interface_ID id, FunctionID soloFn, FunctionID offFn, const BooleanOperands* operands)
      : id_(id), soloFn_(soloFn), offFn_(offFn), operands_(operands) {}
  FPInterfaceDesc* GetDesc() override;
  Interface_ID GetID() override { return id_; }
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

 private:
  Interface_ID id_;
  FunctionID soloFn_;
  FunctionID offFn_;
  const BooleanOperands* operands_;
};
