/*
 * Records one parameter of a parameter-block-2 as name, id, tab index and a typed value, saved and
 * loaded as three chunks in fixed order. Init fills the identity and calls Capture. Apply first
 * resolves the parameter by id, then by name, checks its type and writes only a changed value. A
 * failed resolve, a wrong type or a value driven by a controller with sub-anims clears the id to
 * -1, so the next resolve searches by name again. CreatePblock2Param makes the subclass for a
 * saved type code, and Pblock2ParamTypeFor maps a block type to such a code.
 */
#include "refanim_kinds/Pblock2Param.h"

#include <algorithm>
#include <cstring>

#include "Control.h"
#include "core/ClassTests.h"
#include "core/ValueUtils.h"

namespace {

IOResult WriteBytes(ISave* isave, const void* data, ULONG size) {
  ULONG written = 0;
  return isave->Write(data, size, &written);
}

IOResult ReadBytes(ILoad* iload, void* data, ULONG size) {
  ULONG read = 0;
  return iload->Read(data, size, &read);
}

// Opens the next chunk whatever its id: the end of the level is a failure.
IOResult OpenNext(ILoad* iload) {
  IOResult res = iload->OpenChunk();
  // Load relies on this: each of its three opens must find a chunk, whatever the chunk's id.
  return res == IO_END ? IO_ERROR : res;
}

// Exact comparisons: a NaN never equals anything, so it is always written.
bool SameFloats(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// A value driven by a controller with sub-anims is that controller's.
bool ControllerDrives(IParamBlock2* block, ParamID id, int tabIndex) {
  Control* c = block->GetController(id, tabIndex);
  // A controller without sub-anims does not count, so such a value is still written through
  // SetValue.
  return c && c->NumSubs() > 0;
}

}  // namespace

// ------------------------------------------------------------ the base

IOResult Pblock2Param::Save(ISave* isave) {
  // Name, then id and tab index as raw ints, then the subclass's value; each step stops at the
  // first failure after closing its chunk.
  isave->BeginChunk(PB2PARAM_CHUNK_NAME);
  IOResult res = isave->WriteWString(name_.data());
  isave->EndChunk();
  if (res != IO_OK) return res;
  isave->BeginChunk(PB2PARAM_CHUNK_IDS);
  res = WriteBytes(isave, &paramID_, sizeof paramID_);
  if (res == IO_OK) res = WriteBytes(isave, &tabIndex_, sizeof tabIndex_);
  isave->EndChunk();
  if (res != IO_OK) return res;
  isave->BeginChunk(PB2PARAM_CHUNK_VALUE);
  res = SaveValue(isave);
  isave->EndChunk();
  return res;
}

// Chunk ids are not checked, only their order. Each field is assigned only after its chunk reads
// in full, so a failure keeps the earlier name or ids.
IOResult Pblock2Param::Load(ILoad* iload) {
  IOResult res = OpenNext(iload);
  if (res != IO_OK) return res;
  WStr name;
  res = iload->ReadWStringChunk(name);
  iload->CloseChunk();
  if (res != IO_OK) return res;
  name_ = name;
  if ((res = OpenNext(iload)) != IO_OK) return res;
  int id = -1;
  int tab = 0;
  res = ReadBytes(iload, &id, sizeof id);
  if (res == IO_OK) res = ReadBytes(iload, &tab, sizeof tab);
  iload->CloseChunk();
  if (res != IO_OK) return res;
  paramID_ = id;
  tabIndex_ = tab;
  if ((res = OpenNext(iload)) != IO_OK) return res;
  res = LoadValue(iload);
  iload->CloseChunk();
  return res;
}

Pblock2Param* Pblock2Param::Clone() {
  auto* copy = new Pblock2Param;
  // The base class records no value, so its clone copies the identity only.
  CopyBase(this, copy);
  return copy;
}

void Pblock2Param::CopyBase(Pblock2Param* from, Pblock2Param* to) {
  // A null source or target makes this a no-op.
  if (!from || !to) return;
  to->name_ = from->name_;
  to->paramID_ = from->paramID_;
  to->tabIndex_ = from->tabIndex_;
}

void Pblock2Param::Init(ParamID id, int tabIndex, IParamBlock2* block) {
  name_ = GetParamName(block, id);
  paramID_ = id;
  tabIndex_ = tabIndex;
  // Capture comes last because it reads the block with the id and tab index just set.
  Capture(block);
}

bool Pblock2Param::Resolve(IParamBlock2* block, int& type, int* tabFlag) {
  auto fail = [&] {
    type = -1;
    if (tabFlag) *tabFlag = 0;
    return false;
  };
  if (!block) return fail();
  // The definition is read once by its index: each id query of the block
  // searches the definitions again. Ids are unique in a block, so the
  // definition at an index is its id's.
  ParamBlockDesc2* desc = block->GetDesc();
  const ParamDef* def = nullptr;
  // Fast path: the stored id is used only while the definition at its index still has the recorded
  // name; an id now held by another parameter falls back to the name search.
  if (paramID_ >= 0) {
    const int index = block->IDtoIndex(HostID());
    if (index >= 0 && name_ == ParamNameOf(desc->GetParamDefByIndex(index))) def = &desc->GetParamDefByIndex(index);
  }
  if (!def) {
    paramID_ = -1;
    // The first definition with the recorded name gives the new id; no match leaves paramID_ at -1
    // and fails.
    for (int i = 0; i < block->NumParams(); ++i) {
      const ParamDef& at = desc->GetParamDefByIndex(i);
      if (name_ == ParamNameOf(at)) {
        paramID_ = at.ID;
        def = &at;
        break;
      }
    }
    if (paramID_ < 0) return fail();
  }
  const int t = def->type;
  if (tabFlag) *tabFlag = t & TYPE_TAB;
  // A read-only parameter is never applied: the id and type are cleared, but unlike fail() the tab
  // flag set above is kept.
  if (def->flags & PB2PARAM_READ_ONLY_FLAG) {
    paramID_ = -1;
    type = -1;
    return false;
  }
  type = t & ~TYPE_TAB;
  // A non-table parameter resolves only for tab index 0 or below, a table only while the index is
  // below its count; e.g. index 3 of a 3-entry table fails.
  if (!(t & TYPE_TAB)) return tabIndex_ < 1;
  return tabIndex_ < block->Count(HostID());
}

bool Pblock2Param::ResolveAs(IParamBlock2* block, std::initializer_list<int> types) {
  int type = -1;
  if (Resolve(block, type, nullptr) && std::find(types.begin(), types.end(), type) != types.end()) return true;
  // A parameter that resolves to another type is treated like one not found: the id is cleared.
  paramID_ = -1;
  return false;
}

// ------------------------------------------------------------ raw values

template <class T, int kTypeCode>
IOResult Pblock2RawParam<T, kTypeCode>::LoadValue(ILoad* iload) {
  T v{};
  IOResult res = ReadBytes(iload, &v, sizeof(T));
  // value changes only after a full read, so a failed load keeps the previous value.
  if (res == IO_OK) value = v;
  return res;
}

template <class T, int kTypeCode>
IOResult Pblock2RawParam<T, kTypeCode>::SaveValue(ISave* isave) {
  return WriteBytes(isave, &value, sizeof(T));
}

// Raw values are written with sizeof, so these sizes are the stored widths: 8, 12, 16 and 52
// bytes.
static_assert(sizeof(Point2) == 8 && sizeof(Point3) == 12 && sizeof(Point4) == 16 && sizeof(Matrix3) == 52,
              "values are saved as their raw bytes");

// Explicit instantiations give each value type the LoadValue and SaveValue defined in this file.
template class Pblock2RawParam<Point3, PB2PARAM_TYPE_POINT3>;
template class Pblock2RawParam<Point4, PB2PARAM_TYPE_POINT4>;
template class Pblock2RawParam<int, PB2PARAM_TYPE_INT>;
template class Pblock2RawParam<float, PB2PARAM_TYPE_FLOAT>;
template class Pblock2RawParam<Matrix3, PB2PARAM_TYPE_MATRIX3>;
template class Pblock2RawParam<Point2, PB2PARAM_TYPE_POINT2>;

namespace {

template <class R>
Pblock2Param* CloneRaw(R* from) {
  auto* copy = new R;
  // CopyBase is static, so calling it through from copies only the identity; the value is copied
  // on the next line.
  from->CopyBase(from, copy);
  copy->value = from->value;
  return copy;
}

}  // namespace

void Point3Param::Capture(IParamBlock2* block) { value = block->GetPoint3(HostID(), 0, GetTabIndex()); }
void Point3Param::Apply(IParamBlock2* block) {
  if (!ResolveAs(block, {TYPE_RGBA, TYPE_POINT3})) return;
  Point3 now = block->GetPoint3(HostID(), 0, GetTabIndex());
  // The value is compared component by component, and any difference writes the whole value.
  if (!SameFloats(&now.x, &value.x, 3)) block->SetValue(HostID(), 0, value, GetTabIndex());
}
Pblock2Param* Point3Param::Clone() { return CloneRaw(this); }

void Point4Param::Capture(IParamBlock2* block) { value = block->GetPoint4(HostID(), 0, GetTabIndex()); }
void Point4Param::Apply(IParamBlock2* block) {
  if (!ResolveAs(block, {TYPE_POINT4, TYPE_FRGBA})) return;
  Point4 now = block->GetPoint4(HostID(), 0, GetTabIndex());
  if (!SameFloats(&now.x, &value.x, 4)) block->SetValue(HostID(), 0, value, GetTabIndex());
}
Pblock2Param* Point4Param::Clone() { return CloneRaw(this); }

void Point2Param::Capture(IParamBlock2* block) { value = block->GetPoint2(HostID(), 0, GetTabIndex()); }
void Point2Param::Apply(IParamBlock2* block) {
  if (!ResolveAs(block, {TYPE_POINT2})) return;
  Point2 now = block->GetPoint2(HostID(), 0, GetTabIndex());
  if (!SameFloats(&now.x, &value.x, 2)) block->SetValue(HostID(), 0, value, GetTabIndex());
}
Pblock2Param* Point2Param::Clone() { return CloneRaw(this); }

void Matrix3Param::Capture(IParamBlock2* block) { value = block->GetMatrix3(HostID(), 0, GetTabIndex()); }
void Matrix3Param::Apply(IParamBlock2* block) {
  if (!ResolveAs(block, {TYPE_MATRIX3})) return;
  if (!MatricesEqual(block->GetMatrix3(HostID(), 0, GetTabIndex()), value))
    block->SetValue(HostID(), 0, value, GetTabIndex());
}
Pblock2Param* Matrix3Param::Clone() { return CloneRaw(this); }

void FloatParam::Capture(IParamBlock2* block) { value = block->GetFloat(HostID(), 0, GetTabIndex()); }
void FloatParam::Apply(IParamBlock2* block) {
  if (!ResolveAs(block, {TYPE_FLOAT, TYPE_ANGLE, TYPE_PCNT_FRAC, TYPE_WORLD, TYPE_COLOR_CHANNEL})) return;
  float now = block->GetFloat(HostID(), 0, GetTabIndex());
  // An equal value needs no write. A value driven by a controller with sub-anims is left alone,
  // and the record loses its id.
  if (SameFloats(&now, &value, 1)) return;
  if (ControllerDrives(block, HostID(), GetTabIndex())) {
    SetParamID(-1);
    return;
  }
  block->SetValue(HostID(), 0, value, GetTabIndex());
}
Pblock2Param* FloatParam::Clone() { return CloneRaw(this); }

void IntParam::Capture(IParamBlock2* block) { value = block->GetInt(HostID(), 0, GetTabIndex()); }
void IntParam::Apply(IParamBlock2* block) {
  if (!ResolveAs(block, {TYPE_INT, TYPE_BOOL, TYPE_TIMEVALUE, TYPE_RADIOBTN_INDEX, TYPE_INDEX})) return;
  if (block->GetInt(HostID(), 0, GetTabIndex()) == value) return;
  if (ControllerDrives(block, HostID(), GetTabIndex())) {
    SetParamID(-1);
    return;
  }
  block->SetValue(HostID(), 0, value, GetTabIndex());
}
Pblock2Param* IntParam::Clone() { return CloneRaw(this); }

// ------------------------------------------------------------ strings

IOResult StringParam::LoadValue(ILoad* iload) {
  WStr text;
  IOResult res = iload->ReadWStringChunk(text);
  if (res == IO_OK) value = text;
  return res;
}
IOResult StringParam::SaveValue(ISave* isave) { return isave->WriteWString(value.data()); }
void StringParam::Capture(IParamBlock2* block) {
  const MCHAR* text = block->GetStr(HostID(), 0, GetTabIndex());
  // A null string from the block is captured as empty.
  value = text ? text : L"";
}
void StringParam::Apply(IParamBlock2* block) {
  if (!ResolveAs(block, {TYPE_STRING, TYPE_FILENAME})) return;
  // Strings are written on every apply, without a comparison.
  block->SetValue(HostID(), 0, value.data(), GetTabIndex());
}
Pblock2Param* StringParam::Clone() {
  auto* copy = new StringParam;
  CopyBase(this, copy);
  copy->value = value;
  return copy;
}

// ------------------------------------------------------------ bitmaps

BitmapParam::~BitmapParam() { delete bitmap_; }

void BitmapParam::SetBitmap(PBBitmap* bitmap) {
  // Setting the held bitmap again must not delete it.
  if (bitmap == bitmap_) return;
  delete bitmap_;
  bitmap_ = bitmap;
}

IOResult BitmapParam::LoadValue(ILoad* iload) {
  // An empty value chunk is a record without a bitmap.
  if (iload->CurChunkLength() == 0) {
    SetBitmap(nullptr);
    return IO_OK;
  }
  BitmapInfo info;
  IOResult res = info.Load(iload);
  if (res == IO_OK) SetBitmap(new PBBitmap(info));
  return res;
}

IOResult BitmapParam::SaveValue(ISave* isave) { return bitmap_ ? bitmap_->bi.Save(isave) : IO_OK; }

void BitmapParam::Capture(IParamBlock2* block) {
  PBBitmap* now = block->GetBitmap(HostID(), 0, GetTabIndex());
  // The record stores a clone, which SetBitmap and the destructor delete later.
  SetBitmap(now ? now->Clone() : nullptr);
}

void BitmapParam::Apply(IParamBlock2* block) {
  if (!ResolveAs(block, {TYPE_BITMAP})) return;
  // A record is made only for a value the user set: a recorded "no bitmap"
  // is the user's removal of the master's image, and is written too.
  if (!bitmap_) {
    if (block->GetBitmap(HostID(), 0, GetTabIndex()))
      block->SetValue(HostID(), 0, static_cast<PBBitmap*>(nullptr), GetTabIndex());
    return;
  }
  // The block is given its own clone; when SetValue reports failure, that clone is deleted here.
  PBBitmap* copy = bitmap_->Clone();
  if (!block->SetValue(HostID(), 0, copy, GetTabIndex())) delete copy;
}

Pblock2Param* BitmapParam::Clone() {
  auto* copy = new BitmapParam;
  CopyBase(this, copy);
  copy->SetBitmap(bitmap_ ? bitmap_->Clone() : nullptr);
  return copy;
}

// ------------------------------------------------------------ table sizes

IOResult TabParam::LoadValue(ILoad* iload) {
  // The count, then the base type, are read as two ints (8 bytes); both are set only after the
  // whole read succeeds.
  int values[2] = {0, 0};
  IOResult res = ReadBytes(iload, values, sizeof values);
  if (res != IO_OK) return res;
  count = values[0];
  baseType = values[1];
  return IO_OK;
}

IOResult TabParam::SaveValue(ISave* isave) {
  int values[2] = {count, baseType};
  return WriteBytes(isave, values, sizeof values);
}

void TabParam::Capture(IParamBlock2* block) {
  count = block->Count(HostID());
  // The TYPE_TAB bit is masked off so this compares with the type Resolve returns, which is masked
  // the same way.
  baseType = block->GetParameterType(HostID()) & ~TYPE_TAB;
}

void TabParam::Apply(IParamBlock2* block) {
  int type = -1;
  // A table whose element type has changed is not resized; its id is cleared instead.
  if (!Resolve(block, type, nullptr) || type != baseType) {
    SetParamID(-1);
    return;
  }
  // Only the count is written, and only when it differs.
  if (count != block->Count(HostID())) block->SetCount(HostID(), count);
}

Pblock2Param* TabParam::Clone() {
  auto* copy = new TabParam;
  CopyBase(this, copy);
  copy->count = count;
  copy->baseType = baseType;
  return copy;
}

// ------------------------------------------------------------ making records

Pblock2Param* CreatePblock2Param(int typeCode) {
  // The code comes from saved data; an unknown code yields a plain Pblock2Param rather than null.
  switch (typeCode) {
    case PB2PARAM_TYPE_POINT3:
      return new Point3Param;
    case PB2PARAM_TYPE_POINT4:
      return new Point4Param;
    case PB2PARAM_TYPE_INT:
      return new IntParam;
    case PB2PARAM_TYPE_FLOAT:
      return new FloatParam;
    case PB2PARAM_TYPE_MATRIX3:
      return new Matrix3Param;
    case PB2PARAM_TYPE_STRING:
      return new StringParam;
    case PB2PARAM_TYPE_BITMAP:
      return new BitmapParam;
    case PB2PARAM_TYPE_TAB:
      return new TabParam;
    case PB2PARAM_TYPE_POINT2:
      return new Point2Param;
    default:
      return new Pblock2Param;
  }
}

int Pblock2ParamTypeFor(int paramType) {
  // The TYPE_TAB bit is ignored, so TYPE_ANGLE | TYPE_TAB gives PB2PARAM_TYPE_FLOAT; a type with
  // no record kind gives PB2PARAM_TYPE_NONE.
  switch (paramType & ~TYPE_TAB) {
    case TYPE_RGBA:
    case TYPE_POINT3:
      return PB2PARAM_TYPE_POINT3;
    case TYPE_POINT4:
    case TYPE_FRGBA:
      return PB2PARAM_TYPE_POINT4;
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_INDEX:
      return PB2PARAM_TYPE_INT;
    case TYPE_FLOAT:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
      return PB2PARAM_TYPE_FLOAT;
    case TYPE_MATRIX3:
      return PB2PARAM_TYPE_MATRIX3;
    case TYPE_STRING:
    case TYPE_FILENAME:
      return PB2PARAM_TYPE_STRING;
    case TYPE_BITMAP:
      return PB2PARAM_TYPE_BITMAP;
    case TYPE_POINT2:
      return PB2PARAM_TYPE_POINT2;
    default:
      return PB2PARAM_TYPE_NONE;
  }
}
