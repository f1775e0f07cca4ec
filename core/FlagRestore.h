// Undoable one-bit changes of 8-, 16- and 32-bit flag words. A set made while
// the host's undo system holds puts a restore record before the word changes,
// so undo brings back the state from before the edit and redo the state undo
// replaced. A record keeps a plain pointer into the flag word's owner and is
// valid only while that owner exists.
#pragma once

#include <cstdint>

#include "Hold.h"

// The shared body of the three restore records; they differ only in the
// width of the flag word and in the size they report to the undo system.
template <typename Word, int kRecordSize>
class FlagRestoreBody : public RestoreObj {
 public:
  FlagRestoreBody(Word* target, Word mask)
      : target_(target), mask_(mask), undoState_(static_cast<int>(*target & mask)) {}

  void Restore(int isUndo) override {
    if (isUndo) redoState_ = static_cast<int>(*target_ & mask_);
    Apply(undoState_);
  }
  void Redo() override { Apply(redoState_); }
  int Size() override { return kRecordSize; }

 private:
  // Restore and redo treat the mask as one flag: all of its bits go on or
  // off together, after whether any bit was on.
  void Apply(int state) {
    if (state)
      *target_ = static_cast<Word>(*target_ | mask_);
    else
      *target_ = static_cast<Word>(*target_ & ~mask_);
  }

  Word* target_;
  Word mask_;
  int undoState_;
  int redoState_ = 0;
};

class CharFlagRestore final : public FlagRestoreBody<std::uint8_t, 17> {
 public:
  using FlagRestoreBody::FlagRestoreBody;
};

class ShortFlagRestore final : public FlagRestoreBody<std::uint16_t, 18> {
 public:
  using FlagRestoreBody::FlagRestoreBody;
};

class LongFlagRestore final : public FlagRestoreBody<std::uint32_t, 20> {
 public:
  using FlagRestoreBody::FlagRestoreBody;
};

// The word's bits under the mask (nonzero when the flag is on). Records
// test their flags on every message and every walk: the tests are inline.
inline int TestCharFlag(const std::uint8_t* word, std::uint8_t mask) { return *word & mask; }
inline int TestShortFlag(const std::uint16_t* word, std::uint16_t mask) { return *word & mask; }
inline int TestLongFlag(const std::uint32_t* word, std::uint32_t mask) { return static_cast<int>(*word & mask); }

// Puts the restore record of one flag when the host's undo system holds.
void PutCharFlagRestore(std::uint8_t* word, std::uint8_t mask);
void PutShortFlagRestore(std::uint16_t* word, std::uint16_t mask);
void PutLongFlagRestore(std::uint32_t* word, std::uint32_t mask);

// Turns the mask bits on or off. With undoable set and the host holding, a
// restore record is put first; the word changes in every case.
template <typename Word>
inline void ChangeFlagWord(Word* word, Word mask, BOOL on) {
  *word = on ? static_cast<Word>(*word | mask) : static_cast<Word>(*word & ~mask);
}
inline void SetCharFlag(std::uint8_t* word, std::uint8_t mask, BOOL on, BOOL undoable) {
  if (undoable) PutCharFlagRestore(word, mask);
  ChangeFlagWord(word, mask, on);
}
inline void SetShortFlag(std::uint16_t* word, std::uint16_t mask, BOOL on, BOOL undoable) {
  if (undoable) PutShortFlagRestore(word, mask);
  ChangeFlagWord(word, mask, on);
}
inline void SetLongFlag(std::uint32_t* word, std::uint32_t mask, BOOL on, BOOL undoable) {
  if (undoable) PutLongFlagRestore(word, mask);
  ChangeFlagWord(word, mask, on);
}
