// The Container helper: a helper object that stands for a group of scene
// content which the user can unload (the content leaves the scene and is
// kept as a definition) and load again. This host keeps what other code can
// observe of it: whether it is loaded, and which nodes are its content. The
// state changes only through the container interface; every change tells
// the helper's dependents REFMSG_CHANGE and is undoable while theHold is
// holding. The state is saved with the helper, so an unloaded container
// comes back unloaded from a scene file.
//
// The content is the container node's hierarchy: adding a node links it
// below the container's node, removing it links it to the scene's root,
// both keeping its place in the world. Membership thus lives in the nodes'
// links (undoable, announced by NOTIFY_NODE_LINKED, saved with the scene)
// and changes nothing in the helper itself. What an unload does to the
// content (taking it out of the scene) is not modelled.
#pragma once

#include "FunctionPublishing.h"
#include "Object.h"

constexpr Class_ID CONTAINER_CLASS_ID(0x6E34B493, 0xE3C48E41);
// The container interface, answered by GetInterface(Interface_ID).
constexpr Interface_ID IID_CONTAINER(0xB314E0F8, 0x4B104959);

// The container interface's published functions.
namespace ContainerFn {
enum : FunctionID {
  UnloadContainer = 0,
  LoadContainer = 1,
  IsUnloaded = 2,
  AddNodeToContent = 3,
  RemoveNodeFromContent = 4,
  GetContentNodes = 5,
};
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
  // Links node below the container's node; TRUE when it is content now and
  // was not before. Refused (FALSE, nothing changes) for a null or deleted
  // node, when the helper stands on no node, for the container's own node
  // or one above it, and for a node that is content already (at any depth,
  // as RemoveNodeFromContent counts it).
  virtual BOOL AddNodeToContent(INode* node) = 0;
  // Links node, content at any depth, to the scene's root; TRUE when it was
  // content. Anything else answers FALSE and changes nothing.
  virtual BOOL RemoveNodeFromContent(INode* node) = 0;
  // The content: the container node's children in child order, or with
  // recursive every node below it, depth first. Empty without a node.
  virtual void GetContentNodes(bool recursive, Tab<INode*>& nodes) = 0;

  // Function ids 0 to 5 (ContainerFn); any other answers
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
  BOOL AddNodeToContent(INode* node) override;
  BOOL RemoveNodeFromContent(INode* node) override;
  void GetContentNodes(bool recursive, Tab<INode*>& nodes) override;
  // The node that shows this helper (through its modifiers, if any); the
  // newest when the helper is instanced; null when none does.
  INode* GetContainerNode();

 private:
  BOOL SetUnloaded(bool unloaded);

  bool unloaded_ = false;
};

namespace host {

// Registers the Container helper's class (once; also done when the host
// library loads).
HOST_API void RegisterContainerClass();

}  // namespace host
