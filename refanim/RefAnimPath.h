// A record's sub-anim path as the record keeps it: the item names (shared
// copies, core/SharedStrings.h) and the path numbers, held once for every
// record with the same path. The records of all referenced nodes of a scene
// walk the same few paths, so each keeps one pointer instead of two tables
// of its own. A kept path is never changed: a record whose path changes
// points at the kept copy of the new path.
#pragma once

#include "Tab.h"
#include "WStr.h"

struct RefAnimPath {
  Tab<WStr*> names;
  Tab<int> numbers;
};

// The kept copy of this path (names compare by identity: every item is a
// shared copy of its text, or null). Kept copies live as long as the
// process, like the shared names they hold.
const RefAnimPath* SharedRefAnimPath(const Tab<WStr*>& names, const Tab<int>& numbers);
// The kept empty path.
const RefAnimPath* EmptyRefAnimPath();
