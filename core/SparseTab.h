// A table for members that stay empty in almost every object: one pointer
// while empty, the host's Tab once it holds something. Reads of an empty
// table answer what an empty Tab answers (an index outside throws the same
// error); the storage is freed again whenever the table becomes empty.
// Every node record carries a dozen lists that only lights, selection sets
// or modifier edits fill, so this keeps the common record small.
#pragma once

#include <memory>

#include "Tab.h"

template <typename T>
class SparseTab {
 public:
  SparseTab() = default;
  SparseTab(const SparseTab& other) { Assign(other.View()); }
  SparseTab& operator=(const SparseTab& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  SparseTab& operator=(const Tab<T>& table) {
    Assign(table);
    return *this;
  }

  // The contents as a Tab (a shared empty one while empty).
  const Tab<T>& View() const { return tab_ ? *tab_ : Empty(); }
  operator const Tab<T>&() const { return View(); }

  int Count() const { return tab_ ? tab_->Count() : 0; }
  int length() const { return Count(); }
  void ZeroCount() { tab_.reset(); }
  void RemoveAll() { tab_.reset(); }
  void SetCount(int n, BOOL resize = TRUE) {
    if (n <= 0) {
      tab_.reset();
      return;
    }
    Storage().SetCount(n, resize);
  }
  int Append(int num, const T* el, int allocExtra = 0) {
    if (num <= 0 || !el) return Count();
    return Storage().Append(num, el, allocExtra);
  }
  int Append(const T& el) { return Storage().Append(el); }
  int Insert(int at, int num, const T* el) {
    if (!tab_ && at != 0) ThrowTabIndexError();
    if (num <= 0 || !el) return at;
    return Storage().Insert(at, num, el);
  }
  int Delete(int start, int num) {
    if (!tab_) {
      if (start != 0 || num != 0) ThrowTabIndexError();
      return 0;
    }
    const int left = tab_->Delete(start, num);
    if (left == 0) tab_.reset();
    return left;
  }

  T& operator[](int i) {
    if (!tab_) ThrowTabIndexError();
    return (*tab_)[i];
  }
  const T& operator[](int i) const { return View()[i]; }

  T* begin() { return tab_ && tab_->Count() ? tab_->Addr(0) : nullptr; }
  T* end() { return tab_ && tab_->Count() ? tab_->Addr(0) + tab_->Count() : nullptr; }
  const T* begin() const { return tab_ && tab_->Count() ? tab_->Addr(0) : nullptr; }
  const T* end() const { return tab_ && tab_->Count() ? tab_->Addr(0) + tab_->Count() : nullptr; }

 private:
  static const Tab<T>& Empty() {
    static const Tab<T> empty;
    return empty;
  }
  Tab<T>& Storage() {
    if (!tab_) tab_ = std::make_unique<Tab<T>>();
    return *tab_;
  }
  void Assign(const Tab<T>& table) {
    if (table.Count() == 0)
      tab_.reset();
    else
      tab_ = std::make_unique<Tab<T>>(table);
  }

  std::unique_ptr<Tab<T>> tab_;
};
