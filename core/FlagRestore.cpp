/*
 * Makes the restore records the flag setters put, one entry point per word width, each passing to
 * a single template that picks the record class.
 */
#include "core/FlagRestore.h"

namespace {

template <typename Record, typename Word>
void PutRestore(Animatable* owner, Word* word, Word mask) {
  // Outside a hold no record is made.
  if (theHold.Holding()) theHold.Put(new Record(owner, word, mask));
}

}  // namespace

void PutCharFlagRestore(Animatable* owner, std::uint8_t* word, std::uint8_t mask) {
  PutRestore<CharFlagRestore>(owner, word, mask);
}
void PutShortFlagRestore(Animatable* owner, std::uint16_t* word, std::uint16_t mask) {
  PutRestore<ShortFlagRestore>(owner, word, mask);
}
void PutLongFlagRestore(Animatable* owner, std::uint32_t* word, std::uint32_t mask) {
  PutRestore<LongFlagRestore>(owner, word, mask);
}
