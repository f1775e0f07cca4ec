// Node records let go of their nodes when the scene goes away, through one
// registration per scene event whatever the number of records.
#include <gtest/gtest.h>

#include <vector>

#include "CaseNames.h"
#include "Interface.h"
#include "ModelTestScene.h"
#include "NotifyCodes.h"
#include "model/RefNode.h"

namespace {

// The host's notification for dropping node references.
constexpr int kNotifyDropNodeRef = 0x49;
constexpr int kRecords = 8;

class NodeRecordSceneEventsTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    helper_ = MakeHelper(L"Ref");
    for (int i = 0; i < kRecords; ++i) {
      INode* node = MakeBoxNode((WStr(L"Box") + std::to_wstring(i)).data());
      nodes_.push_back(node);
      records_.push_back(helper_->CreateRefNode(node));
    }
  }

  VantorelHelper* helper_ = nullptr;
  std::vector<INode*> nodes_;
  std::vector<RefNode*> records_;
};

TEST_F(NodeRecordSceneEventsTest, MoreRecordsAddNoRegistrations) {
  for (int code : {NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW, kNotifyDropNodeRef}) {
    const int before = host::NumNotificationHandlers(code);
    helper_->CreateRefNode(MakeBoxNode(L"Another"));
    helper_->CreateRefNode(MakeBoxNode(L"YetAnother"));
    EXPECT_EQ(host::NumNotificationHandlers(code), before) << code;
  }
}

struct SceneEventCase {
  int code;
  int fileType;  // the call parameter of a file pre-open
};

class NodeRecordSceneEventCases : public NodeRecordSceneEventsTest,
                                  public ::testing::WithParamInterface<SceneEventCase> {};

TEST_P(NodeRecordSceneEventCases, EveryLiveRecordLetsGoOfItsNode) {
  // A record freed before the event is not reached by it (its entry was the
  // helper's one hold on it).
  helper_->RememberDeletedNode(records_.back());
  records_.pop_back();
  int fileType = GetParam().fileType;
  BroadcastNotification(GetParam().code, GetParam().code == NOTIFY_FILE_PRE_OPEN ? &fileType : nullptr);
  for (RefNode* record : records_) EXPECT_EQ(record->GetNode(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Events, NodeRecordSceneEventCases,
                         ::testing::Values(SceneEventCase{NOTIFY_FILE_PRE_OPEN, 0},
                                           SceneEventCase{NOTIFY_SYSTEM_PRE_RESET, 0},
                                           SceneEventCase{NOTIFY_SYSTEM_PRE_NEW, 0},
                                           SceneEventCase{kNotifyDropNodeRef, 0}),
                         testsupport::CaseNamesBy([](const SceneEventCase& c) {
                           return testsupport::CaseName("Code", testsupport::Hex(c.code), "File", c.fileType);
                         }));

// A record made by a reaction during the broadcast is not reached by it, as
// a registration made during a broadcast is not called by the host.
TEST_F(NodeRecordSceneEventsTest, RecordMadeDuringTheEventKeepsItsNode) {
  static RefNode* made = nullptr;
  static VantorelHelper* owner = nullptr;
  static INode* node = nullptr;
  made = nullptr;
  owner = helper_;
  node = MakeBoxNode(L"Late");
  // Registered after the records: they let go first, then the new record
  // is made.
  auto makeOne = [](void*, NotifyInfo*) {
    if (!made) made = owner->CreateRefNode(node);
  };
  UnRegisterNotification(+makeOne, nullptr, NOTIFY_SYSTEM_PRE_NEW);
  RegisterNotification(+makeOne, nullptr, NOTIFY_SYSTEM_PRE_NEW);
  BroadcastNotification(NOTIFY_SYSTEM_PRE_NEW);
  UnRegisterNotification(+makeOne, nullptr, NOTIFY_SYSTEM_PRE_NEW);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetNode(), node);
  for (RefNode* record : records_) EXPECT_EQ(record->GetNode(), nullptr);
}

}  // namespace
