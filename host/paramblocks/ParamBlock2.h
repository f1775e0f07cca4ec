// Parameter blocks, version 2 (superclass 0x82). A block holds the values
// of one set of parameters that a description (ParamBlockDesc2) defines:
// per parameter an id, an internal name (the script name; may be missing),
// a type, flags, a default and, for a table parameter (TYPE_TAB bit in the
// type), a count of elements. The block belongs to an owner, the object of
// the description's class that references it.
//
// References. Each element of a parameter that can be animated
// (P_ANIMATABLE) owns one slot for its controller; each element of a
// reference parameter (material, map, node, reference target, block) owns
// one slot for its value, unless the parameter has P_NO_REF (held as a
// plain pointer) or P_OWNERS_REF (held in the owner's slot refno). Slots
// are numbered in parameter-index order, then element order, counting only
// parameters that own slots: GetRefNum answers the number of an element.
// Changing a table's count shifts the numbers of every later slot.
//
// Sub-anims: every slot of an animatable element, and every slot of a
// reference element whose parameter has P_SUBANIM, in slot order.
//
// Changes. Setting a value stores it (through the element's controller
// when it has one), tells the block's dependents REFMSG_CHANGE (PART_ALL),
// then calls the parameter's accessor (PBAccessor::Set) with the value
// already stored. A count change tells them REFMSG_SUBANIM_STRUCTURE_CHANGED
// then REFMSG_CHANGE; installing a controller, REFMSG_SUBANIM_STRUCTURE_
// CHANGED. While the block sends a message about a parameter,
// LastNotifyParamID answers that parameter's id and the element (-1 for
// the whole table); at any other time it answers -1. A change that reaches
// the block from one of its controllers is passed on the same way, with the
// parameter of that controller. Value and count changes are undoable while
// theHold is holding (undo and redo store the value and send the change
// message, without calling the accessor; a reference value's undo and redo
// send it once its slot is restored).
#pragma once

#include <cstdarg>
#include <memory>
#include <vector>

#include "AssetEnum.h"
#include "ClassDesc.h"
#include "Control.h"
#include "FunctionPublishing.h"
#include "PBBitmap.h"

class IParamBlock2;
class ParamBlockDesc2;

using ParamID = short;
using MapID = short;

// Flags of a description.
constexpr USHORT P_AUTO_CONSTRUCT = 0x0001;  // MakeAutoParamBlocks makes the block (owner's slot ref_no)
constexpr USHORT P_AUTO_UI = 0x0002;         // the command panel shows an automatic rollout

// Flags of a parameter.
constexpr int P_ANIMATABLE = 0x0001;
constexpr int P_TRANSIENT = 0x0002;  // the value is not saved with the scene
constexpr int P_NO_INIT = 0x0004;
constexpr int P_COMPUTED_NAME = 0x0008;  // the accessor names the parameter and its elements
constexpr int P_INVISIBLE = 0x0010;      // not shown as a sub-anim
constexpr int P_RESET_DEFAULT = 0x0020;  // ResetAll sets it back to its default
constexpr int P_SUBANIM = 0x0040;        // a reference value shown as a sub-anim
constexpr int P_TV_SHOW_ALL = 0x0080;
constexpr int P_NO_REF = 0x0100;      // a reference value held without a reference
constexpr int P_OWNERS_REF = 0x0200;  // a reference value held in the owner's slot refno
constexpr int P_CAN_CONVERT = 0x0400;
constexpr int P_SUBTEX = 0x0800;
constexpr int P_VARIABLE_SIZE = 0x1000;  // a table the user may resize
constexpr int P_NO_AUTO_LABELS = 0x2000;
constexpr int P_SHORT_LABELS = 0x4000;
constexpr int P_READ_ONLY = 0x8000;

// Tags of the description lists (after a parameter's id, name, type, flags
// and name string id; each list ends with p_end).
enum ParamBlockTags : int {
  p_default = 0x7f0100,  // the default: int, double (float types), const MCHAR*, Point3, Point4, Matrix3*
  p_ms_default,          // the script default (read like p_default, kept apart)
  p_range,               // low, high (int or double by type)
  p_ui,                  // a control: type (ControlType2) and its ids, see below
  p_accessor,            // PBAccessor*
  p_refno,               // int: the owner's slot of a P_OWNERS_REF parameter
  p_caption,             // StringResID of a file dialog's title
  p_file_types,          // StringResID of a file dialog's filter list
  p_assetTypeID,         // int
  p_tooltip,             // StringResID
  p_classID,             // Class_ID (by value) a reference value must have
  p_sclassID,            // SClass_ID a reference value must have
  p_enabled,             // BOOL
  p_tabSizeVariable,     // no argument: same as P_VARIABLE_SIZE
};

// Controls of an automatic rollout and the ids p_ui reads after the type:
//   TYPE_SPINNER: edit type (int), edit id, spinner id, scale (double)
//   TYPE_RADIO: count (int), then count ids
//   every other type: one id.
enum ControlType2 : int {
  TYPE_SPINNER = 1,
  TYPE_RADIO,
  TYPE_SINGLECHECKBOX,
  TYPE_COLORSWATCH,
  TYPE_EDITBOX,
  TYPE_CHECKBUTTON,
  TYPE_PICKNODEBUTTON,
  TYPE_TEXMAPBUTTON,
  TYPE_MTLBUTTON,
  TYPE_BITMAPBUTTON,
  TYPE_FILEOPENBUTTON,
  TYPE_FILESAVEBUTTON,
  TYPE_SLIDER,
  TYPE_SINGLECHEKBOX = TYPE_SINGLECHECKBOX,
};
enum EditSpinnerType : int {
  EDITTYPE_FLOAT = 1,
  EDITTYPE_INT,
  EDITTYPE_UNIVERSE,
  EDITTYPE_POS_FLOAT,
  EDITTYPE_POS_INT
};

// A value handed to an accessor; which member is meaningful follows the
// parameter's type (points and matrices by pointer).
struct PB2Value {
  union {
    int i;
    float f;
    Point2* p2;
    Point3* p;
    Point4* p4;
    Matrix3* m;
    const MCHAR* s;
    PBBitmap* bm;
    ReferenceTarget* r;
    INode* n;
  };
  PB2Value() : r(nullptr) {}
};

// Hooks a class sets on its parameters: Get may change a value being read,
// Set reacts to a value just stored (the block already answers it).
class PBAccessor {
 public:
  virtual ~PBAccessor() = default;
  virtual void Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t, Interval& valid) {}
  virtual void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) {}
  // The name of a P_COMPUTED_NAME parameter, or of its element tabIndex
  // (-1: the parameter as a whole), as the owner gives it.
  virtual WStr GetLocalName(ReferenceMaker* owner, ParamID id, int tabIndex) { return WStr(); }
};

// One parameter of a description.
class HOST_API ParamDef {
 public:
  ParamDef() = default;
  ParamDef(const ParamDef& o) { *this = o; }
  ParamDef& operator=(const ParamDef& o);

  // The internal name; null when the parameter has none.
  void SetIntName(const MCHAR* name);

  ParamID ID = -1;
  const MCHAR* int_name = nullptr;
  ParamType2 type = TYPE_FLOAT;
  int flags = 0;
  StringResID local_name = 0;
  int tab_size = 0;  // initial count of a table

  // Defaults by type.
  float def_f = 0.0f;
  int def_i = 0;
  Point2 def_p2;
  Point3 def_p;
  Point4 def_p4;
  Matrix3 def_m;
  WStr def_s;
  bool has_range = false;
  float range_low = 0, range_high = 0;

  int ctrl_type = 0;
  std::vector<int> ctrl_IDs;
  int edit_type = 0;
  float spin_scale = 0.0f;

  PBAccessor* accessor = nullptr;
  int refno = -1;
  StringResID caption = 0;
  StringResID file_types = 0;
  int asset_type_id = 0;
  StringResID tooltip = 0;
  Class_ID class_ID;
  SClass_ID sclass_ID = 0;
  BOOL enabled = TRUE;

  // Facts of the type, shared by block and description.
  bool IsTab() const { return (type & TYPE_TAB) != 0; }
  int BaseType() const { return type & ~TYPE_TAB; }
  bool IsRefType() const;         // material, map, node, reference target, block
  bool IsAnimatableType() const;  // a value a controller can drive
  // Whether each element owns a reference slot of the block.
  bool OwnsSlot() const;
  // Whether each element's slot is a sub-anim.
  bool IsSubAnim() const;

 private:
  WStr name_;
};

// The description of one kind of block: its id, names, the class whose
// objects own blocks of it, and its parameters in index order.
//
// The list form reads, after the header:
//   if P_AUTO_CONSTRUCT: the owner's slot (int);
//   if P_AUTO_UI: rollout template id, title string id, test flags, rollup
//     flags (ints);
//   per parameter: id (int), internal name (const MCHAR*, may be null),
//     type (ParamType2), [table: initial count (int)], flags (int), name
//     string id (int), tags as ParamBlockTags says, p_end;
//   p_end.
// A problem in the list (an unknown tag or control type, a duplicate id)
// stops the reading there and is kept in loadError.
class ParamMap2UserDlgProc;

class HOST_API ParamBlockDesc2 {
 public:
  ParamBlockDesc2() = default;
  ParamBlockDesc2(BlockID id, const MCHAR* int_name, StringResID local_name, ClassDesc2* cd, int flags, ...);
  ~ParamBlockDesc2();
  ParamBlockDesc2(const ParamBlockDesc2&) = delete;
  ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;

  // Appends one parameter in the list form (id first, p_end last).
  void AddParam(int id, ...);
  // Appends one parameter; false when its id is taken.
  bool AddParam(const ParamDef& def);
  // Removes a parameter from the description (blocks made later do not
  // have it).
  void DeleteParam(ParamID id);

  int Count() const { return static_cast<int>(params_.size()); }
  // The definition of id; an empty definition (ID -1) for an unknown id.
  ParamDef& GetParamDef(ParamID id);
  ParamDef& GetParamDefByIndex(int i);
  int IDtoIndex(ParamID id) const;
  ParamID IndextoID(int i) const;
  // The name the user sees (string local_name of the class's module),
  // else the internal name.
  WStr GetLocalName();
  // Installs proc as the user dialog procedure of this description's open
  // rollout (the most recently opened one; the rollout owns it from then
  // on); with none open the next rollout of the description takes it
  // (ParamMap2.cpp).
  void SetUserDlgProc(ParamMap2UserDlgProc* proc);

  BlockID ID = 0;
  WStr int_name;
  StringResID local_name = 0;
  ClassDesc2* cd = nullptr;
  USHORT flags = 0;
  int ref_no = 0;
  int dlg_template = 0;
  StringResID title = 0;
  int test_flags = 0;
  int rollup_flags = 0;
  WStr loadError;

 private:
  void ReadHeader(va_list* ap);
  bool ReadParam(int id, va_list* ap);
  bool ReadList(va_list* ap);
  friend struct PB2Access;
  std::vector<ParamDef> params_;
};

class HOST_API IParamBlock2 : public ReferenceTarget {
 public:
  ~IParamBlock2() override;

  SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }
  Class_ID ClassID() override;
  void GetClassName(WStr& s, bool localized = true) const override { s = L"ParamBlock2"; }

  BlockID ID();
  ParamBlockDesc2* GetDesc() { return desc_; }
  // The object of the description's class that references this block; null
  // for a block made without an owner (or whose owner let go of it).
  ReferenceMaker* GetOwner();
  WStr GetLocalName() { return desc_ ? desc_->GetLocalName() : WStr(); }
  // The name the user sees for parameter id or, with tabIndex >= 0, for one
  // element of a table: what the accessor computes for a P_COMPUTED_NAME
  // parameter, otherwise the parameter's name string (else its internal
  // name). Empty for an unknown id or an element outside the table.
  WStr GetLocalName(ParamID id, int tabIndex = -1);

  int NumParams() { return desc_ ? desc_->Count() : 0; }
  ParamID IndextoID(int i) { return desc_ ? desc_->IndextoID(i) : -1; }
  int IDtoIndex(ParamID id) { return desc_ ? desc_->IDtoIndex(id) : -1; }
  ParamType2 GetParameterType(ParamID id);
  ParamDef& GetParamDef(ParamID id);

  // Tables. Count is 1 for a parameter that is not a table, 0 for an
  // unknown id. The edits answer the new count (-1 for an unknown id or a
  // parameter that is not a table). New elements take the default.
  int Count(ParamID id);
  int SetCount(ParamID id, int n);
  int Delete(ParamID id, int start, int num);
  int Insert(ParamID id, int at, int num);
  int Append(ParamID id, int num);
  int Append(ParamID id, int num, const float* v);
  int Append(ParamID id, int num, const int* v);
  int Append(ParamID id, int num, ReferenceTarget* const* v);

  // Values. A tabIndex outside a table parameter's elements (below 0, or
  // at or beyond its Count) throws the host's out-of-range MAXException,
  // reading and writing alike, and changes nothing. An unknown id, a
  // tabIndex other than 0 for a parameter that is not a table, or a value
  // of another kind answers FALSE (the getters then answer 0, null or the
  // empty value).
  BOOL GetValue(ParamID id, TimeValue t, float& v, Interval& ivalid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, int& v, Interval& ivalid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Point2& v, Interval& ivalid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval& ivalid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Point4& v, Interval& ivalid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Color& v, Interval& ivalid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& ivalid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& ivalid, int tabIndex = 0);
  BOOL GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& ivalid, int tabIndex = 0);
  // The block's own bitmap (null when it holds none); it stays valid until
  // the parameter changes.
  BOOL GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& ivalid, int tabIndex = 0);

  int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0);
  float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point2 GetPoint2(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point3 GetPoint3(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Point4 GetPoint4(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0);
  Matrix3 GetMatrix3(ParamID id, TimeValue t = 0, int tabIndex = 0);
  // The string stays valid until the parameter changes.
  const MCHAR* GetStr(ParamID id, TimeValue t = 0, int tabIndex = 0);
  // A file-name parameter's file as an asset of the parameter's asset type
  // (p_assetTypeID); the invalid asset for an empty name or another type.
  AssetUser GetAssetUser(ParamID id, TimeValue t = 0, int tabIndex = 0);
  ReferenceTarget* GetReferenceTarget(ParamID id, TimeValue t = 0, int tabIndex = 0);
  PBBitmap* GetBitmap(ParamID id, TimeValue t = 0, int tabIndex = 0);
  INode* GetINode(ParamID id, TimeValue t = 0, int tabIndex = 0);
  IParamBlock2* GetParamBlock2(ParamID id, TimeValue t = 0, int tabIndex = 0);

  BOOL SetValue(ParamID id, TimeValue t, float v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, int v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const Point2& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex = 0);
  BOOL SetValue(ParamID id, TimeValue t, INode* v, int tabIndex = 0);
  // The block takes v over (null: no bitmap); on FALSE or an error the caller
  // keeps it.
  BOOL SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex = 0);

  // Every P_RESET_DEFAULT parameter back to its default (tables to their
  // initial count); with callSetHandlers the accessors hear of each.
  void ResetAll(BOOL updateUI = TRUE, BOOL callSetHandlers = TRUE);

  // Controllers of animatable elements (null when not animated).
  Control* GetController(ParamID id, int tabIndex = 0);
  Control* GetControllerByIndex(int i, int tabIndex = 0);
  // Installs c (null removes the controller). With preserveFrame0Value the
  // controller first takes the element's value at time 0.
  BOOL SetController(ParamID id, int tabIndex, Control* c, BOOL preserveFrame0Value = TRUE);
  BOOL SetControllerByIndex(int i, int tabIndex, Control* c, BOOL preserveFrame0Value = TRUE);

  // The parameter the block is telling its dependents about (-1 when none).
  ParamID LastNotifyParamID() { return lastNotifyID_; }
  ParamID LastNotifyParamID(int& tabIndex) {
    tabIndex = lastNotifyTab_;
    return lastNotifyID_;
  }

  // Slot and sub-anim numbering (see the top of this file): -1 when the
  // element owns none.
  int GetRefNum(int paramIndex, int tabIndex = 0);
  int GetAnimNum(int paramIndex, int tabIndex = 0);
  // The parameter index of sub-anim animNum (and its element in tabIndex),
  // -1 when there is no such sub-anim.
  int AnimNumToParamNum(int animNum, int& tabIndex);

  // ReferenceMaker / Animatable.
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  int NumSubs() override;
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  BOOL CanAssignController(int subAnim) override;
  BOOL AssignController(Animatable* control, int subAnim) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  struct Impl;

 private:
  friend IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* pdesc, ReferenceMaker* owner);
  friend class PB2ValueRestore;
  friend class PB2CountRestore;
  friend struct PB2Access;
  IParamBlock2();
  IOResult LoadParamChunk(ILoad* iload);
  ParamBlockDesc2* desc_ = nullptr;
  std::unique_ptr<Impl> impl_;
  ParamID lastNotifyID_ = -1;
  int lastNotifyTab_ = -1;
};

constexpr Class_ID PARAMETER_BLOCK2_CLASS(0x82, 0);

// A new block of pdesc for owner (which may be null: a block without an
// owner). The caller references it (MakeAutoParamBlocks puts auto-built
// blocks in the owner's slot itself).
HOST_API IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* pdesc, ReferenceMaker* owner);
