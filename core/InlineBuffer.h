// A short list whose first items live in place: the walks of a reload fill
// one for every record (the numbers a path lookup finds, the references a
// record picks), and those hold a handful of items, so the usual list takes
// no heap block. Longer lists move to the heap whole.
#pragma once

#include <vector>

template <class T, int N>
class InlineBuffer {
  static_assert(N > 0, "room in place");

 public:
  InlineBuffer() = default;
  InlineBuffer(const InlineBuffer&) = delete;
  InlineBuffer& operator=(const InlineBuffer&) = delete;

  // n items, each T{}.
  void Reset(int n) {
    count_ = n < 0 ? 0 : n;
    if (count_ > N) {
      heap_.assign(static_cast<std::size_t>(count_), T{});
    } else {
      heap_.clear();
      for (int i = 0; i < count_; ++i) inPlace_[i] = T{};
    }
  }
  void Append(const T& item) {
    if (count_ < N) {
      inPlace_[count_] = item;
    } else {
      if (count_ == N) heap_.assign(inPlace_, inPlace_ + N);
      heap_.push_back(item);
    }
    ++count_;
  }
  int Count() const { return count_; }
  T* Data() { return count_ > N ? heap_.data() : inPlace_; }
  const T* Data() const { return count_ > N ? heap_.data() : inPlace_; }

 private:
  T inPlace_[N] = {};
  std::vector<T> heap_;
  int count_ = 0;
};
