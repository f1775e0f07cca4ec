// Undoable one-bit changes of 8-, 16- and 32-bit flag words. A set made while
// the host's undo system holds puts a restore record before the word changes,
// so undo brings back the state from before the edit and redo the state undo
// replaced. A record names the flag word by its owner's handle and the word's
// place in it: when the owner is gone by the time the host runs the record
// (a user's callback may delete it during the same undo or redo), the record
// does nothing.
#pragma once

#include <cstdint>

#include "Hold.h"
#include "core/OwnerByHandle.h"

template <typename Word, int kRecordSize>
class FlagRestoreBody : public RestoreObj {
 public:
  // The flag word is a field of owner.
  FlagRestoreBody(Animatable* owner, Word* target, Word mask)
      : target_(owner, target), mask_(mask), undoOn_((*target & mask) != 0) {}

  void Restore(int isUndo) override {
    Word* word = target_.Get();
    if (!word) return;
    if (isUndo) redoOn_ = (*word & mask_) != 0;
    Apply(*word, undoOn_);
  }
  void Redo() override {
    if (Word* word = target_.Get()) Apply(*word, redoOn_);
  }
  int Size() override { return kRecordSize; }

 private:
  // Restore and redo treat the mask as one flag: all of its bits go on or
  // off together, after whether any bit was on.
  void Apply(Word& word, bool on) {
    if (on)
      word = static_cast<Word>(word | mask_);
    else
      word = static_cast<Word>(word & ~mask_);
  }

  OwnedField<Word> target_;
  Word mask_;
  bool undoOn_;
  bool redoOn_ = false;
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

// Puts the restore record of one flag of owner's word when the host's undo
// system holds.
void PutCharFlagRestore(Animatable* owner, std::uint8_t* word, std::uint8_t mask);
void PutShortFlagRestore(Animatable* owner, std::uint16_t* word, std::uint16_t mask);
void PutLongFlagRestore(Animatable* owner, std::uint32_t* word, std::uint32_t mask);

// Turns the mask bits of owner's word on or off. With undoable set and the
// host holding, a restore record is put first; the word changes in every
// case.
template <typename Word>
inline void ChangeFlagWord(Word* word, Word mask, BOOL on) {
  *word = on ? static_cast<Word>(*word | mask) : static_cast<Word>(*word & ~mask);
}
inline void SetCharFlag(Animatable* owner, std::uint8_t* word, std::uint8_t mask, BOOL on, BOOL undoable) {
  if (undoable) PutCharFlagRestore(owner, word, mask);
  ChangeFlagWord(word, mask, on);
}
inline void SetShortFlag(Animatable* owner, std::uint16_t* word, std::uint16_t mask, BOOL on, BOOL undoable) {
  if (undoable) PutShortFlagRestore(owner, word, mask);
  ChangeFlagWord(word, mask, on);
}
inline void SetLongFlag(Animatable* owner, std::uint32_t* word, std::uint32_t mask, BOOL on, BOOL undoable) {
  if (undoable) PutLongFlagRestore(owner, word, mask);
  ChangeFlagWord(word, mask, on);
}
