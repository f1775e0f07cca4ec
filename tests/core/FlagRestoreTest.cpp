// Flag changes of every word width undo and redo with the host's undo; a
// record whose owner is gone leaves it alone.
#include <gtest/gtest.h>

#include <cstdint>

#include "CoreTestObjects.h"
#include "Hold.h"
#include "core/FlagRestore.h"

namespace {

// A host object with a flag word of every width, as a record has.
class FlagOwner : public coretest::TestTarget {
 public:
  FlagOwner() : TestTarget(REF_TARGET_CLASS_ID, Class_ID(0x46a90b31, 0x1f27c5e0)) {}
  std::uint8_t charWord = 0;
  std::uint16_t shortWord = 0;
  std::uint32_t longWord = 0;
};

struct CharWord {
  using Word = std::uint8_t;
  static constexpr Word kBit = 0x10;
  static constexpr Word kOther = 0x01;
  static constexpr int kSize = 17;
  static Word& Of(FlagOwner* owner) { return owner->charWord; }
  static void Set(FlagOwner* owner, Word m, BOOL on, BOOL undoable) { SetCharFlag(owner, &Of(owner), m, on, undoable); }
  static int Test(const Word* w, Word m) { return TestCharFlag(w, m); }
  using Record = CharFlagRestore;
};

struct ShortWord {
  using Word = std::uint16_t;
  static constexpr Word kBit = 0x8000;
  static constexpr Word kOther = 0x0001;
  static constexpr int kSize = 18;
  static Word& Of(FlagOwner* owner) { return owner->shortWord; }
  static void Set(FlagOwner* owner, Word m, BOOL on, BOOL undoable) { SetShortFlag(owner, &Of(owner), m, on, undoable); }
  static int Test(const Word* w, Word m) { return TestShortFlag(w, m); }
  using Record = ShortFlagRestore;
};

struct LongWord {
  using Word = std::uint32_t;
  static constexpr Word kBit = 0x80000000u;
  static constexpr Word kOther = 0x00000001u;
  static constexpr int kSize = 20;
  static Word& Of(FlagOwner* owner) { return owner->longWord; }
  static void Set(FlagOwner* owner, Word m, BOOL on, BOOL undoable) { SetLongFlag(owner, &Of(owner), m, on, undoable); }
  static int Test(const Word* w, Word m) { return TestLongFlag(w, m); }
  using Record = LongFlagRestore;
};

template <typename T>
class FlagRestoreTest : public coretest::CoreFixture {
 protected:
  using Word = typename T::Word;

  void SetUp() override {
    coretest::CoreFixture::SetUp();
    owner_ = Make<FlagOwner>();
  }
  // The owner's word of the width under test, starting as value.
  Word& StartWord(Word value) {
    T::Of(owner_) = value;
    return T::Of(owner_);
  }
  void Set(Word mask, BOOL on, BOOL undoable = TRUE) { T::Set(owner_, mask, on, undoable); }
  // One user edit: the set inside an accepted hold.
  void HeldSet(Word mask, BOOL on, BOOL undoable = TRUE) {
    theHold.Begin();
    Set(mask, on, undoable);
    theHold.Accept(L"VTU");
  }

  FlagOwner* owner_ = nullptr;
};

using Widths = ::testing::Types<CharWord, ShortWord, LongWord>;
TYPED_TEST_SUITE(FlagRestoreTest, Widths);

TYPED_TEST(FlagRestoreTest, UndoClearsRedoSetsAgainAndUndoClearsAgain) {
  typename TypeParam::Word& word = this->StartWord(TypeParam::kOther);
  this->HeldSet(TypeParam::kBit, TRUE);
  EXPECT_NE(TypeParam::Test(&word, TypeParam::kBit), 0);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(TypeParam::Test(&word, TypeParam::kBit), 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_NE(TypeParam::Test(&word, TypeParam::kBit), 0);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, TypeParam::kOther);  // other bits untouched throughout
}

TYPED_TEST(FlagRestoreTest, UndoOfAClearTurnsTheFlagBackOn) {
  typename TypeParam::Word& word = this->StartWord(TypeParam::kBit | TypeParam::kOther);
  this->HeldSet(TypeParam::kBit, FALSE);
  EXPECT_EQ(word, TypeParam::kOther);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, static_cast<typename TypeParam::Word>(TypeParam::kBit | TypeParam::kOther));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(word, TypeParam::kOther);
}

TYPED_TEST(FlagRestoreTest, SettingAFlagThatIsOnRecordsOnSoUndoLeavesItOn) {
  typename TypeParam::Word& word = this->StartWord(TypeParam::kBit);
  this->HeldSet(TypeParam::kBit, TRUE);
  ASSERT_EQ(theHold.NumUndoEntries(), 1);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, TypeParam::kBit);
}

TYPED_TEST(FlagRestoreTest, WithoutUndoOrOutsideAHoldTheWordChangesAndNothingIsRecorded) {
  typename TypeParam::Word& word = this->StartWord(0);
  this->HeldSet(TypeParam::kBit, TRUE, FALSE);
  EXPECT_EQ(word, TypeParam::kBit);
  this->Set(TypeParam::kOther, TRUE, TRUE);  // no hold open
  EXPECT_EQ(word, static_cast<typename TypeParam::Word>(TypeParam::kBit | TypeParam::kOther));
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  EXPECT_FALSE(theHold.Undo());
}

TYPED_TEST(FlagRestoreTest, CancelPutsTheOldStateBack) {
  typename TypeParam::Word& word = this->StartWord(0);
  theHold.Begin();
  this->Set(TypeParam::kBit, TRUE, TRUE);
  theHold.Cancel();
  EXPECT_EQ(word, 0);
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

// Restore treats the mask as one flag: a partly-on mask comes back all on.
TYPED_TEST(FlagRestoreTest, PartlyOnMaskIsRestoredAllOn) {
  using Word = typename TypeParam::Word;
  const Word mask = TypeParam::kBit | TypeParam::kOther;
  Word& word = this->StartWord(TypeParam::kOther);
  this->HeldSet(mask, FALSE);
  EXPECT_EQ(word, 0);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, mask);
}

TYPED_TEST(FlagRestoreTest, RecordReportsItsSize) {
  typename TypeParam::Record record(this->owner_, &this->StartWord(0), TypeParam::kBit);
  EXPECT_EQ(record.Size(), TypeParam::kSize);
}

// Two flags of one word changed in one edit come back together, newest
// first, and redo replays both.
TYPED_TEST(FlagRestoreTest, OneEditWithTwoFlagsUndoesAndRedoesBoth) {
  typename TypeParam::Word& word = this->StartWord(0);
  theHold.Begin();
  this->Set(TypeParam::kBit, TRUE, TRUE);
  this->Set(TypeParam::kOther, TRUE, TRUE);
  this->Set(TypeParam::kBit, FALSE, TRUE);
  theHold.Accept(L"VTU");
  EXPECT_EQ(word, TypeParam::kOther);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(word, TypeParam::kOther);
}

// The owner is deleted for good between the undo and the redo (a user's
// callback may do it in the middle of a redo): the records find it gone and
// touch nothing, and the undo history goes on.
TYPED_TEST(FlagRestoreTest, RecordsOfADeletedOwnerDoNothing) {
  this->StartWord(0);
  this->HeldSet(TypeParam::kBit, TRUE);
  ASSERT_TRUE(theHold.Undo());
  const AnimHandle handle = this->owner_->GetHandle();
  this->owner_->DeleteMe();
  ASSERT_EQ(Animatable::GetAnimByHandle(handle), nullptr);
  EXPECT_TRUE(theHold.Redo());
  EXPECT_TRUE(theHold.Undo());
}

}  // namespace
