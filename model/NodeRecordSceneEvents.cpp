#include "model/NodeRecordSceneEvents.h"

#include "Notify.h"
#include "NotifyCodes.h"
#include "model/RefNode.h"

namespace {

// The host notification sent when node references are to be dropped.
constexpr int kNotifyDropNodeRef = 0x49;
const int kSceneEventCodes[] = {NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW,
                                kNotifyDropNodeRef};

// A broadcast in progress: the next record it will reach. Broadcasts may
// nest (a record's reaction may cause another), so they form a chain.
struct Walk {
  RefNode* next = nullptr;
  Walk* outer = nullptr;
};

struct RecordList {
  RefNode* head = nullptr;
  RefNode* tail = nullptr;
  std::uint64_t nextSerial = 1;
  Walk* walks = nullptr;
  bool registered = false;
};

RecordList& List() {
  static RecordList list;
  return list;
}

SceneEventLink& LinkOf(RefNode* record) { return record->GetSceneEventLink(); }

void OnSceneEvent(void* /*param*/, NotifyInfo* info) {
  RecordList& list = List();
  // Records made from here on were not there when the broadcast began.
  const std::uint64_t end = list.nextSerial;
  Walk walk{list.head, list.walks};
  list.walks = &walk;
  while (RefNode* record = walk.next) {
    if (LinkOf(record).serial >= end) break;
    walk.next = LinkOf(record).next;
    RefNode::OnSceneEvent(record, info);
  }
  list.walks = walk.outer;
}

void SetRegistered(bool on) {
  RecordList& list = List();
  if (list.registered == on) return;
  list.registered = on;
  for (int code : kSceneEventCodes) {
    if (on)
      RegisterNotification(&OnSceneEvent, nullptr, code);
    else
      UnRegisterNotification(&OnSceneEvent, nullptr, code);
  }
}

}  // namespace

void JoinSceneEvents(RefNode* record) {
  RecordList& list = List();
  SceneEventLink& link = LinkOf(record);
  link.serial = list.nextSerial++;
  link.prev = list.tail;
  link.next = nullptr;
  if (list.tail)
    LinkOf(list.tail).next = record;
  else
    list.head = record;
  list.tail = record;
  SetRegistered(true);
}

void LeaveSceneEvents(RefNode* record) {
  RecordList& list = List();
  SceneEventLink& link = LinkOf(record);
  if (link.serial == 0) return;
  for (Walk* walk = list.walks; walk; walk = walk->outer)
    if (walk->next == record) walk->next = link.next;
  if (link.prev)
    LinkOf(link.prev).next = link.next;
  else
    list.head = link.next;
  if (link.next)
    LinkOf(link.next).prev = link.prev;
  else
    list.tail = link.prev;
  link = SceneEventLink();
  if (!list.head) SetRegistered(false);
}
