// Parameter blocks of the older form (superclass 8): a list of parameters
// known by index, each a float, int, colour, point or bool (types 0 to 4 of
// ParamType2), some of them animatable.
//
// References: slot i is the controller of parameter i (always empty for a
// parameter that is not animatable). Sub-anims: the animatable parameters
// in index order; AnimNumToParamNum maps between the two.
//
// Setting a value stores it (through the parameter's controller when it
// has one) and tells the dependents REFMSG_CHANGE (PART_ALL); while the
// block sends a message about a parameter, LastNotifyParamNum answers its
// index, -1 at any other time. Value changes are undoable while theHold is
// holding; installing or removing a controller is (through the reference)
// too and tells the dependents REFMSG_SUBANIM_STRUCTURE_CHANGED.
#pragma once

#include <vector>

#include "Control.h"
#include "FunctionPublishing.h"

// One parameter of an older block: its type (0 float, 1 int, 2 colour,
// 3 point, 4 bool), an optional user type (unused by the host), whether
// it can be animated, and an id kept for the owner.
struct ParamBlockDescID {
  int type;
  void* user;
  BOOL animatable;
  DWORD id;
};

constexpr Class_ID PARAMETER_BLOCK_CLASS(0x8, 0);

class HOST_API IParamBlock : public ReferenceTarget {
 public:
  IParamBlock();
  IParamBlock(const ParamBlockDescID* pdesc, int count, DWORD version);
  ~IParamBlock() override;

  SClass_ID SuperClassID() override { return PARAMETER_BLOCK_CLASS_ID; }
  Class_ID ClassID() override { return PARAMETER_BLOCK_CLASS; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"ParamBlock"; }

  int NumParams() { return static_cast<int>(params_.size()); }
  // The type of parameter i; -1 outside the block.
  int GetParameterType(int i);
  DWORD GetVersion() { return version_; }
  // The name sub-anims of parameter i show (the owner may give one).
  void SetParamName(int i, const WStr& name);
  // The name given to parameter i (empty when none, or outside the block).
  WStr GetParamName(int i) { return ValidParam(i) ? params_[static_cast<size_t>(i)].name : WStr(); }

  BOOL SetValue(int i, TimeValue t, float v);
  BOOL SetValue(int i, TimeValue t, int v);
  BOOL SetValue(int i, TimeValue t, const Point3& v);
  BOOL SetValue(int i, TimeValue t, const Color& v);
  BOOL GetValue(int i, TimeValue t, float& v, Interval& ivalid);
  BOOL GetValue(int i, TimeValue t, int& v, Interval& ivalid);
  BOOL GetValue(int i, TimeValue t, Point3& v, Interval& ivalid);
  BOOL GetValue(int i, TimeValue t, Color& v, Interval& ivalid);
  float GetFloat(int i, TimeValue t = 0);
  int GetInt(int i, TimeValue t = 0);
  Point3 GetPoint3(int i, TimeValue t = 0);
  Color GetColor(int i, TimeValue t = 0);

  // The controller of parameter i (null when not animated).
  Control* GetController(int i);
  // Installs c on an animatable parameter; with preserveFrame0Value the
  // controller first takes the parameter's value at time 0.
  void SetController(int i, Control* c, BOOL preserveFrame0Value = TRUE);
  void RemoveController(int i) { SetController(i, nullptr, FALSE); }

  int LastNotifyParamNum() { return lastNotify_; }
  // Sub-anim animNum's parameter index, or -1; and back.
  int AnimNumToParamNum(int animNum);
  int GetAnimNum(int i);

  int NumRefs() override { return NumParams(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  int NumSubs() override;
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  BOOL CanAssignController(int subAnim) override { return AnimNumToParamNum(subAnim) >= 0; }
  BOOL AssignController(Animatable* control, int subAnim) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  friend struct PBAccess;
  struct Param {
    int type = TYPE_FLOAT;
    BOOL animatable = FALSE;
    DWORD id = 0;
    float f = 0;
    int i = 0;
    Point3 p;  // a colour or a point
    Control* ctrl = nullptr;
    WStr name;
  };
  bool ValidParam(int i) const { return i >= 0 && i < static_cast<int>(params_.size()); }
  std::vector<Param> params_;
  DWORD version_ = 0;
  int lastNotify_ = -1;
  int resending_ = 0;
};

// A new older-form block with count parameters.
HOST_API IParamBlock* CreateParameterBlock(const ParamBlockDescID* pdesc, int count, DWORD version = 0);
