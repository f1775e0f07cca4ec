#include "ContainerHelper.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kUnloadedChunk = 0x0100;

host::StdClassDesc& ContainerDesc() {
  static host::StdClassDesc desc(HELPER_CLASS_ID, CONTAINER_CLASS_ID, L"Container", L"Helpers",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new ContainerObject()); });
  return desc;
}

}  // namespace

// ------------------------------------------------------------ the interface

FPInterfaceDesc* IContainerObject::GetDesc() {
  // clang-format off
  static FPInterfaceDesc desc(IID_CONTAINER, L"IContainerObject", 0, nullptr, FP_MIXIN,
      ContainerFn::UnloadContainer, L"UnloadContainer", 0, TYPE_BOOL, 0, 0,
      ContainerFn::LoadContainer, L"LoadContainer", 0, TYPE_BOOL, 0, 0,
      ContainerFn::IsUnloaded, L"IsUnloaded", 0, TYPE_BOOL, 0, 0,
      p_end);
  // clang-format on
  return &desc;
}

FPStatus IContainerObject::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
  switch (fid) {
    case ContainerFn::UnloadContainer:
      result.LoadInt(TYPE_BOOL, UnloadContainer());
      return FPS_OK;
    case ContainerFn::LoadContainer:
      result.LoadInt(TYPE_BOOL, LoadContainer());
      return FPS_OK;
    case ContainerFn::IsUnloaded:
      result.LoadInt(TYPE_BOOL, IsUnloaded());
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ------------------------------------------------------------ the helper

FPInterface* ContainerObject::GetInterface(Interface_ID id) {
  if (id == IID_CONTAINER) return static_cast<IContainerObject*>(this);
  return HelperObject::GetInterface(id);
}

BOOL ContainerObject::SetUnloaded(bool unloaded) {
  if (unloaded_ == unloaded) return FALSE;
  auto apply = [this](bool state) {
    unloaded_ = state;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, unloaded] { apply(!unloaded); }, [apply, unloaded] { apply(unloaded); });
  apply(unloaded);
  return TRUE;
}

RefTargetHandle ContainerObject::Clone(RemapDir& remap) {
  auto* copy = new ContainerObject();
  copy->unloaded_ = unloaded_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ContainerObject::Save(ISave* isave) {
  int unloaded = unloaded_ ? 1 : 0;
  return host::WriteValueChunk(isave, kUnloadedChunk, unloaded);
}

IOResult ContainerObject::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult read = IO_OK;
    if (iload->CurChunkID() == kUnloadedChunk) {
      int unloaded = 0;
      read = host::ReadValue(iload, unloaded);
      if (read == IO_OK) unloaded_ = unloaded != 0;
    }
    iload->CloseChunk();
    if (read != IO_OK) return read;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterContainerClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&ContainerDesc());
}

}  // namespace host

namespace {
// At library load, so that scene files find the class from the start.
const bool g_registered = (host::RegisterContainerClass(), true);
}  // namespace
