#include "model/NodeListRecords.h"

#include <algorithm>
#include <vector>

#include "DependentIterator.h"
#include "LightObject.h"
#include "core/ClassRegistry.h"
#include "core/NodeListScans.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"

namespace {

RefNode* RecordOf(INode* node, ReferenceServices* owner) {
  RefNode* record = GetRefNodeFromAnim(node);
  if (!record || (owner && record->GetOwner() != owner)) return nullptr;
  return record;
}

}  // namespace

void CollectLightExclusionRefs(ReferenceServices* owner, std::vector<TakenOutExclEntry>* takenOut) {
  std::vector<LightObject*> listing;
  ScanLightExclusionLists(
      [owner, &listing](LightObject* light, INode* excluded) {
        RefNode* record = RecordOf(excluded, owner);
        if (!record) return;
        record->AddExclListLight(light);
        // A light's entries come one after the other: the search runs once
        // a light, not once an entry.
        if (!listing.empty() && listing.back() == light) return;
        if (std::find(listing.begin(), listing.end(), light) == listing.end()) listing.push_back(light);
      },
      takenOut);
  // The note a leaving node's record keeps names the light object. A light
  // of another reference is a new object after that reference's next
  // reload, and its record carries the notes over only when it holds the
  // user's list (location dependent); its own collect may come only after
  // owner's nodes left the list, when the list looks as the file has it.
  // A light of owner (of any reference, for a save) is collected in this
  // unload or save, but a node's record decides whether its node stays (a
  // user's list keeps the nodes it names) when it is collected, which may
  // be before the light's record is: each light's record sees its list
  // first, whatever the order of the records. A save that is the first to
  // see the user's list must judge as a reload would: a node the file
  // holds as not kept is gone at the next open when the master drops it.
  for (LightObject* light : listing) {
    Tab<RefAnim*> records;
    DependentIterator it(light);
    for (ReferenceMaker* dep = it.Next(); dep; dep = it.Next())
      if (dep->SuperClassID() == REFANIM_SUPERCLASS_ID) records.Append(static_cast<RefAnim*>(dep));
    for (RefAnim* record : records) record->CollectListsOfLeavingNodes();
  }
}

void CollectObjectNodeListRefs(ReferenceServices* owner) {
  ScanObjectNodeLists([owner](ReferenceTarget* element, int list, INode* node) {
    if (RefNode* record = RecordOf(node, owner)) record->AddExclListMiscLight(element, list);
  });
}
