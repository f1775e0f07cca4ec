// CATMotion presets: the text CAT reads into a walk-cycle tree. A preset is
// a sequence of blocks
//   Branch "name" { ... }   a child of the current level, by its name
//   Value "WeldedLeaves" n  sets the welded flag of the current level
// separated by white space. Names may hold no double quote. Reading stops
// at the first error, with nothing applied.
#pragma once

#include <string>

#include "WStr.h"

class CATMotionBranch;

namespace host {
// Applies the preset text to the tree below top; false (the tree untouched)
// when the text does not parse or names a level the tree does not have.
HOST_API bool ApplyCATMotionPreset(CATMotionBranch* top, const std::wstring& text);
// The text of a file of 16-bit little-endian code units; false when it
// cannot be read or has an odd length.
HOST_API bool ReadUtf16File(const WStr& path, std::wstring& text);
}  // namespace host
