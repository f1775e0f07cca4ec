// Names of referenced content: the reference's name prefix, numbered names
// that do not clash, and the text before a colon. Every comparison here is
// exact and case-sensitive.
#pragma once

#include "WStr.h"

// Removes "prefix_" from the front of name. Answers 0 when it was removed or
// when prefix is empty (nothing to strip), 1 when name does not carry it.
int StripNamePrefix(const WStr& prefix, WStr& name);

// Raises the decimal number at the end of name by one, keeping at least as
// many digits as before and at least three ("Box9" -> "Box010"); a name
// without a trailing number gets "001". Works on the digits as text, so a
// digit run of any length is raised without overflow.
void IncrementNameNumber(WStr& name);

// A name for a new reference helper node that no helper node of the scene
// has yet: name itself, or name with its number raised until it is free.
WStr MakeUniqueHelperName(const WStr& name);

// The characters before the first ":"; the whole text when it holds none.
WStr GetTextBeforeColon(const WStr& text);
