// The loads a user's callback runs in, for the tests of where the user's
// child of a referenced node ends: the reference's reload, its load after
// an unload made before, and the reload an open makes. The scene names the
// reference r and its file scene.
#pragma once

#include <ostream>

#include "MaxScript.h"

namespace enginetest {

struct LoadCase {
  const char* name;
  // Run before the callback is added.
  const MCHAR* before;
  // The load the callback runs in.
  const MCHAR* load;
};

inline void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

inline constexpr LoadCase kReloadCase{"Reload", L"", L"r.Reload()"};
inline constexpr LoadCase kLoadAfterUnloadCase{"LoadAfterUnload", L"r.Unload()", L"r.Reload()"};
inline constexpr LoadCase kReloadOnOpenCase{"ReloadOnOpen", L"saveMaxFile scene\nresetMaxFile #noPrompt",
                                            L"loadMaxFile scene"};

}  // namespace enginetest
