// One shared copy of each distinct text that many records keep the same
// (the item names of sub-anim paths: "Transform", "Position", "Object"...).
// A record holds a pointer to the shared copy instead of a string of its
// own, so thousands of records of one scene cost one string per distinct
// name. The copies live as long as the plug-in and are never changed: a
// record that takes another name points at another shared copy.
#pragma once

#include "WStr.h"

// The shared copy of text; the same pointer for the same text.
WStr* SharedString(const WStr& text);
// TRUE when p is a shared copy (the caller must not delete it).
bool IsSharedString(const WStr* p);
