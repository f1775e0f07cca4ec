// Scans of the host's lists of scene nodes that referenced nodes may be in:
// the exclusion lists of the scene's lights and the node lists of the
// current renderer's render elements. The reference model records what
// they find with its node records, so the lists can be restored after a
// reload.
#pragma once

#include <functional>
#include <vector>

#include "INode.h"
#include "INodeTab.h"
#include "LightObject.h"

// The host object that lists the scene's light nodes: the dependent of
// class (0x2a930130, 0x168b3dd9) of the core interface's root node, looked
// up afresh on every call (it belongs to the scene, which a reset, a new
// scene or an open replaces); null when there is none.
ReferenceTarget* FindLightListObject();

// An empty entry (a deleted node's) the light scan took out of a light's
// exclusion list: the light object by handle and the entry's place in the
// list as the scan found it.
struct TakenOutExclEntry {
  AnimHandle light = 0;
  int index = 0;
};

// For each light of the light list (a node whose object below its derived
// objects is a light with an exclusion list), walks its exclusion list from
// the last entry to the first: an empty entry (a deleted node) is removed
// from the list (and appended to takenOut when given), every node entry is
// handed to visit with the light. Nothing happens without a light list.
void ScanLightExclusionLists(const std::function<void(LightObject* light, INode* excluded)>& visit,
                             std::vector<TakenOutExclEntry>* takenOut = nullptr);

// Puts an empty entry back at each place the light scan took one out of,
// in the lists of the lights that still exist (a place past a list's end
// at its end). The entries behind move back where they were, so the undo
// records of the list's edits find their slots again: the record of a
// node's deletion names the node's slot of the light, and brings the node
// back only into an empty entry at that place.
void PutBackExclEntries(const std::vector<TakenOutExclEntry>& takenOut);

// For each render element of the current renderer that has node lists
// (class (0x963a9436, 0x30d57a4a): lists 0, 1, 2; classes
// (0x6d5c764b, 0x084f18fd) and (0x7e99293c, 0x0a9013c7): list 0), in
// order, each node of each list in order is handed to visit.
void ScanObjectNodeLists(const std::function<void(ReferenceTarget* element, int list, INode* node)>& visit);

// A new table (owned by the caller) with the nodes of node list j of
// object, read through the object's function-published interface; null
// when the object is of no node-list class, does not answer the interface,
// or answers something other than a node table.
INodeTab* GetObjectNodeList(Animatable* object, int j);
