#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "Notify.h"

namespace {

constexpr int kCode = 0x7E57;  // a code no host part broadcasts

// Each handler's param is a Probe: it logs its name and may act on the bus.
struct Probe {
  std::string name;
  std::vector<std::string>* log;
  std::function<void(NotifyInfo*)> act;
};

void Handler(void* param, NotifyInfo* info) {
  auto* p = static_cast<Probe*>(param);
  p->log->push_back(p->name);
  if (p->act) p->act(info);
}

class NotifyTest : public HostFixture {
 protected:
  Probe* Make(const std::string& name, std::function<void(NotifyInfo*)> act = {}) {
    probes.push_back(std::make_unique<Probe>(Probe{name, &log, std::move(act)}));
    return probes.back().get();
  }
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Probe>> probes;
};

TEST_F(NotifyTest, DeliversInRegistrationOrderWithCodeAndCallParam) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  int payload = 0;
  Probe* c = Make("c", [&](NotifyInfo* info) {
    EXPECT_EQ(info->intcode, kCode);
    EXPECT_EQ(info->callParam, &payload);
  });
  RegisterNotification(Handler, b, kCode);
  RegisterNotification(Handler, a, kCode);
  RegisterNotification(Handler, c, kCode);
  RegisterNotification(Handler, a, kCode + 1);
  BroadcastNotification(kCode, &payload);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(NotifyTest, SameTripleRegisteredTwiceIsDeliveredOnceAndKeepsItsPlace) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  EXPECT_TRUE(RegisterNotification(Handler, a, kCode));
  EXPECT_TRUE(RegisterNotification(Handler, b, kCode));
  EXPECT_TRUE(RegisterNotification(Handler, a, kCode));
  EXPECT_FALSE(RegisterNotification(nullptr, a, kCode));
  BroadcastNotification(kCode);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(UnRegisterNotification(Handler, a, kCode));
  EXPECT_FALSE(UnRegisterNotification(Handler, a, kCode));  // one registration, one removal
}

TEST_F(NotifyTest, HandlersMayChangeRegistrationsDuringABroadcast) {
  Probe* late = Make("late");
  Probe* removed = Make("removed");
  Probe* self = Make("self");
  self->act = [&](NotifyInfo*) {
    UnRegisterNotification(Handler, self, kCode);     // a one-shot
    UnRegisterNotification(Handler, removed, kCode);  // not yet called: skipped
    RegisterNotification(Handler, late, kCode);       // heard from the next broadcast
  };
  RegisterNotification(Handler, self, kCode);
  RegisterNotification(Handler, removed, kCode);
  BroadcastNotification(kCode);
  EXPECT_EQ(log, (std::vector<std::string>{"self"}));
  log.clear();
  BroadcastNotification(kCode);
  EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST_F(NotifyTest, UnregisterWithoutCodeRemovesEveryCodeOfThatParamOnly) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  RegisterNotification(Handler, a, kCode);
  RegisterNotification(Handler, a, kCode + 1);
  RegisterNotification(Handler, b, kCode + 1);
  EXPECT_TRUE(UnRegisterNotification(Handler, a));
  EXPECT_FALSE(UnRegisterNotification(Handler, a));
  BroadcastNotification(kCode);
  BroadcastNotification(kCode + 1);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

TEST_F(NotifyTest, ResetReturnsToTheRegistrationsOfStartup) {
  // The state FinishStartup kept (in this program: nothing for kCode).
  Probe* a = Make("a");
  RegisterNotification(Handler, a, kCode);
  EXPECT_EQ(host::NumNotificationHandlers(kCode), 1);
  host::ResetHostForTest();
  EXPECT_EQ(host::NumNotificationHandlers(kCode), 0);
  BroadcastNotification(kCode);
  EXPECT_TRUE(log.empty());
}

TEST_F(NotifyTest, RestoreBringsBackRemovedHandlersInTheirOrder) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  Probe* c = Make("c");
  RegisterNotification(Handler, a, kCode);
  RegisterNotification(Handler, b, kCode);
  host::SaveNotificationState();
  UnRegisterNotification(Handler, a, kCode);
  RegisterNotification(Handler, c, kCode);
  RegisterNotification(Handler, a, kCode);
  host::RestoreNotificationState();
  BroadcastNotification(kCode);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

  // Leave the start-up state as it was for the tests that follow.
  UnRegisterNotification(Handler, a, kCode);
  UnRegisterNotification(Handler, b, kCode);
  host::SaveNotificationState();
}

// Many registrations of one code removed in any order (most of them by their
// own handlers during a broadcast, as records do at the end of an
// operation): the others keep their order, a removed one is never called,
// and a re-registration goes to the end.
TEST_F(NotifyTest, ManyRemovalsKeepTheOrderOfTheRest) {
  constexpr int kProbes = 2000;
  std::vector<Probe*> all;
  for (int i = 0; i < kProbes; ++i) {
    const bool leaves = i % 5 != 0;
    Probe* p = Make(std::to_string(i));
    if (leaves) p->act = [p](NotifyInfo*) { UnRegisterNotification(Handler, p, kCode); };
    all.push_back(p);
    RegisterNotification(Handler, p, kCode);
  }
  // Removed before the broadcast, from the back: each fifth but the first.
  for (int i = kProbes - 5; i > 0; i -= 5) UnRegisterNotification(Handler, all[static_cast<size_t>(i)], kCode);
  RegisterNotification(Handler, all[5], kCode);

  BroadcastNotification(kCode);
  std::vector<std::string> expected;
  for (int i = 0; i < kProbes; ++i)
    if (i % 5 != 0 || i == 0) expected.push_back(std::to_string(i));
  expected.push_back("5");
  EXPECT_EQ(log, expected);
  EXPECT_EQ(host::NumNotificationHandlers(kCode), 2);

  log.clear();
  BroadcastNotification(kCode);
  EXPECT_EQ(log, (std::vector<std::string>{"0", "5"}));
  EXPECT_TRUE(UnRegisterNotification(Handler, all[0], kCode));
  EXPECT_FALSE(UnRegisterNotification(Handler, all[0], kCode));
  EXPECT_TRUE(UnRegisterNotification(Handler, all[5], kCode));
  EXPECT_EQ(host::NumNotificationHandlers(kCode), 0);
}

}  // namespace
