// The host's growable array of plain values or pointers. An index outside
// the table throws the host exception, never reads past the storage.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "MAXException.h"

[[noreturn]] HOST_API void ThrowTabIndexError();

// Alloc is the storage of the entries; the default is the general heap.
template <typename T, typename Alloc = std::allocator<T>>
class Tab {
 public:
  int Count() const { return static_cast<int>(v_.size()); }
  int length() const { return Count(); }
  void ZeroCount() { v_.clear(); }
  void SetCount(int n, BOOL /*resize*/ = TRUE) { v_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  void Resize(int n) { if (n > 0) v_.reserve(static_cast<size_t>(n)); }
  void Shrink() { v_.shrink_to_fit(); }

  // Appends num items from el; answers the index of the first one.
  int Append(int num, const T* el, int /*allocExtra*/ = 0) {
    int at = Count();
    if (num > 0 && el) v_.insert(v_.end(), el, el + num);
    return at;
  }
  int Append(const T& el) { v_.push_back(el); return Count() - 1; }
  // Inserts num items before position at; answers at.
  int Insert(int at, int num, const T* el) {
    if (at < 0 || at > Count()) ThrowTabIndexError();
    if (num > 0 && el) v_.insert(v_.begin() + at, el, el + num);
    return at;
  }
  // Deletes num items from start; answers the count left.
  int Delete(int start, int num) {
    if (start < 0 || num < 0 || start + num > Count()) ThrowTabIndexError();
    v_.erase(v_.begin() + start, v_.begin() + start + num);
    return Count();
  }
  void RemoveAll() { v_.clear(); }

  T& operator[](int i) { check(i); return v_[static_cast<size_t>(i)]; }
  const T& operator[](int i) const { check(i); return v_[static_cast<size_t>(i)]; }
  T* Addr(int i) { check(i); return &v_[static_cast<size_t>(i)]; }
  const T* Addr(int i) const { check(i); return &v_[static_cast<size_t>(i)]; }

  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

 private:
  void check(int i) const { if (i < 0 || i >= Count()) ThrowTabIndexError(); }
  std::vector<T, Alloc> v_;
};
