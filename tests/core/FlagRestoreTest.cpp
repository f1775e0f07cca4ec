// Flag changes of every word width undo and redo with the host's undo.
#include <gtest/gtest.h>

#include <cstdint>

#include "Hold.h"
#include "HostFixture.h"
#include "core/FlagRestore.h"

namespace {

struct CharWord {
  using Word = std::uint8_t;
  static constexpr Word kBit = 0x10;
  static constexpr Word kOther = 0x01;
  static constexpr int kSize = 17;
  static void Set(Word* w, Word m, BOOL on, BOOL undoable) { SetCharFlag(w, m, on, undoable); }
  static int Test(const Word* w, Word m) { return TestCharFlag(w, m); }
  using Record = CharFlagRestore;
};

struct ShortWord {
  using Word = std::uint16_t;
  static constexpr Word kBit = 0x8000;
  static constexpr Word kOther = 0x0001;
  static constexpr int kSize = 18;
  static void Set(Word* w, Word m, BOOL on, BOOL undoable) { SetShortFlag(w, m, on, undoable); }
  static int Test(const Word* w, Word m) { return TestShortFlag(w, m); }
  using Record = ShortFlagRestore;
};

struct LongWord {
  using Word = std::uint32_t;
  static constexpr Word kBit = 0x80000000u;
  static constexpr Word kOther = 0x00000001u;
  static constexpr int kSize = 20;
  static void Set(Word* w, Word m, BOOL on, BOOL undoable) { SetLongFlag(w, m, on, undoable); }
  static int Test(const Word* w, Word m) { return TestLongFlag(w, m); }
  using Record = LongFlagRestore;
};

template <typename T>
class FlagRestoreTest : public HostFixture {
 protected:
  using Word = typename T::Word;

  // One user edit: the set inside an accepted hold.
  void HeldSet(Word* word, Word mask, BOOL on, BOOL undoable = TRUE) {
    theHold.Begin();
    T::Set(word, mask, on, undoable);
    theHold.Accept(L"VTU");
  }
};

using Widths = ::testing::Types<CharWord, ShortWord, LongWord>;
TYPED_TEST_SUITE(FlagRestoreTest, Widths);

TYPED_TEST(FlagRestoreTest, UndoClearsRedoSetsAgainAndUndoClearsAgain) {
  typename TypeParam::Word word = TypeParam::kOther;
  this->HeldSet(&word, TypeParam::kBit, TRUE);
  EXPECT_NE(TypeParam::Test(&word, TypeParam::kBit), 0);

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(TypeParam::Test(&word, TypeParam::kBit), 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_NE(TypeParam::Test(&word, TypeParam::kBit), 0);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, TypeParam::kOther);  // other bits untouched throughout
}

TYPED_TEST(FlagRestoreTest, UndoOfAClearTurnsTheFlagBackOn) {
  typename TypeParam::Word word = TypeParam::kBit | TypeParam::kOther;
  this->HeldSet(&word, TypeParam::kBit, FALSE);
  EXPECT_EQ(word, TypeParam::kOther);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, static_cast<typename TypeParam::Word>(TypeParam::kBit | TypeParam::kOther));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(word, TypeParam::kOther);
}

TYPED_TEST(FlagRestoreTest, SettingAFlagThatIsOnRecordsOnSoUndoLeavesItOn) {
  typename TypeParam::Word word = TypeParam::kBit;
  this->HeldSet(&word, TypeParam::kBit, TRUE);
  ASSERT_EQ(theHold.NumUndoEntries(), 1);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, TypeParam::kBit);
}

TYPED_TEST(FlagRestoreTest, WithoutUndoOrOutsideAHoldTheWordChangesAndNothingIsRecorded) {
  typename TypeParam::Word word = 0;
  this->HeldSet(&word, TypeParam::kBit, TRUE, FALSE);
  EXPECT_EQ(word, TypeParam::kBit);
  TypeParam::Set(&word, TypeParam::kOther, TRUE, TRUE);  // no hold open
  EXPECT_EQ(word, static_cast<typename TypeParam::Word>(TypeParam::kBit | TypeParam::kOther));
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
  EXPECT_FALSE(theHold.Undo());
}

TYPED_TEST(FlagRestoreTest, CancelPutsTheOldStateBack) {
  typename TypeParam::Word word = 0;
  theHold.Begin();
  TypeParam::Set(&word, TypeParam::kBit, TRUE, TRUE);
  theHold.Cancel();
  EXPECT_EQ(word, 0);
  EXPECT_EQ(theHold.NumUndoEntries(), 0);
}

// Restore treats the mask as one flag: a partly-on mask comes back all on.
TYPED_TEST(FlagRestoreTest, PartlyOnMaskIsRestoredAllOn) {
  using Word = typename TypeParam::Word;
  const Word mask = TypeParam::kBit | TypeParam::kOther;
  Word word = TypeParam::kOther;
  this->HeldSet(&word, mask, FALSE);
  EXPECT_EQ(word, 0);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, mask);
}

TYPED_TEST(FlagRestoreTest, RecordReportsItsSize) {
  typename TypeParam::Word word = 0;
  typename TypeParam::Record record(&word, TypeParam::kBit);
  EXPECT_EQ(record.Size(), TypeParam::kSize);
}

// Two flags of one word changed in one edit come back together, newest
// first, and redo replays both.
TYPED_TEST(FlagRestoreTest, OneEditWithTwoFlagsUndoesAndRedoesBoth) {
  typename TypeParam::Word word = 0;
  theHold.Begin();
  TypeParam::Set(&word, TypeParam::kBit, TRUE, TRUE);
  TypeParam::Set(&word, TypeParam::kOther, TRUE, TRUE);
  TypeParam::Set(&word, TypeParam::kBit, FALSE, TRUE);
  theHold.Accept(L"VTU");
  EXPECT_EQ(word, TypeParam::kOther);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(word, 0);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(word, TypeParam::kOther);
}

}  // namespace
