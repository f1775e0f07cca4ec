// A downcast that answers an object of exactly the wanted class without a
// run-time type search (the common case where records and host blocks are
// filed by the thousand); any other object is searched the long way, so the
// answer is always the same as a dynamic_cast's.
#pragma once

#include <typeinfo>

template <class T, class From>
T* ExactTypeCast(From* from) {
  if (!from) return nullptr;
  if (typeid(*from) == typeid(T)) return static_cast<T*>(from);
  return dynamic_cast<T*>(from);
}
