// The node records' reaction to the scene going away (a scene file about
// to open, reset, new scene, the host's drop-node-references notification):
// every live node record lets go of its node.
//
// One registration per notification code serves every record; the records
// are kept in a list in the order they were made, and a broadcast reaches
// them in that order, as the host would call one registration per record.
// A record made during a broadcast is not reached by it, a record freed
// during it is skipped. Joining and leaving the list cost constant time and
// allocate nothing.
#pragma once

#include <cstdint>

class RefNode;

// A record's place in the list (a member of the record).
struct SceneEventLink {
  RefNode* prev = nullptr;
  RefNode* next = nullptr;
  std::uint64_t serial = 0;
};

// The record joins the end of the list; the first record registers the
// list's handlers with the host.
void JoinSceneEvents(RefNode* record);
// The record leaves the list; the last one removes the handlers.
void LeaveSceneEvents(RefNode* record);
// The record goes to the end of the list as a record made now would join
// it (a broadcast under way no longer reaches it); the handlers stay as
// they are.
void RejoinSceneEvents(RefNode* record);
