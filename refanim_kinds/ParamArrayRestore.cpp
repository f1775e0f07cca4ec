#include "refanim_kinds/ParamArrayRestore.h"

ParamArrayRestore::ParamArrayRestore(RefAnimPblock* record)
    : record_(record), count_(static_cast<int>(record->Entries().size())) {}

void ParamArrayRestore::Restore(int isUndo) {
  RefAnimPblock* record = Live();
  if (!record) return;
  std::vector<PblockParam>& entries = record->Entries();
  if (static_cast<int>(entries.size()) <= count_) return;
  if (isUndo) cut_.assign(entries.begin() + count_, entries.end());
  entries.resize(static_cast<size_t>(count_));
}

void ParamArrayRestore::Redo() {
  RefAnimPblock* record = Live();
  if (!record) return;
  std::vector<PblockParam>& entries = record->Entries();
  if (static_cast<int>(entries.size()) != count_) return;
  entries.insert(entries.end(), cut_.begin(), cut_.end());
}
