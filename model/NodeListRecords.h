// The scans that tell node records which lights' exclusion lists and which
// render elements' node lists hold their nodes, run before an unload and a
// save so the records can put their nodes back into the lists after a
// reload.
#pragma once

#include <vector>

#include "core/NodeListScans.h"

class ReferenceServices;

// Each node of a light's exclusion list that has a node record of owner
// (of any helper when owner is null) gets the light recorded in it; empty
// entries leave the lists (each noted in takenOut when given).
void CollectLightExclusionRefs(ReferenceServices* owner, std::vector<TakenOutExclEntry>* takenOut = nullptr);
// Each node of a render element's node list that has a node record of
// owner (any when null) gets the element and the list number recorded.
void CollectObjectNodeListRefs(ReferenceServices* owner);
