// The mark a record leaves on an animatable to remember, for one collect
// generation of the helper, whether something outside the reference depends
// on it. The dependency scan is expensive and many records share
// animatables, so the answer is cached on the animatable itself; a mark of
// an older generation is rescanned. The animatable's property list owns the
// mark and frees it with the animatable.
#pragma once

#include <cstddef>

#include "AnimProperty.h"
#include "HostTypes.h"

constexpr DWORD LOCDEP_FLAG_PROPERTY_ID = 0x8663DFC5;

class LocDepFlag : public AnimProperty {
 public:
  LocDepFlag(int result, int generation) : result(result), generation(generation) {}
  DWORD ID() override { return LOCDEP_FLAG_PROPERTY_ID; }
  BOOL DontDelete() override { return FALSE; }

  // Every reload merges fresh animatables and the first collect pass after
  // it marks each of them, while the previous ones die with their marks: the
  // marks' storage is recycled through a free list of the class instead of
  // going through the general heap each time.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  int result;      // the cached answer
  int generation;  // the collect generation the answer belongs to
};
