// The start-up chain through the host's notification bus: the file-opening
// flag is up only between a file pre-open and the next post-open.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "Notify.h"
#include "core/OperationState.h"

namespace {

class StartupCallbacksTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);  // a completed open: flag down
  }
  void TearDown() override { BroadcastNotification(NOTIFY_FILE_POST_OPEN); }
};

TEST_F(StartupCallbacksTest, FileOpeningOnlyBetweenPreOpenAndPostOpen) {
  EXPECT_FALSE(IsFileOpening());
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN);
  EXPECT_TRUE(IsFileOpening());
  BroadcastNotification(NOTIFY_FILE_POST_OPEN);
  EXPECT_FALSE(IsFileOpening());
}

TEST_F(StartupCallbacksTest, OtherNotificationsLeaveTheFlagAlone) {
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN);
  // A save comes before the resets: none is asked for while the scene is
  // being replaced.
  for (int code : {NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE, NOTIFY_FILE_PRE_SAVE, NOTIFY_FILE_POST_SAVE,
                   NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW})
    BroadcastNotification(code);
  EXPECT_TRUE(IsFileOpening());
  BroadcastNotification(NOTIFY_FILE_POST_OPEN);
  for (int code : {NOTIFY_SYSTEM_POST_RESET, NOTIFY_SYSTEM_POST_NEW, NOTIFY_FILE_PRE_SAVE}) BroadcastNotification(code);
  EXPECT_FALSE(IsFileOpening());
}

// An open the host abandons without its post-open keeps the flag up until
// an open completes.
TEST_F(StartupCallbacksTest, AbandonedOpenKeepsTheFlagUntilAnOpenCompletes) {
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN);
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN);
  EXPECT_TRUE(IsFileOpening());
  BroadcastNotification(NOTIFY_FILE_POST_OPEN);
  EXPECT_FALSE(IsFileOpening());
}

// A pre-open carries the file type; the flag goes up for every type.
TEST_F(StartupCallbacksTest, PreOpenOfAnyFileTypeRaisesTheFlag) {
  int fileType = 3;
  BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &fileType);
  EXPECT_TRUE(IsFileOpening());
}

}  // namespace
