// Parameter blocks of the older form: values by index, controllers as the
// block's slots, change messages naming the parameter, undo records and
// scene chunks.
#include "ParamBlock.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// The chunks are a version chunk, then one param chunk per parameter; each of those holds an inner
// param chunk of SavedParam bytes and an optional name chunk.
constexpr USHORT kVersionChunk = 0x0001;
constexpr USHORT kParamChunk = 0x0010;
constexpr USHORT kParamNameChunk = 0x0011;
// A block of a file never has more parameters than this.
constexpr int kMaxParams = 10000;

bool IsFloatType(int type) { return type == TYPE_FLOAT; }
bool IsIntType(int type) { return type == TYPE_INT || type == TYPE_BOOL; }
// TYPE_RGBA shares Point3 storage and the Point3 controller kind with TYPE_POINT3; Color values
// are converted to Point3 on the way in and out.
bool IsPointType(int type) { return type == TYPE_RGBA || type == TYPE_POINT3; }

// A result of 0 marks a type that cannot have a controller; the constructor and Load use it to
// force animatable to FALSE for such types.
SClass_ID ControllerSuperClass(int type) {
  if (IsFloatType(type) || IsIntType(type)) return CTRL_FLOAT_CLASS_ID;
  if (IsPointType(type)) return CTRL_POINT3_CLASS_ID;
  return 0;
}

// The stored f, i and p of every parameter are all saved whatever its type, so the record has a
// fixed size.
struct SavedParam {
  int type;
  int animatable;
  DWORD id;
  float f;
  int i;
  Point3 p;
};

}  // namespace

struct PBAccess {
  // Sends msg about parameter i: LastNotifyParamNum answers i meanwhile.
  static void Send(IParamBlock* pb, int i, RefMessage msg) {
    // The previous number is restored after sending, so a send nested inside a dependent's handler
    // does not leave the outer number changed.
    int old = pb->lastNotify_;
    pb->lastNotify_ = i;
    pb->NotifyDependents(FOREVER, PART_ALL, msg);
    pb->lastNotify_ = old;
  }

  // Stores a value of parameter i that has no controller: an undo record
  // while holding, then the change message.
  template <class T>
  static void StorePlain(IParamBlock* pb, int i, T IParamBlock::Param::*field, const T& v) {
    IParamBlock::Param& prm = pb->params_[static_cast<size_t>(i)];
    // An equal value stores nothing and records no undo, but the change message below is still
    // sent.
    if (!(prm.*field == v)) {
      T old = prm.*field;
      auto apply = [pb, i, field](const T& x) {
        // Load can replace params_ after the record is made, so the index is checked again when
        // undo or redo runs.
        if (!pb->ValidParam(i)) return;
        pb->params_[static_cast<size_t>(i)].*field = x;
        Send(pb, i, REFMSG_CHANGE);
      };
      host::PutRestore(
          pb, [apply, old] { apply(old); }, [apply, v] { apply(v); });
      prm.*field = v;
    }
    Send(pb, i, REFMSG_CHANGE);
  }
};

IParamBlock::IParamBlock() = default;

// Each description entry becomes one parameter in order, so a parameter's index equals its
// description index; a null pdesc gives an empty block.
IParamBlock::IParamBlock(const ParamBlockDescID* pdesc, int count, DWORD version) : version_(version) {
  for (int k = 0; pdesc && k < count; ++k) {
    Param p;
    p.type = pdesc[k].type;
    // An animatable TYPE_BOOL entry stays animatable because it maps to float controllers, while
    // an animatable entry of any type outside float, int, bool, RGBA and Point3 is stored as not
    // animatable.
    p.animatable = pdesc[k].animatable && ControllerSuperClass(p.type) ? TRUE : FALSE;
    p.id = pdesc[k].id;
    params_.push_back(p);
  }
}

IParamBlock::~IParamBlock() = default;

IParamBlock* CreateParameterBlock(const ParamBlockDescID* pdesc, int count, DWORD version) {
  return new IParamBlock(pdesc, count, version);
}

int IParamBlock::GetParameterType(int i) { return ValidParam(i) ? params_[static_cast<size_t>(i)].type : -1; }

void IParamBlock::SetParamName(int i, const WStr& name) {
  if (ValidParam(i)) params_[static_cast<size_t>(i)].name = name;
}

BOOL IParamBlock::SetValue(int i, TimeValue t, float v) {
  if (!ValidParam(i)) return FALSE;
  Param& p = params_[static_cast<size_t>(i)];
  // A float given to an int or bool parameter is truncated toward zero, so 2.7 stores 2.
  if (IsIntType(p.type)) return SetValue(i, t, static_cast<int>(v));
  if (!IsFloatType(p.type)) return FALSE;
  if (Control* c = GetController(i)) {
    c->SetValue(t, &v, 1, CTRL_ABSOLUTE);
  } else {
    PBAccess::StorePlain(this, i, &Param::f, v);
  }
  return TRUE;
}

BOOL IParamBlock::SetValue(int i, TimeValue t, int v) {
  if (!ValidParam(i)) return FALSE;
  Param& p = params_[static_cast<size_t>(i)];
  // An int given to a float parameter is converted and set through the float overload; the two
  // type checks never both hold, so the overloads do not call each other back and forth.
  if (IsFloatType(p.type)) return SetValue(i, t, static_cast<float>(v));
  if (!IsIntType(p.type)) return FALSE;
  if (Control* c = GetController(i)) {
    // Int and bool parameters use float controllers, so the int travels as a float.
    float f = static_cast<float>(v);
    c->SetValue(t, &f, 1, CTRL_ABSOLUTE);
  } else {
    PBAccess::StorePlain(this, i, &Param::i, v);
  }
  return TRUE;
}

BOOL IParamBlock::SetValue(int i, TimeValue t, const Point3& v) {
  if (!ValidParam(i) || !IsPointType(params_[static_cast<size_t>(i)].type)) return FALSE;
  if (Control* c = GetController(i)) {
    Point3 copy = v;
    c->SetValue(t, &copy, 1, CTRL_ABSOLUTE);
  } else {
    PBAccess::StorePlain(this, i, &Param::p, v);
  }
  return TRUE;
}

BOOL IParamBlock::SetValue(int i, TimeValue t, const Color& v) { return SetValue(i, t, Point3(v.r, v.g, v.b)); }

BOOL IParamBlock::GetValue(int i, TimeValue t, float& v, Interval& ivalid) {
  if (!ValidParam(i)) return FALSE;
  Param& p = params_[static_cast<size_t>(i)];
  if (!IsFloatType(p.type) && !IsIntType(p.type)) return FALSE;
  if (Control* c = GetController(i)) {
    c->GetValue(t, &v, ivalid, CTRL_ABSOLUTE);
  } else {
    v = IsFloatType(p.type) ? p.f : static_cast<float>(p.i);
  }
  return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, int& v, Interval& ivalid) {
  if (!ValidParam(i)) return FALSE;
  Param& p = params_[static_cast<size_t>(i)];
  if (!IsFloatType(p.type) && !IsIntType(p.type)) return FALSE;
  if (Control* c = GetController(i)) {
    float f = 0;
    c->GetValue(t, &f, ivalid, CTRL_ABSOLUTE);
    // A controller's float is truncated toward zero, so 3.9 reads as 3.
    v = static_cast<int>(f);
  } else {
    v = IsIntType(p.type) ? p.i : static_cast<int>(p.f);
  }
  return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, Point3& v, Interval& ivalid) {
  if (!ValidParam(i) || !IsPointType(params_[static_cast<size_t>(i)].type)) return FALSE;
  if (Control* c = GetController(i)) {
    c->GetValue(t, &v, ivalid, CTRL_ABSOLUTE);
  } else {
    v = params_[static_cast<size_t>(i)].p;
  }
  return TRUE;
}

BOOL IParamBlock::GetValue(int i, TimeValue t, Color& v, Interval& ivalid) {
  Point3 p;
  if (!GetValue(i, t, p, ivalid)) return FALSE;
  v = Color{p.x, p.y, p.z};
  return TRUE;
}

float IParamBlock::GetFloat(int i, TimeValue t) {
  float v = 0;
  // GetFloat and its siblings discard the validity interval; GetFloat and GetInt return 0 when the
  // index or type does not match.
  Interval valid = FOREVER;
  GetValue(i, t, v, valid);
  return v;
}

int IParamBlock::GetInt(int i, TimeValue t) {
  int v = 0;
  Interval valid = FOREVER;
  GetValue(i, t, v, valid);
  return v;
}

Point3 IParamBlock::GetPoint3(int i, TimeValue t) {
  Point3 v;
  Interval valid = FOREVER;
  GetValue(i, t, v, valid);
  return v;
}

Color IParamBlock::GetColor(int i, TimeValue t) {
  Color v;
  Interval valid = FOREVER;
  GetValue(i, t, v, valid);
  return v;
}

// A controller of another kind (a damaged file's) is ignored: it would
// write a value of another size.
Control* IParamBlock::GetController(int i) {
  if (!ValidParam(i)) return nullptr;
  const Param& p = params_[static_cast<size_t>(i)];
  return p.ctrl && p.ctrl->SuperClassID() == ControllerSuperClass(p.type) ? p.ctrl : nullptr;
}

void IParamBlock::SetController(int i, Control* c, BOOL preserveFrame0Value) {
  if (!ValidParam(i)) return;
  Param& p = params_[static_cast<size_t>(i)];
  // Non-animatable parameters never take a controller, and setting the same controller again does
  // nothing.
  if (!p.animatable || p.ctrl == c) return;
  // A controller of the wrong superclass is refused without any message.
  if (c && c->SuperClassID() != ControllerSuperClass(p.type)) return;
  Interval valid = FOREVER;
  float f = 0;
  Point3 pt;
  bool isPoint = IsPointType(p.type);
  // The current value at time 0 is read through the old controller, if there is one, before that
  // controller is replaced.
  if (isPoint) {
    GetValue(i, 0, pt, valid);
  } else {
    GetValue(i, 0, f, valid);
  }
  // With preserveFrame0Value, the new controller is given that value at time 0, so the parameter
  // looks unchanged at frame 0.
  if (c && preserveFrame0Value)
    c->SetValue(0, isPoint ? static_cast<void*>(&pt) : static_cast<void*>(&f), 1, CTRL_ABSOLUTE);
  if (!c) {
    // The parameter keeps the value the removed controller gave it.
    if (isPoint) {
      PBAccess::StorePlain(this, i, &Param::p, pt);
    } else if (IsIntType(p.type)) {
      PBAccess::StorePlain(this, i, &Param::i, static_cast<int>(f));
    } else {
      PBAccess::StorePlain(this, i, &Param::f, f);
    }
  }
  // The reference index equals the parameter index, so the controller occupies slot i.
  ReplaceReference(i, c);
  PBAccess::Send(this, i, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// Sub-anim numbers count only animatable parameters; for example, with animatable flags {yes, no,
// yes}, sub-anim 1 is parameter 2 and GetAnimNum(2) is 1.
int IParamBlock::AnimNumToParamNum(int animNum) {
  if (animNum < 0) return -1;
  for (int i = 0; i < NumParams(); ++i) {
    if (!params_[static_cast<size_t>(i)].animatable) continue;
    if (animNum-- == 0) return i;
  }
  return -1;
}

int IParamBlock::GetAnimNum(int i) {
  if (!ValidParam(i) || !params_[static_cast<size_t>(i)].animatable) return -1;
  int n = 0;
  for (int k = 0; k < i; ++k) n += params_[static_cast<size_t>(k)].animatable ? 1 : 0;
  return n;
}

RefTargetHandle IParamBlock::GetReference(int i) {
  return ValidParam(i) ? params_[static_cast<size_t>(i)].ctrl : nullptr;
}

// A slot takes a controller of its parameter's value type only (a file
// may name anything).
void IParamBlock::SetReference(int i, RefTargetHandle rtarg) {
  if (!ValidParam(i)) return;
  Param& p = params_[static_cast<size_t>(i)];
  if (rtarg && !host::IsControllerOfKind(rtarg, ControllerSuperClass(p.type))) return;
  p.ctrl = dynamic_cast<Control*>(rtarg);
}

RefResult IParamBlock::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                        RefMessage message, BOOL propagate) {
  if (!propagate || message == REFMSG_TARGET_DELETED || message == REFMSG_REF_ADDED || message == REFMSG_REF_DELETED)
    return REF_SUCCEED;
  // A controller's change is passed on as the block's, naming its
  // parameter; one that comes back round meanwhile goes no further.
  if (resending_ > 0) return REF_STOP;
  for (int i = 0; i < NumParams(); ++i) {
    if (params_[static_cast<size_t>(i)].ctrl != hTarget) continue;
    ++resending_;
    int old = lastNotify_;
    lastNotify_ = i;
    // The forwarded message keeps the controller's interval and part id, and lastNotify_ holds i
    // while dependents handle it.
    NotifyDependents(changeInt, partID, message);
    lastNotify_ = old;
    --resending_;
    return REF_STOP;
  }
  // A target that is not any parameter's controller is not forwarded here.
  return REF_SUCCEED;
}

int IParamBlock::NumSubs() {
  int n = 0;
  for (const Param& p : params_) n += p.animatable ? 1 : 0;
  return n;
}

// An out-of-range number, or a controller of the wrong kind, gives null because GetController
// filters out both.
Animatable* IParamBlock::SubAnim(int i) { return GetController(AnimNumToParamNum(i)); }

WStr IParamBlock::SubAnimName(int i, bool /*localized*/) {
  int p = AnimNumToParamNum(i);
  if (p < 0) return WStr();
  const WStr& name = params_[static_cast<size_t>(p)].name;
  if (!name.isNull()) return name;
  WStr s;
  // An unnamed parameter gets a name built from its parameter index, such as "Parameter 2".
  s.printf(L"Parameter %d", p);
  return s;
}

int IParamBlock::SubNumToRefNum(int subNum) { return AnimNumToParamNum(subNum); }

BOOL IParamBlock::AssignController(Animatable* control, int subAnim) {
  int p = AnimNumToParamNum(subAnim);
  auto* c = dynamic_cast<Control*>(control);
  if (p < 0 || (control && !c)) return FALSE;
  SetController(p, c, TRUE);
  // The result reports whether the controller was actually installed, because SetController
  // silently refuses one of the wrong superclass; passing null removes the controller.
  return GetController(p) == c;
}

RefTargetHandle IParamBlock::Clone(RemapDir& remap) {
  auto* pb = new IParamBlock();
  remap.AddEntry(this, pb);
  pb->version_ = version_;
  pb->params_ = params_;
  // Controller pointers are cleared first so the clone never shares the original's controllers;
  // each is then replaced by its remapped clone.
  for (Param& p : pb->params_) p.ctrl = nullptr;
  for (int i = 0; i < NumParams(); ++i)
    if (Control* c = GetController(i)) pb->ReplaceReference(i, remap.CloneRef(c));
  BaseClone(this, pb, remap);
  return pb;
}

IOResult IParamBlock::Save(ISave* isave) {
  IOResult res = host::WriteValueChunk(isave, kVersionChunk, version_);
  for (const Param& p : params_) {
    if (res != IO_OK) break;
    // Each parameter is an outer param chunk containing an inner param chunk with the SavedParam
    // bytes and, for a named parameter, a name chunk; Load reads the same nesting.
    isave->BeginChunk(kParamChunk);
    SavedParam s{p.type, p.animatable, p.id, p.f, p.i, p.p};
    res = host::WriteValueChunk(isave, kParamChunk, s);
    if (res == IO_OK && !p.name.isNull()) res = host::WriteStringChunk(isave, kParamNameChunk, p.name);
    isave->EndChunk();
  }
  return res;
}

IOResult IParamBlock::Load(ILoad* iload) {
  // Loaded parameters replace all existing ones, and controllers are not part of these chunks.
  params_.clear();
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kVersionChunk) {
      r = host::ReadValue(iload, version_);
    } else if (iload->CurChunkID() == kParamChunk) {
      // Reaching kMaxParams makes the load fail with IO_ERROR before this chunk is read.
      if (static_cast<int>(params_.size()) >= kMaxParams) r = IO_ERROR;
      Param p;
      // Sub-chunks are read until OpenChunk reports IO_END, and only that normal end lets the
      // parameter be appended below.
      while (r == IO_OK && (r = iload->OpenChunk()) == IO_OK) {
        IOResult rr = IO_OK;
        if (iload->CurChunkID() == kParamChunk) {
          SavedParam s{};
          rr = host::ReadValue(iload, s);
          if (rr == IO_OK) {
            p.type = s.type;
            // Animatable is recomputed as in the constructor, so a file cannot make a type without
            // controllers animatable.
            p.animatable = s.animatable && ControllerSuperClass(s.type) ? TRUE : FALSE;
            p.id = s.id;
            p.f = s.f;
            p.i = s.i;
            p.p = s.p;
          }
        } else if (iload->CurChunkID() == kParamNameChunk) {
          rr = iload->ReadWStringChunk(p.name);
        }
        iload->CloseChunk();
        // A failed sub-chunk read ends the inner loop with its status, and the parameter is
        // dropped.
        r = rr;
      }
      if (r == IO_END) {
        r = IO_OK;
        params_.push_back(p);
      }
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterParamBlockV1Class() {
  static StdClassDesc pb(
      PARAMETER_BLOCK_CLASS_ID, PARAMETER_BLOCK_CLASS, L"ParamBlock", L"",
      [](BOOL) -> void* { return new IParamBlock(); }, false);
  RegisterHostClass(&pb);
}

}  // namespace host
