/*
 * Keeps an editable poly's vertices in a vector and sends every vertex change through one apply
 * step, which undo and redo also call, so each change tells dependents about geometry. Saving
 * writes all vertices as one raw chunk, and loading checks that chunk's size before replacing
 * them.
 */
#include "EditablePoly.h"

#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"
#include "VertexEditModifier.h"

namespace {

constexpr USHORT kVertsChunk = 0x0100;
constexpr ULONG kMaxVerts = 1u << 20;

}  // namespace

EditablePolyObject::EditablePolyObject() {
  // Bits 0, 1 and 2 of i give x, y and z, so i = 5 (binary 101) is the corner (1, 0, 1).
  for (int i = 0; i < 8; ++i)
    verts_.emplace_back(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>((i >> 2) & 1));
}

RefTargetHandle EditablePolyObject::Clone(RemapDir& remap) {
  auto* p = new EditablePolyObject;
  remap.AddEntry(this, p);
  p->verts_ = verts_;
  BaseClone(this, p, remap);
  return p;
}

Point3 EditablePolyObject::GetVert(int i) const { return i >= 0 && i < NumVerts() ? verts_[i] : Point3(0, 0, 0); }

void EditablePolyObject::Apply(int i, const Point3& p) {
  if (i < 0 || i >= NumVerts()) return;
  verts_[i] = p;
  NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
}

BOOL EditablePolyObject::SetVert(int i, const Point3& p) {
  if (i < 0 || i >= NumVerts()) return FALSE;
  Point3 old = verts_[i];
  // The old and new points are captured by value, so undo and redo reapply them through Apply
  // whatever edits came between.
  host::PutRestore(
      this, [this, i, old] { Apply(i, old); }, [this, i, p] { Apply(i, p); });
  Apply(i, p);
  return TRUE;
}

IOResult EditablePolyObject::Save(ISave* isave) {
  isave->BeginChunk(kVertsChunk);
  ULONG n = 0;
  IOResult res = isave->Write(verts_.data(), static_cast<ULONG>(verts_.size() * sizeof(Point3)), &n);
  isave->EndChunk();
  return res;
}

IOResult EditablePolyObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kVertsChunk) {
      ULONG len = iload->CurChunkLength();
      // A length that is not a whole number of points, or more than kMaxVerts points, fails before
      // anything is allocated.
      if (len % sizeof(Point3) != 0 || len / sizeof(Point3) > kMaxVerts) {
        r = IO_ERROR;
      } else {
        std::vector<Point3> verts(len / sizeof(Point3));
        ULONG n = 0;
        // An empty chunk reads nothing and leaves no vertices, and the vertices are replaced only
        // after a successful read.
        r = verts.empty() ? IO_OK : iload->Read(verts.data(), len, &n);
        if (r == IO_OK) verts_ = std::move(verts);
      }
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterEditablePolyClass() {
  static StdClassDesc desc(GEOMOBJECT_CLASS_ID, EDITABLE_POLY_CLASS_ID, L"Editable Poly", L"",
                           [](BOOL) -> void* { return new EditablePolyObject; });
  RegisterHostClass(&desc);
}

}  // namespace host
