// Shared behaviour of scene objects: the shape switches with their undo
// records and chunks, and the curve organisation of a shape without curves.
#include "Object.h"

#include "FunctionRestore.h"

namespace {

// These are the two chunk ids that LoadShapeChunk claims. Any other chunk inside a shape's data is
// left to the subclass that called it.
constexpr USHORT kGenUVsChunk = 0x4000;
constexpr USHORT kPhysicalScaleChunk = 0x4001;

// Writes v's raw bytes as one chunk. EndChunk runs even when the write fails, so the chunk nesting
// stays balanced, and the write's result is returned.
IOResult WriteInt(ISave* isave, USHORT id, int v) {
  isave->BeginChunk(id);
  ULONG n = 0;
  IOResult res = isave->Write(&v, sizeof v, &n);
  isave->EndChunk();
  return res;
}

}  // namespace

// The class name serves as the default object name, so a class that answers GetClassName needs no
// override.
WStr BaseObject::GetObjectName(bool localized) {
  WStr s;
  GetClassName(s, localized);
  return s;
}

// With no caller hierarchy, the shape's own member is reused. A reference kept from an earlier
// call therefore sees each later answer.
ShapeHierarchy& ShapeObject::OrganizeCurves(TimeValue /*t*/, ShapeHierarchy* hier) {
  ShapeHierarchy& h = hier ? *hier : hierarchy_;
  h.New(0);
  return h;
}

void ShapeObject::SetGenUVs(BOOL sw) {
  // Nonzero input is folded to TRUE first. So with genUVs_ TRUE, SetGenUVs(5) returns here with no
  // undo record and no message.
  BOOL v = sw ? TRUE : FALSE;
  if (v == genUVs_) return;
  BOOL old = genUVs_;
  // Undo and redo bypass this method, so each lambda notifies as well. The old value is captured
  // before the member changes.
  host::PutRestore(
      this,
      [this, old] {
        genUVs_ = old;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
      },
      [this, v] {
        genUVs_ = v;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
      });
  genUVs_ = v;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void ShapeObject::SetUsePhysicalScaleUVs(BOOL flag) {
  // Folded to TRUE/FALSE for the same reason as in SetGenUVs. The messages carry part id 2 instead
  // of PART_ALL.
  BOOL v = flag ? TRUE : FALSE;
  if (v == physicalScaleUVs_) return;
  BOOL old = physicalScaleUVs_;
  host::PutRestore(
      this,
      [this, old] {
        physicalScaleUVs_ = old;
        NotifyDependents(FOREVER, PART_SHAPE_PHYSICAL_SCALE_UVS, REFMSG_CHANGE);
      },
      [this, v] {
        physicalScaleUVs_ = v;
        NotifyDependents(FOREVER, PART_SHAPE_PHYSICAL_SCALE_UVS, REFMSG_CHANGE);
      });
  physicalScaleUVs_ = v;
  NotifyDependents(FOREVER, PART_SHAPE_PHYSICAL_SCALE_UVS, REFMSG_CHANGE);
}

IOResult ShapeObject::Save(ISave* isave) {
  // The second chunk is written only after the first succeeded. The first failure is the result
  // returned.
  IOResult res = WriteInt(isave, kGenUVsChunk, genUVs_);
  if (res == IO_OK) res = WriteInt(isave, kPhysicalScaleChunk, physicalScaleUVs_);
  return res;
}

// Returns true for either id even when the read fails, leaving the failure in res. Callers must
// therefore check res, not only the return value.
bool ShapeObject::LoadShapeChunk(ILoad* iload, IOResult& res) {
  USHORT id = iload->CurChunkID();
  if (id != kGenUVsChunk && id != kPhysicalScaleChunk) return false;
  int v = 0;
  ULONG n = 0;
  res = iload->Read(&v, sizeof v, &n);
  if (res == IO_OK) (id == kGenUVsChunk ? genUVs_ : physicalScaleUVs_) = v ? TRUE : FALSE;
  return true;
}

// Foreign chunks are simply closed. A failed read of a known chunk stops loading with that error,
// and IO_END from OpenChunk means every chunk was read.
IOResult ShapeObject::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    LoadShapeChunk(iload, r);
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}
