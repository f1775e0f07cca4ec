/*
 * Defines two modifiers, Data Channel and Linked XForm, that share one class (BlockModifier)
 * holding a single parameter block, and the Data Channel operator objects that sit in its
 * "operators" table. Each factory passes its own descriptor, class id and name, so one class
 * serves both. The public functions first check that the modifier is a Data Channel, then either
 * append an operator, mark one deleted in place (undoably, so the accessor names it "Deleted") or
 * take an entry out of the table. Registration builds the descriptors, the operator-name accessor
 * and the block descriptions, then registers all three classes.
 */
#include "BlockModifiers.h"

#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Set during registration; the factories read these at call time, so a modifier made earlier has
// no block.
host::StdClassDesc* g_dataChannelDesc = nullptr;
host::StdClassDesc* g_linkedXFormDesc = nullptr;

class BlockModifier : public Modifier {
 public:
  BlockModifier(BOOL loading, host::StdClassDesc* desc, Class_ID cid, const MCHAR* name)
      : desc_(desc), cid_(cid), name_(name) {
    // desc_ can be null before registration; then no block is made.
    if (!loading && desc_) desc_->MakeAutoParamBlocks(this);
  }
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool) const override { s = name_; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    // Any target that is not a parameter block is stored as null.
    if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
  }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
  WStr SubAnimName(int i, bool) override { return i == 0 ? WStr(L"Parameters") : WStr(); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }
  RefTargetHandle Clone(RemapDir& remap) override {
    // The copy is made in loading mode, so it gets no block of its own before the cloned one is
    // put in.
    auto* m = new BlockModifier(TRUE, desc_, cid_, name_.data());
    remap.AddEntry(this, m);
    CopyModifierState(m);
    m->ReplaceReference(0, remap.CloneRef(pblock_));
    BaseClone(this, m, remap);
    return m;
  }

 private:
  host::StdClassDesc* desc_;
  Class_ID cid_;
  WStr name_;
  IParamBlock2* pblock_ = nullptr;
};

// An empty chunk whose presence alone marks the operator deleted.
constexpr USHORT kDeletedChunk = 0x0100;
constexpr const MCHAR* kOperatorName = L"Operator";
constexpr const MCHAR* kDeletedOperatorName = L"Deleted";

class DataChannelOperator : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return DATA_CHANNEL_OPERATOR_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"Data Channel Operator"; }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* op = new DataChannelOperator;
    remap.AddEntry(this, op);
    op->deleted_ = deleted_;
    BaseClone(this, op, remap);
    return op;
  }

  bool IsDeleted() const { return deleted_; }
  // A second delete records nothing and sends no notification.
  void MarkDeleted() {
    if (deleted_) return;
    auto apply = [this](bool deleted) {
      deleted_ = deleted;
      NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    };
    // Undo clears the mark and redo sets it again; both notify dependents.
    host::PutRestore(
        this, [apply] { apply(false); }, [apply] { apply(true); });
    apply(true);
  }

  IOResult Save(ISave* isave) override {
    // A live operator writes nothing; Load starts from false, so a missing chunk reads back as
    // live.
    if (!deleted_) return IO_OK;
    isave->BeginChunk(kDeletedChunk);
    isave->EndChunk();
    return IO_OK;
  }
  IOResult Load(ILoad* iload) override {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
      // Only the chunk id matters; its contents are not read.
      if (iload->CurChunkID() == kDeletedChunk) deleted_ = true;
      iload->CloseChunk();
    }
    return res == IO_END ? IO_OK : res;
  }

 private:
  bool deleted_ = false;
};

// Names the entries of the operator table: a deleted operator is "Deleted".
class OperatorNames : public PBAccessor {
 public:
  // The name "operators" covers the table itself (tabIndex below 0), other parameters and owners
  // without a block.
  WStr GetLocalName(ReferenceMaker* owner, ParamID id, int tabIndex) override {
    auto* mod = dynamic_cast<Modifier*>(owner);
    IParamBlock2* pb = mod ? mod->GetParamBlock(0) : nullptr;
    if (!pb || id != dc_operators || tabIndex < 0) return WStr(L"operators");
    auto* op = dynamic_cast<DataChannelOperator*>(pb->GetReferenceTarget(dc_operators, 0, tabIndex));
    // An empty entry, or one of another class, is named "Operator".
    return WStr(op && op->IsDeleted() ? kDeletedOperatorName : kOperatorName);
  }
};

// All three public functions use this as their guard: another class of modifier gives null, so
// each returns FALSE.
IParamBlock2* DataChannelBlock(Modifier& mod) {
  return mod.ClassID() == DATA_CHANNEL_MOD_CLASS_ID ? mod.GetParamBlock(0) : nullptr;
}

}  // namespace

namespace host {

BOOL AddDataChannelOperator(Modifier& mod) {
  IParamBlock2* pb = DataChannelBlock(mod);
  if (!pb) return FALSE;
  ReferenceTarget* op = new DataChannelOperator;
  // The block's table takes the new operator as a reference, so the block holds it from here on.
  pb->Append(dc_operators, 1, &op);
  return TRUE;
}

BOOL DeleteDataChannelOperator(Modifier& mod, int index) {
  IParamBlock2* pb = DataChannelBlock(mod);
  if (!pb || index < 0 || index >= pb->Count(dc_operators)) return FALSE;
  auto* op = dynamic_cast<DataChannelOperator*>(pb->GetReferenceTarget(dc_operators, 0, index));
  // An empty entry or one of another class fails too, and so does a repeated delete.
  if (!op || op->IsDeleted()) return FALSE;
  op->MarkDeleted();
  return TRUE;
}

BOOL RemoveDataChannelOperator(Modifier& mod, int index) {
  IParamBlock2* pb = DataChannelBlock(mod);
  if (!pb || index < 0 || index >= pb->Count(dc_operators)) return FALSE;
  // Later entries shift down: removing index 1 of three entries makes the old index 2 the new
  // index 1.
  pb->Delete(dc_operators, index, 1);
  return TRUE;
}

void RegisterBlockModifierClasses() {
  static StdClassDesc dataChannel(
      OSM_CLASS_ID, DATA_CHANNEL_MOD_CLASS_ID, L"Data Channel", L"Modifiers", [](BOOL loading) -> void* {
        return new BlockModifier(loading, g_dataChannelDesc, DATA_CHANNEL_MOD_CLASS_ID, L"Data Channel");
      });
  static StdClassDesc linkedXForm(
      OSM_CLASS_ID, LINKED_XFORM_MOD_CLASS_ID, L"Linked XForm", L"Modifiers", [](BOOL loading) -> void* {
        return new BlockModifier(loading, g_linkedXFormDesc, LINKED_XFORM_MOD_CLASS_ID, L"Linked XForm");
      });
  static StdClassDesc op(
      REF_TARGET_CLASS_ID, DATA_CHANNEL_OPERATOR_CLASS_ID, L"Data Channel Operator", L"",
      [](BOOL) -> void* { return new DataChannelOperator; }, false);
  g_dataChannelDesc = &dataChannel;
  // Built before dataChannelParams, whose operators parameter uses it as its accessor to compute
  // names.
  static OperatorNames operatorNames;
  g_linkedXFormDesc = &linkedXForm;
  // clang-format off
  static ParamBlockDesc2 dataChannelParams(0, L"DataChannelParameters", 0, &dataChannel, P_AUTO_CONSTRUCT, 0,
      dc_operators, L"operators", TYPE_REFTARG_TAB, 0, P_COMPUTED_NAME, 0, p_accessor, &operatorNames, p_end,
      p_end);
  // Linked XForm's block holds one node parameter, "control", and no accessor.
  static ParamBlockDesc2 linkedXFormParams(0, L"LinkedXFormParameters", 0, &linkedXForm, P_AUTO_CONSTRUCT, 0,
      lxf_control, L"control", TYPE_INODE, 0, 0, p_end,
      p_end);
  // clang-format on
  for (ClassDesc* d :
       {static_cast<ClassDesc*>(&dataChannel), static_cast<ClassDesc*>(&linkedXForm), static_cast<ClassDesc*>(&op)})
    RegisterHostClass(d);
}

}  // namespace host
