#include "core/FlagRestore.h"

namespace {

template <typename Record, typename Word>
void PutRestore(Word* word, Word mask) {
  if (theHold.Holding()) theHold.Put(new Record(word, mask));
}

}  // namespace

void PutCharFlagRestore(std::uint8_t* word, std::uint8_t mask) { PutRestore<CharFlagRestore>(word, mask); }
void PutShortFlagRestore(std::uint16_t* word, std::uint16_t mask) { PutRestore<ShortFlagRestore>(word, mask); }
void PutLongFlagRestore(std::uint32_t* word, std::uint32_t mask) { PutRestore<LongFlagRestore>(word, mask); }
