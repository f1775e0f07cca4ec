#include "model/NodeListRecords.h"

#include "LightObject.h"
#include "core/NodeListScans.h"
#include "model/RefNode.h"

namespace {

RefNode* RecordOf(INode* node, ReferenceServices* owner) {
  RefNode* record = GetRefNodeFromAnim(node);
  if (!record || (owner && record->GetOwner() != owner)) return nullptr;
  return record;
}

}  // namespace

void CollectLightExclusionRefs(ReferenceServices* owner) {
  ScanLightExclusionLists([owner](LightObject* light, INode* excluded) {
    if (RefNode* record = RecordOf(excluded, owner)) record->AddExclListLight(light);
  });
}

void CollectObjectNodeListRefs(ReferenceServices* owner) {
  ScanObjectNodeLists([owner](ReferenceTarget* element, int list, INode* node) {
    if (RefNode* record = RecordOf(node, owner)) record->AddExclListMiscLight(element, list);
  });
}
