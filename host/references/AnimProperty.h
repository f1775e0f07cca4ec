// Properties an animatable carries for others: small objects with an id,
// appended to the animatable's property list by whoever attaches them. The
// list owns its entries: they are deleted with the animatable, except the
// ones that answer TRUE to DontDelete (their life is someone else's).
#pragma once

#include "PropertyListStorage.h"
#include "Tab.h"

class HOST_API AnimProperty {
 public:
  virtual BOOL DontDelete() { return FALSE; }
  virtual ~AnimProperty() = default;
  virtual DWORD ID() = 0;
};

class HOST_API AnimPropertyList : public Tab<AnimProperty*, host::PropertyListAllocator<AnimProperty*>> {
 public:
  // Index of the first property with this id at or after start, or -1.
  int FindProperty(DWORD id, int start = 0) const;
  // The first property with this id, or null.
  AnimProperty* Get(DWORD id) const;
  // Appends prop; answers its index.
  int Add(AnimProperty* prop);
  // Removes every entry that is prop (scanning from the end) and deletes
  // prop once unless it answers TRUE to DontDelete. FALSE when prop was not
  // in the list (nothing is deleted then).
  BOOL Remove(AnimProperty* prop);
  // Empties the list, deleting each distinct entry once unless DontDelete.
  void DeleteAll();
};
