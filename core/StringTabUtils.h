// Tables of owned strings: every entry was made with new and belongs to the
// table; the operation that removes an entry deletes it.
#pragma once

#include "Tab.h"
#include "WStr.h"

using StringTab = Tab<WStr*>;

// A new table (owned by the caller) whose entries are new copies of source's.
StringTab* CopyStringTab(const StringTab& source);
// Appends to `to` a new copy of each of from's strings (a null entry as an
// empty string).
void AppendStringCopies(const StringTab& from, StringTab& to);
// Deletes every string of the table and empties it.
void ClearStringTab(StringTab& tab);
// The index of the last entry equal to text, -1 when none.
int FindStringInTab(const StringTab& tab, const WStr& text);
// Deletes and removes every entry equal to text.
void RemoveStringFromTab(StringTab& tab, const WStr& text);
