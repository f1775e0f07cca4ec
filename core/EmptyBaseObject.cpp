/*
 * Names the class from string 218 when localized and found, else by its literal name, and creates
 * it for the registry.
 */
#include "core/EmptyBaseObject.h"

#include "core/StringLoader.h"

void EmptyBaseObject::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(218) : nullptr;
  s = name ? WStr(name) : WStr(L"EmptyBaseObject");
}

void* CreateEmptyBaseObject(BOOL /*loading*/) { return static_cast<Animatable*>(new EmptyBaseObject); }
