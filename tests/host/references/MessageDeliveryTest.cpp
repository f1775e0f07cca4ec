// Delivery of reference messages: order over the dependents graph, where a
// message stops, which receivers a filter selects, what travels unchanged,
// and receivers that change the graph while they are being notified.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "RefTestObjects.h"

namespace reftest {
namespace {

using Lines = std::vector<std::string>;

class MessageDelivery : public RefFixture {};

TEST_F(MessageDelivery, NewestDependentFirstAndDepthFirst) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  TestRef* c = Make("C", 1);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);  // newer than A: hears first
  c->ReplaceReference(0, b);

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

  EXPECT_EQ(Messages(), (Lines{"B<-T:change", "C<-B:change", "A<-T:change"}));
}

TEST_F(MessageDelivery, RefStopEndsOnlyThatBranch) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  TestRef* c = Make("C", 1);
  TestRef* d = Make("D", 1);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);
  c->ReplaceReference(0, b);
  d->ReplaceReference(0, a);
  b->answer = REF_STOP;

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

  EXPECT_EQ(Messages(), (Lines{"B<-T:change", "A<-T:change", "D<-A:change"}));
}

TEST_F(MessageDelivery, WithoutPropagationOnlyDirectDependentsHear) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* c = Make("C", 1);
  a->ReplaceReference(0, t);
  c->ReplaceReference(0, a);

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, FALSE);

  EXPECT_EQ(Messages(), (Lines{"A<-T:change"}));
}

// A record made after an owner references both the owner and the owner's
// sub-object: it hears the sub-object itself before the owner passes the
// same message on.
TEST_F(MessageDelivery, DirectMessageArrivesBeforeTheOwnersPropagatedOne) {
  TestRef* sub = Make("Sub");
  TestRef* owner = Make("Owner", 1);
  owner->ReplaceReference(0, sub);
  TestRef* record = Make("Record", 2);
  record->ReplaceReference(0, owner);
  record->ReplaceReference(1, sub);

  sub->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

  EXPECT_EQ(Messages(), (Lines{"Record<-Sub:change", "Owner<-Sub:change", "Record<-Owner:change"}));
}

struct FilterCase {
  SClass_ID filter;
  Lines expected;
};
// Without it gtest prints the case's raw bytes, padding included.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << "superclass " << c.filter; }

class SuperclassFilter : public MessageDelivery, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SuperclassFilter, SelectsReceiversOnEveryLevel) {
  TestRef* t = Make("T");
  TestRef* plain = Make("Plain", 1, REF_TARGET_CLASS_ID);
  TestRef* record = Make("Record", 1, 0x8663dfa6);
  TestRef* upper = Make("Upper", 1, 0x8663dfa6);  // above Plain
  plain->ReplaceReference(0, t);
  record->ReplaceReference(0, t);
  upper->ReplaceReference(0, plain);

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, GetParam().filter);

  EXPECT_EQ(Messages(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, SuperclassFilter,
    ::testing::Values(FilterCase{NOTIFY_ALL, {"Record<-T:change", "Plain<-T:change", "Upper<-Plain:change"}},
                      // Plain is filtered out, so nothing passes through it.
                      FilterCase{0x8663dfa6, {"Record<-T:change"}},
                      FilterCase{REF_TARGET_CLASS_ID, {"Plain<-T:change"}}, FilterCase{0x1234, {}}),
    testsupport::CaseNamesBy([](const FilterCase& c) { return testsupport::CaseName(testsupport::Hex(c.filter)); }));

struct CodeCase {
  RefMessage message;
  PartID part;
};

class CodesTravelUnchanged : public MessageDelivery, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodesTravelUnchanged, ToPropagatedReceivers) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, a);
  RefMessage seen = 0;
  b->onMessage = [&](TestRef*, ReferenceTarget*, RefMessage m, PartID&) { seen = m; };

  t->NotifyDependents(FOREVER, GetParam().part, GetParam().message);

  EXPECT_EQ(seen, GetParam().message);
  EXPECT_EQ(b->lastPart, GetParam().part);
}

INSTANTIATE_TEST_SUITE_P(Codes, CodesTravelUnchanged,
                         ::testing::Values(CodeCase{REFMSG_CHANGE, PART_ALL}, CodeCase{REFMSG_REACTION_CHANGE, 3},
                                           CodeCase{0x8663DF13, static_cast<PartID>(0x7fffdeadbeef0000ull)},
                                           CodeCase{0x8663DF15, static_cast<PartID>(-2)},
                                           CodeCase{0xFFFFFFFFu, ~static_cast<PartID>(0)}),
                         testsupport::CaseNamesBy([](const CodeCase& c) {
                           return testsupport::CaseName("Message", testsupport::Hex(c.message), "Part",
                                                        testsupport::Hex(c.part));
                         }));

TEST_F(MessageDelivery, QueryAnswerWrittenThroughThePartIdReachesTheSender) {
  TestRef* node = Make("Node");
  TestRef* record = Make("Record", 1);
  TestRef* other = Make("Other", 1);
  other->ReplaceReference(0, node);
  record->ReplaceReference(0, node);  // newer: answers first
  record->onMessage = [](TestRef*, ReferenceTarget*, RefMessage m, PartID& part) {
    if (m == REFMSG_GET_NODE_HANDLE) *reinterpret_cast<ULONG*>(part) = 77;
  };
  ULONG handle = 0;

  node->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&handle), REFMSG_GET_NODE_HANDLE);

  EXPECT_EQ(handle, 77u);
  EXPECT_EQ(other->lastPart, reinterpret_cast<PartID>(&handle));
}

TEST_F(MessageDelivery, DisabledMessagesReachNobodyUntilTheLastEnable) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  a->ReplaceReference(0, t);

  DisableRefMsgs();
  DisableRefMsgs();
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EnableRefMsgs();
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_TRUE(Messages().empty());
  EnableRefMsgs();
  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

  EXPECT_EQ(Messages(), (Lines{"A<-T:change"}));
}

// Changing a slot is silent: only what the classes send themselves travels.
TEST_F(MessageDelivery, SlotChangeItselfSendsNoMessage) {
  TestRef* oldT = Make("Old");
  TestRef* newT = Make("New");
  TestRef* watcher = Make("Watcher", 2);
  watcher->ReplaceReference(0, oldT);
  watcher->ReplaceReference(1, newT);
  TestRef* m = Make("M", 1);

  m->ReplaceReference(0, oldT);
  m->ReplaceReference(0, newT);
  m->DeleteReference(0);

  EXPECT_TRUE(Log().empty());
}

TEST_F(MessageDelivery, ReceiverDisablingMessagesStopsTheRestOfTheDelivery) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);
  b->onMessage = [](TestRef*, ReferenceTarget*, RefMessage, PartID&) { DisableRefMsgs(); };

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EnableRefMsgs();

  EXPECT_EQ(Messages(), (Lines{"B<-T:change"}));
}

TEST_F(MessageDelivery, DependentThatLeavesDuringDeliveryIsNotCalled) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  TestRef* c = Make("C", 1);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);
  c->ReplaceReference(0, t);  // order: C, B, A
  c->onMessage = [&](TestRef* self, ReferenceTarget*, RefMessage m, PartID&) {
    if (m != REFMSG_CHANGE) return;
    a->DeleteReference(0);     // A leaves before its turn
    self->DeleteReference(0);  // and the receiver drops its own reference
  };

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

  EXPECT_EQ(Messages(), (Lines{"C<-T:change", "B<-T:change"}));
  EXPECT_EQ(t->NumDependents(), 1);
}

TEST_F(MessageDelivery, NewDependentAddedDuringDeliveryWaitsForTheNextMessage) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* late = Make("Late", 1);
  a->ReplaceReference(0, t);
  a->onMessage = [&](TestRef*, ReferenceTarget*, RefMessage m, PartID&) {
    if (m == REFMSG_CHANGE) late->ReplaceReference(0, t);
  };

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

  EXPECT_EQ(Messages(), (Lines{"A<-T:change"}));
}

// A helper drops its reference to the very record being notified; the
// record, no longer referenced, is deleted, but only once the delivery is
// over: it may go on using itself until it returns.
TEST_F(MessageDelivery, ReceiverDeletedWhileBeingNotifiedIsFreedAfterTheDelivery) {
  TestRef* node = Make("Node");
  TestRef* record = Make("Record", 1);
  TestRef* helper = Make("Helper", 1);
  TestRef* other = Make("Other", 1);
  other->ReplaceReference(0, node);
  record->ReplaceReference(0, node);
  helper->ReplaceReference(0, record);
  record->onMessage = [&](TestRef* self, ReferenceTarget*, RefMessage m, PartID&) {
    if (m != 597) return;
    helper->DeleteReference(0);
    Log().push_back(self->name + " still here");
  };

  node->NotifyDependents(FOREVER, PART_ALL, 597);
  Log().push_back("delivered");

  EXPECT_EQ(Log(), (Lines{"Record<-Node:0x255", "Record still here", "Other<-Node:0x255", "~Record", "delivered"}));
  EXPECT_EQ(node->NumDependents(), 1);
}

TEST_F(MessageDelivery, SenderDeletedByAReceiverFinishesSafely) {
  TestRef* t = Make("T");
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  a->ReplaceReference(0, t);
  b->ReplaceReference(0, t);
  b->onMessage = [&](TestRef*, ReferenceTarget*, RefMessage m, PartID&) {
    if (m == REFMSG_CHANGE) t->DeleteMe();
  };

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

  EXPECT_EQ(Log(), (Lines{"B<-T:change", "B<-T:deleted", "A<-T:deleted", "~T"}));
  EXPECT_EQ(a->refs[0], nullptr);
  EXPECT_EQ(b->refs[0], nullptr);
}

// A sender with a single dependent (a node and its record) is delivered to
// without a table of its dependents: what that dependent answers or does
// while it hears the message decides, as with several, whether the message
// goes on up the graph.
enum class OnlyDependentReply { kPassesOn, kStops, kDeletesItself, kLetsGoOfTheSender };

struct OnlyDependentCase {
  const char* name;
  OnlyDependentReply reply;
  std::vector<std::string> expected;
};

class OnlyDependent : public RefFixture, public ::testing::WithParamInterface<OnlyDependentCase> {};

TEST_P(OnlyDependent, TheReplyDecidesWhetherTheMessageGoesOn) {
  TestRef* t = Make("T");
  TestRef* record = Make("Record", 1);
  TestRef* owner = Make("Owner", 1);
  record->ReplaceReference(0, t);
  owner->ReplaceReference(0, record);
  const AnimHandle recordHandle = Animatable::GetHandleByAnim(record);
  const AnimHandle targetHandle = Animatable::GetHandleByAnim(t);
  if (GetParam().reply == OnlyDependentReply::kStops) record->answer = REF_STOP;
  record->onMessage = [&](TestRef* self, ReferenceTarget*, RefMessage m, PartID&) {
    if (m != REFMSG_CHANGE) return;
    if (GetParam().reply == OnlyDependentReply::kDeletesItself) self->DeleteMe();
    if (GetParam().reply == OnlyDependentReply::kLetsGoOfTheSender) self->DeleteReference(0);
  };
  Log().clear();

  t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  Log().push_back("delivered");

  EXPECT_EQ(Log(), GetParam().expected);
  if (GetParam().reply == OnlyDependentReply::kDeletesItself) {
    EXPECT_EQ(Animatable::GetAnimByHandle(recordHandle), nullptr);
    // T went with its only holder: it is asked by handle, not touched.
    EXPECT_EQ(Animatable::GetAnimByHandle(targetHandle), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, OnlyDependent,
    ::testing::Values(
        OnlyDependentCase{"passes_on", OnlyDependentReply::kPassesOn,
                          {"Record<-T:change", "Owner<-Record:change", "delivered"}},
        OnlyDependentCase{"stops", OnlyDependentReply::kStops, {"Record<-T:change", "delivered"}},
        // Deleted, the record passes nothing on; T, which only the record
        // held, and the record are freed once the delivery is over.
        OnlyDependentCase{"deletes_itself", OnlyDependentReply::kDeletesItself,
                          {"Record<-T:change", "Owner<-Record:deleted", "~T", "~Record", "delivered"}},
        // Still alive, it passes the message on though it let go of T,
        // which goes once the delivery is over.
        OnlyDependentCase{"lets_go_of_the_sender", OnlyDependentReply::kLetsGoOfTheSender,
                          {"Record<-T:change", "Owner<-Record:change", "~T", "delivered"}}),
    [](const ::testing::TestParamInfo<OnlyDependentCase>& info) { return std::string(info.param.name); });

TEST_F(MessageDelivery, MessageComingRoundACycleIsNotPassedOnAgain) {
  TestRef* a = Make("A", 1);
  TestRef* b = Make("B", 1);
  a->ReplaceReference(0, b);
  b->ReplaceReference(0, a);

  a->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);

  EXPECT_EQ(Messages(), (Lines{"B<-A:change", "A<-B:change"}));
  b->DeleteReference(0, FALSE);  // break the cycle so the fixture can free both
}

}  // namespace
}  // namespace reftest
