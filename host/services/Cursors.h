// The mouse cursor, recorded instead of shown: the host keeps the cursor
// that was set last and the ids of every cursor set since the host's test
// reset, in order.
#pragma once

#include <vector>

#include "HostTypes.h"

using HCURSOR = void*;

// The platform's standard cursors.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;

// The standard cursor id (instance null); null for an unknown id.
HOST_API HCURSOR LoadCursorW(HINSTANCE instance, int id);
inline HCURSOR LoadCursor(HINSTANCE instance, int id) { return LoadCursorW(instance, id); }
// Makes cursor the current one; answers the previous one. A null cursor
// hides the cursor (recorded as 0).
HOST_API HCURSOR SetCursor(HCURSOR cursor);

namespace host {

// The id of the current cursor (IDC_ARROW at start, 0 while hidden).
HOST_API int CurrentCursorId();
// The ids of the cursors set since the last test reset.
HOST_API std::vector<int> CursorChanges();

}  // namespace host
