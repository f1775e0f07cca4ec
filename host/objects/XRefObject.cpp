/*
 * Implements the XRef object's eight stored values and publishes them through three mixin
 * interfaces and a core manager interface. The values are saved as four string chunks plus one
 * bit-packed switches chunk. Every setter goes through Change, which skips equal values, records
 * an undo entry holding the old and new values, and notifies dependents. The class and the manager
 * singleton are registered once, both on library load and on an explicit call.
 */
#include "XRefObject.h"

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kFileChunk = 0x0100;
constexpr USHORT kItemChunk = 0x0101;
constexpr USHORT kProxyFileChunk = 0x0102;
constexpr USHORT kProxyItemChunk = 0x0103;
constexpr USHORT kSwitchesChunk = 0x0110;

// Each BOOL field has one bit in the switches chunk; for example, active and use-local both set
// give 1 | 8 = 9.
constexpr int kActiveBit = 1;
constexpr int kDisplayProxyBit = 2;
constexpr int kRenderProxyBit = 4;
constexpr int kUseLocalBit = 8;

constexpr FunctionID kManagerUpdateFn = 0;

host::StdClassDesc& XRefDesc() {
  static host::StdClassDesc desc(SYSTEM_CLASS_ID, XREFOBJ_CLASS_ID, L"XRef Object", L"",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new XRefObject); });
  return desc;
}

}  // namespace

// ------------------------------------------------------------ interfaces

FPInterfaceDesc* IXRefItem::GetDesc() {
  static FPInterfaceDesc desc(IID_XREF_ITEM, L"IXRefItem", 0, nullptr, FP_MIXIN, p_end);
  return &desc;
}

FPInterfaceDesc* IXRefProxy::GetDesc() {
  static FPInterfaceDesc desc(IID_XREF_PROXY, L"IXRefProxy", 0, nullptr, FP_MIXIN, p_end);
  return &desc;
}

FPInterfaceDesc* IXRefUseLocal::GetDesc() {
  // clang-format off
  static FPInterfaceDesc desc(IID_XREF_USE_LOCAL, L"IXRefUseLocal", 0, nullptr, FP_MIXIN,
      kXRefUseLocalFn, L"useLocal", 0, TYPE_bool, 0, 0,
      p_end);
  // clang-format on
  return &desc;
}

FPStatus IXRefUseLocal::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) {
  if (fid != kXRefUseLocalFn) return FPS_NO_SUCH_FUNCTION;
  // The bool travels as an int: 1 for any nonzero GetUseLocal and 0 otherwise.
  result.LoadInt(TYPE_bool, GetUseLocal() ? 1 : 0);
  return FPS_OK;
}

IXRefManager* IXRefManager::GetInstance() {
  static IXRefManager* instance = new IXRefManager();  // registered for the process
  return instance;
}

IXRefManager::IXRefManager() {
  // Describes one argument-less function with id 0 that returns nothing; _dispatch_fn maps it to
  // UpdateAll.
  LoadDescriptor(IID_XREF_MANAGER, L"XRefs", 0, nullptr, FP_CORE, kManagerUpdateFn, L"updateChangedXRefs", 0, TYPE_VOID,
                 0, 0, p_end);
}

FPStatus IXRefManager::_dispatch_fn(FunctionID fid, TimeValue, FPValue&, FPParams*) {
  if (fid != kManagerUpdateFn) return FPS_NO_SUCH_FUNCTION;
  UpdateAll();
  return FPS_OK;
}

// ------------------------------------------------------------ the object

FPInterface* XRefObject::GetInterface(Interface_ID id) {
  // Each static_cast adjusts this to the requested mixin base, so the caller gets a pointer to
  // that interface subobject.
  if (id == IID_XREF_ITEM) return static_cast<IXRefItem*>(this);
  if (id == IID_XREF_PROXY) return static_cast<IXRefProxy*>(this);
  if (id == IID_XREF_USE_LOCAL) return static_cast<IXRefUseLocal*>(this);
  return Object::GetInterface(id);
}

template <class T>
void XRefObject::Change(T XRefObject::*field, const T& value) {
  // An unchanged value makes no undo record and sends no message.
  if (this->*field == value) return;
  const T old = this->*field;
  // The lambda captures this and the member pointer, so undo and redo write the same field of this
  // object.
  auto apply = [this, field](const T& v) {
    this->*field = v;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, value] { apply(value); });
  // The new value is applied after the record is put, with the same notification that undo and
  // redo use.
  apply(value);
}

void XRefObject::SetSrcFileName(const WStr& path) { Change(&XRefObject::file_, path); }
void XRefObject::SetSrcItemName(const WStr& name) { Change(&XRefObject::item_, name); }
// Any nonzero BOOL is stored as TRUE, so values with the same meaning compare equal in Change.
void XRefObject::SetActive(BOOL on) { Change(&XRefObject::active_, on ? TRUE : FALSE); }
void XRefObject::SetProxyFileName(const WStr& path) { Change(&XRefObject::proxyFile_, path); }
void XRefObject::SetProxyItemName(const WStr& name) { Change(&XRefObject::proxyItem_, name); }
void XRefObject::SetDisplayProxy(BOOL on) { Change(&XRefObject::displayProxy_, on ? TRUE : FALSE); }
void XRefObject::SetRenderProxy(BOOL on) { Change(&XRefObject::renderProxy_, on ? TRUE : FALSE); }
void XRefObject::SetUseLocal(BOOL on) { Change(&XRefObject::useLocal_, on ? TRUE : FALSE); }

RefTargetHandle XRefObject::Clone(RemapDir& remap) {
  auto* c = new XRefObject;
  remap.AddEntry(this, c);
  // All eight fields are copied directly, so the clone makes no undo record and sends no message.
  c->file_ = file_;
  c->item_ = item_;
  c->active_ = active_;
  c->proxyFile_ = proxyFile_;
  c->proxyItem_ = proxyItem_;
  c->displayProxy_ = displayProxy_;
  c->renderProxy_ = renderProxy_;
  c->useLocal_ = useLocal_;
  BaseClone(this, c, remap);
  return c;
}

IOResult XRefObject::Save(ISave* isave) {
  IOResult res = host::WriteStringChunk(isave, kFileChunk, file_);
  if (res == IO_OK) res = host::WriteStringChunk(isave, kItemChunk, item_);
  if (res == IO_OK) res = host::WriteStringChunk(isave, kProxyFileChunk, proxyFile_);
  if (res == IO_OK) res = host::WriteStringChunk(isave, kProxyItemChunk, proxyItem_);
  const int switches = (active_ ? kActiveBit : 0) | (displayProxy_ ? kDisplayProxyBit : 0) |
                       (renderProxy_ ? kRenderProxyBit : 0) | (useLocal_ ? kUseLocalBit : 0);
  if (res == IO_OK) res = host::WriteValueChunk(isave, kSwitchesChunk, switches);
  // Writing stops at the first failed chunk, and that chunk's status is returned.
  return res;
}

IOResult XRefObject::Load(ILoad* iload) {
  IOResult res = IO_OK;
  // Fields whose chunk is absent keep their current values; chunks with unknown ids are closed
  // unread.
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    switch (iload->CurChunkID()) {
      case kFileChunk:
        r = iload->ReadWStringChunk(file_);
        break;
      case kItemChunk:
        r = iload->ReadWStringChunk(item_);
        break;
      case kProxyFileChunk:
        r = iload->ReadWStringChunk(proxyFile_);
        break;
      case kProxyItemChunk:
        r = iload->ReadWStringChunk(proxyItem_);
        break;
      case kSwitchesChunk: {
        int switches = 0;
        r = host::ReadValue(iload, switches);
        if (r == IO_OK) {
          active_ = (switches & kActiveBit) ? TRUE : FALSE;
          displayProxy_ = (switches & kDisplayProxyBit) ? TRUE : FALSE;
          renderProxy_ = (switches & kRenderProxyBit) ? TRUE : FALSE;
          useLocal_ = (switches & kUseLocalBit) ? TRUE : FALSE;
        }
        break;
      }
      default:
        break;
    }
    iload->CloseChunk();
    // The first failed read ends the load after its chunk is closed; IO_END from OpenChunk is the
    // normal end.
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterXRefObjectClass() {
  static bool done = false;
  if (done) return;
  done = true;
  // The manager singleton is created before the class is registered.
  IXRefManager::GetInstance();
  RegisterHostClass(&XRefDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterXRefObjectClass(), true);
}  // namespace
