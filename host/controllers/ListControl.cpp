/*
 * Implements the list controllers: one controller made of a list of item controllers of a single
 * kind, with per-item names and weights, one active item, and a one-slot clipboard. ListWeights
 * holds the weights as a separate reference target; ListControl keeps names, active index and
 * clipboard data in plain members and the controllers in reference slots. Every structural edit
 * builds a Snapshot of the plain state, records undo entries around the reference changes, and
 * applies the new state. IListControl routes scripted calls to these methods, and all classes
 * register themselves when the library loads.
 */
#include "ListControl.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ChunkIO.h"
#include "CreateInstance.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Class id of the weights object, registered at the end of this file alongside the five list
// classes.
constexpr Class_ID kWeightsClassID(0x4B4B10FF, 0x1);
constexpr USHORT kActiveChunk = 0x0100;
constexpr USHORT kItemNameChunk = 0x0110;  // starts an item
constexpr USHORT kClipNameChunk = 0x0120;
constexpr USHORT kClipWeightChunk = 0x0121;
// Shares its value with kActiveChunk, but it is only read and written in ListWeights's own chunk
// stream, never in the list's.
constexpr USHORT kWeightChunk = 0x0100;
constexpr float kDefaultWeight = 1.0f;

// One row per list class: the list's class id, the superclass its items and the list share, its
// display name, and the class created for a new list's first item.
struct ListClass {
  Class_ID cid;
  SClass_ID sc;
  const MCHAR* name;
  Class_ID itemClass;
};

const ListClass kClasses[] = {
    {FLOAT_LIST_CLASS_ID, CTRL_FLOAT_CLASS_ID, L"Float List", FLOAT_CONTROL_CLASS_ID},
    {POINT3_LIST_CLASS_ID, CTRL_POINT3_CLASS_ID, L"Point3 List", POINT3_CONTROL_CLASS_ID},
    {POSITION_LIST_CLASS_ID, CTRL_POSITION_CLASS_ID, L"Position List", POSITION_CONTROL_CLASS_ID},
    {ROTATION_LIST_CLASS_ID, CTRL_ROTATION_CLASS_ID, L"Rotation List", ROTATION_CONTROL_CLASS_ID},
    {SCALE_LIST_CLASS_ID, CTRL_SCALE_CLASS_ID, L"Scale List", SCALE_CONTROL_CLASS_ID},
};

// Linear search of kClasses; null for an unknown class id, and callers then fall back to float
// defaults or a generic name.
const ListClass* ClassOf(const Class_ID& cid) {
  for (const ListClass& c : kClasses)
    if (c.cid == cid) return &c;
  return nullptr;
}

// Hamilton product b·a; for example, composing two 90° turns about Z gives a 180° turn about Z.
Quat Then(const Quat& a, const Quat& b) {
  // a then b.
  Quat r;
  r.w = b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z;
  r.x = b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y;
  r.y = b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x;
  r.z = b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w;
  return r;
}

// Null-tolerant class-name lookup; a null animatable yields an empty name.
WStr ClassNameOf(Animatable* a) {
  WStr s;
  if (a) a->GetClassName(s);
  return s;
}

}  // namespace

// ------------------------------------------------------------ weights

Class_ID ListWeights::ClassID() { return kWeightsClassID; }

// Reads outside the stored weights return 0, so a list with fewer weights than items weighs its
// extra items to nothing.
float ListWeights::Get(int index) const {
  return index >= 0 && index < Count() ? weights_[static_cast<size_t>(index)] : 0.0f;
}

// Also returns early when the weight is unchanged, so no undo record is made for a no-op.
void ListWeights::Set(int index, float weight) {
  if (index < 0 || index >= Count() || weights_[static_cast<size_t>(index)] == weight) return;
  const float old = weights_[static_cast<size_t>(index)];
  // The index is checked again inside the lambda because undo or redo may run after the vector has
  // shrunk.
  auto apply = [this, index](float w) {
    if (index < Count()) weights_[static_cast<size_t>(index)] = w;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, weight] { apply(weight); });
  apply(weight);
}

RefTargetHandle ListWeights::Clone(RemapDir& remap) {
  auto* c = new ListWeights;
  remap.AddEntry(this, c);
  c->weights_ = weights_;
  BaseClone(this, c, remap);
  return c;
}

// Writes one chunk per weight in order; the first failed write stops the loop and is returned.
IOResult ListWeights::Save(ISave* isave) {
  IOResult res = IO_OK;
  for (float w : weights_) {
    if (res != IO_OK) break;
    res = host::WriteValueChunk(isave, kWeightChunk, w);
  }
  return res;
}

// Appends one weight per weight chunk in file order and skips unknown chunks. Reaching kMaxWeights
// or a failed read returns the error at once. The end of the chunk list (IO_END) counts as
// success.
IOResult ListWeights::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kWeightChunk) {
      float w = 0;
      if (Count() >= kMaxWeights)
        r = IO_ERROR;
      else if ((r = host::ReadValue(iload, w)) == IO_OK)
        weights_.push_back(w);
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

// ------------------------------------------------------------ the interface

FPInterfaceDesc* IListControl::ListInterfaceDesc() {
  // clang-format off
  static FPInterfaceDesc desc(IID_LIST_CONTROL, L"list", 0, nullptr, FP_MIXIN,
      ListFn::GetCount, L"getCount", 0, TYPE_INT, 0, 0,
      ListFn::SetActive, L"setActive", 0, TYPE_VOID, 0, 1,
        L"listIndex", 0, TYPE_INDEX,
      ListFn::GetActive, L"getActive", 0, TYPE_INDEX, 0, 0,
      ListFn::DeleteItem, L"deleteItem", 0, TYPE_VOID, 0, 1,
        L"listIndex", 0, TYPE_INDEX,
      ListFn::CutItem, L"cutItem", 0, TYPE_VOID, 0, 1,
        L"listIndex", 0, TYPE_INDEX,
      ListFn::PasteItem, L"pasteItem", 0, TYPE_VOID, 0, 1,
        L"listIndex", 0, TYPE_INDEX,
      ListFn::GetName, L"getName", 0, TYPE_TSTR_BV, 0, 1,
        L"listIndex", 0, TYPE_INDEX,
      ListFn::SetName, L"setName", 0, TYPE_VOID, 0, 2,
        L"listIndex", 0, TYPE_INDEX,
        L"name", 0, TYPE_STRING,
      ListFn::GetSubCtrl, L"getSubCtrl", 0, TYPE_REFTARG, 0, 1,
        L"listIndex", 0, TYPE_INDEX,
      p_end);
  // clang-format on
  return &desc;
}

// The arg helper throws instead of reading a parameter block that was never passed. Functions not
// handled in the switch report FPS_NO_SUCH_FUNCTION.
FPStatus IListControl::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  auto arg = [p](int i) -> FPValue& {
    if (!p) MaxSDK::ThrowArrayIndexError();
    return p->params[i];
  };
  switch (fid) {
    case ListFn::GetCount:
      result.LoadInt(TYPE_INT, GetListCount());
      return FPS_OK;
    case ListFn::SetActive:
      SetActive(arg(0).i);
      return FPS_OK;
    case ListFn::GetActive:
      result.LoadInt(TYPE_INDEX, GetActive());
      return FPS_OK;
    case ListFn::DeleteItem:
      DeleteItem(arg(0).i);
      return FPS_OK;
    case ListFn::CutItem:
      CutItem(arg(0).i);
      return FPS_OK;
    case ListFn::PasteItem:
      PasteItem(arg(0).i);
      return FPS_OK;
    case ListFn::GetName:
      result.LoadString(TYPE_TSTR_BV, GetName(arg(0).i));
      return FPS_OK;
    case ListFn::SetName: {
      int index = arg(0).i;
      SetName(index, arg(1).GetText());
      return FPS_OK;
    }
    case ListFn::GetSubCtrl:
      result.LoadRefTarg(TYPE_REFTARG, GetSubCtrl(arg(0).i));
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ------------------------------------------------------------ the list

ListControl::ListControl(Class_ID cid, bool loading) : cid_(cid) {
  // When loading, the weights and items come back from the file and references, so no default item
  // is made.
  if (loading) return;
  ReplaceReference(kWeightsRef, new ListWeights);
  // Inserting into an empty list leaves active_ at 0, so the new item is the active one. If the
  // class id is unknown, NewItemController returns null, Insert refuses it, and the list starts
  // empty.
  Insert(0, NewItemController(), WStr(), kDefaultWeight);
}

Control* ListControl::NewItemController() {
  const ListClass* c = ClassOf(cid_);
  return c ? static_cast<Control*>(CreateInstance(c->sc, c->itemClass)) : nullptr;
}

SClass_ID ListControl::SuperClassID() {
  const ListClass* c = ClassOf(cid_);
  return c ? c->sc : CTRL_FLOAT_CLASS_ID;
}

void ListControl::GetClassName(WStr& s, bool) const {
  const ListClass* c = ClassOf(cid_);
  s = c ? c->name : L"List";
}

FPInterface* ListControl::GetInterface(Interface_ID id) {
  if (id == IID_LIST_CONTROL) return static_cast<IListControl*>(this);
  return Control::GetInterface(id);
}

// Float and point3 lists return the weighted sum of their items; empty slots are skipped. For
// example, two float items 2 and 3 with weights 1 and 0.5 give 3.5. In relative mode the sum is
// added to the incoming value. The same interval is passed to every item.
void ListControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  const SClass_ID sc = SuperClassID();
  const int n = GetListCount();
  if (sc == CTRL_FLOAT_CLASS_ID || sc == CTRL_POINT3_CLASS_ID) {
    float fsum = 0;
    Point3 psum;
    for (int i = 0; i < n; ++i) {
      Control* item = items_[static_cast<size_t>(i)];
      if (!item) continue;
      const float w = weights_ ? weights_->Get(i) : kDefaultWeight;
      if (sc == CTRL_FLOAT_CLASS_ID) {
        float v = 0;
        item->GetValue(t, &v, valid, CTRL_ABSOLUTE);
        fsum += v * w;
      } else {
        Point3 v;
        item->GetValue(t, &v, valid, CTRL_ABSOLUTE);
        psum = psum + Point3(v.x * w, v.y * w, v.z * w);
      }
    }
    if (sc == CTRL_FLOAT_CLASS_ID) {
      auto* out = static_cast<float*>(val);
      *out = method == CTRL_RELATIVE ? *out + fsum : fsum;
    } else {
      auto* out = static_cast<Point3*>(val);
      *out = method == CTRL_RELATIVE ? *out + psum : psum;
    }
    return;
  }
  // Relative position, rotation and scale hand the caller's value to each item in list order, each
  // applying itself on top of the previous.
  if (method == CTRL_RELATIVE) {
    for (int i = 0; i < n; ++i)
      if (Control* item = items_[static_cast<size_t>(i)]) item->GetValue(t, val, valid, CTRL_RELATIVE);
    return;
  }
  // Absolute position adds the items' values, rotation composes them in list order with Then, and
  // scale multiplies per axis. For example, scales (2,1,1) and (3,1,1) give (6,1,1).
  if (sc == CTRL_POSITION_CLASS_ID) {
    Point3 sum;
    for (int i = 0; i < n; ++i) {
      Point3 v;
      if (Control* item = items_[static_cast<size_t>(i)]) item->GetValue(t, &v, valid, CTRL_ABSOLUTE);
      sum = sum + v;
    }
    *static_cast<Point3*>(val) = sum;
  } else if (sc == CTRL_ROTATION_CLASS_ID) {
    Quat q;
    for (int i = 0; i < n; ++i) {
      Quat v;
      if (Control* item = items_[static_cast<size_t>(i)]) item->GetValue(t, &v, valid, CTRL_ABSOLUTE);
      q = Then(q, v);
    }
    *static_cast<Quat*>(val) = q;
  } else {
    Point3 s(1, 1, 1);
    for (int i = 0; i < n; ++i) {
      ScaleValue v;
      if (Control* item = items_[static_cast<size_t>(i)]) item->GetValue(t, &v, valid, CTRL_ABSOLUTE);
      s = Point3(s.x * v.s.x, s.y * v.s.y, s.z * v.s.z);
    }
    *static_cast<ScaleValue*>(val) = ScaleValue(s);
  }
}

void ListControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  // Does nothing when the list is empty or the active slot holds no controller.
  if (Control* item = GetSubCtrl(active_)) item->SetValue(t, val, commit, method);
}

// Reference layout: 0 weights, 1 clipboard, 2 + i item i; anything past the item slots is null.
RefTargetHandle ListControl::GetReference(int i) {
  if (i == kWeightsRef) return weights_;
  if (i == kClipboardRef) return clipboard_;
  const int item = i - kFirstItemRef;
  return item >= 0 && item < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(item)] : nullptr;
}

// Item references only land in slots that already exist, so callers must size items_ first with
// ResizeSlots, as Insert, Load and Clone do.
void ListControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kWeightsRef) {
    weights_ = dynamic_cast<ListWeights*>(rtarg);
    return;
  }
  if (i == kClipboardRef) {
    clipboard_ = dynamic_cast<Control*>(rtarg);
    return;
  }
  const int item = i - kFirstItemRef;
  if (item >= 0 && item < static_cast<int>(items_.size()))
    items_[static_cast<size_t>(item)] = dynamic_cast<Control*>(rtarg);
}

// Sub-anim GetListCount() is the "Available" slot, which has no animatable behind it.
Animatable* ListControl::SubAnim(int i) {
  if (Valid(i)) return items_[static_cast<size_t>(i)];
  if (i == GetListCount() + 1) return weights_;
  return nullptr;
}

WStr ListControl::SubAnimName(int i, bool) {
  if (Valid(i)) return names_[static_cast<size_t>(i)];
  if (i == GetListCount()) return L"Available";
  return i == GetListCount() + 1 ? WStr(L"Weights") : WStr();
}

// The "Available" slot has no reference, so it maps to -1.
int ListControl::SubNumToRefNum(int subNum) {
  if (Valid(subNum)) return kFirstItemRef + subNum;
  return subNum == GetListCount() + 1 ? kWeightsRef : -1;
}

// Captures every piece of list state that does not live in a reference, so one undo record can
// restore it whole.
ListControl::Snapshot ListControl::Take() {
  Snapshot s;
  s.names = names_;
  if (weights_) s.weights = weights_->Values();
  s.active = active_;
  s.clipName = clipName_;
  s.clipWeight = clipWeight_;
  return s;
}

void ListControl::Put(const Snapshot& s) {
  names_ = s.names;
  // Writes the weights straight into the weights object, so no weight message or undo record is
  // produced.
  if (weights_) weights_->Values() = s.weights;
  active_ = s.active;
  clipName_ = s.clipName;
  clipWeight_ = s.clipWeight;
}

// Refuses a null controller, a controller of the wrong superclass, an index outside 0..count, or a
// full list.
BOOL ListControl::Insert(int index, Control* ctrl, const WStr& name, float weight) {
  const int n = GetListCount();
  if (!ctrl || ctrl->SuperClassID() != ItemSuperClassID() || index < 0 || index > n || n >= kMaxItems) return FALSE;
  const Snapshot before = Take();
  Snapshot after = before;
  after.names.insert(after.names.begin() + index, name.Length() ? name : ClassNameOf(ctrl));
  // Pads or trims the weights to match the item count before inserting, in case the weights table
  // does not match the item count.
  after.weights.resize(static_cast<size_t>(n), kDefaultWeight);
  after.weights.insert(after.weights.begin() + index, weight);
  // Keeps the same item active. For example, with 2 items, active 1, and an insert at 0, active
  // becomes 2.
  if (n > 0 && after.active >= index) ++after.active;
  const size_t oldSlots = static_cast<size_t>(n);
  // Put before the reference changes: undo gives the old tables back once
  // the slots hold their old controllers again (the new last slot is empty
  // then); redo makes the slot before the controllers move into it.
  host::PutRestore(
      this,
      [this, before, oldSlots] {
        ResizeSlots(oldSlots);
        Put(before);
        NotifyStructure();
      },
      [this, after, oldSlots] {
        ResizeSlots(oldSlots + 1);
        Put(after);
      });
  ResizeSlots(oldSlots + 1);
  Put(after);
  // Shifts controllers up from the end so none is overwritten before it is copied. For example,
  // with n=3 and index 1: slot 3 gets slot 2, then slot 2 gets slot 1, then slot 1 receives ctrl.
  for (int j = n; j > index; --j) ReplaceReference(kFirstItemRef + j, items_[static_cast<size_t>(j - 1)]);
  ReplaceReference(kFirstItemRef + index, ctrl);
  // Recorded after the reference changes so that on redo the structure message comes last.
  host::PutRestore(
      this, [] {}, [this] { NotifyStructure(); });
  NotifyStructure();
  return TRUE;
}

// Expects a valid index (DeleteItem and CutItem check it) and sends no structure message itself.
void ListControl::Remove(int index) {
  const int n = GetListCount();
  const Snapshot before = Take();
  Snapshot after = before;
  after.names.erase(after.names.begin() + index);
  if (index < static_cast<int>(after.weights.size())) after.weights.erase(after.weights.begin() + index);
  // Keeps the active item when it comes after the removed one, and steps back when the last item
  // goes. For example, with n=3, removing 0 turns active 2 into 1, removing 2 turns active 2 into
  // 1, and removing 1 keeps active 1, which then holds the old item 2.
  if (after.active > index || after.active >= n - 1) after.active = std::max(0, after.active - 1);
  const size_t oldSlots = static_cast<size_t>(n);
  // On undo this record runs last, after the slots and tables are back, and sends the structure
  // message.
  host::PutRestore(
      this, [this] { NotifyStructure(); }, [] {});
  for (int j = index; j < n - 1; ++j) ReplaceReference(kFirstItemRef + j, items_[static_cast<size_t>(j + 1)]);
  // The last slot is emptied before ResizeSlots drops it, as ResizeSlots requires.
  ReplaceReference(kFirstItemRef + n - 1, nullptr);
  // Put after the reference changes: undo makes the last slot again before
  // the slots get their controllers back; redo drops it after they moved.
  host::PutRestore(
      this,
      [this, before, oldSlots] {
        ResizeSlots(oldSlots);
        Put(before);
      },
      [this, after, oldSlots] {
        ResizeSlots(oldSlots - 1);
        Put(after);
        NotifyStructure();
      });
  ResizeSlots(oldSlots - 1);
  Put(after);
}

BOOL ListControl::InsertItem(int index, Control* ctrl, const WStr& name) {
  return Insert(index, ctrl, name, kDefaultWeight);
}

// Sub-anim GetListCount() is the "Available" slot, so assigning there appends. Assigning the
// controller an item already holds returns TRUE and records nothing.
BOOL ListControl::AssignController(Animatable* control, int subAnim) {
  auto* c = dynamic_cast<Control*>(control);
  if (!c || c->SuperClassID() != ItemSuperClassID()) return FALSE;
  if (subAnim == GetListCount()) return Insert(subAnim, c, WStr(), kDefaultWeight);
  if (!Valid(subAnim)) return FALSE;
  if (c == items_[static_cast<size_t>(subAnim)]) return TRUE;
  // A controller put in an item's place names the item after its class.
  const Snapshot before = Take();
  Snapshot after = before;
  after.names[static_cast<size_t>(subAnim)] = ClassNameOf(c);
  // The change is told once the list stands whole: undo tells it after the
  // item has its old controller and name back (the first record, restored
  // last), redo after the new ones are in (the last record, redone last).
  host::PutRestore(
      this,
      [this, before] {
        Put(before);
        NotifyStructure();
      },
      [this, after] { Put(after); });
  Put(after);
  ReplaceReference(kFirstItemRef + subAnim, c);
  host::PutRestore(
      this, [] {}, [this] { NotifyStructure(); });
  NotifyStructure();
  return TRUE;
}

void ListControl::SetActive(int index) {
  // Invalid or unchanged choices record no undo.
  if (!Valid(index) || index == active_) return;
  const int old = active_;
  // An undo or redo puts a choice back whose items may have gone since
  // (deleted outside the undo history): the list never points past its
  // last item.
  auto apply = [this](int value) {
    const int last = static_cast<int>(names_.size()) - 1;
    active_ = std::max(0, std::min(value, last));
    NotifyDependents(FOREVER, 0, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, index] { apply(index); });
  apply(index);
}

WStr ListControl::GetName(int index) { return Valid(index) ? names_[static_cast<size_t>(index)] : WStr(); }

void ListControl::SetName(int index, const WStr& name) {
  // An unchanged name returns before any undo record is made; names are not checked for
  // uniqueness.
  if (!Valid(index) || names_[static_cast<size_t>(index)] == name) return;
  const WStr old = names_[static_cast<size_t>(index)];
  // Undo and redo tell the structure change, so that whoever follows the
  // names compares them all again.
  auto restore = [this, index](const WStr& text) {
    if (Valid(index)) names_[static_cast<size_t>(index)] = text;
    NotifyStructure();
  };
  host::PutRestore(
      this, [restore, old] { restore(old); }, [restore, name] { restore(name); });
  names_[static_cast<size_t>(index)] = name;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

Control* ListControl::GetSubCtrl(int index) { return Valid(index) ? items_[static_cast<size_t>(index)] : nullptr; }

BOOL ListControl::DeleteItem(int index) {
  if (!Valid(index)) return FALSE;
  Remove(index);
  NotifyStructure();
  return TRUE;
}

// The clip name and weight are recorded before the reference change and the Remove, so undo
// restores them only after the item is back.
BOOL ListControl::CutItem(int index) {
  if (!Valid(index)) return FALSE;
  const Snapshot before = Take();
  Snapshot after = before;
  after.clipName = names_[static_cast<size_t>(index)];
  after.clipWeight = weights_ ? weights_->Get(index) : kDefaultWeight;
  host::PutRestore(
      this, [this, before] { Put(before); }, [this, after] { Put(after); });
  clipName_ = after.clipName;
  clipWeight_ = after.clipWeight;
  // The clipboard holds the controller while its slot lets it go.
  ReplaceReference(kClipboardRef, items_[static_cast<size_t>(index)]);
  Remove(index);
  NotifyStructure();
  return TRUE;
}

BOOL ListControl::PasteItem(int index) {
  // If Insert refuses the controller (wrong index or a full list), the clipboard keeps it. The
  // clip name and weight stay as they were after a paste.
  if (!clipboard_) return FALSE;
  if (!Insert(index, clipboard_, clipName_, clipWeight_)) return FALSE;
  ReplaceReference(kClipboardRef, nullptr);
  return TRUE;
}

RefTargetHandle ListControl::Clone(RemapDir& remap) {
  // Built in loading mode so no default item is created before the copied tables arrive.
  auto* c = new ListControl(cid_, true);
  remap.AddEntry(this, c);
  c->names_ = names_;
  c->active_ = active_;
  c->clipName_ = clipName_;
  c->clipWeight_ = clipWeight_;
  // The names are copied first so NumRefs counts the items, and the slots are sized so
  // SetReference accepts every item reference.
  c->items_.assign(items_.size(), nullptr);
  for (int i = 0; i < NumRefs(); ++i) c->ReplaceReference(i, remap.CloneRef(GetReference(i)));
  BaseClone(this, c, remap);
  return c;
}

// Writes the active index, one name chunk per item in order, then the clip name and weight.
// Weights and controllers are stored through references.
IOResult ListControl::Save(ISave* isave) {
  IOResult res = host::WriteValueChunk(isave, kActiveChunk, active_);
  for (const WStr& name : names_) {
    if (res != IO_OK) break;
    res = host::WriteStringChunk(isave, kItemNameChunk, name);
  }
  if (res == IO_OK) res = host::WriteStringChunk(isave, kClipNameChunk, clipName_);
  if (res == IO_OK) res = host::WriteValueChunk(isave, kClipWeightChunk, clipWeight_);
  return res;
}

IOResult ListControl::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    switch (iload->CurChunkID()) {
      case kActiveChunk:
        r = host::ReadValue(iload, active_);
        break;
      case kItemNameChunk: {
        // Items are appended as their chunks arrive, so a file can never
        // make the list hold more than kMaxItems.
        if (GetListCount() >= kMaxItems) {
          r = IO_ERROR;
          break;
        }
        WStr name;
        r = iload->ReadWStringChunk(name);
        if (r == IO_OK) {
          // Each name gets an empty slot, so SetReference can fill it later.
          names_.push_back(name);
          items_.push_back(nullptr);
        }
        break;
      }
      case kClipNameChunk:
        r = iload->ReadWStringChunk(clipName_);
        break;
      case kClipWeightChunk:
        r = host::ReadValue(iload, clipWeight_);
        break;
      default:
        break;
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // An active index outside the loaded items, including any index for an empty list, falls back to
  // 0.
  if (!Valid(active_)) active_ = 0;
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterListControlClasses() {
  // The static vector keeps the descriptors alive after registration; a second call returns early
  // without registering again.
  static std::vector<std::unique_ptr<StdClassDesc>> descs;
  if (!descs.empty()) return;
  for (const ListClass& c : kClasses) {
    Class_ID cid = c.cid;
    descs.push_back(std::make_unique<StdClassDesc>(c.sc, cid, c.name, L"Controllers", [cid](BOOL loading) -> void* {
      return static_cast<Animatable*>(new ListControl(cid, loading != FALSE));
    }));
    RegisterHostClass(descs.back().get());
  }
  descs.push_back(std::make_unique<StdClassDesc>(
      REF_TARGET_CLASS_ID, kWeightsClassID, L"Weights", L"",
      [](BOOL) -> void* { return static_cast<Animatable*>(new ListWeights); }, false));
  RegisterHostClass(descs.back().get());
}

}  // namespace host

namespace {
// Runs the registration during static initialization of the library.
const bool g_registered = (host::RegisterListControlClasses(), true);
}  // namespace
