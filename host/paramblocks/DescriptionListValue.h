// Values of class type in a parameter-block description list. A plug-in
// passes a Point2, Point3, Point4, Matrix3 or Class_ID by value through the
// list's `...`, as the SDK's list form has it. These types are trivially
// copyable, so a call passes them exactly as a plain struct of the same
// members (in registers or on the stack, by the members' classes), but not
// trivial (their members have default initialisers), and va_arg may only
// name a trivial type (clang refuses the others). So the list is read as
// the plain struct with the same members and its bytes become the value.
#pragma once

#include <bit>
#include <cstdarg>
#include <type_traits>

#include "Geometry.h"
#include "HostTypes.h"

namespace host {

// The plain struct a type travels as.
template <class T>
struct ListWire;
template <>
struct ListWire<Point2> {
  struct type {
    float x, y;
  };
};
template <>
struct ListWire<Point3> {
  struct type {
    float x, y, z;
  };
};
template <>
struct ListWire<Point4> {
  struct type {
    float x, y, z, w;
  };
};
template <>
struct ListWire<Matrix3> {
  struct type {
    float m[4][3];
    DWORD flags;
  };
};
template <>
struct ListWire<Class_ID> {
  struct type {
    ULONG a, b;
  };
};

// The next argument of the list, passed as a T by value.
template <class T>
T NextListValue(va_list* ap) {
  using Wire = typename ListWire<T>::type;
  static_assert(std::is_trivial_v<Wire> && std::is_standard_layout_v<Wire>);
  static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>);
  static_assert(sizeof(T) == sizeof(Wire) && alignof(T) == alignof(Wire));
  return std::bit_cast<T>(va_arg(*ap, Wire));
}

}  // namespace host
