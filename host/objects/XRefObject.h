// The XRef object: an object that stands for an item of another scene
// file (its source file and source item), optionally shown through a proxy
// (proxy file and item, used for display and/or rendering), and that may
// use a local copy instead of the source (use local). These seven values
// are published through three function-publishing interfaces (item, proxy,
// use-local). Each change is undoable while theHold is holding and tells
// the dependents REFMSG_CHANGE.
//
// The XRef manager (a core interface) brings XRef items up to date with
// their source files; this host counts its updates.
#pragma once

#include "FunctionPublishing.h"
#include "Object.h"

constexpr Class_ID XREFOBJ_CLASS_ID(0x92AAB38C, 0);

constexpr Interface_ID IID_XREF_ITEM(0x5FA551F4, 0x442F057C);
constexpr Interface_ID IID_XREF_PROXY(0x030D59DF, 0x2F06322B);
constexpr Interface_ID IID_XREF_USE_LOCAL(0x72C913B1, 0x6C3D2940);
constexpr Interface_ID IID_XREF_MANAGER(0x38575E56, 0x3B852A63);

// The use-local interface publishes one function: whether the local copy
// is used.
constexpr FunctionID kXRefUseLocalFn = 256;

class HOST_API IXRefItem : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  Interface_ID GetID() override { return IID_XREF_ITEM; }
  // The full path of the source file asset.
  virtual WStr GetSrcFileName() = 0;
  virtual WStr GetSrcItemName() = 0;
  // Whether the item is active (taken from its source; otherwise it is
  // left as it was).
  virtual BOOL IsActive() = 0;
};

class HOST_API IXRefProxy : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  Interface_ID GetID() override { return IID_XREF_PROXY; }
  virtual WStr GetProxyFileName() = 0;
  virtual WStr GetProxyItemName() = 0;
  virtual BOOL GetDisplayProxy() = 0;
  virtual BOOL GetRenderProxy() = 0;
};

class HOST_API IXRefUseLocal : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  Interface_ID GetID() override { return IID_XREF_USE_LOCAL; }
  virtual BOOL GetUseLocal() = 0;
  // Function kXRefUseLocalFn answers GetUseLocal as a bool.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class HOST_API XRefObject : public Object, public IXRefItem, public IXRefProxy, public IXRefUseLocal {
 public:
  SClass_ID SuperClassID() override { return SYSTEM_CLASS_ID; }
  Class_ID ClassID() override { return XREFOBJ_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"XRef Object"; }
  void InitNodeName(WStr& s) override { s = L"XRef"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }
  using Object::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  WStr GetSrcFileName() override { return file_; }
  WStr GetSrcItemName() override { return item_; }
  BOOL IsActive() override { return active_; }
  WStr GetProxyFileName() override { return proxyFile_; }
  WStr GetProxyItemName() override { return proxyItem_; }
  BOOL GetDisplayProxy() override { return displayProxy_; }
  BOOL GetRenderProxy() override { return renderProxy_; }
  BOOL GetUseLocal() override { return useLocal_; }

  void SetSrcFileName(const WStr& path);
  void SetSrcItemName(const WStr& name);
  void SetActive(BOOL on);
  void SetProxyFileName(const WStr& path);
  void SetProxyItemName(const WStr& name);
  void SetDisplayProxy(BOOL on);
  void SetRenderProxy(BOOL on);
  void SetUseLocal(BOOL on);

 private:
  template <class T>
  void Change(T XRefObject::*field, const T& value);

  WStr file_;
  WStr item_;
  BOOL active_ = TRUE;
  WStr proxyFile_;
  WStr proxyItem_;
  BOOL displayProxy_ = FALSE;
  BOOL renderProxy_ = FALSE;
  BOOL useLocal_ = FALSE;
};

// The XRef manager (also GetCOREInterface(IID_XREF_MANAGER)).
class HOST_API IXRefManager : public FPStaticInterface {
 public:
  static IXRefManager* GetInstance();
  // Brings the XRef items up to date (argument-less, function 0).
  void UpdateAll() { ++updates_; }
  int UpdateCount() const { return updates_; }
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

 private:
  IXRefManager();
  int updates_ = 0;
};

namespace host {
// Registers the class (once; also done when the host library loads).
HOST_API void RegisterXRefObjectClass();
}  // namespace host
