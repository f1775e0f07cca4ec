// The records carrying the user's changes on an item whose reload leaves
// every record in its entry (RefNode::Update): a node has few of them, so
// they are looked through in order. Each is known by its address and its
// handle: the changes are put back between the moments they are asked
// about, and any call out to the host can drop a record meanwhile, so an
// address found equal counts only once the handle agrees.
#pragma once

#include <cstdint>

#include "Animatable.h"
#include "Tab.h"
#include "refanim/RefAnim.h"

class ChangedRefAnims {
 public:
  // More changed records than this on one item: the update takes the
  // usual way.
  static constexpr int kMaxRecords = 8;
  // Entries a table may have for the update to note which of them still
  // hold references.
  static constexpr int kMaxEntries = 32;

  // record is entry entry of the table looked through (in table order, at
  // most kMaxEntries). False when there is no room left.
  bool Add(RefAnim* record, int entry) {
    if (count_ == kMaxRecords) return false;
    records_[count_] = record;
    handles_[count_++] = Animatable::GetHandleByAnim(record);
    places_ |= std::uint32_t{1} << entry;
    return true;
  }
  bool Contains(RefAnim* record) const {
    for (int i = 0; i < count_; ++i)
      if (records_[i] == record) return record && Animatable::GetHandleByAnim(record) == handles_[i];
    return false;
  }
  int Count() const { return count_; }
  // The record added at i, while the table holds it at its place
  // (HeldAtPlaces).
  RefAnim* HeldRecord(int i) const { return records_[i]; }

  // Whether table, of entries entries as when looked through, still holds
  // each changed record at its place: the places then stand for them (a
  // table holds a record once).
  bool HeldAtPlaces(const Tab<RefAnim*>& table, int entries) const {
    if (table.Count() != entries) return false;
    int k = 0;
    for (int j = 0; j < entries; ++j) {
      if (!IsPlace(j)) continue;
      if (table[j] != records_[k] || Animatable::GetHandleByAnim(table[j]) != handles_[k]) return false;
      ++k;
    }
    return true;
  }
  bool IsPlace(int entry) const { return entry < kMaxEntries && (places_ & (std::uint32_t{1} << entry)) != 0; }

  // The entries, by their place in the table, of the other records that
  // still held references when the table was looked through.
  void NoteHolding(int entry) { holding_ |= std::uint32_t{1} << entry; }
  bool WasHolding(int entry) const { return entry < kMaxEntries && (holding_ & (std::uint32_t{1} << entry)) != 0; }
  bool AnyHolding() const { return holding_ != 0; }

 private:
  RefAnim* records_[kMaxRecords] = {};
  AnimHandle handles_[kMaxRecords] = {};
  int count_ = 0;
  std::uint32_t places_ = 0;
  std::uint32_t holding_ = 0;
};
