// A plug-in-like object and custom attribute of classes registered with the
// host (so scene files hold them) whose parameters live in parameter
// blocks: a version-2 block with a parameter of every value type, a table,
// a map parameter and a map table, and an older block with a float, an
// int, a colour, a point and a bool. The object shows the blocks as its
// sub-anims "Parameters" and "OldParameters"; the attribute shows only its
// version-2 block.
#pragma once

#include "CreateInstance.h"
#include "CustAttrib.h"
#include "Object.h"
#include "ParamBlock.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"
#include "SuperClassIds.h"

namespace testsupport {

enum SampleParam : ParamID {
  sp_float = 1,
  sp_angle,
  sp_int,
  sp_bool,
  sp_point3,
  sp_color,
  sp_point4,
  sp_frgba,
  sp_matrix,
  sp_string,
  sp_bitmap,
  sp_point2,
  sp_floats,  // a float table of two, the user may resize it
  sp_map,     // a texture map shown as a sub-anim
  sp_maps,    // a table of maps
};

// Indices of the older block's parameters.
enum OldSampleParam : int { op_float = 0, op_int, op_color, op_point3, op_bool, op_count };

inline ParamBlockDesc2* MakeSampleBlockDesc(ClassDesc2* cd) {
  // clang-format off
  return new ParamBlockDesc2(0, L"SampleParams", 0, cd, 0,
      sp_float, L"size", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, 1.0, p_end,
      sp_angle, L"turn", TYPE_ANGLE, P_ANIMATABLE, 0, p_end,
      sp_int, L"segments", TYPE_INT, 0, 0, p_default, 4, p_end,
      sp_bool, L"smooth", TYPE_BOOL, 0, 0, p_end,
      sp_point3, L"offset", TYPE_POINT3, 0, 0, p_end,
      sp_color, L"tint", TYPE_RGBA, 0, 0, p_end,
      sp_point4, L"plane", TYPE_POINT4, 0, 0, p_end,
      sp_frgba, L"glow", TYPE_FRGBA, 0, 0, p_end,
      sp_matrix, L"frame", TYPE_MATRIX3, 0, 0, p_end,
      sp_string, L"label", TYPE_STRING, 0, 0, p_default, L"file", p_end,
      sp_bitmap, L"image", TYPE_BITMAP, 0, 0, p_end,
      sp_point2, L"tiling", TYPE_POINT2, 0, 0, p_end,
      sp_floats, L"weights", TYPE_FLOAT_TAB, 2, P_VARIABLE_SIZE, 0, p_end,
      sp_map, L"pattern", TYPE_TEXMAP, P_SUBANIM, 0, p_end,
      sp_maps, L"layers", TYPE_TEXMAP | TYPE_TAB, 1, P_SUBANIM | P_VARIABLE_SIZE, 0, p_end,
      p_end);
  // clang-format on
}

inline IParamBlock* MakeOldSampleBlock() {
  static const ParamBlockDescID kOld[op_count] = {{TYPE_FLOAT, nullptr, TRUE, 0},
                                                  {TYPE_INT, nullptr, TRUE, 1},
                                                  {TYPE_RGBA, nullptr, FALSE, 2},
                                                  {TYPE_POINT3, nullptr, FALSE, 3},
                                                  {TYPE_BOOL, nullptr, FALSE, 4}};
  IParamBlock* pb = CreateParameterBlock(kOld, op_count, 1);
  const MCHAR* names[op_count] = {L"oldSize", L"oldCount", L"oldTint", L"oldOffset", L"oldFlag"};
  for (int i = 0; i < op_count; ++i) pb->SetParamName(i, names[i]);
  return pb;
}

// Base: GeomObject or CustAttrib. withOld: the object keeps an older block
// in slot 1 as well.
template <class Base, bool kWithOld>
class ParamSample : public Base {
 public:
  ~ParamSample() override { this->DeleteAllRefsFromMe(); }

  int NumRefs() override { return kWithOld ? 2 : 1; }
  RefTargetHandle GetReference(int i) override {
    if (i == 0) return pb2_;
    return i == 1 && kWithOld ? pb1_ : nullptr;
  }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) pb2_ = dynamic_cast<IParamBlock2*>(t);
    if (i == 1 && kWithOld) pb1_ = dynamic_cast<IParamBlock*>(t);
  }
  int NumSubs() override { return NumRefs(); }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  WStr SubAnimName(int i, bool = true) override {
    return i == 0 ? WStr(L"Parameters") : (i == 1 && kWithOld ? WStr(L"OldParameters") : WStr());
  }
  int SubNumToRefNum(int subNum) override { return subNum < NumRefs() ? subNum : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pb2_ : nullptr; }
  IParamBlock2* GetParamBlockByID(BlockID id) override { return pb2_ && pb2_->ID() == id ? pb2_ : nullptr; }
  IParamBlock* OldBlock() { return pb1_; }

 protected:
  // A new object of the class of desc gets its blocks; a loaded one gets
  // them from the file.
  void MakeBlocks(ParamBlockDesc2* desc, BOOL loading) {
    if (loading) return;
    this->ReplaceReference(0, CreateParameterBlock2(desc, this));
    if (kWithOld) this->ReplaceReference(1, MakeOldSampleBlock());
  }
  void CloneBlocks(ParamSample* copy, RemapDir& remap) {
    for (int i = 0; i < NumRefs(); ++i)
      if (GetReference(i)) copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
    this->BaseClone(this, copy, remap);
  }

 private:
  IParamBlock2* pb2_ = nullptr;
  IParamBlock* pb1_ = nullptr;
};

class SampleObject : public ParamSample<GeomObject, true> {
 public:
  static constexpr Class_ID kClassID{0x7e5ac001, 0x1};
  explicit SampleObject(BOOL loading) { MakeBlocks(Desc(), loading); }
  Class_ID ClassID() override { return kClassID; }
  void GetClassName(WStr& s, bool = true) const override { s = L"SampleObject"; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* copy = new SampleObject(TRUE);
    remap.AddEntry(this, copy);
    CloneBlocks(copy, remap);
    return copy;
  }
  static host::StdClassDesc* ClassDescriptor() {
    static host::StdClassDesc desc(GEOMOBJECT_CLASS_ID, kClassID, L"SampleObject", L"Test", [](BOOL loading) -> void* {
      return static_cast<Animatable*>(new SampleObject(loading));
    });
    return &desc;
  }
  static ParamBlockDesc2* Desc() {
    static ParamBlockDesc2* desc = MakeSampleBlockDesc(ClassDescriptor());
    return desc;
  }
  static void Register() {
    static bool done = [] {
      Desc();
      host::RegisterHostClass(ClassDescriptor());
      return true;
    }();
    (void)done;
  }
};

class SampleAttrib : public ParamSample<CustAttrib, false> {
 public:
  static constexpr Class_ID kClassID{0x7e5ac002, 0x1};
  explicit SampleAttrib(BOOL loading) { MakeBlocks(Desc(), loading); }
  Class_ID ClassID() override { return kClassID; }
  void GetClassName(WStr& s, bool = true) const override { s = L"SampleAttrib"; }
  const MCHAR* GetName(bool = true) override { return L"Sample"; }
  // Not copyable: it gets a record of its own.
  BOOL CanCopyAnim() override { return FALSE; }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* copy = new SampleAttrib(TRUE);
    remap.AddEntry(this, copy);
    CloneBlocks(copy, remap);
    return copy;
  }
  static host::StdClassDesc* ClassDescriptor() {
    static host::StdClassDesc desc(CUST_ATTRIB_CLASS_ID, kClassID, L"SampleAttrib", L"Test", [](BOOL loading) -> void* {
      return static_cast<Animatable*>(new SampleAttrib(loading));
    });
    return &desc;
  }
  static ParamBlockDesc2* Desc() {
    static ParamBlockDesc2* desc = MakeSampleBlockDesc(ClassDescriptor());
    return desc;
  }
  static void Register() {
    static bool done = [] {
      Desc();
      host::RegisterHostClass(ClassDescriptor());
      return true;
    }();
    (void)done;
  }
};

}  // namespace testsupport
