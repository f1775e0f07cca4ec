/*
 * Finds the host's node lists by class id: the light list among the root node's dependents, and
 * render elements through a table of class, interface and list count. The light scan reads each
 * light's exclusion list through any derived objects. It drops empty entries as it goes and can
 * report where they were, so that PutBackExclEntries can reinsert them at the same places.
 * Render-element lists are read by invoking a function of the element's published interface and
 * copying the node table it answers.
 */
#include "core/NodeListScans.h"

#include <algorithm>
#include <memory>

#include "DependentIterator.h"
#include "DerivedObject.h"
#include "FunctionPublishing.h"
#include "Interface.h"
#include "RenderElements.h"

namespace {

constexpr Class_ID kLightListClassID(0x2a930130, 0x168b3dd9);

struct NodeListClass {
  Class_ID classID;
  Interface_ID interfaceID;
  int lists;
};

// Each entry gives the element class, the interface its node lists are read through, and how many
// lists it has.
constexpr NodeListClass kNodeListClasses[] = {
    {Class_ID(0x963a9436, 0x30d57a4a), Interface_ID(0x21482d22, 0x2f863572), 3},
    {Class_ID(0x6d5c764b, 0x084f18fd), Interface_ID(0x540f10a8, 0x30521421), 1},
    {Class_ID(0x7e99293c, 0x0a9013c7), Interface_ID(0x3e9f3354, 0x13dc2f00), 1},
};

const NodeListClass* FindNodeListClass(const Class_ID& cid) {
  for (const NodeListClass& c : kNodeListClasses)
    if (c.classID == cid) return &c;
  return nullptr;
}

// Follows each derived object down to the object it wraps; a derived object that does not answer
// the interface ends the walk with null.
Object* ObjectBelowDerivedObjects(INode* node) {
  Object* obj = node->GetObjectRef();
  while (obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
    auto* derived = static_cast<IDerivedObject*>(obj->GetInterface(I_DERIVEDOBJECT));
    if (!derived) return nullptr;
    obj = derived->GetObjRef();
  }
  return obj;
}

}  // namespace

ReferenceTarget* FindLightListObject() {
  INode* root = GetCOREInterface()->GetRootNode();
  if (!root) return nullptr;
  DependentIterator it(root);
  while (ReferenceMaker* dep = it.Next()) {
    if (dep->ClassID() == kLightListClassID) return dynamic_cast<ReferenceTarget*>(dep);
  }
  return nullptr;
}

void ScanLightExclusionLists(const std::function<void(LightObject* light, INode* excluded)>& visit,
                             std::vector<TakenOutExclEntry>* takenOut) {
  ReferenceTarget* lightList = FindLightListObject();
  if (!lightList) return;
  for (int r = 0; r < lightList->NumRefs(); ++r) {
    ReferenceTarget* ref = lightList->GetReference(r);
    if (!ref || ref->SuperClassID() != BASENODE_CLASS_ID) continue;
    Object* obj = ObjectBelowDerivedObjects(static_cast<INode*>(ref));
    if (!obj || obj->SuperClassID() != LIGHT_CLASS_ID) continue;
    auto* light = static_cast<LightObject*>(obj);
    ExclList* excl = light->GetExclList();
    if (!excl) continue;
    // The walk runs backwards so that removing an entry moves only entries already visited; each
    // recorded index is the entry's place in the list at that moment.
    for (int i = excl->Count() - 1; i >= 0; --i) {
      INode* entry = (*excl)[i];
      if (!entry) {
        excl->RemoveNode(i);
        if (takenOut) takenOut->push_back({Animatable::GetHandleByAnim(light), i});
        continue;
      }
      visit(light, entry);
    }
  }
}

void PutBackExclEntries(const std::vector<TakenOutExclEntry>& takenOut) {
  for (std::size_t first = 0; first < takenOut.size();) {
    const AnimHandle handle = takenOut[first].light;
    std::size_t end = first;
    std::vector<int> places;
    while (end < takenOut.size() && takenOut[end].light == handle) places.push_back(takenOut[end++].index);
    first = end;
    // Inserting in ascending order rebuilds the list: a backward scan of [a,_,b,_,c] removes index
    // 3 and then index 1, and inserting at 1 and then at 3 gives [a,_,b,_,c] again.
    std::sort(places.begin(), places.end());
    for (int place : places) {
      // Looked up again for each entry: the insertion tells the light's
      // dependents, which may run a user's code.
      auto* light = dynamic_cast<LightObject*>(Animatable::GetAnimByHandle(handle));
      ExclList* excl = light ? light->GetExclList() : nullptr;
      // Once the light is gone, its remaining places are dropped.
      if (!excl) break;
      excl->InsertNode(std::min(place, excl->Count()), nullptr);
    }
  }
}

void ScanObjectNodeLists(const std::function<void(ReferenceTarget* element, int list, INode* node)>& visit) {
  IRenderElementMgr* manager = GetCOREInterface()->GetCurRenderElementMgr();
  if (!manager) return;
  for (int e = 0; e < manager->NumRenderElements(); ++e) {
    IRenderElement* element = manager->GetRenderElement(e);
    if (!element) continue;
    const NodeListClass* c = FindNodeListClass(element->ClassID());
    if (!c) continue;
    for (int j = 0; j < c->lists; ++j) {
      std::unique_ptr<INodeTab> nodes(GetObjectNodeList(element, j));
      if (!nodes) continue;
      for (INode* node : *nodes)
        if (node) visit(element, j, node);
    }
  }
}

// Only the three-list class picks a function by j: list 1 calls function 4, list 2 calls function
// 8, and any other list calls function 0. One-list classes call function 0 for every j.
INodeTab* GetObjectNodeList(Animatable* object, int j) {
  if (!object) return nullptr;
  const NodeListClass* c = FindNodeListClass(object->ClassID());
  if (!c) return nullptr;
  FunctionID fid = 0;
  if (c->lists == 3) fid = j == 1 ? 4 : (j == 2 ? 8 : 0);
  FPInterface* fpi = object->GetInterface(c->interfaceID);
  if (!fpi) return nullptr;
  FPValue result;
  fpi->Invoke(fid, result);
  if (result.type != TYPE_INODE_TAB || !result.n_tab) return nullptr;
  return new INodeTab(*result.n_tab);
}
