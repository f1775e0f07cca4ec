// Records filed under names, each name's records in the order they were
// filed. A load pairs thousands of nodes with records by name: the names
// are copied into one growing text store and looked up through an open
// addressing table, so filing a record costs no heap block of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A name with its hash, worked out once for several lookups.
struct HashedName {
  explicit HashedName(std::wstring_view text) : text(text), hash(std::hash<std::wstring_view>{}(text)) {}
  std::wstring_view text;
  size_t hash;
};

template <class Record>
class RecordsByName {
 public:
  void Reserve(size_t records) {
    entries_.reserve(records);
    if (records * 2 > slots_.size()) Rehash(records * 2);
  }

  void Add(std::wstring_view name, Record* record) { Add(HashedName(name), record); }
  void Add(const HashedName& key, Record* record) {
    if ((names_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? kFirstSlots : slots_.size() * 2);
    const std::wstring_view name = key.text;
    const size_t hash = key.hash;
    Slot& slot = slots_[Find(name, hash)];
    const int index = static_cast<int>(entries_.size());
    if (slot.first < 0) {
      entries_.push_back(Entry{hash, text_.size(), name.size(), record, -1});
      text_.append(name);
      slot.first = slot.last = slot.untaken = index;
      ++names_;
      return;
    }
    const Entry& head = entries_[static_cast<size_t>(slot.first)];
    entries_.push_back(Entry{hash, head.offset, head.length, record, -1});
    entries_[static_cast<size_t>(slot.last)].next = index;
    if (slot.untaken < 0) slot.untaken = index;
    slot.last = index;
  }

  // Calls visit with each record filed under name, in filing order, until
  // visit answers false.
  template <class Visit>
  void ForEach(const HashedName& key, Visit visit) const {
    if (slots_.empty()) return;
    const Slot& slot = slots_[Find(key.text, key.hash)];
    for (int i = slot.first; i >= 0; i = entries_[static_cast<size_t>(i)].next)
      if (!visit(entries_[static_cast<size_t>(i)].record)) return;
  }

  // The first record of name not taken yet, now taken; null when none.
  Record* Take(const HashedName& key) {
    if (slots_.empty()) return nullptr;
    Slot& slot = slots_[Find(key.text, key.hash)];
    if (slot.untaken < 0) return nullptr;
    const Entry& entry = entries_[static_cast<size_t>(slot.untaken)];
    slot.untaken = entry.next;
    return entry.record;
  }

  void Clear() {
    entries_.clear();
    slots_.clear();
    text_.clear();
    names_ = 0;
  }

 private:
  static constexpr size_t kFirstSlots = 16;

  struct Entry {
    size_t hash;
    size_t offset;  // of the name in text_
    size_t length;
    Record* record;
    int next;  // the next entry of the same name, -1 at the last
  };
  // One name's chain: its first and last entries and the first not taken.
  struct Slot {
    int first = -1;
    int last = -1;
    int untaken = -1;
  };

  std::wstring_view NameOf(const Entry& entry) const {
    return std::wstring_view(text_.data() + entry.offset, entry.length);
  }

  // The place of name's slot, or of the empty slot where it would go.
  size_t Find(std::wstring_view name, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.first < 0) return i;
      const Entry& head = entries_[static_cast<size_t>(slot.first)];
      if (head.hash == hash && NameOf(head) == name) return i;
    }
  }

  void Rehash(size_t wanted) {
    size_t size = kFirstSlots;
    while (size < wanted) size *= 2;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    for (const Slot& slot : old) {
      if (slot.first < 0) continue;
      const Entry& head = entries_[static_cast<size_t>(slot.first)];
      slots_[Find(NameOf(head), head.hash)] = slot;
    }
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
  std::wstring text_;
  size_t names_ = 0;
};
