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
  // Where a name is filed, or where it would be filed: looked up once for
  // several steps, and valid until the next record is filed.
  static constexpr size_t kNowhere = static_cast<size_t>(-1);

  void Reserve(size_t records) {
    entries_.reserve(records);
    if (records * 2 > slots_.size()) Rehash(records * 2);
  }

  void Add(std::wstring_view name, Record* record) { Add(HashedName(name), record); }
  void Add(const HashedName& key, Record* record) {
    size_t place = PlaceOf(key);
    const int index = File(key, place, record);
    Slot& slot = slots_[place];
    if (slot.first < 0) {
      slot.first = slot.last = slot.untaken = index;
      return;
    }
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
  Record* Take(const HashedName& key) { return TakeAt(PlaceOf(key)); }

  size_t PlaceOf(const HashedName& key) const { return slots_.empty() ? kNowhere : Find(key.text, key.hash); }

  // Take at a place PlaceOf gave.
  Record* TakeAt(size_t place) {
    if (place == kNowhere) return nullptr;
    Slot& slot = slots_[place];
    if (slot.untaken < 0) return nullptr;
    const Entry& entry = entries_[static_cast<size_t>(slot.untaken)];
    slot.untaken = entry.next;
    return entry.record;
  }

  // A second list of records under each name, apart from the filed ones
  // (never taken, never visited by ForEach): a load notes there the
  // records it made for each name, in the same look-up as the records it
  // takes. Calls visit with each noted record of the name at place, in
  // noting order, until visit answers false.
  template <class Visit>
  void ForEachNotedAt(size_t place, Visit visit) const {
    if (place == kNowhere) return;
    const Slot& slot = slots_[place];
    if (!slot.noted || !visit(slot.noted)) return;
    for (int i = slot.moreNoted; i >= 0; i = entries_[static_cast<size_t>(i)].next)
      if (!visit(entries_[static_cast<size_t>(i)].record)) return;
  }
  // Notes record under key, whose place PlaceOf gave since the last record
  // was filed or noted. A name's first noted record is kept in its slot:
  // most names are noted once, and then no entry is made.
  void NoteAt(const HashedName& key, size_t place, Record* record) {
    if (place == kNowhere || slots_[place].head < 0) File(key, place, nullptr);
    Slot& slot = slots_[place];
    if (!slot.noted) {
      slot.noted = record;
      return;
    }
    const int index = File(key, place, record);
    if (slot.moreNoted < 0)
      slot.moreNoted = index;
    else
      entries_[static_cast<size_t>(slot.lastNoted)].next = index;
    slot.lastNoted = index;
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
    int next;  // the next entry of the same name and list, -1 at the last
  };
  // One name: the entry that holds its text, the chain of its filed records
  // (first, last, first not taken), its first noted record and the chain
  // of the others.
  struct Slot {
    int head = -1;
    int first = -1;
    int last = -1;
    int untaken = -1;
    Record* noted = nullptr;
    int moreNoted = -1;
    int lastNoted = -1;
  };

  std::wstring_view NameOf(const Entry& entry) const {
    return std::wstring_view(text_.data() + entry.offset, entry.length);
  }

  // Makes record's entry under key (whose place PlaceOf gave, kNowhere for
  // an empty table) and gives the name its slot when new, setting place to
  // the slot's place; the caller links the entry into one of its lists.
  int File(const HashedName& key, size_t& place, Record* record) {
    const int index = static_cast<int>(entries_.size());
    if (place != kNowhere && slots_[place].head >= 0) {
      const Entry& head = entries_[static_cast<size_t>(slots_[place].head)];
      entries_.push_back(Entry{key.hash, head.offset, head.length, record, -1});
      return index;
    }
    if ((names_ + 1) * 2 > slots_.size()) {
      Rehash(slots_.empty() ? kFirstSlots : slots_.size() * 2);
      place = Find(key.text, key.hash);
    }
    entries_.push_back(Entry{key.hash, text_.size(), key.text.size(), record, -1});
    text_.append(key.text);
    slots_[place].head = index;
    ++names_;
    return index;
  }

  // The place of name's slot, or of the empty slot where it would go.
  size_t Find(std::wstring_view name, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.head < 0) return i;
      const Entry& head = entries_[static_cast<size_t>(slot.head)];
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
      if (slot.head < 0) continue;
      const Entry& head = entries_[static_cast<size_t>(slot.head)];
      slots_[Find(NameOf(head), head.hash)] = slot;
    }
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
  std::wstring text_;
  size_t names_ = 0;
};
