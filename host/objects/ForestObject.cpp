/*
 * Implements an object with a style name, a viewport mode and one reference to an area node. The
 * style and mode setters put undo records through a shared apply lambda, which also notifies
 * dependents of the part each value affects: geometry for the style and display for the mode. The
 * descriptor lives in a function-local static, and the class registers itself once during static
 * initialization.
 */
#include "ForestObject.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kStyleChunk = 0x0100;
constexpr USHORT kViewportModeChunk = 0x0101;

host::StdClassDesc& Desc() {
  static host::StdClassDesc desc(GEOMOBJECT_CLASS_ID, FOREST_OBJECT_CLASS_ID, L"Forest Pro", L"Itoo Software",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new ForestObject); });
  return desc;
}

}  // namespace

ForestObject::~ForestObject() { DeleteAllRefsFromMe(); }

void ForestObject::SetStyle(const WStr& style) {
  // An unchanged value puts no undo record and sends no notice.
  if (style == style_) return;
  WStr old = style_;
  auto apply = [this](const WStr& s) {
    style_ = s;
    NotifyDependents(FOREVER, kForestGeometryPart, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, style] { apply(style); });
  apply(style);
}

void ForestObject::SetViewportMode(int mode) {
  if (mode == viewportMode_) return;
  int old = viewportMode_;
  auto apply = [this](int m) {
    viewportMode_ = m;
    NotifyDependents(FOREVER, kForestDisplayPart, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, mode] { apply(mode); });
  apply(mode);
}

void ForestObject::SetAreaNode(INode* node) {
  if (node == area_) return;
  // ReplaceReference ends in SetReference, which stores the target in area_, or null when the
  // target is not a node.
  ReplaceReference(0, node);
  NotifyDependents(FOREVER, kForestGeometryPart, REFMSG_CHANGE);
}

void ForestObject::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) area_ = dynamic_cast<INode*>(rtarg);
}

RefTargetHandle ForestObject::Clone(RemapDir& remap) {
  auto* copy = new ForestObject;
  copy->style_ = style_;
  copy->viewportMode_ = viewportMode_;
  // The area node is shared, unless it is copied along.
  host::ReferenceFollowingCopy(copy, 0, area_, remap);
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ForestObject::Save(ISave* isave) {
  IOResult res = host::WriteStringChunk(isave, kStyleChunk, style_);
  if (res == IO_OK) res = host::WriteValueChunk(isave, kViewportModeChunk, viewportMode_);
  return res;
}

IOResult ForestObject::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    // Chunks with other ids are skipped. The close result is checked too, and any failure is
    // answered as IO_ERROR.
    if (iload->CurChunkID() == kStyleChunk) r = iload->ReadWStringChunk(style_);
    if (iload->CurChunkID() == kViewportModeChunk) r = host::ReadValue(iload, viewportMode_);
    if (r == IO_OK) r = iload->CloseChunk();
    if (r != IO_OK) return IO_ERROR;
  }
  return res == IO_END ? IO_OK : IO_ERROR;
}

namespace host {

void RegisterForestObjectClass() {
  // The flag lets both the static initializer below and any explicit caller run this while the
  // descriptor is registered only once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&Desc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterForestObjectClass(), true);
}  // namespace
