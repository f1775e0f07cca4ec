// The Container helper: a helper object that stands for a group of scene
// content which the user can unload (the content leaves the scene and is
// kept as a definition) and load again. This host keeps what other code can
// observe of it: whether it is loaded. The state changes only through the
// container interface; every change tells the helper's dependents
// REFMSG_CHANGE and is undoable while theHold is holding. The content
// itself is not modelled. The state is saved with the helper, so an
// unloaded container comes back unloaded from a scene file.
#pragma once

#include "FunctionPublishing.h"
#include "Object.h"

constexpr Class_ID CONTAINER_CLASS_ID(0x6E34B493, 0xE3C48E41);
// The container interface, answered by GetInterface(Interface_ID).
constexpr Interface_ID IID_CONTAINER(0xB314E0F8, 0x4B104959);

// The container interface's published functions.
namespace ContainerFn {
enum : FunctionID { UnloadContainer = 0, LoadContainer = 1, IsUnloaded = 2 };
}

class HOST_API IContainerObject : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  Interface_ID GetID() override { return IID_CONTAINER; }

  // Unloads a loaded container; TRUE when the state changed.
  virtual BOOL UnloadContainer() = 0;
  // Loads an unloaded container; TRUE when the state changed.
  virtual BOOL LoadContainer() = 0;
  virtual BOOL IsUnloaded() = 0;

  // Function ids 0 to 2 (ContainerFn); any other answers
  // FPS_NO_SUCH_FUNCTION.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class HOST_API ContainerObject : public HelperObject, public IContainerObject {
 public:
  Class_ID ClassID() override { return CONTAINER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Container"; }
  void InitNodeName(WStr& s) override { s = L"Container"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }
  using HelperObject::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  BOOL UnloadContainer() override { return SetUnloaded(true); }
  BOOL LoadContainer() override { return SetUnloaded(false); }
  BOOL IsUnloaded() override { return unloaded_ ? TRUE : FALSE; }

 private:
  BOOL SetUnloaded(bool unloaded);

  bool unloaded_ = false;
};

namespace host {

// Registers the Container helper's class (once; also done when the host
// library loads).
HOST_API void RegisterContainerClass();

}  // namespace host
