/*
 * Tests the rules for moving references between targets. CanTransferRefSlot decides, per maker and
 * slot, whether a reference may leave an old target. TransferDependentRefs moves every allowed
 * slot of every dependent to a new target. ReplaceReferenceQuietly swaps one slot with messages
 * off, and CanReplaceTarget decides whether one target may stand in for another. Makers are judged
 * first by superclass and class ids; a parameter block is judged by its owner, and then by the
 * parameter that owns the slot. Each block check records a latest block owner, which SetUp resets
 * and transfer failure messages report.
 */
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "CoreTestObjects.h"
#include "ParamBlock2.h"
#include "core/ErrorReport.h"
#include "core/ReferenceTransfer.h"

namespace {

using coretest::EmptyInterface;
using coretest::TestObject;
using coretest::TestTarget;

class ReferenceTransferTest : public coretest::CoreFixture {};

// One row of the maker table. ownAnswer is what the maker itself says through canTransfer, and
// expected is the answer CanTransferRefSlot must give.
struct MakerCase {
  const char* what;
  SClass_ID sc;
  Class_ID cid;
  BOOL ownAnswer;
  BOOL expected;
};

class ProtectedMakerTest : public ReferenceTransferTest, public ::testing::WithParamInterface<MakerCase> {};

// The maker holds old in slot 0, so the slot asked about really refers to old.
TEST_P(ProtectedMakerTest, MakerClassDecidesOrAsksTheMaker) {
  const MakerCase& c = GetParam();
  auto* old = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(1, 1));
  auto* maker = Make<TestTarget>(c.sc, c.cid, 1);
  maker->canTransfer = c.ownAnswer;
  maker->ReplaceReference(0, old);
  EXPECT_EQ(CanTransferRefSlot(old, maker, 0), c.expected) << c.what;
}

// Shared second part of the class ids in the particle rows.
constexpr ULONG kPF = 0x1eb34300;

// For some ids the class decides outright. The two record rows give TRUE even though they refuse,
// and the listed transform, particle and bare ids give FALSE even though they are willing. The
// other rows follow ownAnswer. The two rows with ids (0x125a4394, 0x78fa5578) give opposite
// answers under superclasses 0x100 and 0x200, so a rule on those ids also depends on the
// superclass.
INSTANTIATE_TEST_SUITE_P(
    Makers, ProtectedMakerTest,
    ::testing::Values(MakerCase{"RefBase record refusing", 0x8663dfa6, Class_ID(0x8663dfa6, 0x3f273884), FALSE, TRUE},
                      MakerCase{"RefAnim record refusing", 0x8663dfa8, Class_ID(0x30004, 0), FALSE, TRUE},
                      MakerCase{"transform 78724378", 0x9008, Class_ID(0x78724378, 0x008a4fd9), TRUE, FALSE},
                      MakerCase{"transform 21c71167", 0x9008, Class_ID(0x21c71167, 0x692d0dd7), TRUE, FALSE},
                      MakerCase{"transform other, willing", 0x9008, Class_ID(0x21c71167, 0x1), TRUE, TRUE},
                      MakerCase{"transform other, refusing", 0x9008, Class_ID(0x2005, 0), FALSE, FALSE},
                      MakerCase{"particle geometry", 0x10, Class_ID(0x74f93b02, kPF), TRUE, FALSE},
                      MakerCase{"other geometry", 0x10, Class_ID(0x74f93b02, 0), TRUE, TRUE},
                      MakerCase{"particle helper 01", 0x50, Class_ID(0x74f93b01, kPF), TRUE, FALSE},
                      MakerCase{"particle helper 07", 0x50, Class_ID(0x74f93b07, kPF), TRUE, FALSE},
                      MakerCase{"particle helper 03", 0x50, Class_ID(0x74f93b03, kPF), FALSE, FALSE},
                      MakerCase{"bare maker 0,0", 0x100, Class_ID(0, 0), TRUE, FALSE},
                      MakerCase{"bare maker 125a4394", 0x100, Class_ID(0x125a4394, 0x78fa5578), TRUE, FALSE},
                      MakerCase{"bare maker other", 0x100, Class_ID(0, 1), TRUE, TRUE},
                      MakerCase{"bare target 0,0", 0x200, Class_ID(0, 0), TRUE, FALSE},
                      MakerCase{"bare target other", 0x200, Class_ID(0x125a4394, 0x78fa5578), TRUE, TRUE},
                      MakerCase{"float controller refusing", 0x9003, Class_ID(0x2001, 0), FALSE, FALSE},
                      MakerCase{"material willing", 0xC00, Class_ID(2, 0), TRUE, TRUE}),
    testsupport::CaseNames());

// A parameter block owned by an object of chosen ids, with parameters that
// own reference slots 0 (named), 1 (flag 0x8000), 2 (no name), 3 and 4 (a
// table of two).
class PblockRuleTest : public ReferenceTransferTest {
 protected:
  // The parameter layout gives slot numbers 0 to 4 as described above, which later tests use by
  // number.
  void SetUp() override {
    ReferenceTransferTest::SetUp();
    // Clears the recorded owner so that an earlier test's owner cannot appear in this test's
    // messages.
    SetLatestPblockOwner(0, Class_ID());
    AddParam(0, L"amount", TYPE_FLOAT, P_ANIMATABLE);
    AddParam(1, L"locked", TYPE_FLOAT, P_ANIMATABLE | 0x8000);
    AddParam(2, nullptr, TYPE_FLOAT, P_ANIMATABLE);
    // A table of two takes two consecutive slots, 3 and 4.
    AddParam(3, L"maps", TYPE_REFTARG_TAB, 0, 2);
  }
  // ASSERT_TRUE inside this void helper returns only from the helper, so a failed AddParam marks
  // the test failed but lets SetUp go on.
  void AddParam(ParamID id, const MCHAR* name, ParamType2 type, int flags, int tabSize = 0) {
    ParamDef def;
    def.ID = id;
    def.SetIntName(name);
    def.type = type;
    def.flags = flags;
    def.tab_size = tabSize;
    ASSERT_TRUE(desc.AddParam(def));
  }
  // A block owned by a new object of these ids.
  IParamBlock2* BlockOwnedBy(SClass_ID sc, Class_ID cid) {
    // The owner keeps the block in its slot 0, so the owner is a dependent of the block. owner is
    // overwritten on each call.
    owner = Make<TestObject>(sc, cid, 1);
    IParamBlock2* block = CreateParameterBlock2(&desc, owner);
    owner->ReplaceReference(0, block);
    return block;
  }

  // Every block made in one test shares this description, so all of them have the same five slots.
  ParamBlockDesc2 desc;
  TestObject* owner = nullptr;
};

// GetRefNum must give the numbering the rule tests rely on; table parameter 3's element 1 maps to
// slot 4.
TEST_F(PblockRuleTest, SlotsAreNumberedAsTheRuleExpects) {
  IParamBlock2* block = BlockOwnedBy(0x9003, Class_ID(0x1234, 0));
  EXPECT_EQ(block->GetRefNum(0), 0);
  EXPECT_EQ(block->GetRefNum(1), 1);
  EXPECT_EQ(block->GetRefNum(2), 2);
  EXPECT_EQ(block->GetRefNum(3, 0), 3);
  EXPECT_EQ(block->GetRefNum(3, 1), 4);
}

// Without an owner, the answer is FALSE even for slot 3, which an owned block of an ordinary class
// allows.
TEST_F(PblockRuleTest, BlockWithoutOwnerNeverGivesUpAReference) {
  IParamBlock2* block = Keep(CreateParameterBlock2(&desc, nullptr));
  auto* old = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(1, 1));
  EXPECT_FALSE(CanTransferRefSlot(old, block, 0));
  EXPECT_FALSE(CanTransferRefSlot(old, block, 3));
}

struct OwnerCase {
  const char* what;
  SClass_ID sc;
  Class_ID cid;
  // Slot 2's parameter has no internal name, so FALSE here means the owner left the decision to
  // the parameter.
  BOOL slot2;  // the answer for the unnamed parameter's slot
};

class PblockOwnerTest : public PblockRuleTest, public ::testing::WithParamInterface<OwnerCase> {};

// old is passed as null, which shows these answers do not depend on the old target.
TEST_P(PblockOwnerTest, OwnerDecidesBeforeTheParameter) {
  const OwnerCase& c = GetParam();
  IParamBlock2* block = BlockOwnedBy(c.sc, c.cid);
  EXPECT_EQ(CanTransferRefSlot(nullptr, block, 2), c.slot2) << c.what;
}

// The TRUE rows are owners that allow the slot whatever the parameter is. Particle helpers 07 and
// 04 refuse outright, while 03 allows.
INSTANTIATE_TEST_SUITE_P(Owners, PblockOwnerTest,
                         ::testing::Values(OwnerCase{"geometry 50320c9a", 0x10, Class_ID(0x50320c9a, 0), TRUE},
                                           OwnerCase{"particle helper 03", 0x50, Class_ID(0x74f93b03, kPF), TRUE},
                                           OwnerCase{"particle helper 07", 0x50, Class_ID(0x74f93b07, kPF), FALSE},
                                           OwnerCase{"particle helper 04", 0x50, Class_ID(0x74f93b04, kPF), FALSE},
                                           OwnerCase{"modifier c4d33", 0x810, Class_ID(0x000c4d33, 0), TRUE},
                                           OwnerCase{"transform 873fe764", 0x9008, Class_ID(0x873fe764, 0x1234), TRUE},
                                           OwnerCase{"transform 21c71167", 0x9008, Class_ID(0x21c71167, 0), TRUE},
                                           OwnerCase{"transform 78724378", 0x9008, Class_ID(0x78724378, 7), TRUE},
                                           OwnerCase{"position 2011", 0x900B, Class_ID(0x2011, 0), TRUE},
                                           OwnerCase{"position 2019", 0x900B, Class_ID(0x2019, 0), TRUE},
                                           OwnerCase{"position 79697d2a", 0x900B, Class_ID(0x79697d2a, 5), TRUE},
                                           OwnerCase{"rotation 2020", 0x900C, Class_ID(0x2020, 0), TRUE},
                                           OwnerCase{"rotation 2021", 0x900C, Class_ID(0x2021, 0), TRUE},
                                           // Others go by the parameter: the unnamed one refuses.
                                           OwnerCase{"position other", 0x900B, Class_ID(0x2002, 0), FALSE},
                                           OwnerCase{"rotation 2019", 0x900C, Class_ID(0x2019, 0), FALSE},
                                           OwnerCase{"geometry other", 0x10, Class_ID(0x10, 0), FALSE}),
                         testsupport::CaseNames());

// A particle-helper owner of an unlisted class refuses until it answers interface (0x74f93d00,
// 0x1eb34500). The list is cleared afterwards so the owner keeps no pointer to the local interface
// past the test.
TEST_F(PblockRuleTest, ParticleOwnerAnsweringTheActionListInterfaceGivesUpItsReferences) {
  EmptyInterface actionList;
  IParamBlock2* block = BlockOwnedBy(0x50, Class_ID(0x1111, 0x2222));
  EXPECT_FALSE(CanTransferRefSlot(nullptr, block, 2));
  owner->interfaces.push_back({Interface_ID(0x74f93d00, 0x1eb34500), &actionList});
  EXPECT_TRUE(CanTransferRefSlot(nullptr, block, 2));
  owner->interfaces.clear();
}

// Slot 9 lies beyond the five slots, so no parameter owns it and the answer is FALSE.
TEST_F(PblockRuleTest, OtherOwnersGoByTheParameterOfTheSlot) {
  IParamBlock2* block = BlockOwnedBy(0x9003, Class_ID(0x1234, 0));
  EXPECT_TRUE(CanTransferRefSlot(nullptr, block, 0));   // named
  EXPECT_FALSE(CanTransferRefSlot(nullptr, block, 1));  // flag 0x8000
  EXPECT_FALSE(CanTransferRefSlot(nullptr, block, 2));  // no internal name
  EXPECT_TRUE(CanTransferRefSlot(nullptr, block, 3));   // table element 0
  EXPECT_TRUE(CanTransferRefSlot(nullptr, block, 4));   // table element 1
  EXPECT_FALSE(CanTransferRefSlot(nullptr, block, 9));  // no parameter owns it
}

// The particle helper 07 check answers FALSE but still records its owner. The later transfer fails
// through dep's Other failure, and the message must carry that owner's ids in decimal: 0x50 is 80,
// 0x74f93b07 is 1962490631 and kPF is 515064576.
TEST_F(PblockRuleTest, LatestOwnerIsRecordedEvenWhenTheAnswerIsNo) {
  IParamBlock2* block = BlockOwnedBy(0x50, Class_ID(0x74f93b07, kPF));
  EXPECT_FALSE(CanTransferRefSlot(nullptr, block, 0));
  auto* dep = Make<TestTarget>(0x9003, Class_ID(1, 2), 1);
  dep->name = L"Dep";
  dep->transferFailure = TestTarget::Failure::Other;
  auto* old = Make<TestTarget>(0x9003, Class_ID(1, 2));
  dep->ReplaceReference(0, old);
  try {
    TransferDependentRefs(old, Make<TestTarget>(0x9003, Class_ID(1, 2)), FALSE);
    FAIL();
  } catch (const MAXException& e) {
    EXPECT_NE(e.message.str().find(L"\nLatest Pblock2 Owner: SuperClassID:80 ClassID: (1962490631,515064576)"),
              std::wstring::npos)
        << e.message.ToUTF8();
  }
}

// old with dependents that hold it in various ways.
class TransferTest : public ReferenceTransferTest {
 protected:
  // old and fresh share one class, so each transfer is between targets of the same class.
  void SetUp() override {
    ReferenceTransferTest::SetUp();
    old = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(7, 7));
    fresh = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(7, 7));
  }
  TestTarget* Dependent(SClass_ID sc, Class_ID cid, int slots) { return Make<TestTarget>(sc, cid, slots); }

  TestTarget* old = nullptr;
  TestTarget* fresh = nullptr;
};

// twice holds old in slots 0 and 2; both move, and slot 1 stays null. The refusing maker and the
// particle class keep old, while the record moves although it refuses. That leaves exactly those
// two makers on old.
TEST_F(TransferTest, EveryAllowedSlotMovesAndProtectedOnesStay) {
  auto* twice = Dependent(0xC00, Class_ID(2, 0), 3);
  twice->ReplaceReference(0, old);
  twice->ReplaceReference(2, old);
  auto* refusing = Dependent(0xC00, Class_ID(2, 0), 1);
  refusing->canTransfer = FALSE;
  refusing->ReplaceReference(0, old);
  auto* particle = Dependent(0x10, Class_ID(0x74f93b02, kPF), 1);
  particle->ReplaceReference(0, old);
  auto* record = Dependent(0x8663dfa8, Class_ID(0x10001, 0), 1);
  record->canTransfer = FALSE;
  record->ReplaceReference(0, old);

  TransferDependentRefs(old, fresh, FALSE);

  EXPECT_EQ(twice->GetReference(0), fresh);
  EXPECT_EQ(twice->GetReference(1), nullptr);
  EXPECT_EQ(twice->GetReference(2), fresh);
  EXPECT_EQ(refusing->GetReference(0), old);
  EXPECT_EQ(particle->GetReference(0), old);
  EXPECT_EQ(record->GetReference(0), fresh);
  EXPECT_EQ(old->NumDependents(), 2);
}

// Each move takes a dependent off old's list while the list is being walked. All seven dependents
// must still reach fresh, leaving old with none.
TEST_F(TransferTest, EveryDependentIsVisitedThoughEachMoveLeavesOldsList) {
  std::vector<TestTarget*> users;
  for (int i = 0; i < 7; ++i) {
    users.push_back(Dependent(0xC00, Class_ID(2, i), 1));
    users.back()->ReplaceReference(0, old);
  }
  TransferDependentRefs(old, fresh, FALSE);
  for (TestTarget* u : users) EXPECT_EQ(u->GetReference(0), fresh);
  EXPECT_EQ(old->NumDependents(), 0);
  EXPECT_EQ(fresh->NumDependents(), 7);
}

// With notify FALSE, no REFMSG_CHANGE may reach the dependent; other messages are allowed. With
// TRUE, filtering for the two kinds must give exactly structure-changed followed by change.
TEST_F(TransferTest, NotifyTellsTheNewTargetsDependentsStructureThenChange) {
  auto* user = Dependent(0xC00, Class_ID(2, 0), 1);
  user->ReplaceReference(0, old);
  user->heard.clear();
  TransferDependentRefs(old, fresh, FALSE);
  EXPECT_TRUE(user->heard.empty() ||
              std::find(user->heard.begin(), user->heard.end(), REFMSG_CHANGE) == user->heard.end());

  auto* other = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(7, 7));
  user->heard.clear();
  TransferDependentRefs(fresh, other, TRUE);
  std::vector<RefMessage> told;
  for (RefMessage m : user->heard)
    if (m == REFMSG_SUBANIM_STRUCTURE_CHANGED || m == REFMSG_CHANGE) told.push_back(m);
  EXPECT_EQ(told, (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
}

// Makers are visited newest first. failing throws before first is reached, so both keep old. In
// the second round, last and failing move before first throws, and those moves are not undone.
TEST_F(TransferTest, MovesBeforeAFailureStayMoved) {
  auto* first = Dependent(0xC00, Class_ID(2, 0), 1);
  first->ReplaceReference(0, old);
  auto* failing = Dependent(0xC00, Class_ID(2, 1), 1);
  failing->ReplaceReference(0, old);
  failing->transferFailure = TestTarget::Failure::MaxException;
  // Newest dependent first: the failing one is visited before first.
  EXPECT_THROW(TransferDependentRefs(old, fresh, FALSE), MAXException);
  EXPECT_EQ(failing->GetReference(0), old);
  EXPECT_EQ(first->GetReference(0), old);

  failing->transferFailure = TestTarget::Failure::None;
  auto* last = Dependent(0xC00, Class_ID(2, 2), 1);
  last->ReplaceReference(0, old);
  first->transferFailure = TestTarget::Failure::MaxException;
  EXPECT_THROW(TransferDependentRefs(old, fresh, FALSE), MAXException);
  EXPECT_EQ(last->GetReference(0), fresh);
  EXPECT_EQ(failing->GetReference(0), fresh);
  EXPECT_EQ(first->GetReference(0), old);
}

// watcher depends on maker, so a loud replace would reach it. After the quiet swap, old, fresh and
// watcher have heard nothing, and messages are on again.
TEST_F(TransferTest, QuietReplaceTellsNoDependentAndAlwaysSwitchesMessagesBackOn) {
  auto* maker = Dependent(0xC00, Class_ID(2, 0), 1);
  auto* watcher = Dependent(0xC00, Class_ID(3, 0), 1);
  watcher->ReplaceReference(0, maker);
  maker->ReplaceReference(0, old);
  old->heard.clear();
  watcher->heard.clear();
  ReplaceReferenceQuietly(maker, 0, fresh);
  EXPECT_EQ(maker->GetReference(0), fresh);
  EXPECT_TRUE(old->heard.empty());
  EXPECT_TRUE(fresh->heard.empty());
  EXPECT_TRUE(watcher->heard.empty());
  EXPECT_TRUE(RefMsgsEnabled());

  // Even when SetReference throws, messages must be switched back on. The notifies then show that
  // maker still hears fresh, which its slot keeps from the first swap.
  maker->failSetReference = true;
  EXPECT_THROW(ReplaceReferenceQuietly(maker, 0, old), MAXException);
  maker->failSetReference = false;
  EXPECT_TRUE(RefMsgsEnabled());
  old->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  maker->heard.clear();
  fresh->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_EQ(maker->heard, std::vector<RefMessage>{REFMSG_CHANGE});
}

struct ReplaceCase {
  const char* what;
  SClass_ID sc;
  Class_ID cid;
  BOOL oldCopyable;
  BOOL newIsMaker;
  int owner;  // 0 none, 1 block owned by (0x848361cb, 0x913cc083), 2 block owned by another class
  BOOL expected;
};

// Derives from PblockRuleTest to reuse BlockOwnedBy and its parameter description for the owner
// cases.
class CanReplaceTargetTest : public PblockRuleTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(CanReplaceTargetTest, DecidesByClassCopyQueryAndOwner) {
  const ReplaceCase& c = GetParam();
  auto* oldAnim = Make<TestTarget>(c.sc, c.cid);
  oldAnim->canCopy = c.oldCopyable;
  auto* newAnim = Make<TestTarget>(c.sc, c.cid);
  newAnim->isRefMaker = c.newIsMaker;
  Animatable* owner = nullptr;
  // Both owners share superclass 0x50 and differ only in the second part of the class id.
  if (c.owner == 1) owner = BlockOwnedBy(0x50, Class_ID(0x848361cb, 0x913cc083));
  if (c.owner == 2) owner = BlockOwnedBy(0x50, Class_ID(0x848361cb, 0));
  EXPECT_EQ(CanReplaceTarget(oldAnim, newAnim, owner), c.expected) << c.what;
}

// A new target that is not a maker is refused. A copyable old target, or one that is not copyable
// but of an unlisted class, is accepted. The three listed controller classes that are not copyable
// are accepted only inside a block owned by the owner 1 class. The same ids under superclass
// 0x9008 count as ordinary.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanReplaceTargetTest,
    ::testing::Values(
        ReplaceCase{"copyable", 0x9003, Class_ID(0x2001, 0), TRUE, TRUE, 0, TRUE},
        ReplaceCase{"new is a record", 0x9003, Class_ID(0x2001, 0), TRUE, FALSE, 0, FALSE},
        ReplaceCase{"not copyable, ordinary", 0x9003, Class_ID(0x2001, 0), FALSE, TRUE, 0, TRUE},
        ReplaceCase{"float inside its owner", 0x9003, Class_ID(0x72930021, 0x06951211), FALSE, TRUE, 1, TRUE},
        ReplaceCase{"float elsewhere", 0x9003, Class_ID(0x72930021, 0x06951211), FALSE, TRUE, 2, FALSE},
        ReplaceCase{"float without owner", 0x9003, Class_ID(0x72930021, 0x06951211), FALSE, TRUE, 0, FALSE},
        ReplaceCase{"point3 inside its owner", 0x9005, Class_ID(0x69f672c0, 0x27927afa), FALSE, TRUE, 1, TRUE},
        ReplaceCase{"point3 elsewhere", 0x9005, Class_ID(0x69f672c0, 0x27927afa), FALSE, TRUE, 2, FALSE},
        ReplaceCase{"rotation inside its owner", 0x900C, Class_ID(0x19357028, 0x428c5294), FALSE, TRUE, 1, TRUE},
        ReplaceCase{"rotation elsewhere", 0x900C, Class_ID(0x19357028, 0x428c5294), FALSE, TRUE, 2, FALSE},
        ReplaceCase{"same ids under another superclass", 0x9008, Class_ID(0x19357028, 0x428c5294), FALSE, TRUE, 2,
                    TRUE}),
    testsupport::CaseNames());

// A null on either side, or two targets of different class ids, gives FALSE.
TEST_F(ReferenceTransferTest, ReplaceNeedsTwoTargetsOfOneClass) {
  auto* a = Make<TestTarget>(0x9003, Class_ID(1, 0));
  auto* b = Make<TestTarget>(0x9003, Class_ID(2, 0));
  EXPECT_FALSE(CanReplaceTarget(nullptr, a, nullptr));
  EXPECT_FALSE(CanReplaceTarget(a, nullptr, nullptr));
  EXPECT_FALSE(CanReplaceTarget(a, b, nullptr));
}

}  // namespace
