#include "core/FlagRestore.h"

namespace {

template <typename Record, typename Word>
void SetFlag(Word* word, Word mask, BOOL on, BOOL undoable) {
  if (undoable && theHold.Holding()) theHold.Put(new Record(word, mask));
  if (on)
    *word = static_cast<Word>(*word | mask);
  else
    *word = static_cast<Word>(*word & ~mask);
}

}  // namespace

int TestCharFlag(const std::uint8_t* word, std::uint8_t mask) { return *word & mask; }
int TestShortFlag(const std::uint16_t* word, std::uint16_t mask) { return *word & mask; }
int TestLongFlag(const std::uint32_t* word, std::uint32_t mask) { return static_cast<int>(*word & mask); }

void SetCharFlag(std::uint8_t* word, std::uint8_t mask, BOOL on, BOOL undoable) {
  SetFlag<CharFlagRestore>(word, mask, on, undoable);
}
void SetShortFlag(std::uint16_t* word, std::uint16_t mask, BOOL on, BOOL undoable) {
  SetFlag<ShortFlagRestore>(word, mask, on, undoable);
}
void SetLongFlag(std::uint32_t* word, std::uint32_t mask, BOOL on, BOOL undoable) {
  SetFlag<LongFlagRestore>(word, mask, on, undoable);
}
