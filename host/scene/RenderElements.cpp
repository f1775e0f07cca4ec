/*
 * Registers three render-element classes that hold one or three node lists, and implements the
 * render element manager that holds the scene's elements. Each entry of the class table gives its
 * class and interface IDs, names and list count. Register builds a class descriptor and a mixin
 * interface descriptor for each entry. An element lays its lists end to end as one run of
 * reference slots, each list starting after all earlier ones. The manager keeps its elements as
 * references of a never-freed holder and empties it on reset, new scene and open.
 */
#include "RenderElements.h"

#include <algorithm>
#include <memory>

#include "Hold.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "Notify.h"
#include "PluginLoader.h"
#include "SceneIO.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kListSizesChunk = 0x0100;
// Equals the largest list count in kClasses.
constexpr int kMaxLists = 3;
// 1u << 20 is 1,048,576 entries per list.
constexpr ULONG kMaxListLength = 1u << 20;  // bounds a count read from a file

// lists fixes both the reference layout of an element and its published functions, two per list.
struct ElementClass {
  Class_ID classID;
  Interface_ID interfaceID;
  const MCHAR* name;
  const MCHAR* interfaceName;
  int lists;
};

// A class's position in this table is its index into Records and the classIndex given to
// ListInterface.
constexpr ElementClass kClasses[] = {
    {TRIPLE_NODE_LIST_ELEMENT_CLASS_ID, TRIPLE_NODE_LIST_ELEMENT_INTERFACE, L"Triple Node List Element",
     L"TripleNodeListElement", 3},
    {INCLUDE_LIST_ELEMENT_CLASS_ID, INCLUDE_LIST_ELEMENT_INTERFACE, L"Include List Element", L"IncludeListElement", 1},
    {EXCLUDE_LIST_ELEMENT_CLASS_ID, EXCLUDE_LIST_ELEMENT_INTERFACE, L"Exclude List Element", L"ExcludeListElement", 1},
};

const ElementClass* FindElementClass(const Class_ID& cid) {
  for (const ElementClass& c : kClasses)
    if (c.classID == cid) return &c;
  return nullptr;
}

struct ClassRecords {
  std::unique_ptr<host::StdClassDesc> desc;
  std::unique_ptr<FPInterfaceDesc> fpDesc;
};

ClassRecords* Records() {
  // One record per kClasses entry, at the same index.
  static ClassRecords records[std::size(kClasses)];
  return records;
}

// List k (0-based) gets GetNodeList{k+1} as ID 4k and SetNodeList{k+1} as ID 4k+1. For example,
// the third list gets IDs 8 and 9; IDs 4k+2 and 4k+3 are unused, and dispatch rejects them.
FPInterfaceDesc* MakeInterfaceDesc(const ElementClass& c, ClassDesc* cd) {
  auto* d = new FPInterfaceDesc();
  d->LoadDescriptor(c.interfaceID, c.interfaceName, 0, cd, FP_MIXIN, p_end);
  for (int k = 0; k < c.lists; ++k) {
    WStr getName, setName;
    getName.printf(L"GetNodeList%d", k + 1);
    setName.printf(L"SetNodeList%d", k + 1);
    d->AppendFunction(4 * k, getName.data(), 0, static_cast<int>(TYPE_INODE_TAB), 0, 0, p_end);
    d->AppendFunction(4 * k + 1, setName.data(), 0, static_cast<int>(TYPE_VOID), 0, 1, L"nodes", 0,
                      static_cast<int>(TYPE_INODE_TAB), p_end);
  }
  return d;
}

// The manager's storage: it holds its elements as (real) references.
class ElementHolder : public ReferenceMaker {
 public:
  int NumRefs() override { return static_cast<int>(elements.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? elements[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i >= 0 && i < NumRefs()) elements[static_cast<size_t>(i)] = rtarg;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override {
    return REF_SUCCEED;
  }
  // Reference i is elements[i]; NotifyRefChanged accepts every message without acting on it.
  std::vector<ReferenceTarget*> elements;
};

ElementHolder& Holder() {
  // Never freed: the process's end must not run reference bookkeeping
  // after the host's own statics are gone.
  static ElementHolder* holder = new ElementHolder;
  return *holder;
}

// Removes every element from the manager whenever one of the registered scene events arrives.
void ClearOnSceneChange(void*, NotifyInfo*) { host::CurrentRenderElementMgr()->RemoveAllRenderElements(); }

int Register() {
  ClassRecords* records = Records();
  for (size_t i = 0; i < std::size(kClasses); ++i) {
    const ElementClass& c = kClasses[i];
    // The factory lambda captures the class ID, so every class shares NodeListRenderElement and
    // gets its own descriptor.
    records[i].desc = std::make_unique<host::StdClassDesc>(
        RENDER_ELEMENT_CLASS_ID, c.classID, c.name, L"Render Elements",
        [cid = c.classID](BOOL) -> void* { return static_cast<ReferenceTarget*>(new NodeListRenderElement(cid)); });
    RegisterHostClass(records[i].desc.get());
    records[i].fpDesc.reset(MakeInterfaceDesc(c, records[i].desc.get()));
  }
  RegisterNotification(ClearOnSceneChange, nullptr, NOTIFY_SYSTEM_POST_RESET);
  RegisterNotification(ClearOnSceneChange, nullptr, NOTIFY_SYSTEM_POST_NEW);
  RegisterNotification(ClearOnSceneChange, nullptr, NOTIFY_FILE_POST_OPEN);
  host::AddResetHook([] { host::CurrentRenderElementMgr()->RemoveAllRenderElements(); });
  return 0;
}

const int kRegistered = Register();

}  // namespace

// Decodes an ID into a list and an operation, for example fid 5 gives list 1 and remainder 1,
// which sets that list.
class NodeListRenderElement::ListInterface : public FPMixinInterface {
 public:
  ListInterface(NodeListRenderElement* owner, size_t classIndex) : owner_(owner), classIndex_(classIndex) {}
  FPInterfaceDesc* GetDesc() override { return Records()[classIndex_].fpDesc.get(); }
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override {
    int list = fid / 4;
    if (fid < 0 || list >= owner_->NumLists()) return FPS_NO_SUCH_FUNCTION;
    switch (fid % 4) {
      case 0: {
        // The result receives a new copy of the list, with emptied slots already left out by
        // GetNodeList.
        result.LoadNodeTab(TYPE_INODE_TAB, new INodeTab(owner_->GetNodeList(list)));
        return FPS_OK;
      }
      case 1: {
        // A missing parameter block throws; a null node table clears the list.
        if (!p) MaxSDK::ThrowArrayIndexError();
        INodeTab nodes;
        if (INodeTab* given = p->params[0].n_tab)
          for (INode* n : *given) nodes.Append(n);
        owner_->SetNodeList(list, nodes);
        return FPS_OK;
      }
      default:
        return FPS_NO_SUCH_FUNCTION;
    }
  }

 private:
  NodeListRenderElement* owner_;
  size_t classIndex_;
};

// An unknown class ID gives no lists, no interface and no name; c - kClasses is the table index.
NodeListRenderElement::NodeListRenderElement(Class_ID classID) : classID_(classID), iface_(nullptr) {
  const ElementClass* c = FindElementClass(classID);
  lists_.resize(c ? static_cast<size_t>(c->lists) : 0);
  if (c) iface_ = new ListInterface(this, static_cast<size_t>(c - kClasses));
  if (c) SetElementName(c->name);
}

NodeListRenderElement::~NodeListRenderElement() { delete iface_; }

void NodeListRenderElement::GetClassName(WStr& s, bool) const {
  const ElementClass* c = FindElementClass(classID_);
  s = c ? WStr(c->name) : WStr(L"Render Element");
}

// Emptied slots are skipped, so the count can be smaller than the list's size.
INodeTab NodeListRenderElement::GetNodeList(int j) const {
  INodeTab out;
  if (j < 0 || j >= NumLists()) return out;
  for (ReferenceTarget* t : lists_[static_cast<size_t>(j)])
    if (t) out.Append(static_cast<INode*>(t));
  return out;
}

// The sum of the sizes of all earlier lists. Sizes [2, 3, 1] put list 2 at slot 5, and
// FirstSlot(3) is the total, 6.
int NodeListRenderElement::FirstSlot(size_t list) const {
  int first = 0;
  for (size_t k = 0; k < list; ++k) first += static_cast<int>(lists_[k].size());
  return first;
}

// Releases the old entries from the last one back, recomputing the last slot each time so that
// each release hits a slot still inside the list. Each given node is then appended through
// AddNode, which skips nulls.
void NodeListRenderElement::SetNodeList(int j, const INodeTab& nodes) {
  if (j < 0 || j >= NumLists()) return;
  host::HoldSuspendScope noUndo;  // undo records keep slot numbers, which element edits move
  auto list = static_cast<size_t>(j);
  int first = FirstSlot(list);
  while (!lists_[list].empty()) {
    int last = first + static_cast<int>(lists_[list].size()) - 1;
    ReplaceReference(last, nullptr);
    lists_[list].pop_back();
  }
  for (INode* n : nodes) AddNode(j, n);
}

void NodeListRenderElement::AddNode(int j, INode* node) {
  if (j < 0 || j >= NumLists() || !node) return;
  host::HoldSuspendScope noUndo;  // undo records keep slot numbers, which element edits move
  auto list = static_cast<size_t>(j);
  lists_[list].push_back(nullptr);
  // The empty entry is pushed first so that Locate already maps this slot to the new position when
  // SetReference runs.
  ReplaceReference(FirstSlot(list) + static_cast<int>(lists_[list].size()) - 1, node);
}

FPInterface* NodeListRenderElement::GetInterface(Interface_ID id) {
  const ElementClass* c = FindElementClass(classID_);
  // Only this class's own interface ID returns the list interface; other IDs go to the base class.
  if (c && id == c->interfaceID) return iface_;
  return IRenderElement::GetInterface(id);
}

// Subtracts list sizes until the index falls inside one. Sizes [2, 3, 1] map i = 4 to list 1,
// position 2, and i = 6 to nothing.
bool NodeListRenderElement::Locate(int i, size_t& list, size_t& pos) const {
  if (i < 0) return false;
  auto rest = static_cast<size_t>(i);
  for (size_t k = 0; k < lists_.size(); ++k) {
    if (rest < lists_[k].size()) {
      list = k;
      pos = rest;
      return true;
    }
    rest -= lists_[k].size();
  }
  return false;
}

int NodeListRenderElement::NumRefs() { return FirstSlot(lists_.size()); }

RefTargetHandle NodeListRenderElement::GetReference(int i) {
  size_t list = 0, pos = 0;
  return Locate(i, list, pos) ? lists_[list][pos] : nullptr;
}

// The lists hold nodes only (a file may name anything).
void NodeListRenderElement::SetReference(int i, RefTargetHandle rtarg) {
  size_t list = 0, pos = 0;
  if (rtarg && !dynamic_cast<INode*>(rtarg)) return;
  // An index beyond every list is ignored.
  if (Locate(i, list, pos)) lists_[list][pos] = rtarg;
}

// Builds a fresh element of the same class and copies the enabled flag, name and lists (without
// emptied entries) before BaseClone.
RefTargetHandle NodeListRenderElement::Clone(RemapDir& remap) {
  auto* copy = new NodeListRenderElement(classID_);
  copy->SetEnabled(IsEnabled());
  copy->SetElementName(GetElementName());
  for (int j = 0; j < NumLists(); ++j) copy->SetNodeList(j, GetNodeList(j));
  BaseClone(this, copy, remap);
  return copy;
}

// Writes only the list count and each list's length as 32-bit values; the nodes themselves are not
// written here.
IOResult NodeListRenderElement::Save(ISave* isave) {
  ULONG written = 0;
  isave->BeginChunk(kListSizesChunk);
  auto n = static_cast<std::uint32_t>(lists_.size());
  isave->Write(&n, sizeof n, &written);
  for (const auto& list : lists_) {
    auto len = static_cast<std::uint32_t>(list.size());
    isave->Write(&len, sizeof len, &written);
  }
  isave->EndChunk();
  return IO_OK;
}

// Reads chunks until OpenChunk stops returning IO_OK. A list-size chunk resizes each list to its
// saved length, filled with nulls, so references loaded by slot number land in the right list.
// Other chunks are only closed, and the end of the chunks counts as success.
IOResult NodeListRenderElement::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    if (iload->CurChunkID() == kListSizesChunk) {
      std::uint32_t n = 0;
      ULONG read = 0;
      res = iload->Read(&n, sizeof n, &read);
      // The count must equal this class's own list count, so a one-list element rejects a file
      // that gives three.
      if (res == IO_OK && (n > static_cast<std::uint32_t>(kMaxLists) || n != lists_.size())) res = IO_ERROR;
      for (size_t k = 0; res == IO_OK && k < n; ++k) {
        std::uint32_t len = 0;
        res = iload->Read(&len, sizeof len, &read);
        if (res == IO_OK && len > kMaxListLength) res = IO_ERROR;
        if (res == IO_OK) lists_[k].assign(len, nullptr);
      }
    }
    iload->CloseChunk();
    if (res != IO_OK) break;
  }
  return res == IO_END ? IO_OK : res;
}

BOOL IRenderElementMgr::AddRenderElement(IRenderElement* element) {
  ElementHolder& h = Holder();
  // A null element or one already held is refused.
  if (!element || std::find(h.elements.begin(), h.elements.end(), element) != h.elements.end()) return FALSE;
  host::HoldSuspendScope noUndo;  // undo records keep slot numbers, which element edits move
  h.elements.push_back(nullptr);
  // The manager's references follow the same pattern as the element's: push an empty entry, then
  // fill it through ReplaceReference.
  h.ReplaceReference(h.NumRefs() - 1, element);
  return TRUE;
}

BOOL IRenderElementMgr::RemoveRenderElement(IRenderElement* element) {
  ElementHolder& h = Holder();
  auto it = std::find(h.elements.begin(), h.elements.end(), element);
  if (!element || it == h.elements.end()) return FALSE;
  host::HoldSuspendScope noUndo;  // undo records keep slot numbers, which element edits move
  auto at = static_cast<int>(it - h.elements.begin());
  // The reference is released before the erase, which moves every later element down by one index.
  h.ReplaceReference(at, nullptr);
  h.elements.erase(h.elements.begin() + at);
  return TRUE;
}

void IRenderElementMgr::RemoveAllRenderElements() {
  ElementHolder& h = Holder();
  host::HoldSuspendScope noUndo;  // undo records keep slot numbers, which element edits move
  // Releases from the last element back, so each release hits a slot that is still valid.
  while (!h.elements.empty()) {
    h.ReplaceReference(h.NumRefs() - 1, nullptr);
    h.elements.pop_back();
  }
}

int IRenderElementMgr::NumRenderElements() { return Holder().NumRefs(); }

IRenderElement* IRenderElementMgr::GetRenderElement(int index) {
  // An index outside the elements gives null.
  return static_cast<IRenderElement*>(Holder().GetReference(index));
}

namespace host {

IRenderElementMgr* CurrentRenderElementMgr() {
  // The manager has no state of its own; every call works on the shared holder.
  static IRenderElementMgr manager;
  return &manager;
}

NodeListRenderElement* CreateNodeListRenderElement(Class_ID classID) {
  // An unknown class ID gives null instead of an element with no lists.
  return FindElementClass(classID) ? new NodeListRenderElement(classID) : nullptr;
}

}  // namespace host

// The core interface's accessor returns the same manager.
IRenderElementMgr* Interface::GetCurRenderElementMgr() { return host::CurrentRenderElementMgr(); }
