// List controllers: a value made of a list of controllers of one kind, each
// an item with a name and a weight; one item is active (it takes SetValue).
// Five classes share this model: float, point3, position, rotation and
// scale lists. A float or point3 list adds its items' values, each times
// its weight; a position, rotation or scale list applies its items one
// after the other (weights scale only float and point3 values).
//
// The list publishes its items through the list interface
// (IID_LIST_CONTROL): count, active item, names, the item controllers, and
// deleting, cutting and pasting items. In scripts item indices are 1-based.
//
// References: 0 the weights (ListWeights, one weight per item), 1 the
// clipboard (the item cut last, until it is pasted), 2 + i item i.
// Sub-anims: the items 0 .. n-1 (named by their items), then "Available"
// (an empty slot: assigning a controller to it appends an item), then
// "Weights".
//
// Messages: choosing the active item tells the dependents REFMSG_CHANGE with
// part id 0; renaming an item REFMSG_NODE_NAMECHANGE; inserting, deleting,
// cutting, pasting or replacing an item REFMSG_SUBANIM_STRUCTURE_CHANGED
// (undoing or redoing any of these, a rename included, sends
// REFMSG_SUBANIM_STRUCTURE_CHANGED); a weight change comes from the weights
// as REFMSG_CHANGE. Every edit is undoable while theHold is holding.
#pragma once

#include <vector>

#include "Control.h"
#include "FunctionPublishing.h"

constexpr Class_ID FLOAT_LIST_CLASS_ID(0x4B4B1000, 0x1);
constexpr Class_ID POINT3_LIST_CLASS_ID(0x4B4B1001, 0x1);
constexpr Class_ID POSITION_LIST_CLASS_ID(0x4B4B1002, 0x1);
constexpr Class_ID ROTATION_LIST_CLASS_ID(0x4B4B1003, 0x1);
constexpr Class_ID SCALE_LIST_CLASS_ID(0x4B4B1004, 0x1);

constexpr Interface_ID IID_LIST_CONTROL(0x444E7687, 0x722E6E36);

namespace ListFn {
enum : FunctionID {
  GetCount = 0,
  SetActive = 1,
  GetActive = 2,
  DeleteItem = 3,
  CutItem = 4,
  PasteItem = 5,
  GetName = 6,
  SetName = 7,
  GetSubCtrl = 8,
  GetSubCtrlWeight = 9,
  SetSubCtrlWeight = 10,
};
}

// The weights of a list's items: the list's last sub-anim.
class HOST_API ListWeights : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override;
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Weights"; }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  int Count() const { return static_cast<int>(weights_.size()); }
  // 0 outside the items.
  float Get(int index) const;
  // Undoable; REFMSG_CHANGE. Ignored outside the items.
  void Set(int index, float weight);

  // The list's bookkeeping (no message, no undo of their own).
  std::vector<float>& Values() { return weights_; }

  static constexpr int kMaxWeights = 4096;

 private:
  std::vector<float> weights_;
};

class HOST_API IListControl : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override { return ListInterfaceDesc(); }
  Interface_ID GetID() override { return IID_LIST_CONTROL; }
  // The interface's description, shared by every list class.
  static FPInterfaceDesc* ListInterfaceDesc();

  virtual int GetListCount() = 0;
  virtual int GetActive() = 0;
  // An index outside the items is ignored.
  virtual void SetActive(int index) = 0;
  virtual WStr GetName(int index) = 0;
  virtual void SetName(int index, const WStr& name) = 0;
  virtual Control* GetSubCtrl(int index) = 0;
  virtual BOOL DeleteItem(int index) = 0;
  // Takes the item out of the list and keeps it for PasteItem.
  virtual BOOL CutItem(int index) = 0;
  // Inserts the item cut last at index (0 .. count).
  virtual BOOL PasteItem(int index) = 0;

  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class HOST_API ListControl : public Control, public IListControl {
 public:
  // cid is one of the five classes above. Not loading: one item, a fresh
  // controller of the list's kind, weight 1, active.
  ListControl(Class_ID cid, bool loading);

  SClass_ID SuperClassID() override;
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool localized = true) const override;
  using Control::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;

  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // Goes to the active item.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  int NumRefs() override { return kFirstItemRef + GetListCount(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return GetListCount() + 2; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  // The items (replace) and the "Available" slot (append).
  BOOL CanAssignController(int subAnim) override { return subAnim >= 0 && subAnim <= GetListCount(); }
  BOOL AssignController(Animatable* control, int subAnim) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  // More items than kMaxItems: IO_ERROR.
  IOResult Load(ILoad* iload) override;

  // ---- IListControl ----
  int GetListCount() override { return static_cast<int>(names_.size()); }
  int GetActive() override { return active_; }
  void SetActive(int index) override;
  WStr GetName(int index) override;
  void SetName(int index, const WStr& name) override;
  Control* GetSubCtrl(int index) override;
  BOOL DeleteItem(int index) override;
  BOOL CutItem(int index) override;
  BOOL PasteItem(int index) override;

  // ---- what the list's tools do ----
  // Inserts ctrl (of the list's kind) as item index (0 .. count) with name
  // (the controller's class name when empty).
  BOOL InsertItem(int index, Control* ctrl, const WStr& name = WStr());
  ListWeights* GetWeights() { return weights_; }
  // The controller kind the items must have.
  SClass_ID ItemSuperClassID() { return SuperClassID(); }

  static constexpr int kWeightsRef = 0;
  static constexpr int kClipboardRef = 1;
  static constexpr int kFirstItemRef = 2;
  static constexpr int kMaxItems = 4096;

 private:
  struct Snapshot {
    std::vector<WStr> names;
    std::vector<float> weights;
    int active = 0;
    WStr clipName;
    float clipWeight = 1;
  };
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(names_.size()); }
  Snapshot Take();
  void Put(const Snapshot& s);
  // Item slots: sizes the slot vector (references of dropped slots must be
  // empty already).
  void ResizeSlots(size_t n) { items_.resize(n, nullptr); }
  BOOL Insert(int index, Control* ctrl, const WStr& name, float weight);
  // Removes item index; its controller is left to the caller (held by the
  // clipboard or dropped).
  void Remove(int index);
  void NotifyStructure() { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); }
  Control* NewItemController();

  Class_ID cid_;
  ListWeights* weights_ = nullptr;
  Control* clipboard_ = nullptr;
  WStr clipName_;
  float clipWeight_ = 1;
  std::vector<Control*> items_;
  std::vector<WStr> names_;
  int active_ = 0;
};

namespace host {
// Registers the five list classes and the weights (once; also done when the
// host library loads).
HOST_API void RegisterListControlClasses();
}  // namespace host
