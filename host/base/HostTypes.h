// Basic scalar types, ids and the wide-text conventions of the host SDK.
// Plug-in code is written against these names exactly as against the real host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

using BOOL = int;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using BYTE = std::uint8_t;
using UBYTE = std::uint8_t;
using USHORT = std::uint16_t;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;  // 32 bits, as on the host's platform
using ULONG_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using MCHAR = wchar_t;
using TimeValue = int;
using SClass_ID = ULONG;
using RefResult = int;
using RefMessage = unsigned int;
using PartID = ULONG_PTR;
using IOResult = int;

#ifndef _T
#define _T(x) L##x
#endif
#ifndef _M
#define _M(x) L##x
#endif

// A module instance handle. The host hands each loaded plug-in module an
// opaque handle; resources (string tables) are found through it.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HWND = void*;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

class Class_ID {
 public:
  constexpr Class_ID() = default;
  constexpr Class_ID(ULONG a, ULONG b) : a_(a), b_(b) {}
  constexpr ULONG PartA() const { return a_; }
  constexpr ULONG PartB() const { return b_; }
  constexpr void SetPartA(ULONG a) { a_ = a; }
  constexpr void SetPartB(ULONG b) { b_ = b; }
  constexpr bool operator==(const Class_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
  constexpr bool operator!=(const Class_ID& o) const { return !(*this == o); }
  constexpr bool operator<(const Class_ID& o) const { return a_ < o.a_ || (a_ == o.a_ && b_ < o.b_); }

 private:
  ULONG a_ = 0xffffffff;
  ULONG b_ = 0xffffffff;
};

class Interface_ID {
 public:
  constexpr Interface_ID() = default;
  constexpr Interface_ID(ULONG a, ULONG b) : a_(a), b_(b) {}
  constexpr ULONG PartA() const { return a_; }
  constexpr ULONG PartB() const { return b_; }
  constexpr bool operator==(const Interface_ID& o) const { return a_ == o.a_ && b_ == o.b_; }
  constexpr bool operator!=(const Interface_ID& o) const { return !(*this == o); }
  constexpr bool operator<(const Interface_ID& o) const { return a_ < o.a_ || (a_ == o.a_ && b_ < o.b_); }

 private:
  ULONG a_ = 0;
  ULONG b_ = 0;
};

template <>
struct std::hash<Class_ID> {
  std::size_t operator()(const Class_ID& c) const noexcept {
    return (static_cast<std::size_t>(c.PartA()) << 32) ^ c.PartB();
  }
};
template <>
struct std::hash<Interface_ID> {
  std::size_t operator()(const Interface_ID& c) const noexcept {
    return (static_cast<std::size_t>(c.PartA()) << 32) ^ c.PartB();
  }
};

// Exported symbols of the host library and of plug-in modules.
#define HOST_API __attribute__((visibility("default")))
// The host's own machinery that nothing outside the host library calls: its
// functions are bound inside the library (no interposition, so the compiler
// may inline them where they are defined).
#define HOST_INTERNAL __attribute__((visibility("hidden")))
#define DLL_EXPORT extern "C" __attribute__((visibility("default")))
