// Render elements: the extra images a renderer writes beside the main one
// (an element per pass), listed by the current renderer's render-element
// manager. Three host element classes keep lists of scene nodes (the nodes
// a pass includes or leaves out) and publish them through a function-
// published interface:
//
//   class id                 lists  interface id               functions
//   (0x963a9436,0x30d57a4a)  3      (0x21482d22,0x2f863572)    list k: 4k get, 4k+1 set
//   (0x6d5c764b,0x084f18fd)  1      (0x540f10a8,0x30521421)    0 get, 1 set
//   (0x7e99293c,0x0a9013c7)  1      (0x3e9f3354,0x13dc2f00)    0 get, 1 set
//
// A get answers a new node table (TYPE_INODE_TAB) with the list's nodes in
// order; a set (one TYPE_INODE_TAB argument) replaces the list.
//
// An element holds its nodes as references (weakly: it keeps no node
// alive, and a node deleted from the scene drops out of its lists); slots
// are numbered list by list. Editing the lists is not undoable. The
// manager holds its elements; it is emptied when the scene is reset, a new
// scene is made, a scene file is opened (scene files do not carry render
// settings in this host) and by a test reset.
#pragma once

#include <vector>

#include "FunctionPublishing.h"
#include "INodeTab.h"
#include "ReferenceTarget.h"

constexpr SClass_ID RENDER_ELEMENT_CLASS_ID = 0x0C70;

constexpr Class_ID TRIPLE_NODE_LIST_ELEMENT_CLASS_ID(0x963a9436, 0x30d57a4a);
constexpr Class_ID INCLUDE_LIST_ELEMENT_CLASS_ID(0x6d5c764b, 0x084f18fd);
constexpr Class_ID EXCLUDE_LIST_ELEMENT_CLASS_ID(0x7e99293c, 0x0a9013c7);

constexpr Interface_ID TRIPLE_NODE_LIST_ELEMENT_INTERFACE(0x21482d22, 0x2f863572);
constexpr Interface_ID INCLUDE_LIST_ELEMENT_INTERFACE(0x540f10a8, 0x30521421);
constexpr Interface_ID EXCLUDE_LIST_ELEMENT_INTERFACE(0x3e9f3354, 0x13dc2f00);

class HOST_API IRenderElement : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return RENDER_ELEMENT_CLASS_ID; }
  virtual BOOL IsEnabled() const { return enabled_; }
  virtual void SetEnabled(BOOL enabled) { enabled_ = enabled; }
  virtual const MCHAR* GetElementName() const { return name_.data(); }
  virtual void SetElementName(const MCHAR* name) { name_ = WStr(name); }

 private:
  BOOL enabled_ = TRUE;
  WStr name_;
};

// An element of one of the three node-list classes.
class HOST_API NodeListRenderElement : public IRenderElement {
 public:
  // classID must be one of the three classes above.
  explicit NodeListRenderElement(Class_ID classID);
  ~NodeListRenderElement() override;

  Class_ID ClassID() override { return classID_; }
  void GetClassName(WStr& s, bool localized = true) const override;

  int NumLists() const { return static_cast<int>(lists_.size()); }
  // The nodes of list j in order (deleted ones left out); empty for a list
  // the element does not have.
  INodeTab GetNodeList(int j) const;
  // Replaces list j (nothing for a list the element does not have).
  void SetNodeList(int j, const INodeTab& nodes);
  void AddNode(int j, INode* node);

  FPInterface* GetInterface(Interface_ID id) override;
  void* GetInterface(ULONG id) override { return IRenderElement::GetInterface(id); }

  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override { return FALSE; }
  RefTargetHandle Clone(RemapDir& remap) override;
  // Chunk 0x0100: the number of lists and the length of each, so the
  // slots exist again before the host restores them.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  class ListInterface;

 private:
  // Slot i as (list, position); false when there is no such slot.
  bool Locate(int i, size_t& list, size_t& pos) const;
  int FirstSlot(size_t list) const;

  Class_ID classID_;
  std::vector<std::vector<ReferenceTarget*>> lists_;
  ListInterface* iface_;
};

// The render elements of the current renderer.
class HOST_API IRenderElementMgr {
 public:
  // Adds the element (the manager holds it from now on); FALSE for null or
  // an element already listed.
  BOOL AddRenderElement(IRenderElement* element);
  // Removes the element; it is deleted unless something else holds it.
  BOOL RemoveRenderElement(IRenderElement* element);
  void RemoveAllRenderElements();
  int NumRenderElements();
  // Null outside 0 .. NumRenderElements() - 1.
  IRenderElement* GetRenderElement(int index);
};

namespace host {
// The current renderer's manager (the one GetCurRenderElementMgr answers).
HOST_API IRenderElementMgr* CurrentRenderElementMgr();
// A new element of one of the three node-list classes; null for any other id.
HOST_API NodeListRenderElement* CreateNodeListRenderElement(Class_ID classID);
}  // namespace host
