/*
 * Implements the Container helper. Its only state of its own is the unloaded flag; its content is
 * the hierarchy below the node that shows it. The published interface's dispatcher unpacks script
 * parameters and calls the virtual methods. SetUnloaded records an undo pair and notifies
 * dependents. The content edits first find the container node by walking the helper's dependents
 * (ContainerNodeFinder), then relink nodes through AttachChild or Detach. Save and Load carry the
 * flag in one chunk, and the class and its interface are registered once, at library load.
 */
#include "ContainerHelper.h"

#include "ChunkIO.h"
#include "DependentIterator.h"
#include "FunctionRestore.h"
#include "INode.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "INodeTab.h"
#include "Interface.h"
#include "StdClassDesc.h"

namespace {

// Finds the node whose object, below its modifiers, is the helper.
class ContainerNodeFinder : public DependentEnumProc {
 public:
  // Walks the helper's dependents and keeps in found the first node whose object, looked through
  // with FindBaseObject, is the helper.
  explicit ContainerNodeFinder(Object* helper) : helper_(helper) {}
  // A maker that is not a node is passed with CONTINUE, so the walk goes on through it (a modifier
  // stack's derived object) to the nodes that depend on it. A node that does not match answers
  // SKIP, so nothing that depends on that node is visited.
  int proc(ReferenceMaker* maker) override {
    auto* node = dynamic_cast<INode*>(maker);
    if (!node) return DEP_ENUM_CONTINUE;
    Object* obj = node->GetObjectRef();
    if (obj && obj->FindBaseObject() == helper_) found = node;
    return found ? DEP_ENUM_HALT : DEP_ENUM_SKIP;
  }
  INode* found = nullptr;

 private:
  Object* helper_;
};

// A strict-ancestor test: it starts at node's parent, so a node is never below itself, and a null
// node is below nothing.
bool IsBelow(INode* node, INode* ancestor) {
  for (INode* p = node ? node->GetParentNode() : nullptr; p; p = p->GetParentNode())
    if (p == ancestor) return true;
  return false;
}

// Appends in depth-first pre-order: each child, then, when recursive, its whole subtree, before
// the next sibling. Null children are skipped; parent must not be null.
void CollectBelow(INode* parent, bool recursive, Tab<INode*>& nodes) {
  for (int i = 0; i < parent->NumberOfChildren(); ++i) {
    INode* child = parent->GetChildNode(i);
    if (!child) continue;
    nodes.Append(1, &child);
    if (recursive) CollectBelow(child, true, nodes);
  }
}

// True only while the animatable handle table still maps the node's handle back to this same
// pointer, so a node that has left the table reads as not alive.
bool IsAlive(INode* node) {
  return node && Animatable::GetAnimByHandle(Animatable::GetHandleByAnim(node)) == node;
}

constexpr USHORT kUnloadedChunk = 0x0100;

// The descriptor is built on first use. The factory casts the new helper to Animatable* before it
// becomes void*, so whoever reads that pointer back as an Animatable gets the right base-class
// address under the class's multiple inheritance.
host::StdClassDesc& ContainerDesc() {
  static host::StdClassDesc desc(HELPER_CLASS_ID, CONTAINER_CLASS_ID, L"Container", L"Helpers",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new ContainerObject()); });
  return desc;
}

}  // namespace

// ------------------------------------------------------------ the interface

namespace {

// Built once. Each entry is id, name, flags, return type, then the parameter count and the
// parameters; the ids are ContainerFn's and match the cases of _dispatch_fn.
FPInterfaceDesc* ContainerInterfaceDesc() {
  // clang-format off
  static FPInterfaceDesc desc(IID_CONTAINER, L"IContainerObject", 0, nullptr, FP_MIXIN,
      ContainerFn::UnloadContainer, L"UnloadContainer", 0, TYPE_BOOL, 0, 0,
      ContainerFn::LoadContainer, L"LoadContainer", 0, TYPE_BOOL, 0, 0,
      ContainerFn::IsUnloaded, L"IsUnloaded", 0, TYPE_BOOL, 0, 0,
      ContainerFn::AddNodeToContent, L"AddNodeToContent", 0, TYPE_BOOL, 0, 1,
        L"node", 0, TYPE_INODE,
      ContainerFn::RemoveNodeFromContent, L"RemoveNodeFromContent", 0, TYPE_BOOL, 0, 1,
        L"node", 0, TYPE_INODE,
      ContainerFn::GetContentNodes, L"GetContentNodes", 0, TYPE_INODE_TAB_BV, 0, 1,
        L"recursive", 0, TYPE_bool,
      p_end);
  // clang-format on
  return &desc;
}

}  // namespace

FPInterfaceDesc* IContainerObject::GetDesc() { return ContainerInterfaceDesc(); }

// A call without parameters passes a null node, which both content methods refuse, or a false
// recursive, which gives only the direct children.
FPStatus IContainerObject::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  switch (fid) {
    case ContainerFn::AddNodeToContent:
      result.LoadInt(TYPE_BOOL, AddNodeToContent(p && p->Count() > 0 ? p->params[0].n : nullptr));
      return FPS_OK;
    case ContainerFn::RemoveNodeFromContent:
      result.LoadInt(TYPE_BOOL, RemoveNodeFromContent(p && p->Count() > 0 ? p->params[0].n : nullptr));
      return FPS_OK;
    case ContainerFn::GetContentNodes: {
      // The table is allocated fresh for each call and handed to the result as a by-value node
      // table.
      auto* nodes = new INodeTab;
      GetContentNodes(p && p->Count() > 0 && p->params[0].i != 0, *nodes);
      result.LoadNodeTab(TYPE_INODE_TAB_BV, nodes);
      return FPS_OK;
    }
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
  // The helper answers the container interface as its IContainerObject base; every other id goes
  // on to the helper's own lookup.
  if (id == IID_CONTAINER) return static_cast<IContainerObject*>(this);
  return HelperObject::GetInterface(id);
}

// Returns FALSE without a record or a message when the state already matches. Otherwise the undo
// record (it sets !unloaded) and the redo record (it sets unloaded) are put before the change.
// Each path notifies dependents through the same apply lambda.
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

// Empty when no dependent node shows this helper.
INode* ContainerObject::GetContainerNode() {
  ContainerNodeFinder finder(this);
  DoEnumDependents(&finder);
  return finder.found;
}

// The own node, the node itself and any node above or below the own node are all refused, so the
// link can never close a loop and a node that is already content is never added twice.
BOOL ContainerObject::AddNodeToContent(INode* node) {
  if (!IsAlive(node)) return FALSE;
  INode* own = GetContainerNode();
  if (!own || node == own || IsBelow(own, node) || IsBelow(node, own)) return FALSE;
  // The handles are taken before AttachChild, because the NOTIFY_NODE_LINKED handlers it runs may
  // delete either node.
  const AnimHandle ownHandle = Animatable::GetHandleByAnim(own);
  const AnimHandle nodeHandle = Animatable::GetHandleByAnim(node);
  own->AttachChild(node, TRUE);
  // The link's notification may run a user's code: both are looked up again.
  auto* ownNow = dynamic_cast<INode*>(Animatable::GetAnimByHandle(ownHandle));
  auto* nodeNow = dynamic_cast<INode*>(Animatable::GetAnimByHandle(nodeHandle));
  // TRUE only when both nodes still exist and the link really holds, so a handler that relinked or
  // deleted the node makes the call answer FALSE.
  return ownNow && nodeNow && nodeNow->GetParentNode() == ownNow ? TRUE : FALSE;
}

BOOL ContainerObject::RemoveNodeFromContent(INode* node) {
  if (!IsAlive(node)) return FALSE;
  INode* own = GetContainerNode();
  // Content at any depth qualifies. Detach relinks the node to the scene root, keeping its world
  // position.
  if (!own || !IsBelow(node, own)) return FALSE;
  node->Detach(GetCOREInterface()->GetTime(), TRUE);
  return TRUE;
}

void ContainerObject::GetContentNodes(bool recursive, Tab<INode*>& nodes) {
  // The table is emptied first, so a helper with no node hands back an empty table rather than the
  // caller's old entries.
  nodes.SetCount(0);
  if (INode* own = GetContainerNode()) CollectBelow(own, recursive, nodes);
}

// Only the flag is copied. The content is a matter of node links, which are not part of the
// helper.
RefTargetHandle ContainerObject::Clone(RemapDir& remap) {
  auto* copy = new ContainerObject();
  copy->unloaded_ = unloaded_;
  BaseClone(this, copy, remap);
  return copy;
}

IOResult ContainerObject::Save(ISave* isave) {
  int unloaded = unloaded_ ? 1 : 0;
  // The flag is written as an int, 0 or 1, in its own chunk.
  return host::WriteValueChunk(isave, kUnloadedChunk, unloaded);
}

IOResult ContainerObject::Load(ILoad* iload) {
  IOResult res = IO_OK;
  // Chunks are read until OpenChunk stops answering IO_OK; chunks with any other id are closed
  // unread.
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult read = IO_OK;
    if (iload->CurChunkID() == kUnloadedChunk) {
      int unloaded = 0;
      read = host::ReadValue(iload, unloaded);
      if (read == IO_OK) unloaded_ = unloaded != 0;
    }
    // The chunk is closed before a failed read returns, so the loader's chunk nesting stays
    // balanced.
    iload->CloseChunk();
    if (read != IO_OK) return read;
  }
  // IO_END is the normal end of the helper's chunks; any other stop is passed to the caller.
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterContainerClass() {
  // The static flag makes a second call do nothing, whether it comes from the library-load
  // initializer or from a caller.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&ContainerDesc());
  // Bound to the class, so scripts find the functions on a container.
  ContainerDesc().AddInterface(ContainerInterfaceDesc());
}

}  // namespace host

namespace {
// At library load, so that scene files find the class from the start.
const bool g_registered = (host::RegisterContainerClass(), true);
}  // namespace
