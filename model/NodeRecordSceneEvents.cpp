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

// A walk is known to the list for exactly its own life, however it ends.
class WalkScope {
 public:
  explicit WalkScope(RecordList& list) : list_(list) {
    walk_.next = list.head;
    walk_.outer = list.walks;
    list.walks = &walk_;
  }
  ~WalkScope() { list_.walks = walk_.outer; }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;
  Walk& walk() { return walk_; }

 private:
  RecordList& list_;
  Walk walk_;
};

void OnSceneEvent(void* /*param*/, NotifyInfo* info) {
  RecordList& list = List();
  // Records made from here on were not there when the broadcast began.
  const std::uint64_t end = list.nextSerial;
  WalkScope scope(list);
  Walk& walk = scope.walk();
  while (RefNode* record = walk.next) {
    if (LinkOf(record).serial >= end) break;
    walk.next = LinkOf(record).next;
    RefNode::OnSceneEvent(record, info);
  }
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

namespace {

// Takes the record out of the list, the handlers left as they are.
void Unlink(RecordList& list, RefNode* record) {
  SceneEventLink& link = LinkOf(record);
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
}

}  // namespace

void LeaveSceneEvents(RefNode* record) {
  RecordList& list = List();
  if (LinkOf(record).serial == 0) return;
  Unlink(list, record);
  if (!list.head) SetRegistered(false);
}

void RejoinSceneEvents(RefNode* record) {
  RecordList& list = List();
  if (LinkOf(record).serial != 0) Unlink(list, record);
  JoinSceneEvents(record);
}
